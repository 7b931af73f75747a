// The revision choice of an item about to be shown: none, the only one without a question, or the
// user's pick in the Revisions dialog (847).
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

class QListWidget;

// key: manufacturer, tab, number. revision receives the 4-character revision key directly followed
// by its text, or is emptied when the item has no revisions. onView, the revision shown now (its key
// first), is the line marked when the dialog opens. False when the user cancelled the dialog: revision
// is then left as it was and the caller changes nothing.
bool ChooseRevision(QWidget *parent, const QString &key, QString *revision,
                    const QString &onView = QString());

class TRevisionsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 847;
    static constexpr int kListId = 1108;

    TRevisionsDlg(QWidget *parent, int *selection, const QString &title);

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    int *m_selection;
    QString m_title;
    QListWidget *m_list;
};
