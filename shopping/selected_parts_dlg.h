// Dialog 802 "Selected parts" (the parts found by Select Region, all added to the list at once) and
// dialog 515 "Serial number" (finds an assembly by its serial number and prepares the view for it).
#pragma once

#include "util/widgets/scaled_font_dlg.h"

class QButtonGroup;
class QLineEdit;
class QListWidget;
class ShopViewerLink;

class TSelectedPartsDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 802;
    static constexpr int kHeaderId = 1004;
    static constexpr int kListId = 1501;
    static constexpr int kAddId = 2023;
    static constexpr int kSelectId = 2006;
    static constexpr int kQuitId = 2000;

    TSelectedPartsDlg(QWidget *parent, ShopViewerLink *view);
    QListWidget *List() const { return m_list; }

protected:
    void OnInitDialog() override;
    void resizeEvent(QResizeEvent *event) override;

private:
    ShopViewerLink *m_view;
    QListWidget *m_list;
};

class TSerialNumberDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 515;
    static constexpr int kEditId = 1529;
    static constexpr int kModeIds[4] = {1395, 1003, 1400, 1139};

    TSerialNumberDlg(QWidget *parent, ShopViewerLink *view);
    void accept() override;

private:
    // Takes the row the serial table stands on: filters, keys, revision; ends with OK.
    void TakeRow(const QString &assemblyKey, bool setDrawingFilters);
    // Runs the list of serial numbers and takes the row chosen there; Cancel when none is.
    void TakeBrowsedRow();

    ShopViewerLink *m_view;
    QLineEdit *m_edit;
    QButtonGroup *m_modes;
};
