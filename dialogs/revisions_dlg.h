// The revision choice of an item about to be shown: none, the only one without a question, or the
// user's pick in the Revisions dialog (847).
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QString>

class QListWidget;

// key: manufacturer, tab, number. revision receives the 4-character revision key directly followed
// by its text, or stays empty.
void ChooseRevision(QWidget *parent, const QString &key, QString *revision);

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
