/*
 * Searches the parts table by a set of criteria and keeps the rows found as packed cells, with the
 * part's key in front of the shown columns. SetupColumns has to run before Run, which sizes the
 * rows by the columns and reads the counts stored in the criteria. Run reads only a few columns
 * through ScanTextColumns when criteria and cells are plain texts, and otherwise goes through a
 * copy of the table row by row. If parents are wanted, the part's rows are held back while the
 * assembly and set relations are walked upwards to the top levels. Assemblies and finished walks
 * are cached for the life of the scan.
 */
#include "dialogs/part_selection.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/part_table.h"
#include "data/tables/user_field_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/report_services.h"
#include "util/load_text.h"
#include "util/text_helpers.h"

#include <QRegularExpression>
#include <QStringDecoder>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>
#include <unordered_map>

const QString PartSelectionScan::kCyclic = QStringLiteral("Cyclic relation");
const QString PartSelectionScan::kKitCyclic = QStringLiteral("Kit Cyclic relation");

namespace {

// Stops very deep structures: starting at depth 0, levels 0 to 49 are walked and the next one is
// answered as a cycle.
constexpr int kWalkDepthLimit = 50;
// Sets within sets are followed for five levels, depth 0 to 4. This also ends a chain of sets that
// contain each other.
constexpr int kKitDepthLimit = 5;
// The parts table's column of each criterion row on a text; 0 for the flag rows.
constexpr int kTextOrdinal[kPartRowCount] = {1, 2, 3, 4, 5, 0, 0, 0, 11, 12, 0, 0, 0, 0};

QString Yn(bool b) {
    return b ? QStringLiteral("Y") : QStringLiteral("N");
}

QString Tab(const QString &a, const QString &b) {
    return a + QLatin1Char('\t') + b;
}

QString Prefix() {
    return CatalogueSession.SchemaPrefix;
}

// Restores the viewer's where-used target, which would otherwise filter the parts table's moves.
struct WhereUsedPause {
    // Initialised before the constructor's body clears the target, so it holds the value to put
    // back. The destructor restores it on every way out of the function, early returns included.
    QString saved = WhereUsed.Target();
    WhereUsedPause() {
        if (!saved.isEmpty())
            WhereUsed.SetTarget(QString());
    }
    ~WhereUsedPause() {
        if (!saved.isEmpty())
            WhereUsed.SetTarget(saved);
    }
};

// A column name that can stand in SQL as it is.
bool IsPlainName(const QString &name) {
    // Column names cannot be bound as parameters, so they go into the statement as text. A name
    // that would need quoting, or an empty one, fails here and ScanTextColumns then leaves the
    // work to the row-by-row reading.
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z_][A-Za-z0-9_]*$"));
    return plain.match(name).hasMatch();
}

// The report's bytes of a stored cell, made once for each distinct cell (at most kKept of them; a cell
// beyond those is made every time it is met).
class RepeatedCells {
public:
    template <class Make> QByteArray Get(QByteArrayView bytes, Make make) {
        const std::string_view stored(bytes.data(), size_t(bytes.size()));
        // Looks up by the view, so a repeated cell costs no string allocation; a std::string is
        // made only when the cell is stored.
        if (const auto it = m_cells.find(stored); it != m_cells.end())
            return it->second;
        QByteArray made = make();
        // The limit bounds the memory when nearly every cell is different. Results made after it
        // is reached are still correct, just not kept.
        if (m_cells.size() < kKept)
            m_cells.emplace(std::string(stored), made);
        return made;
    }

private:
    static constexpr size_t kKept = 65536;
    struct Hash {
        using is_transparent = void;
        size_t operator()(std::string_view s) const { return std::hash<std::string_view>{}(s); }
    };
    std::unordered_map<std::string, QByteArray, Hash, std::equal_to<>> m_cells;
};

// How a shown cell of a row found by the text scan is made: the maker's code and the part's number
// (blank when the number is hidden), words from the dictionary, or the text stored.
enum class CellFrom { Maker, Number, Words, Text };

} // namespace

namespace {

// The length of the cell at `p` (7 bits a byte, lowest first); `p` moves to its bytes.
size_t CellLength(const char *&p) {
    // Each byte gives 7 bits and its top bit says that another follows: 0xAC 0x02 is 44 + (2 << 7)
    // = 300. There is no end check, so `p` must stand at a length written by AddCell.
    size_t n = 0;
    for (int shift = 0;; shift += 7) {
        const unsigned char b = static_cast<unsigned char>(*p++);
        n |= size_t(b & 0x7f) << shift;
        if (!(b & 0x80))
            return n;
    }
}

} // namespace

void SelectionRows::Add(const QStringList &row) {
    // Cells beyond the row's width are dropped, and missing ones are filled with empty cells by
    // EndRow, so a list of any length gives a full row.
    for (int c = 0; c < m_cells && c < row.size(); ++c)
        AddCell(row[c].toUtf8());
    EndRow();
}

void SelectionRows::AddCell(QByteArrayView utf8) {
    // A surplus cell is ignored, because the readers count on exactly m_cells cells in a row.
    if (m_added >= m_cells)
        return;
    size_t n = size_t(utf8.size());
    // Writes the length that CellLength reads: 300 becomes 0xAC 0x02. The loop runs at least once,
    // so an empty cell still has its one zero byte and can be stepped over.
    do {
        char b = char(n & 0x7f);
        n >>= 7;
        if (n)
            b = char(b | 0x80);
        m_row.push_back(b);
    } while (n);
    m_row.append(utf8.data(), size_t(utf8.size()));
    ++m_added;
}

void SelectionRows::EndRow() {
    // Must come before the size is compared below, as the padding adds bytes to the row.
    while (m_added < m_cells)
        AddCell({});
    // A row is never split over two blocks, so a reader can follow it with one pointer. What is
    // left of the old block stays unused, and a row longer than kBlock gets a block of its own
    // size.
    if (m_blocks.empty() || m_blocks.back().size - m_blocks.back().used < m_row.size()) {
        Block b;
        b.size = std::max(kBlock, m_row.size());
        b.bytes.reset(new char[b.size]);
        m_blocks.push_back(std::move(b));
    }
    Block &b = m_blocks.back();
    if (!m_row.empty())
        std::memcpy(b.bytes.get() + b.used, m_row.data(), m_row.size());
    // The block's index goes into the upper 32 bits and the offset into the lower: offset 100 in
    // block 2 is (2 << 32) | 100. It has to be stored before `used` moves on.
    m_starts.push_back(quint64(m_blocks.size() - 1) << 32 | quint64(b.used));
    b.used += m_row.size();
    m_row.clear();
    m_added = 0;
}

QString SelectionRows::Cell(size_t row, int cell) const {
    // An index outside the rows or cells gives a null string, so callers need not check first.
    if (row >= m_starts.size() || cell < 0 || cell >= m_cells)
        return {};
    const quint64 start = m_starts[row];
    const char *p = m_blocks[size_t(start >> 32)].bytes.get() + (start & 0xffffffffu);
    for (int c = 0; c < cell; ++c)
        p += CellLength(p);
    const size_t n = CellLength(p);
    return QString::fromUtf8(p, qsizetype(n));
}

QStringList SelectionRows::Row(size_t row) const {
    QStringList cells;
    if (row >= m_starts.size())
        return cells;
    const quint64 start = m_starts[row];
    const char *p = m_blocks[size_t(start >> 32)].bytes.get() + (start & 0xffffffffu);
    cells.reserve(m_cells);
    // Reads the whole row in one pass, while asking Cell for each one would start again from the
    // first cell every time.
    for (int c = 0; c < m_cells; ++c) {
        const size_t n = CellLength(p);
        cells << QString::fromUtf8(p, qsizetype(n));
        p += n;
    }
    return cells;
}

void SelectionRows::Clear() {
    // Swapping with empty temporaries gives the memory back; clear() would keep the capacity of a
    // large result.
    std::vector<Block>().swap(m_blocks);
    std::vector<quint64>().swap(m_starts);
    std::string().swap(m_row);
    m_added = 0;
}

PartSelectionScan::PartSelectionScan(PartCriteria &criteria, const std::array<int, 16> &descriptionLanguages)
    : m_criteria(criteria), m_languages(descriptionLanguages) {
    // The catalogue's abilities are read once, so a scan object belongs to the catalogue that was
    // open when it was made.
    m_dict = CatalogueTableFlags.Has(CatDict);
    m_special = CatalogueTableFlags.Has(CatSpecial);
    m_recom = CatalogueTableFlags.Has(CatRecomParts);
}

PartSelectionScan::~PartSelectionScan() = default;

// Turns the included criteria rows into the list of columns and also writes into the criteria: the
// flags of the three parent columns and the number of user columns, which Run reads later. It can
// be called again, since the list and the count start from nothing.
void PartSelectionScan::SetupColumns() {
    m_columns.clear();
    const bool parents = m_criteria.includeParents;
    m_criteria.topLevelIncludes = {parents, parents, parents};
    int languagesSet = 0;
    for (int f : m_languages)
        languagesSet += f ? 1 : 0;
    // The three steps past kPartRowCount stand for the maker, number and description of the
    // top-level assembly.
    for (int p = 0; p < kPartRowCount + 3; ++p) {
        const bool included = p < kPartRowCount ? m_criteria.partRows[size_t(p)].include
                                                : m_criteria.topLevelIncludes[size_t(p - kPartRowCount)];
        if (!included)
            continue;
        // With a dictionary the description becomes one column for each language chosen, so slots
        // 0 and 3 give two columns with the width keys LW00 and LW03. Without a dictionary or a
        // chosen language it stays a single column.
        if (p == PropDescription && m_dict && languagesSet > 0) {
            for (int slot = 0; slot < 16; ++slot)
                if (m_languages[size_t(slot)])
                    m_columns.push_back({p, slot, -1, ReportLanguageName(slot),
                                         QStringLiteral("LW%1").arg(slot, 2, 10, QLatin1Char('0')), 100});
            continue;
        }
        SelectionColumn c;
        c.property = p;
        // Headers are consecutive text numbers from 46050, so property 3 takes text 46053. The
        // internal number uses its configured alias instead.
        c.header = p == PropInternal ? InternalAliasText() : LoadText(46050 + p);
        c.widthKey = QStringLiteral("P%1").arg(p, 2, 10, QLatin1Char('0'));
        m_columns.push_back(c);
    }
    m_criteria.includedUserColumns = 0;
    auto *user = DialogTable<TUserFieldTable>("TabUserFields");
    for (int k = 0; k < m_criteria.userFieldCount && k < kUserRowMax; ++k) {
        if (!m_criteria.userRows[size_t(k)].include)
            continue;
        SelectionColumn c;
        c.userField = k;
        // Without the table the column is still made, with a blank header, so that the number of
        // cells does not depend on it.
        c.header = user ? user->FieldName(k) : QString();
        c.widthKey = QStringLiteral("U%1").arg(k, 2, 10, QLatin1Char('0'));
        c.defaultWidth = 40;
        m_columns.push_back(c);
        ++m_criteria.includedUserColumns;
    }
}

int PartSelectionScan::TopColumn(int which) const {
    for (size_t i = 0; i < m_columns.size(); ++i)
        if (m_columns[i].property == PropTopManuf + which)
            return int(i) + 1;
    return -1;
}

QString PartSelectionScan::DescriptionIn(const QString &descr, int slot) const {
    // A slot below 0 means that none was chosen and falls back to 0. Without a dictionary the
    // stored text is the description itself and the slot is not used.
    return m_dict ? DescriptionWords(descr, std::max(0, slot)) : descr;
}

const PartSelectionScan::Assembly &PartSelectionScan::AssemblyInfo(const QString &fact, const QString &assy) {
    // One query for each assembly: an assembly that is not found is kept too, with `exists` false.
    // The result refers into the cache, so a caller that looks up more assemblies while using it
    // has to copy it.
    const QString key = Tab(fact, assy);
    auto it = m_assemblies.find(key);
    if (it != m_assemblies.end())
        return *it;
    Assembly a;
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT ISPROD, DESCR, HASSER, SER FROM %1SSE WHERE FACTNO = ? AND ASSY_NO = ?")
            .arg(Prefix()),
        {fact, assy});
    if (r.ok && !r.rows.empty()) {
        const QVariantList &row = r.rows[0];
        const QString kind = row.value(0).toString();
        a.exists = true;
        // A kind that starts with T or B marks a top level.
        a.topLevel = kind.startsWith(QLatin1Char('T')) || kind.startsWith(QLatin1Char('B'));
        a.descr = DescriptionIn(row.value(1).toString(), 0);
        // Revisions are unpacked only when the assembly is flagged as having them; otherwise the
        // list stays empty and the line's own serial is used.
        if (IsTrueFlag(row.value(2).toString()))
            a.revisions = RevisionKeys(row.value(3).toByteArray());
    }
    return *m_assemblies.insert(key, a);
}

bool PartSelectionScan::IsTopLevelPart(TPartTable &pcs) {
    // The flag is tested first, so parts that are not assemblies cost no query.
    return IsTrueFlag(pcs.Text(8)) && AssemblyInfo(pcs.Text(1), pcs.Text(2)).topLevel;
}

bool PartSelectionScan::IsRecommendedPart(const QString &fact, const QString &partNo) {
    // Without that table in the catalogue no part is recommended and nothing is asked. Otherwise
    // one row is enough for the answer.
    if (!m_recom)
        return false;
    const CatalogueRows r = QueryCatalogue(
        QStringLiteral("SELECT FCHIL FROM %1RECOMPARTS WHERE FCHIL = ? AND PCS_LINK = ? LIMIT 1")
            .arg(Prefix()),
        {fact, partNo});
    return r.ok && !r.rows.empty();
}

bool PartSelectionScan::SeekUserRow(const QString &fact, const QString &partNo) {
    // The flag tells Cell and MatchesCriteria whether m_user stands on the row of the current
    // part. It has to be renewed for each part, or the fields of an earlier one would be used.
    m_userRowFound = m_user && m_user->dbseek(Tab(fact, partNo), 0, 99) && m_user->ReadRecord();
    return m_userRowFound;
}

// Gives the flag as text, so that criteria and cells can treat stored flags and worked-out ones
// alike. The top-level and recommended flags may cost a query for each part.
QString PartSelectionScan::Flag(TPartTable &pcs, int property) {
    switch (property) {
    case PropIsSet:
        return pcs.IsSet() ? QStringLiteral("T") : QStringLiteral("F");
    case PropIsAssembly:
        return pcs.Text(8);
    case PropHidePartNo:
        return pcs.Text(9);
    case PropHasText: {
        const int slot = m_criteria.textLanguage;
        // One column for each language from 14 on: slot 2 of five languages reads column 16, and a
        // slot outside the range reads column 14.
        return pcs.Text(14 + (slot >= 0 && slot < pcs.LanguageCount() ? slot : 0));
    }
    case PropIsTopLevel:
        return IsTopLevelPart(pcs) ? QStringLiteral("T") : QStringLiteral("F");
    case PropHasRecommended:
        return pcs.HasRecomParts() ? QStringLiteral("T") : QStringLiteral("F");
    case PropIsRecommended:
        return IsRecommendedPart(pcs.Text(1), pcs.Text(2)) ? QStringLiteral("T") : QStringLiteral("F");
    default:
        return {};
    }
}

bool PartSelectionScan::MatchesCriteria(TPartTable &pcs) {
    // Reset first, so a part for which no user row is sought cannot match with the fields of the
    // one before.
    m_userRowFound = false;
    if (m_criteria.anyUserCriterion && m_special)
        SeekUserRow(pcs.Text(1), pcs.Text(2));
    for (int p = 0; p < kPartRowCount; ++p) {
        // The criteria are joined by "and": the first that fails ends the test, and a row whose op
        // is 0 or less takes no part in it.
        const CriterionRow &row = m_criteria.partRows[size_t(p)];
        if (row.op <= 0)
            continue;
        const bool pass =
            IsFlagRow(p) ? MatchFlag(Flag(pcs, p), row.op) : MatchesText(p, pcs.Text(kTextOrdinal[p]));
        if (!pass)
            return false;
    }
    for (int k = 0; k < m_criteria.userFieldCount && k < kUserRowMax; ++k) {
        const CriterionRow &row = m_criteria.userRows[size_t(k)];
        // A part without a user row is tested as if the field were empty, so whether it passes
        // depends on the operator.
        if (row.op > 0 && !MatchCriterion(m_userRowFound ? m_user->Field(k) : QString(), row.value, row.op))
            return false;
    }
    return true;
}

bool PartSelectionScan::MatchesText(int property, QStringView value) const {
    const CriterionRow &row = m_criteria.partRows[size_t(property)];
    // With a dictionary both hold codes: the criterion is on the words their columns show.
    if (property == PropDescription || (m_dict && property == PropSpecification))
        return MatchCriterion(DescriptionIn(value.toString(), m_criteria.textLanguage), row.value, row.op);
    return MatchCriterion(value, row.value, row.op);
}

QString PartSelectionScan::TextCell(const SelectionColumn &c, const QString &text, bool hidden) const {
    switch (c.property) {
    case PropManuf:
    case PropPartNo:
        // Hiding the part number blanks the maker's code as well; the other cells stay visible.
        return hidden ? QString() : text;
    case PropDescription:
    case PropSpecification:
        // A language column uses its own slot, and a column without one (-1) the language chosen
        // for the criteria.
        return DescriptionIn(text, c.languageSlot >= 0 ? c.languageSlot : m_criteria.textLanguage);
    default:
        return text;
    }
}

QString PartSelectionScan::Cell(const SelectionColumn &c, TPartTable &pcs) {
    if (c.userField >= 0)
        return m_userRowFound ? m_user->Field(c.userField) : QString();
    switch (c.property) {
    case PropManuf:
    case PropPartNo:
    case PropDescription:
    case PropSpecification:
    case PropInternal:
    case PropType:
    case PropManufType:
        return TextCell(c, pcs.Text(kTextOrdinal[c.property]), IsTrueFlag(pcs.Text(9)));
    case PropIsSet:
    case PropIsAssembly:
    case PropHidePartNo:
    case PropHasText:
    case PropIsTopLevel:
    case PropHasRecommended:
    case PropIsRecommended:
        return Yn(IsTrueFlag(Flag(pcs, c.property)));
    default:
        // The parent columns arrive here and start empty; ListTopLevel or MarkLastRow fills them
        // later.
        return {};
    }
}

// Collects the top levels above one key of maker, number and serial by walking up the structure
// lines, depth first. The result may refer to the cache or to a static that the next walk
// overwrites, so callers copy it before they call again.
const PartSelectionScan::Above &PartSelectionScan::TopLevelsAbove(const QString &key, int depth) {
    static const Above kCycle{{}, true};
    if (auto it = m_above.constFind(key); it != m_above.constEnd())
        return *it;
    // m_walking holds the keys on the path from the start to here. Meeting one of them again means
    // that the assembly contains itself, and without this test the recursion would only end at the
    // depth limit.
    if (depth + 1 > kWalkDepthLimit || m_walking.contains(key))
        return kCycle;
    m_walking.insert(key);
    Above result;
    QSet<QString> seen;
    // The same top level can be reached over several branches; it is listed once, at its first
    // place.
    auto add = [&](const TopLevel &t) {
        if (!seen.contains(Tab(t.fact, t.assy))) {
            seen.insert(Tab(t.fact, t.assy));
            result.tops.push_back(t);
        }
    };
    const QString childFact = key.section(QLatin1Char('\t'), 0, 0),
                  child = key.section(QLatin1Char('\t'), 1, 1),
                  childSerial = key.section(QLatin1Char('\t'), 2, 2);
    const CatalogueRows lines = QueryCatalogue(
        QStringLiteral(
            "SELECT FACTNO, ASSY_NO, SN_NO, SN_NO_CHIL, NOTINTREE FROM %1PCSSSE WHERE FACTNOCHIL = ? AND "
            "PCS_NO = ? ORDER BY FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2")
            .arg(Prefix()),
        {childFact, child});
    QString previous;
    for (size_t i = 0; lines.ok && i < lines.rows.size() && !result.cyclic; ++i) {
        const QVariantList &row = lines.rows[i];
        const QString lineChildSerial = row.value(3).toString();
        // A line is skipped only when both sides name a serial and these differ. A key without a
        // serial accepts every line, and a line without one is valid for every serial.
        if (!childSerial.isEmpty() && !lineChildSerial.isEmpty() && lineChildSerial != childSerial)
            continue;
        if (IsTrueFlag(row.value(4).toString()))
            continue;
        const QString fact = row.value(0).toString(), assy = row.value(1).toString(),
                      serial = row.value(2).toString();
        const QString parent = Tab(Tab(fact, assy), serial);
        // The same parent on neighbouring lines, such as a part used at several positions, is
        // walked once. Repeats further apart are answered from m_above, and `add` drops their
        // duplicates.
        if (parent == previous)
            continue;
        previous = parent;
        // A copy on purpose: the recursion below adds assemblies to the cache, which could move
        // the entry a reference points to.
        const Assembly a = AssemblyInfo(fact, assy);
        if (!a.exists)
            continue;
        // A line without a serial stands for all revisions of its assembly: with revisions A and B
        // the walk goes up from both. Otherwise only the line's own serial is followed, which may
        // be empty.
        const QStringList revisions =
            !a.revisions.isEmpty() && serial.isEmpty() ? a.revisions : QStringList{serial};
        for (const QString &rev : revisions) {
            // The walk goes on above a top level, since it can itself be built into another
            // assembly.
            if (a.topLevel)
                add({fact, assy, a.descr});
            const Above sub = TopLevelsAbove(Tab(Tab(fact, assy), rev), depth + 1);
            for (const TopLevel &t : sub.tops)
                add(t);
            if (sub.cyclic) {
                result.cyclic = true;
                break;
            }
        }
    }
    // Taken off the path on the way back, so another branch may pass through the same assembly
    // without being taken for a cycle.
    m_walking.remove(key);
    // A walk cut short by a cycle depends on where it started: only whole answers are kept.
    if (result.cyclic) {
        // A static gives the returned reference something to refer to, as this result is not put
        // into the cache.
        static Above last;
        last = result;
        return last;
    }
    return *m_above.insert(key, result);
}

void PartSelectionScan::ListTopLevel(const TopLevel &t, const Row &partRow, QSet<QString> &listed,
                                     int &found) {
    // `listed` is shared by the part's own walk and the walks over its sets, so a top level found
    // both ways fills one row only.
    const QString id = Tab(t.fact, t.assy);
    if (listed.contains(id))
        return;
    listed.insert(id);
    // The first top level goes into the row the part already has; each further one gets a new copy
    // of partRow, so three top levels give three rows. partRow must not be an element of
    // m_partRows, because push_back can move those.
    if (found > 0)
        m_partRows.push_back(partRow);
    // Taken after the push_back above, which would have made an earlier reference invalid.
    Row &row = m_partRows.back();
    const int c0 = TopColumn(0), c1 = TopColumn(1), c2 = TopColumn(2);
    if (c0 >= 0)
        row[c0] = t.fact;
    if (c1 >= 0)
        row[c1] = t.assy;
    if (c2 >= 0)
        row[c2] = t.descr;
    ++found;
}

// The rows of one part are held as lists until its parents are known, because rows packed in
// m_rows can no longer be changed.
void PartSelectionScan::KeepPartRows() {
    for (const Row &row : m_partRows)
        m_rows.Add(row);
    m_partRows.clear();
}

// Puts the message into the column of the assembly's number and clears the two cells beside it. It
// needs at least one row in m_partRows, which Run has pushed before the walk starts.
void PartSelectionScan::MarkLastRow(const QString &text) {
    Row &row = m_partRows.back();
    const int c0 = TopColumn(0), c1 = TopColumn(1), c2 = TopColumn(2);
    if (c0 >= 0)
        row[c0].clear();
    if (c1 >= 0)
        row[c1] = text;
    if (c2 >= 0)
        row[c2].clear();
}

void PartSelectionScan::AddKitTopLevels(const QString &fact, const QString &setNo, int depth,
                                        const Row &partRow, QSet<QString> &listed, int &found) {
    // The limit cuts the chain without a message: what was listed up to here stays.
    if (depth + 1 > kKitDepthLimit)
        return;
    const CatalogueRows lines = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSY_NO, SN_NO FROM %1PCSSSE WHERE FACTNOCHIL = ? AND PCS_NO = ? "
                       "ORDER BY FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2")
            .arg(Prefix()),
        {fact, setNo});
    for (size_t i = 0; lines.ok && i < lines.rows.size(); ++i) {
        const QVariantList &row = lines.rows[i];
        // Depth starts again at 0 for each line, because the limit of the assembly walk is
        // separate from that of the sets.
        const Above above = TopLevelsAbove(
            Tab(Tab(row.value(0).toString(), row.value(1).toString()), row.value(2).toString()), 0);
        for (const TopLevel &t : above.tops)
            ListTopLevel(t, partRow, listed, found);
        if (above.cyclic)
            MarkLastRow(kKitCyclic);
    }
    const CatalogueRows sets =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, PCS_NO FROM %1SETS WHERE FCHIL = ? AND PCS_LINK = ? "
                                      "ORDER BY FCHIL,PCS_LINK,FACTNO,PCS_NO,ITEM_SET")
                           .arg(Prefix()),
                       {fact, setNo});
    // The set may itself be a member of other sets, so the same search is repeated for each of
    // them, one level deeper.
    for (size_t i = 0; sets.ok && i < sets.rows.size(); ++i)
        AddKitTopLevels(sets.rows[i].value(0).toString(), sets.rows[i].value(1).toString(), depth + 1,
                        partRow, listed, found);
}

void PartSelectionScan::AddTopLevels(TPartTable &pcs, const Row &partRow) {
    QSet<QString> listed;
    int found = 0;
    // The key ends with an empty serial, so lines for any revision of the part are followed.
    const Above above = TopLevelsAbove(Tab(Tab(pcs.Text(1), pcs.Text(2)), QString()), 0);
    for (const TopLevel &t : above.tops)
        ListTopLevel(t, partRow, listed, found);
    if (above.cyclic)
        MarkLastRow(kCyclic);
    // The first set that holds the part.
    const CatalogueRows sets =
        QueryCatalogue(QStringLiteral("SELECT FACTNO, PCS_NO FROM %1SETS WHERE FCHIL = ? AND PCS_LINK = ? "
                                      "ORDER BY FCHIL,PCS_LINK,FACTNO,PCS_NO,ITEM_SET LIMIT 1")
                           .arg(Prefix()),
                       {pcs.Text(1), pcs.Text(2)});
    // Runs after the part's own walk and continues with its `found` count, so the first top level
    // from a set does not overwrite one already listed.
    if (sets.ok && !sets.rows.empty())
        AddKitTopLevels(sets.rows[0].value(0).toString(), sets.rows[0].value(1).toString(), 0, partRow,
                        listed, found);
}

// Fills m_rows straight from a statement on the needed columns and returns true when it has
// finished. On false the caller has to read the table row by row. `tested` must contain the
// columns 1 and 2 and `shown` the hidden flag 9, since their cells are read below without a check.
bool PartSelectionScan::ScanTextColumns(TPartTable &pcs, const std::vector<int> &tested,
                                        const std::vector<int> &shown,
                                        const std::function<bool(qint64)> &step) {
    const QString table = Prefix() + QStringLiteral("PCS"), fact = pcs.ColumnName(1),
                  number = pcs.ColumnName(2);
    if (!IsPlainName(fact) || !IsPlainName(number))
        return false;
    // A server's driver holds a result whole: read in batches, each continued from the last key with
    // row values, which skip a key holding NULL. A file's statement hands its rows on one by one.
    const bool batched = CatalogueSession.IsSql;
    if (batched) {
        // One key with NULL is enough to give up batches, because the comparison that starts the
        // next batch would lose that row.
        const CatalogueRows nulls =
            QueryCatalogue(QStringLiteral("SELECT 1 FROM %1 WHERE %2 IS NULL OR %3 IS NULL LIMIT 1")
                               .arg(table, fact, number),
                           {});
        if (!nulls.ok || !nulls.rows.empty())
            return false;
    }
    // Batched, cells 0 and 1 are the key as stored, not cut to its width, where the next batch starts.
    // Then come the columns tested and shown, at cell[ordinal].
    std::vector<int> ordinals = tested;
    for (int o : shown)
        if (std::find(ordinals.begin(), ordinals.end(), o) == ordinals.end())
            ordinals.push_back(o);
    std::array<int, 16> cell{};
    QStringList names;
    if (batched)
        names << fact + QStringLiteral(" || ''") << number + QStringLiteral(" || ''");
    for (int o : ordinals) {
        const QString name = pcs.ColumnName(o);
        if (!IsPlainName(name) || o >= int(cell.size()))
            return false;
        // With tested 1, 2, 4 and shown 9, 3 in batches, names 0 and 1 are the key, so cell[1] is
        // 2, cell[2] is 3, cell[4] is 4, cell[9] is 5 and cell[3] is 6. Without batches each is
        // two lower.
        cell[size_t(o)] = int(names.size());
        names << name;
    }
    // The first batch is small, for the first rows; later ones larger, for fewer statements.
    constexpr int kFirstBatch = 1024, kLargestBatch = 16384;
    int batch = kFirstBatch;
    const QString select = QStringLiteral("SELECT %1 FROM %2").arg(names.join(QStringLiteral(", ")), table);
    const QString order = QStringLiteral(" ORDER BY %1, %2").arg(fact, number);
    const QString after = QStringLiteral(" WHERE (%1, %2) > (?, ?)").arg(fact, number);
    std::vector<int> criteria;
    for (int p = 0; p < kPartRowCount; ++p)
        if (m_criteria.partRows[size_t(p)].op > 0)
            criteria.push_back(p);
    // The rows found are kept as their bytes; words, which need the catalogue, are made here, each
    // distinct code once.
    std::vector<CellFrom> kinds;
    for (const SelectionColumn &c : m_columns) {
        const int o = kTextOrdinal[c.property];
        const bool words = m_dict && (c.property == PropDescription || c.property == PropSpecification);
        kinds.push_back(o == 1   ? CellFrom::Maker
                        : o == 2 ? CellFrom::Number
                        : words  ? CellFrom::Words
                                 : CellFrom::Text);
    }
    // One store for each column, because the same code gives different words in another language
    // column.
    std::vector<RepeatedCells> inWords(m_columns.size());
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString buffer;
    QByteArray key;
    qint64 done = 0;
    bool stop = false;
    auto each = [&](const CatalogueCells &row) {
        if (stop)
            return;
        // Called for every row read, found or not, with its running number. When it asks to stop,
        // the present row is still finished and the following ones are dropped.
        stop = step && step(done + 1);
        ++done;
        // A cell tested is decoded into one buffer kept from row to row.
        auto view = [&](int ordinal) {
            const QByteArrayView bytes = row.Utf8(cell[size_t(ordinal)]);
            // As many characters as bytes is always enough, since no UTF-16 unit comes from less
            // than one UTF-8 byte. The view returned is valid only until the next call, which
            // reuses the buffer.
            buffer.resize(bytes.size());
            const QChar *end = utf8.appendToBuffer(buffer.data(), bytes);
            return QStringView(buffer.constData(), end - buffer.constData());
        };
        for (int p : criteria)
            if (!MatchesText(p, view(kTextOrdinal[p])))
                return;
        const QByteArrayView maker = row.Utf8(cell[1]), number = row.Utf8(cell[2]);
        if (m_whereUsed &&
            m_whereUsed->MatchesTarget(QString::fromUtf8(maker), QString::fromUtf8(number)) != 1)
            return;
        const bool hidden = IsTrueFlag(view(9));
        key.clear();
        key.append(maker).append('\t').append(number);
        // The key goes in first and the cells follow in the order of m_columns, the same layout as
        // in the row-by-row reading.
        m_rows.AddCell(key);
        for (size_t i = 0; i < kinds.size(); ++i) {
            const QByteArrayView bytes = row.Utf8(cell[size_t(kTextOrdinal[m_columns[i].property])]);
            switch (kinds[i]) {
            case CellFrom::Maker:
            case CellFrom::Number:
                m_rows.AddCell(hidden ? QByteArrayView() : bytes);
                break;
            case CellFrom::Words:
                // The stored code alone can serve as the key of the store, because TextCell does
                // not look at `hidden` for description and specification.
                m_rows.AddCell(inWords[i].Get(bytes, [&] {
                    return TextCell(m_columns[i], QString::fromUtf8(bytes), hidden).toUtf8();
                }));
                break;
            case CellFrom::Text:
                m_rows.AddCell(bytes);
                break;
            }
        }
        m_rows.EndRow();
    };
    bool ok = true, stuck = false;
    if (!batched)
        ok = ForEachCatalogueRow(select + order, {}, each);
    // Each batch goes on from the last key of the one before, and is read while that one is tested.
    QStringList lastKey;
    auto run = [&](const QStringList &from, int limit) {
        return CatalogueRun{select + (from.isEmpty() ? QString() : after) + order +
                                QStringLiteral(" LIMIT %1").arg(limit),
                            from};
    };
    auto next = [&](const StoredRows &rows, CatalogueRun &following) {
        // A batch shorter than its limit was the last. A table of exactly 1024 rows costs one more
        // statement, which returns nothing and ends here, before the last row is asked for.
        // `batch` must still be the limit these rows were read with, so it is raised only below.
        if (rows.Size() < size_t(batch))
            return false;
        const CatalogueCells last(rows, rows.Size() - 1);
        const QStringList key{last.Text(0), last.Text(1)};
        // The limits run 1024, 2048, 4096, 8192 and 16384, and stay there.
        batch = std::min(batch * 2, kLargestBatch);
        following = run(key, batch);
        // If a batch ends on the same key as the one before, the reading no longer moves forward
        // and would repeat for ever; it ends and counts as failed.
        stuck = key == lastKey;
        lastKey = key;
        return !stuck;
    };
    auto handle = [&](const StoredRows &rows) {
        for (size_t r = 0; r < rows.Size() && !stop; ++r)
            each(CatalogueCells(rows, r));
        return !stop;
    };
    if (batched)
        ok = ForEachCatalogueBatch(run({}, batch), next, handle);
    // The rows found so far are thrown away, because the caller starts again from the first part
    // and would list them twice.
    if (!ok || stuck) {
        // Read again by the layer, which reports what it cannot read.
        m_rows = SelectionRows(ColumnCount());
        return false;
    }
    return true;
}

// Returns false when there is no parts table, no copy of it or no first row. A run ended by `step`
// still returns true, with the rows found up to then.
bool PartSelectionScan::Run(const std::function<bool(qint64)> &step) {
    m_rows = SelectionRows(ColumnCount());
    m_partRows.clear();
    auto *shared = DialogTable<TPartTable>("TabPcs1");
    if (!shared)
        return false;
    // Left null in a catalogue without user fields; SeekUserRow then finds nothing and the user
    // cells stay empty.
    m_user = m_special ? DialogTable<TUserFieldTable>("TabUserFields") : nullptr;
    m_whereUsed.reset();
    if (!m_criteria.restriction.isEmpty()) {
        m_whereUsed = std::make_unique<TWhereUsed>();
        QString target = m_criteria.restriction;
        // The target needs a third field for the serial: a maker and number with one tab between
        // them get a closing tab, which leaves the serial empty.
        if (target.count(QLatin1Char('\t')) < 2)
            target += QLatin1Char('\t');
        m_whereUsed->SetTarget(target);
    }
    // Stands before the copy is made and moved, and lasts until the function returns.
    WhereUsedPause pause;
    // A table of our own in key order, so that the viewer's row does not move under it.
    std::unique_ptr<TPartTable> pcs(dynamic_cast<TPartTable *>(shared->Clone(0)));
    if (!pcs)
        return false;
    // The progress takes a server's estimate: a count reads the whole table before the first rows.
    m_partCount = CatalogueRowEstimate(QStringLiteral("PCS"));
    // A negative estimate means that there is none, and only then are the records counted.
    if (m_partCount < 0)
        m_partCount = pcs->GetRecordCount();
    if (!pcs->recfirst())
        return false;
    const int columns = ColumnCount();
    // Text criteria alone are tested on their own columns; the whole row is read for rows that pass.
    std::vector<int> tested;
    if (m_criteria.anyCriterion && !m_criteria.anyUserCriterion) {
        // An empty list means "read the whole row". The columns 1 and 2 are always needed, for the
        // key and the where-used test.
        tested = {1, 2};
        for (int p = 0; p < kPartRowCount && !tested.empty(); ++p) {
            if (m_criteria.partRows[size_t(p)].op <= 0)
                continue;
            // One flag criterion is enough to give up the short reading, since flags have no entry
            // in kTextOrdinal and may need other tables. Clearing the list also ends the loop.
            if (IsFlagRow(p) || kTextOrdinal[p] == 0)
                tested.clear();
            else if (kTextOrdinal[p] > 2)
                tested.push_back(kTextOrdinal[p]);
        }
    }
    // A passing row's shown cells, when all are plain texts, read only their own columns (the hidden
    // part number flag among them); otherwise the whole row is read.
    std::vector<int> shown;
    if (!tested.empty() && !m_criteria.includeParents && m_criteria.includedUserColumns == 0) {
        // Never empty while the short way is possible, because the flag 9 is always in it; empty
        // therefore means that the whole row is read. With a criterion on column 3 and the columns
        // 1 and 3 shown, `tested` is 1, 2, 3 and `shown` is just 9.
        shown = {9};
        for (const SelectionColumn &c : m_columns) {
            const int ordinal = c.userField < 0 && c.property < kPartRowCount ? kTextOrdinal[c.property] : 0;
            if (ordinal == 0) {
                shown.clear();
                break;
            }
            if (std::find(tested.begin(), tested.end(), ordinal) == tested.end())
                shown.push_back(ordinal);
        }
    }
    if (!shown.empty() && ScanTextColumns(*pcs, tested, shown, step)) {
        pcs->Close();
        return true;
    }
    qint64 done = 0;
    // In a do-while loop `continue` jumps to the condition, so rejected parts also report progress
    // and move the table on.
    do {
        if (!tested.empty()) {
            // The criteria are tested on the few columns first, and the remaining ones are read
            // only for a part that passes.
            if (!pcs->ReadColumns(tested) || !MatchesCriteria(*pcs) ||
                !(shown.empty() ? pcs->ReadRecord() : pcs->ReadColumns(shown)))
                continue;
        } else {
            if (!pcs->ReadRecord())
                continue;
            if (m_criteria.anyCriterion && !MatchesCriteria(*pcs))
                continue;
        }
        if (m_whereUsed && m_whereUsed->MatchesTarget(pcs->Text(1), pcs->Text(2)) != 1)
            continue;
        // With a user criterion MatchesCriteria seeks the row itself, so it is sought here only
        // when the fields are just shown.
        if (m_criteria.includedUserColumns > 0 && !m_criteria.anyUserCriterion && m_special)
            SeekUserRow(pcs->Text(1), pcs->Text(2));
        Row row;
        row.reserve(columns);
        row << Tab(pcs->Text(1), pcs->Text(2));
        for (const SelectionColumn &c : m_columns)
            row << Cell(c, *pcs);
        // AddTopLevels writes its first result into this pushed row, while the local `row` stays
        // unchanged as the pattern for further ones.
        m_partRows.push_back(row);
        if (m_criteria.includeParents)
            AddTopLevels(*pcs, row);
        KeepPartRows();
    } while ((step && step(++done)) ? false : pcs->recnext() != 0);
    pcs->Close();
    return true;
}
