// Select Recommended Parts for Shopping List (524): the recommended parts of the selected part, ticked
// and handed back to the viewer with their quantities.
#pragma once

#include "util/widgets/resizable_dlg.h"

#include <QString>
#include <QStringList>

class TSpread;

class TRecommendedPartsDlg : public TResizableDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 524;
    static constexpr int kGridId = 2024, kFrameId = 1204, kSelectAllId = 1083, kInverseId = 1562, kAddId = 1,
                         kPrintId = 1570, kCancelId = 2;

    // result: the caller's list; the dialog only appends "manufacturer, tab, number, tab, quantity".
    TRecommendedPartsDlg(QStringList *result, QWidget *parent);

    // The part whose recommended parts are listed (manufacturer, tab, number).
    void SetPartKey(const QString &key) { m_partKey = key; }
    TSpread *Grid() const { return m_grid; }
    void OnSelectAll();
    void OnInverse();
    void OnAdd();
    void OnCancel();

protected:
    void OnInitDialog() override;

private:
    void SaveWidths();
    void Print();

    QStringList *m_result;
    QString m_partKey;
    QStringList m_numbers; // the part numbers as stored, by row
    int m_rowCount = 0;
    TSpread *m_grid;
};
