// Select top levels to add (345): every top level of the catalogue in a sorted list; the marked ones
// are added to the index of parts.
#pragma once

#include "util/widgets/scaled_font_dlg.h"

#include <QStringList>

class QListWidget;
class TPartsIndexDlg;

class TSelectTopLevelsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 345;
    static constexpr int kListId = 125;

    explicit TSelectTopLevelsDlg(TPartsIndexDlg *owner);

    QListWidget *List() const { return m_list; }
    // An entry's text: code padded to 4, tab, number padded to 15, tab, description, blank, SPEC.
    static QString EntryText(const QString &factNo, const QString &number, const QString &description);

    void accept() override;
    void reject() override;

protected:
    void OnInitDialog() override;

private:
    TPartsIndexDlg *m_owner;
    QListWidget *m_list;
};
