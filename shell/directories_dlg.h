// File/Directories: the working folder (with the nine most recent ones), the databases root, the
// annotations and shopping-list folders, folder creation on request and the working folder's
// descriptive name ("PELMORA.TXT").
#pragma once

#include <QDialog>
#include <QStringList>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;

// The first line of the folder's "PELMORA.TXT" (at most 127 characters); empty without the file.
QString ReadDescriptiveName(const QString &folder, bool *exists = nullptr);
// Writes the name with CR LF, or deletes the file when the name is empty; false on failure.
bool WriteDescriptiveName(const QString &folder, const QString &name);
// `list` with `folder` put first: equal entries (case ignored) go, and at most nine entries remain.
void MoveToTopOfList(QStringList &list, const QString &folder);
// A caption of at most 30 characters: the first 20, "..." and up to 7 of the last.
QString AbbreviateAlias(const QString &alias);

class TDirectoriesDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 840;
    static constexpr int kMaxRecent = 9;

    explicit TDirectoriesDlg(QWidget *parent);

    // Set by the caller before the run (BD, AD, RQD, !AF), read after OK.
    QString RootText;
    QString AnnotText;
    QString ListText;
    bool AnnotEqualsWorking = false;
    // The working folder after OK.
    QString WorkingResult;

    // Fills the controls (the run does it first).
    void Start();
    int exec() override;
    void accept() override;

    QStringList RecentList() const;
    void Browse(int buttonId);
    void EditLongName();

private:
    void TransferFromControls();
    void TransferToControls();
    void UpdateAnnotControls();
    void PutWorkingFirst(const QString &folder);

    QComboBox *m_working = nullptr;
    QLineEdit *m_root = nullptr;
    QLineEdit *m_annot = nullptr;
    QLabel *m_annotLabel = nullptr;
    QLineEdit *m_list = nullptr;
    QCheckBox *m_annotEquals = nullptr;
    int m_lastBrowse = 0;
};
