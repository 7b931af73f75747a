// What the two browse dialogs share: the grid with its stripes and highlight, the page and arrow
// buttons that send their keys to the grid, Select, Quit, Find and Print, and the column widths kept
// in the profile.
#pragma once

#include "dialogs/browse_pager.h"
#include "util/widgets/resizable_dlg.h"

#include <QList>
#include <QStringList>

#include <memory>

class QBoxLayout;
class QLabel;
class QPushButton;
class TSpread;

class TBrowseDlgBase : public TResizableDlg {
    Q_OBJECT
public:
    static constexpr int kGridId = 2024;
    static constexpr int kSelectId = 2006;
    static constexpr int kQuitId = 2000;
    static constexpr int kFindId = 2015;
    static constexpr int kPrintId = 1083;
    static constexpr int kPgUpId = 2011;
    static constexpr int kPgDnId = 2010;
    static constexpr int kTopId = 2012;
    static constexpr int kBottomId = 2013;
    static constexpr int kUpArrowIds[2] = {191, 193};
    static constexpr int kDownArrowIds[2] = {192, 194};
    static constexpr int kStaticId = 2100;

    // Fixes the rows per page (else the grid's height over the row height, less 2).
    void SetRowsPerPage(int rows) { m_fixedRows = rows; }
    // Opens the browse once: what showing the dialog does; callers that inspect it unshown call it.
    void Start();
    int DoModal() override;

    TSpread *Grid() const { return m_grid; }
    TBrowsePager &Pager() { return m_pager; }

protected:
    TBrowseDlgBase(int templateId, QWidget *parent, int columns);

    void OnInitDialog() override;
    // Positions the table, sets up the columns and loads the first page.
    virtual void Open() = 0;
    virtual void OnSelect(int row);
    virtual void OnQuit();
    virtual void OnFind() {}
    virtual void OnClosing() {}
    void OnPrint();

    // Headings of columns 2 on; widths from the profile section (values "01" on) or the defaults.
    void SetupColumns(const QStringList &headings, const QList<int> &widths, const QString &section);
    void SaveWidths();
    void ComputeRowsPerPage();
    void Finish(); // closing step, then OK
    void SendKey(int key);

    QString *m_keyBuffer = nullptr;
    TSpread *m_grid = nullptr;
    TBrowsePager m_pager;
    QBoxLayout *m_extraButtons = nullptr; // the part browse adds its own
    QLabel *m_static = nullptr;
    QList<QPushButton *> m_upArrows, m_downArrows;
    QString m_widthSection;
    int m_fixedRows = 0;
    bool m_started = false;
};

// "B%.2d"-style section names and "%.2d" value names.
QString TwoDigitName(int n);
