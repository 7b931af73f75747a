// The rows of the relation lists: what each mode reads from the catalogue, the where-used, kit and
// top-level walks, and the display rules of the maker's own items. No widgets: the dialog shows
// what these build.
#pragma once

#include "data/catalogue_rows.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <functional>
#include <map>
#include <memory>
#include <vector>

// One grid row: the hidden key (column 1) and the visible texts from column 2 on.
struct RelationRow {
    QString key;
    QStringList cells;
};

// What the manual search hands to its list of found manuals.
struct ManualSearchInput {
    int order = 0;        // 0 manufacturer and code, 1 description
    QString typed;        // the typed code or beginning of a description
    QString contains;     // the description-contains text
    QString manufacturer; // the searched manufacturer
    // The query's rows: manufacturer, code, description, specification, help file, manual type.
    std::vector<QStringList> manuals;
};

// Rows made when they are first read, and kept: a list shows a few of thousands.
class RowsWhenRead {
public:
    virtual ~RowsWhenRead() = default;
    virtual size_t Size() const = 0;
    virtual const RelationRow &Row(size_t i) const = 0;
};

struct RelationFill {
    std::vector<RelationRow> rows;             // with `first`, the rows after its rows
    std::shared_ptr<const RowsWhenRead> first; // the list's first rows, when they are made as read
    int activeRow = 1;                         // 1-based
    bool cycle = false;                        // a walk met a cyclic relation; its message was shown

    size_t Size() const { return (first ? first->Size() : 0) + rows.size(); }
    const RelationRow &Row(size_t i) const {
        const size_t made = first ? first->Size() : 0;
        return i < made ? first->Row(i) : rows[i - made];
    }
};
// AtOnce: every row is in `rows` when the fill returns. WhenRead: the parents list (mode 0) makes the rows
// of the item's own lines as they are read, from what the fill read (nothing more is read then).
enum class RowsMade { AtOnce, WhenRead };

// The maker's own manufacturer code.
inline const QString &MakerCode() {
    static const QString code = QStringLiteral("QUEL");
    return code;
}

// The where-used lines of an item as the parents list (mode 0) shows them, read by one query: a caller
// that needs them before it opens the list (Where) reads them once and hands them to the list.
struct ParentLines {
    QString factNo, number;
    StoredRows lines;
};
ParentLines ReadParentLines(const QString &factNo, const QString &number);
// The item's own parents (lines outside sets), each with the position of its first line, in the order of
// manufacturer, number, revision, page, item and positions (parent: manufacturer, tab, number, tab,
// revision).
void ForEachParentOf(const ParentLines &read,
                     const std::function<void(const QString &parent, const QString &position)> &each);

// Fills a mode's rows for the item key (manufacturer, tab, number, optionally tab and revision; for
// mode 12 and 2, 3, 18 the assembly; for mode 17 the manual's manufacturer and code). shift is 1 in the
// marks variant of mode 9. Mode 16 takes the search's manuals; mode 0 takes `parents` when they were read
// for the key.
RelationFill FillRelationList(int mode, const QString &key, int shift = 0,
                              const ManualSearchInput *manuals = nullptr,
                              const ParentLines *parents = nullptr, RowsMade made = RowsMade::AtOnce);

// The item column of a where-used parent row (rules for "Z" items and the maker's own numbering),
// without the suffix.
QString ParentItemText(const QString &item, const QString &pos, const QString &factNo,
                       const QString &factNoChild, int textLanguage);
// A kit suffix ("@" codes, outermost first) as the item column shows it.
QString KitSuffixText(const QString &suffix);
// The item-set code of a kit row.
QString KitItemSetText(const QString &itemSet, const QString &memberFactNo, bool serialSixColumns,
                       int textLanguage);
// ITEM_NO, "|" POS_NO when set, "|" POS2 when set ("||" before it without POS_NO).
QString LinePositionText(const QString &item, const QString &pos, const QString &pos2);
// The leading whole number of a quantity text (0 when none).
qint64 QuantityValue(const QString &text);

// The applicability text of a structure line (" From SN x Up to SN y Model z"): from the line's
// ASSYPARTSN row or its packed OPT value; empty without one. lineKey: FACTNO, ASSY_NO, ITEM_NO, POS_NO,
// POS2, SN_NO.
void LineApplicabilityValues(bool hasOpt, const QByteArray &opt, const QStringList &lineKey, QString &from,
                             QString &to, QString &model);

// The top-level walk on its own: the top levels above an item with their summed quantities.
struct TopLevelWalk {
    std::map<QString, qint64> quantities; // top-level key (manufacturer, tab, number, tab, revision)
    bool cycle = false;
    qint64 linesRead = 0;
};
TopLevelWalk WalkTopLevelsOf(const QString &itemKey);
