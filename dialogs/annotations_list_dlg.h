// Annotations (802): every stored drawing annotation, one header line per annotated assembly and its
// texts below; Select picks the assembly to show, Print prints the list.
#pragma once

#include "util/widgets/resizable_dlg.h"

#include <QStringList>

#include <functional>

class QListWidget;
class QPagedPaintDevice;

class TAnnotationListDlg : public TResizableDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 802;
    static constexpr int kListId = 1501, kStaticId = 2100;
    static constexpr int kSelectId = 2006, kQuitId = 2000, kPageUpId = 2011, kPageDownId = 2010;
    static constexpr int kTopId = 2012, kBottomId = 2013, kPrintId = 2111, kAddId = 2023;

    // currentKey: the caller's current assembly (manufacturer tab number ...).
    TAnnotationListDlg(QWidget *parent, int templateId, const QString &currentKey);

    // After OK: the key (manufacturer tab number) of the assembly to show.
    QString listKey;
    // Whether the annotations folder follows the data folder (option AF 0): an assembly that left the
    // catalogue is listed only then. Set by the caller before the dialog runs.
    bool annotationsFollowData = true;
    // The printer; default: the standard print dialog. Null: nothing printed.
    std::function<QPagedPaintDevice *(QWidget *parent)> choosePrinter;

    QListWidget *List() const { return m_list; }
    QStringList Lines() const;
    void OnSelect();
    void OnPrint();

protected:
    void OnInitDialog() override;

private:
    void Fill();
    void SendKey(int key);

    QListWidget *m_list;
};

// Shows the list for the viewer's command "Annotations/List All"; true with the key of an assembly other
// than `currentKey` to show.
bool ChooseAnnotatedAssembly(QWidget *parent, const QString &currentKey, QString *chosenKey,
                             bool annotationsFollowData);
