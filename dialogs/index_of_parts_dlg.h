// Index of parts (344): the top levels and assemblies to explode with the serial and model of each,
// the options, and the run that shows the result in the same window, writes the ASCII file and mails it.
#pragma once

#include "dialogs/ascii_export_dlg.h"
#include "util/widgets/grid.h"
#include "util/widgets/scaled_font_dlg.h"

#include <functional>
#include <vector>

class QCheckBox;
class QPushButton;
class QRadioButton;

class TPartsIndexDlg : public TScaledFontDlg, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 344;
    static constexpr int kGridId = 1107, kTopLevelId = 1074, kAssemblyId = 1083;
    static constexpr int kSelectionIds[3] = {1080, 1081, 1082};
    static constexpr int kNoAssembliesId = 1133, kCumulativeId = 1202, kByTopLevelId = 1203;
    static constexpr int kDisplayId = 1108, kAsciiId = 1109, kMailId = 1110;

    explicit TPartsIndexDlg(QWidget *parent);
    ~TPartsIndexDlg() override;

    // Preset by the caller (profile "UD"/"PO"), read back after OK.
    int selection = 0;
    bool display = true, asciiFile = false, eMail = false;
    bool noAssemblies = false, cumulative = false, cumulativeByTopLevel = false;

    // Adds a row for the key (manufacturer tab number) from PRODUCT, or from SSE while an assembly is
    // being added; a key already there or not found adds nothing.
    void AddRow(const QString &key);
    void AddAssemblyRow(const QString &key);

    // The export options; default: dialog 950. False when they were cancelled.
    std::function<bool(QWidget *parent, AsciiExportSettings &settings)> exportOptions;

    TSpread *Grid() const { return m_grid; }
    int RowCount() const { return m_rowCount; }
    bool ResultsShown() const { return m_resultsShown; }
    const QString &FileName() const { return m_fileName; }

    void accept() override;

protected:
    void OnInitDialog() override;

private:
    void ReadControls();
    void WriteControls();
    void OnSelectTopLevel();
    void OnSelectAssembly();
    void Run();
    void ShowResultScreen();
    void FitResultColumns(const std::vector<int> &widest);
    void SaveResultLayout();
    // The result rows are kept as shown and made into the grid's texts only when painted or read.
    QString SourceText(int row, int col) const override;

    TSpread *m_grid;
    QPushButton *m_topLevel, *m_assembly, *m_ok, *m_cancel;
    QRadioButton *m_selection[3];
    QCheckBox *m_noAssemblies, *m_cumulative, *m_byTopLevel, *m_display, *m_ascii, *m_mail;
    int m_rowCount = 0;
    QString m_fileName;
    bool m_addingAssembly = false;
    bool m_resultsShown = false;
    std::vector<QStringList> m_shown;
};
