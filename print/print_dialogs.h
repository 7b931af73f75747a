// The program's own print questions in place of the system's print dialog: "Print Notes" (834, current
// page or all pages) and "Confirm To Print" (814, what to print, which optional columns and with which
// layout; modes 0 for the drawing view, 2 and 3 for the shopping-list order forms).
#pragma once

#include "print/layout_choice.h"
#include "util/widgets/scaled_font_dlg.h"

#include <QString>

#include <array>

class QCheckBox;
class QLabel;
class QPushButton;
class QRadioButton;

class TPrintNotesDlg : public TScaledFontDlg {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 834;
    static constexpr int kCurrentPageId = 2110;
    static constexpr int kAllPagesId = 2111;
    static constexpr int kPrinterSetupId = 101;
    static constexpr int kPrintToFileId = 1296;

    explicit TPrintNotesDlg(QWidget *parent);
    void accept() override;

    int Choice = 0;           // 0 current page, 1 all pages
    bool PrintToFile = false; // read after OK: "Print to File (PDF)"

protected:
    void OnInitDialog() override;

private:
    QRadioButton *m_current, *m_all;
    QCheckBox *m_toFile;
};

class TConfirmPrintDlg : public TScaledFontDlg, public LayoutChoiceHost {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 814;
    enum Check { PartsList, Drawing, ManufacturerCode, InternalNumber, SeparateSpecification, Maximize };
    static constexpr int kFirstCheckId = 2110; // 2110 to 2115 in the order of Check
    static constexpr int kAllDrawingsId = 1294;
    static constexpr int kUseDefaultsId = 1171;
    static constexpr int kLayoutTextId = 1169;
    static constexpr int kSelectLayoutId = 1083;
    static constexpr int kPrinterSetupId = 101;
    static constexpr int kPrintToFileId = 1296; // "Print to File (PDF)", also in dialog 834

    TConfirmPrintDlg(QWidget *parent, int mode);

    // The values the caller sets before DoModal and reads after OK.
    std::array<int, 6> Checks{};
    int AllDrawings = 0;
    // Drawings of the current assembly in the viewer's drawing window (mode 0 shows 1294 above 1).
    int DrawingCount = 1;
    bool PrintToFile = false; // read after OK: "Print to File (PDF)"
    int Mode() const { return m_mode; }

    void accept() override;

    // LayoutChoiceHost
    QWidget *Window() override { return this; }
    void ShowCodeBoxes(bool shown) override;
    void RefreshControls() override;

protected:
    void OnInitDialog() override;

private:
    void Show(QWidget *control, bool shown);

    int m_mode;
    std::array<QCheckBox *, 6> m_checks{};
    QCheckBox *m_allDrawings, *m_useDefaults;
    QLabel *m_layoutText;
    QPushButton *m_selectLayout;
    QCheckBox *m_toFile;
};

// The path shown for a layout file: folder, "/" and name.
QString LayoutPathText(const QString &folder, const QString &name);
