// The command bar of big-button mode: folders of large-icon buttons with short texts, one folder open
// at a time. Clicks and folder changes are reported as UM_BARNOTIFY to the notification window:
// wParam 1 with the button's position in the open folder, wParam 5 with the folder opened.
#pragma once

#include <QIcon>
#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

class QScrollArea;
class QToolButton;
class QVBoxLayout;

class CGfxOutBarCtrl : public QWidget {
    Q_OBJECT
public:
    enum ImageKind { LargeImages, SmallImages, DisabledImages };

    explicit CGfxOutBarCtrl(QWidget *parent = nullptr);

    void SetOwner(QObject *notify) { notify_ = notify; }
    void SetAnimationTickCount(int steps) { animationSteps_ = steps; }

    // The new folder's index.
    int AddFolder(const QString &text, int data);
    int GetFolderCount() const { return int(folders_.size()); }
    QString GetFolderText(int folder) const;
    void SetFolderImageList(int folder, const QList<QIcon> &images, ImageKind kind);
    // Inserts a button at `index` (clamped to the folder's end), enabled.
    void InsertItem(int folder, int index, const QString &text, int image, int data);
    // The button of the folder whose data is `data` takes the state; nothing when there is none.
    void SetItemEnabled(int folder, int data, bool enabled);
    void RemoveFolder(int folder);
    // Opens the folder and reports it.
    void SetSelFolder(int folder);
    int GetSelFolder() const { return selected_; }

    int GetItemCount(int folder) const;
    int GetItemData(int folder, int index) const;
    QString GetItemText(int folder, int index) const;
    bool IsItemEnabled(int folder, int index) const;
    // The button widget of the open folder at `index`, null when none (tests click it).
    QToolButton *ItemButton(int index) const;

private:
    struct Item {
        QString Text;
        int Image = 0;
        int Data = 0;
        bool Enabled = true;
    };
    struct Folder {
        QString Text;
        int Data = 0;
        QList<Item> Items;
        QList<QIcon> Large;
        QList<QIcon> Small;
    };

    void Rebuild();
    void Notify(quintptr code, qintptr value);

    QList<Folder> folders_;
    int selected_ = -1;
    int animationSteps_ = 0;
    QPointer<QObject> notify_;
    QVBoxLayout *layout_;
    QList<QToolButton *> buttons_;
};
