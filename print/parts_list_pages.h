// The parts-list pages of a drawing print job: the counting pass before the first page, then one page
// per call with the header, captions, as many lines as fit and the remark legend and set notes at the
// foot. A line keeps its recommended parts with it on a page unless they could never fit on one.
#pragma once

#include "print/parts_list_data.h"
#include "print/parts_list_line.h"
#include "print/print_layout.h"
#include "print/print_metrics.h"

#include <QString>

#include <vector>

class PrintCanvas;

// A set met in the list: its number and the items where it occurs ("12,13-2").
struct SetNote {
    QString partNo;
    QString items;
};

// Sets nest at most this deep.
constexpr int MaxSetDepth = 5;
// At most this many sets get a note.
constexpr int MaxSetNotes = 6;
// A job never prints more pages than this.
constexpr int MaxPrintPages = 10000;

class PartsListPages {
public:
    // One printed row: a line of the assembly page, a set member, a recommended part, or the rest of a
    // description too wide for its room, continued under it.
    struct Row {
        enum Kind { Line, Member, Recommended, Continuation } kind = Line;
        int line = 0;  // the naming line
        int depth = 0; // members from 1; recommended parts of a member take its depth
        const PrintSetRow *member = nullptr;
        const PrintRecommended *recommended = nullptr;
        int group = 1;    // rows kept together from this one (a line or member, its continuations and its
                          // recommended parts)
        bool cut = false; // the description printed is `text`, the rest follows in continuation rows
        QString text;
    };

    // The data must outlive the object; the layout is copied.
    PartsListPages(const PartsListData &data, const PrintLayoutData &layout);

    // The counting pass: rows, remark codes with their extra lines, set notes. With a canvas, a
    // description wider than the room up to the next shown column goes on over further rows.
    void Plan(PrintCanvas *canvas = nullptr, PrintFontCache *fonts = nullptr);

    // Prints one page. y: where the drawing left the page, or -1 when none was printed; drawingTakesPage:
    // the list starts on a new page. pageNumber is the loop's page number, raised for every page begun
    // here. False when the device refused a new page.
    bool PrintPage(PrintCanvas &canvas, PrintFontCache &fonts, int &pageNumber, int y, bool drawingTakesPage);

    // The page header and the page number alone (the drawing pages of a job with several drawings).
    void PrintHeaderAndNumber(PrintCanvas &canvas, PrintFontCache &fonts, int pageNumber);

    bool ContinuePrinting() const { return m_next < m_rows.size(); }
    int LinesToPrint() const { return int(m_rows.size() - m_next); }
    const std::vector<Row> &Rows() const { return m_rows; }
    const QStringList &GlobalRemarkKeys() const { return m_globalKeys; }
    const QStringList &LocalRemarkKeys() const { return m_localKeys; }
    int GlobalRemarkLines() const { return m_globalLines; }
    int LocalRemarkLines() const { return m_localLines; }
    const std::vector<SetNote> &SetNotes() const { return m_setNotes; }
    // Lines the foot of a page reserves besides its three rules.
    int FootLines() const;
    int LineHeight() const { return m_lh; }
    int LinesPerPage() const { return m_linesPerPage; }

    // Draws text in a column: left-aligned ("L"), centred ("C") or right-aligned, y its base line.
    static void PrintColumnText(PrintCanvas &canvas, int ascent, const QString &align, const QString &text,
                                int left, int width, int baseline);

private:
    void Begin(const PrintCanvas &canvas);
    void WrapDescriptions(PrintCanvas &canvas, PrintFontCache &fonts);
    // Where the room of a column ends (printer units): the next shown column on its right, else the
    // page's printable edge.
    int RightOf(const PrintColumn &column, const PrintCanvas &canvas) const;
    LineTexts Texts(const Row &row) const;
    void AddMembers(int line, int depth, const QString &setKey);
    void AddRemark(bool global, const QString &code);
    void PrintHeader(PrintCanvas &canvas, PrintFontCache &fonts);
    void PrintRow(PrintCanvas &canvas, PrintFontCache &fonts, const Row &row, int baseline);
    void PrintInColumn(PrintCanvas &canvas, PrintFontCache &fonts, const PrintColumn &column,
                       const QString &text, int baseline, bool roundedLeft, int shift = 0);
    void PrintFoot(PrintCanvas &canvas, PrintFontCache &fonts, int &y);

    const PartsListData &m_data;
    const PrintLayoutData m_layout;
    float m_scale = 1;
    int m_lh = 0;
    std::vector<Row> m_rows;
    size_t m_next = 0; // the resume point
    QStringList m_globalKeys, m_localKeys;
    int m_globalLines = 0, m_localLines = 0;
    std::vector<SetNote> m_setNotes;
    int m_linesPerPage = 0;
};
