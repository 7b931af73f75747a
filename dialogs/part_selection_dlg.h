// Parts Selection (1360): the parts that meet the criteria, one row per part and top-level parent, in
// the columns the user ticked; sorting by header clicks, Select, and the outputs (ASCII file,
// workbook, mail, print).
#pragma once

#include "dialogs/ascii_export_dlg.h"
#include "dialogs/part_selection.h"
#include "util/widgets/grid.h"
#include "util/widgets/resizable_dlg.h"

#include <QMarginsF>

#include <array>
#include <functional>
#include <memory>

class TSpread;
class TProgressDlg;

// The key (manufacturer tab number) of the part picked in the last report; emptied by each run.
QString &ChosenPartKey();

// The Description languages of the report, kept from one report to the next.
struct DescriptionLanguageChoice {
    std::array<int, 16> flags{};
    int count = 0;
};
DescriptionLanguageChoice &DescriptionLanguages();

// The workbook name of a report made at `when`, without folder.
QString WorkbookName(const QDateTime &when);

// Mails a report file with the subject, body and addresses of a set-up file ("EMAIL2.TXT", "EMAIL3.TXT");
// a failure is shown, naming the file.
void MailReportFile(const QString &setupFile, const QString &path);

// The mail set-up file: five lines (sender name and address, recipient name and address,
// subject) and the body; missing lines stay empty.
struct MailSetup {
    QString senderName, senderAddress, recipientName, recipientAddress, subject, body;
};
MailSetup ReadMailSetup(const QByteArray &fileBytes);

// The grid's rows are the scan's, made into texts when painted or read. Shown with DoModal, the report
// appears before the run and fills as the parts are found; the progress window over it keeps Cancel.
class TPartSelectionDlg : public TResizableDlg, private GridRowSource {
    Q_OBJECT
public:
    static constexpr int kTemplateId = 1360;
    static constexpr int kGridId = 2024, kFrameId = 201;
    static constexpr int kAsciiId = 1083, kMailId = 1084, kXlsId = 1581, kPrintId = 1244, kSelectId = 1190;
    static constexpr int kMaxWorkbookRows = 65500;

    TPartSelectionDlg(QWidget *parent, PartCriteria &criteria);
    ~TPartSelectionDlg() override;

    // Column setup (with the language choice) and the run; false when the language choice was left
    // other than with OK (nothing is run).
    bool Prepare();
    // Column setup, then the report shows and runs; its rows' memory is given back when it closes.
    int DoModal() override;
    void setVisible(bool visible) override;

    TSpread *Grid() const { return m_grid; }
    int RowCount() const { return m_rowCount; }
    int ColumnCount() const { return m_columnCount; }
    int CurrentRow() const { return m_currentRow; }
    const std::array<int, 3> &SortKeys() const { return m_sortKeys; }
    PartSelectionScan &Scan() { return *m_scan; }

    // Output of the ASCII export: the file's name when it was written (outPath may be null).
    bool WriteAsciiFile(QString *outPath);
    // Into the data folder, or a folder the user chooses when that one cannot be written; the values
    // of a user-field column that holds only numbers are written as numbers.
    void OnSendToXls();
    // True for a grid column whose values all go to the workbook as numbers.
    bool NumberColumn(int col) const;
    void OnSendMail();
    void OnPrint();
    void OnSelect();
    // A click on a cell: headers sort, data rows select.
    void OnClick(int col, int row);
    void HighlightRow(int row, bool on);
    // Column widths of the fixed-length export, from the data (trim) or the columns' sizes.
    std::vector<int> ExportWidths(bool trim) const;
    // Grid rows 1..RowCount, columns 2.., in their shown order.
    std::vector<QStringList> ExportRows() const;

    // Makes the grid show all the scan's rows, highlighting row 1.
    void ShowRows();

protected:
    void OnInitDialog() override;

private:
    bool PrepareColumns();
    void SetupGrid();
    void SaveWidths();
    void RunWithProgress();
    // The rows found since the last call join the grid's end.
    void ShowFoundRows();
    // Empties the grid and the scan and gives their memory back to the system.
    void ReleaseRows();
    QString SourceText(int row, int col) const override;

    PartCriteria &m_criteria;
    std::unique_ptr<PartSelectionScan> m_scan;
    TSpread *m_grid = nullptr;
    int m_rowCount = 0;
    int m_columnCount = 0;
    int m_currentRow = 0;
    std::array<int, 3> m_sortKeys{-1, -1, -1};
    bool m_prepared = false;
    bool m_runWhenShown = false;
    QString m_title; // the title before a run that was cut short changed it
};
