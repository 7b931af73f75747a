/*
 * Breaks an assembly down into the parts it needs, with their quantities, and writes the result to
 * the PARTPROP table of a temporary database. ExplodeAssembly is the way in: it reads the
 * structure below the assembly in bulk where it can, has Collect walk it recursively and lets
 * Apply merge what was gathered into the rows, which Rows and WriteTable give out sorted. Finished
 * subtrees, part data, set members and read lines are kept between calls, so an assembly used in
 * many places is walked once. The kept subtrees depend on selection and noAssemblies, which
 * therefore have to stay the same over calls that share them. WriteTable needs the temporary
 * database to have been created first.
 */
#include "dialogs/explosion.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/dao_engine.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_assy_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/revisions_table.h"
#include "data/working_db.h"
#include "platform/message_box.h"
#include "util/text_helpers.h"

#include <sqlite3.h>

#include <algorithm>
#include <array>
#include <numeric>

namespace {

const QChar kTab = QLatin1Char('\t');

// Keys are fields joined by tabs: FACTNO, then the number, then for a walked assembly the
// revision. The section calls in the code below rely on this order.
QString Tab(const QString &a, const QString &b) {
    return a + kTab + b;
}

struct SubLine {
    QString factNo, number, revision;
    qint64 quantity = 0;
};

// The revisions of a packed SER value as the revisions table lists them: in the order of their 4-byte
// keys, each up to its first NUL; none for a Unicode value or a broken one.
QStringList SerRevisions(const QByteArray &packed) {
    // Reads a little-endian 16-bit number byte by byte, so neither alignment nor the machine's
    // byte order matters. The caller checks that both bytes exist.
    auto word = [&](qsizetype at) { return quint16(quint8(packed[at]) | (quint8(packed[at + 1]) << 8)); };
    std::vector<QByteArray> keys;
    if (packed.size() < 4 || word(0) == 1)
        return {};
    const int count = word(2);
    // An entry is a 4-byte key, a 2-byte length and that many bytes of data, which are skipped.
    // With a length of 10 the first entry fills bytes 4 to 19 and the next starts at 20. The count
    // is not relied on alone: the loop also ends when fewer than 6 bytes are left.
    for (qsizetype at = 4, i = 0; i < count && at + 6 <= packed.size(); ++i) {
        const qsizetype length = word(at + 4);
        // A length that runs past the end stops the reading; the keys found before it are kept.
        if (at + 6 + length > packed.size())
            break;
        keys.push_back(packed.mid(at, 4));
        at += 6 + length;
    }
    std::stable_sort(keys.begin(), keys.end());
    QStringList out;
    for (const QByteArray &k : keys) {
        // Keys shorter than 4 bytes are padded with NULs: "B" followed by three NULs gives "B".
        const qsizetype end = k.indexOf('\0');
        out << QString::fromLatin1(end < 0 ? k : k.left(end));
    }
    return out;
}

// Whether the row's cells at `columns` come after `before` in byte order, compared cell by cell (a first
// row after none); `before` then holds them.
bool KeyFollows(const CatalogueCells &row, std::initializer_list<int> columns, bool first,
                std::array<QByteArray, 5> &before) {
    // Starting at 1 for a first row settles the answer at once, and the loop then serves just to
    // store the cells.
    int order = first ? 1 : 0;
    size_t k = 0;
    for (const int column : columns) {
        const QByteArrayView cell = row.Utf8(column);
        // The first differing cell decides and later ones are not compared, but they are still
        // stored, since the next row needs the whole key. Two equal keys leave the order at 0 and
        // so do not count as following.
        if (order == 0)
            order = cell.compare(before[k]);
        // Resizing to zero and appending reuses the buffer's memory from row to row. The array has
        // five places, so no more than five columns may be given.
        before[k].resize(0);
        before[k].append(cell.data(), cell.size());
        ++k;
    }
    return order > 0;
}

} // namespace

// Gives each distinct text one number, its place in m_texts, so that keys can be compared and
// hashed as integers. Numbers start at 0 and stay valid because texts are appended at the end;
// Apply uses -1 as a value no name can have.
int PartPropTable::Names::Id(const QString &text) {
    const auto it = m_ids.constFind(text);
    if (it != m_ids.constEnd())
        return *it;
    m_texts.push_back(text);
    return *m_ids.insert(text, int(m_texts.size() - 1));
}

// Merges contributions with the same key, keeping two sums. The plain one adds quantities as the
// lines state them, the multiplied one adds them times the factor. A quantity of 2 under a factor
// of 3 adds 2 to the first and 6 to the second.
void PartPropTable::Collected::Add(const Contribution &c, qint64 factor) {
    const auto it = index.constFind(c.key);
    if (it != index.constEnd()) {
        Contribution &d = items[size_t(*it)];
        d.plain += c.plain;
        d.multiplied += c.multiplied * factor;
        return;
    }
    index.insert(c.key, int(items.size()));
    items.push_back(c);
    // The copy pushed above still holds the unmultiplied amount, so a first contribution needs the
    // factor applied here just as a merged one does above.
    items.back().multiplied = c.multiplied * factor;
}

PartPropTable::PartPropTable() = default;
PartPropTable::~PartPropTable() = default;

// The width is one less than the table's partNoSize and at least 1; without an open parts table it
// is 15. CreateTempDatabase passes it on, so the parts table should be open before that call.
int PartPropTable::PartNumberWidth() {
    return TabPcs1 ? qMax(1, TabPcs1->partNoSize - 1) : 15;
}

int PartPropTable::CreateTempDatabase() {
    return CreateTempDb(PartNumberWidth());
}

void PartPropTable::CloseTempDatabase() {
    CloseTempDb();
}

// Looks a part up once and keeps the answer, including that it does not exist. The reference
// points into the hash and holds until the next insertion, so callers finish with it before they
// look up another part or open a set.
const PartPropTable::PartInfo &PartPropTable::Part(const QString &partKey) {
    auto it = m_parts.find(partKey);
    if (it != m_parts.end())
        return *it;
    PartInfo p;
    if (TabPcs1 && TabPcs1->dbseek(partKey, 0, 0) && TabPcs1->ReadRecord()) {
        p.exists = true;
        p.isSet = TabPcs1->IsSet();
        p.various2 = TabPcs1->GetVariousFlag2();
        p.type = TabPcs1->Text(11);
        p.mtype = TabPcs1->Text(12);
    }
    return *m_parts.insert(partKey, p);
}

// Builds the same facts as Part from seven joined columns starting at `first`: FACTNO, ISSET,
// VARIOUS, TYPE, MTYPE, DESCR and SPEC. The last two go into `texts` instead of the result. A null
// FACTNO means that the left join found no part; the result then says it does not exist and no
// texts are stored.
PartPropTable::PartInfo PartPropTable::PartOfRow(const CatalogueCells &row, int first, const QString &key,
                                                 QHash<QString, std::pair<QString, QString>> &texts) {
    PartInfo p;
    if (row.IsNull(first))
        return p;
    const QString isSet = row.Text(first + 1), various = row.Text(first + 2);
    p.exists = true;
    p.isSet = isSet.startsWith(QLatin1Char('T')) || isSet.startsWith(QLatin1Char('B'));
    // Tests the second character: "01" sets the flag, "1" and "10" do not.
    p.various2 = various.size() > 1 && various[1] == QLatin1Char('1');
    p.type = row.Text(first + 3);
    p.mtype = row.Text(first + 4);
    texts.insert(key, {row.Text(first + 5), row.Text(first + 6)});
    return p;
}

// Answers from memory or by a seek that moves TabSse1, so code standing on a row of that table
// must not rely on its position afterwards. A "no" is remembered too, and without the table the
// answer is "no".
bool PartPropTable::IsAssembly(const QString &factNo, const QString &number) {
    const QString key = Tab(factNo, number);
    auto it = m_assemblies.constFind(key);
    if (it != m_assemblies.constEnd())
        return *it;
    const bool found = TabSse1 && TabSse1->dbseek(key, 0, 0) && TabSse1->ReadRecord();
    m_assemblies.insert(key, found);
    return found;
}

// Takes the first two fields and drops a revision, so that all revisions of an assembly share one
// pair of numbers and their parts end up under the same parent. A key without a tab gets an empty
// second field.
PartPropTable::KeyIds PartPropTable::IdsOf(const QString &key) {
    const qsizetype tab = key.indexOf(kTab);
    if (tab < 0)
        return {m_names.Id(key), m_names.Id(QString())};
    const qsizetype end = key.indexOf(kTab, tab + 1);
    return {m_names.Id(key.left(tab)), m_names.Id(key.mid(tab + 1, end < 0 ? -1 : end - tab - 1))};
}

// Filters a part by the selection and records it under its parent assembly. Selection 1 takes
// parts whose TYPE starts with 1 to 4, selection 2 those whose MTYPE starts with A to D; any other
// value takes all parts with a blank type.
void PartPropTable::CollectPart(KeyIds part, const PartInfo &info, qint64 q, KeyIds assembly, qint64 factor,
                                Collected &out) {
    static const QString blank = QStringLiteral(" ");
    const QString *type = &blank;
    if (selection == 1) {
        // An empty text becomes the null character, which lies below the range and is thus
        // refused. The same holds for MTYPE below.
        const QChar c = info.type.isEmpty() ? QChar() : info.type[0];
        if (c < u'1' || c > u'4')
            return;
        type = &info.type;
    } else if (selection == 2) {
        const QChar c = info.mtype.isEmpty() ? QChar() : info.mtype[0];
        if (c < u'A' || c > u'D')
            return;
        type = &info.mtype;
    }
    Contribution c;
    c.key = {m_names.Id(*type), part.first, part.second, assembly.first, assembly.second};
    c.plain = q;
    // The factor is left to Add; multiplying here as well would count it twice.
    c.multiplied = q;
    out.Add(c, factor);
}

// Adds the members of a set, and of the sets inside it, as parts of the assembly that uses the
// set. The factor carries the quantities from the line down: a line with 4 of a set holding 2 of
// an inner set with 3 screws gives the screws 3 times 8, that is 24, while their plain amount is
// 3. The result is 0 when the depth limit was hit and 1 otherwise; what was added before stays.
int PartPropTable::CollectSetMembers(const QString &setKey, int depth, KeyIds assembly, qint64 factor,
                                     Collected &out) {
    // Ends sets that contain each other, directly or through others. The 0 passes up through all
    // the nested calls and stops them too.
    if (++depth > kSetDepthLimit)
        return 0;
    if (!TabSets3)
        return 1;
    // The members are read first: a nested set moves the table.
    std::vector<std::pair<QString, qint64>> members;
    // ReadSetMembers has stored the members of sets named by part lines. An empty list there is a
    // full answer, a missing one sends the read to the table.
    if (const auto read = m_setMembers.constFind(setKey); read != m_setMembers.constEnd()) {
        members = *read;
        m_linesRead += qint64(members.size());
    } else {
        TabSets3->SetSearchKey(setKey);
        for (int ok = TabSets3->recfirst(); ok; ok = TabSets3->recnext()) {
            if (!TabSets3->ReadRecord())
                break;
            ++m_linesRead;
            if (TabSets3->PcsLink().isEmpty())
                continue;
            members.emplace_back(Tab(TabSets3->Fchil(), TabSets3->PcsLink()),
                                 QuantityValue(TabSets3->ValueOf(QStringLiteral("QTY"))));
        }
        TabSets3->ResetSearch();
    }
    for (const auto &[memberKey, q] : members) {
        const PartInfo &member = Part(memberKey);
        if (!member.exists)
            continue;
        // With noAssemblies set, a member that is an assembly is not listed itself, but the test
        // below may still open it as a set.
        if (!noAssemblies || !IsAssembly(memberKey.section(kTab, 0, 0), memberKey.section(kTab, 1, 1)))
            CollectPart(IdsOf(memberKey), member, q, assembly, factor, out);
        // An inner set is opened when its second VARIOUS flag is also set; the set named by an
        // assembly's own line needs just the set mark.
        if (member.isSet && member.various2 &&
            CollectSetMembers(memberKey, depth, assembly, q * factor, out) == 0)
            return 0;
    }
    return 1;
}

// Fetches in two queries all that the walk below an item will ask for: the part lines and the
// assembly lines, each with the facts of what they name. Returns false when a query fails; m_read
// then stays as it was, and the walk goes through the tables instead.
bool PartPropTable::ReadBelow(const QString &itemKey) {
    // The item and the assemblies below it through the assembly lines; the union ends loops (the item
    // is added after the recursion, whose columns keep the lines' types on a server). Orders name the
    // tables' first index, so that the lines come as the walk through the tables meets them.
    const QString prefix = CatalogueSession.SchemaPrefix;
    // The recursion reaches assemblies by their FACTNO and number without a revision, so the lines
    // of all revisions are read; Walked picks among them later.
    const QString below =
        QStringLiteral(
            "WITH RECURSIVE sub(f, a) AS (SELECT FACTNOCHIL, PCS_NO FROM %1SSESSE WHERE FACTNO = ? "
            "AND ASSY_NO = ? UNION SELECT s.FACTNOCHIL, s.PCS_NO FROM %1SSESSE s JOIN sub b ON "
            "s.FACTNO = b.f AND s.ASSY_NO = b.a), below(f, a) AS (SELECT f, a FROM sub UNION "
            "SELECT ?, ?) ")
            .arg(prefix);
    // Whether a part line names an assembly is asked only where assemblies are left out (the assemblies
    // walked are named by the assembly lines).
    const bool partLinesAssembly = noAssemblies;
    // A file catalogue's plan reads each assembly's part lines through the table's first index, in its
    // order: the query is not asked to sort them (a sort of every row with its part's columns), and the
    // lines are checked as they come instead; should they come otherwise, they are read again sorted.
    auto partsSql = [&](bool sorted) {
        // The row handlers below address these columns by number, so a column may be added at the
        // end but not in between. All arguments are filled in one pass, which leaves a %1 inside
        // an argument untouched; the joined assembly table therefore gets its prefix from a call
        // of its own.
        return below +
               QStringLiteral(
                   "SELECT l.FACTNO, l.ASSY_NO, l.FACTNOCHIL, l.PCS_NO, l.NOTINTREE, l.QTY, "
                   "p.FACTNO, p.ISSET, p.VARIOUS, p.TYPE, p.MTYPE, p.DESCR, p.SPEC, %2, l.ITEM_NO, "
                   "l.POS_NO, l.POS2, l.SN_NO, l.DPAGE FROM below b JOIN "
                   "%1PCSSSE l ON l.FACTNO = b.f AND l.ASSY_NO = b.a LEFT JOIN %1PCS p ON "
                   "p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO %3%4")
                   .arg(prefix, partLinesAssembly ? QStringLiteral("x.FACTNO") : QStringLiteral("NULL"),
                        partLinesAssembly ? QStringLiteral("LEFT JOIN %1SSE x ON x.FACTNO = l.FACTNOCHIL "
                                                           "AND x.ASSY_NO = l.PCS_NO ")
                                                .arg(prefix)
                                          : QString(),
                        sorted ? QStringLiteral("ORDER BY l.FACTNO, l.ASSY_NO, l.DPAGE, l.ITEM_NO, l.POS_NO, "
                                                "l.POS2, l.SN_NO")
                               : QString());
    };
    // Each assembly line with the quantity of its twin among the part lines (same seven key columns)
    // and the assembly it names.
    const QString subsSql =
        below +
        QStringLiteral(
            "SELECT s.FACTNO, s.ASSY_NO, s.FACTNOCHIL, s.PCS_NO, s.NOTINTREE, "
            "s.SN_NO_CHIL, t.FACTNO, t.QTY, c.FACTNO, c.HASSER, c.SER, s.ITEM_NO, s.POS_NO, "
            "s.POS2, s.SN_NO, d.FACTNO, d.DESCR, d.SPEC FROM below b JOIN "
            "%1SSESSE s ON s.FACTNO = b.f AND s.ASSY_NO = b.a LEFT JOIN %1PCSSSE t ON "
            "t.FACTNO = s.FACTNO AND t.ASSY_NO = s.ASSY_NO AND t.DPAGE = s.DPAGE AND "
            "t.ITEM_NO = s.ITEM_NO AND t.POS_NO = s.POS_NO AND t.POS2 = s.POS2 AND "
            "t.SN_NO = s.SN_NO LEFT JOIN %1SSE c ON c.FACTNO = s.FACTNOCHIL AND "
            "c.ASSY_NO = s.PCS_NO LEFT JOIN %1PCS d ON d.FACTNO = s.FACTNOCHIL AND d.PCS_NO = s.PCS_NO "
            "ORDER BY s.FACTNO, s.ASSY_NO, s.DPAGE, s.ITEM_NO, "
            "s.POS_NO, s.POS2, s.SN_NO")
            .arg(prefix);
    // Both queries have four placeholders, two for the start of the recursion and two for the item
    // itself, hence the pair given twice.
    QStringList key{itemKey.section(kTab, 0, 0), itemKey.section(kTab, 1, 1)};
    key += key;
    // What the lines say of the items they name holds whatever becomes of the rest, and goes straight
    // into the run's memory; the lines are kept only when both queries succeed.
    QHash<QString, ReadAssembly> read;
    QSet<QString> met; // the parts named
    QStringList sets;
    // The rows come assembly by assembly, an assembly's lines in the table's order: the assembly is
    // looked up when it changes, and a line starts a new item group where its item differs from the line
    // before. Both compare the cells' bytes in buffers kept for the read.
    QByteArray cells, previousAssembly, previousItem;
    int group = 0;
    bool newAssembly = false; // the row's assembly differs from the row before's
    // Compares a run of cells with those of the row before and remembers the new ones when they
    // differ. The tab after each cell keeps "1","23" apart from "12","3".
    auto same = [&](const CatalogueCells &row, int from, int count, QByteArray &previous) {
        cells.resize(0);
        for (int i = from; i < from + count; ++i)
            cells.append(row.Utf8(i)).append('\t');
        if (cells == previous)
            return true;
        std::swap(cells, previous);
        return false;
    };
    ReadAssembly *assembly = nullptr;
    // Appends an empty line to the assembly the row belongs to and gives it its group number. The
    // pointer to the assembly lies in `read`, where an insertion may move things; it is fetched
    // anew whenever the assembly changes, which is also the only time something is inserted during
    // the rows.
    auto lineOf = [&](const CatalogueCells &row, int itemFrom, bool part) -> ReadLine & {
        newAssembly = !same(row, 0, 2, previousAssembly) || !assembly;
        if (newAssembly) {
            assembly = &read[Tab(row.Text(0), row.Text(1))];
            // An emptied buffer equals no row, since a row's cells bring at least their tabs. So
            // the first line of an assembly opens a new group even if its item equals the last one
            // of the assembly before.
            previousItem.resize(0);
        }
        std::vector<ReadLine> &lines = part ? assembly->parts : assembly->subs;
        const bool first = lines.empty();
        ReadLine &l = lines.emplace_back();
        if (!same(row, itemFrom, 3, previousItem) || first)
            ++group;
        l.group = group;
        return l;
    };
    // On a server the query is sorted from the start, so the rows are not checked there.
    const bool checked = !CatalogueSession.IsSql;
    bool inOrder = true;
    std::array<QByteArray, 5> lineKey; // DPAGE, ITEM_NO, POS_NO, POS2, SN_NO of the line before
    auto readParts = [&](const QString &sql) {
        return ForEachCatalogueRow(sql, key, [&](const CatalogueCells &row) {
            if (!inOrder)
                return;
            ReadLine &l = lineOf(row, 14, true);
            // An assembly's lines come together, each after the one before in the index's order.
            const bool together = !newAssembly || assembly->parts.size() == 1;
            // KeyFollows stands first because it must run for each row to keep lineKey current.
            // The key starts afresh with each assembly. An assembly that comes up again after
            // another one already has lines, which shows as a change of assembly with more than
            // one line in the list.
            if (checked && (!KeyFollows(row, {18, 14, 15, 16, 17}, newAssembly, lineKey) || !together)) {
                inOrder = false;
                return;
            }
            l.factNo = row.Text(2);
            l.number = row.Text(3);
            l.variant = row.Text(17);
            l.quantity = QuantityValue(row.Text(5));
            // A line that is not taken still stays in the list with its variant: Walked chooses
            // one line for each item before this flag is looked at, so such a line can win its
            // group and leave the item out.
            l.taken = !l.number.isEmpty() && !row.Utf8(4).startsWith('T');
            if (!l.taken)
                return;
            l.key = Tab(l.factNo, l.number);
            l.factId = m_names.Id(l.factNo);
            l.numberId = m_names.Id(l.number);
            // Without noAssemblies the column is a constant NULL and says nothing, so a "no" is
            // stored just when the question was really asked.
            if (!row.IsNull(13))
                m_assemblies.insert(l.key, true);
            else if (partLinesAssembly)
                m_assemblies.insert(l.key, false);
            // Comparing the set's size before and after the insertion tells with one lookup
            // whether the part is new; its columns are read on the first meeting.
            const qsizetype metBefore = met.size();
            met.insert(l.key);
            if (met.size() == metBefore)
                return;
            const PartInfo p = PartOfRow(row, 6, l.key, m_texts);
            if (p.isSet)
                sets << l.key;
            m_parts.insert(l.key, p);
        });
    };
    bool partsOk = readParts(partsSql(!checked));
    // Groups and lists depend on neighbouring rows, so all of that is dropped before the sorted
    // read. Clearing `read` also leaves the assembly pointer dangling, hence its reset. Part facts
    // and names already stored do not depend on the order and stay.
    if (partsOk && !inOrder) {
        read.clear();
        met.clear();
        sets.clear();
        assembly = nullptr;
        inOrder = true;
        partsOk = readParts(partsSql(true));
    }
    if (!partsOk)
        return false;
    // Makes the first assembly line look its assembly up and start its own group, even when the
    // part lines ended on the same assembly.
    assembly = nullptr;
    QSet<QString> assemblies; // named by the lines in the tree
    const bool subsOk = ForEachCatalogueRow(subsSql, key, [&](const CatalogueCells &row) {
        ReadLine &l = lineOf(row, 11, false);
        const QString childKey = Tab(row.Text(2), row.Text(3));
        const bool isAssembly = !row.IsNull(8);
        l.variant = row.Text(14);
        l.factNo = row.Text(2);
        l.number = row.Text(3);
        l.revision = row.Text(5);
        // An assembly line has no quantity of its own and takes that of its twin part line.
        // Without a twin it is 0, which makes the multiplied amounts of everything below it 0 and
        // leaves the plain ones alone.
        l.quantity = row.IsNull(6) ? 0 : QuantityValue(row.Text(7));
        l.taken = isAssembly && !IsTrueFlag(row.Text(4));
        if (!row.IsNull(15))
            m_texts.insert(childKey, {row.Text(16), row.Text(17)});
        // An assembly named just by lines outside the tree gets no empty entry further down, as
        // the walk does not enter it through them.
        if (IsTrueFlag(row.Text(4)))
            return;
        m_assemblies.insert(childKey, isAssembly);
        if (!isAssembly)
            return;
        assemblies.insert(childKey);
        // An assembly without the HASSER flag gets an empty list, which spares Revisions the seek
        // and which it turns into one blank revision.
        if (!m_revisions.contains(childKey))
            m_revisions.insert(childKey,
                               IsTrueFlag(row.Text(9)) ? SerRevisions(row.Bytes(10)) : QStringList());
    });
    if (!subsOk)
        return false;
    // An assembly below without lines has none to read.
    assemblies.insert(Tab(key[0], key[1]));
    // The empty entry tells ReadLines that the assembly is known to have no lines; a missing one
    // would send the walk to the tables for nothing.
    for (const QString &k : assemblies)
        if (!read.contains(k))
            read.insert(k, {});
    // Assemblies shared with an earlier item are replaced by the same lines read again; the others
    // are added.
    if (m_read.isEmpty())
        m_read = std::move(read);
    else
        for (auto it = read.begin(); it != read.end(); ++it)
            m_read.emplace(it.key(), std::move(*it));
    ReadSetMembers(sets);
    return true;
}

// Reads the members of many sets in one query, for CollectSetMembers to find. It is an aid and
// reports no failure: sets left unread are read from the table when the walk meets them. Sets
// inside these sets are not followed here.
void PartPropTable::ReadSetMembers(const QStringList &setKeys) {
    // Only a sets table that names the member's manufacturer (FCHIL) is read here.
    if (setKeys.isEmpty() || !TabSets3 || TabSets3->ColumnCount() < 8)
        return;
    // The set keys travel as one JSON text bound to a single placeholder, which the query joins
    // like a two-column table, so their number does not change the SQL.
    JsonRows wanted;
    for (const QString &k : setKeys)
        wanted.Row({k.section(kTab, 0, 0), k.section(kTab, 1, 1)});
    const QString prefix = CatalogueSession.SchemaPrefix;
    const QString sql =
        QStringLiteral(
            "SELECT s.FACTNO, s.PCS_NO, s.FCHIL, s.PCS_LINK, s.QTY, p.FACTNO, p.ISSET, p.VARIOUS, "
            "p.TYPE, p.MTYPE, p.DESCR, p.SPEC, x.FACTNO FROM %1 j JOIN %2SETS s ON s.FACTNO = j.c0 "
            "AND s.PCS_NO = j.c1 LEFT JOIN %2PCS p ON p.FACTNO = s.FCHIL AND p.PCS_NO = "
            "s.PCS_LINK LEFT JOIN %2SSE x ON x.FACTNO = s.FCHIL AND x.ASSY_NO = s.PCS_LINK "
            "ORDER BY s.FACTNO, s.PCS_NO, s.ITEM_SET")
            .arg(JsonRowsTable(2), prefix);
    // Everything is gathered in local tables first, so a query that breaks off halfway leaves no
    // set with part of its members.
    QHash<QString, std::vector<std::pair<QString, qint64>>> members;
    QHash<QString, PartInfo> parts;
    QHash<QString, bool> assemblies;
    QHash<QString, std::pair<QString, QString>> texts;
    // A set without members gets an empty list, so that it counts as read.
    for (const QString &k : setKeys)
        members.insert(k, {});
    const bool ok = ForEachCatalogueRow(sql, {wanted.Text()}, [&](const CatalogueCells &row) {
        const QString number = row.Text(3);
        if (number.isEmpty())
            return;
        const QString memberKey = Tab(row.Text(2), number);
        members[Tab(row.Text(0), row.Text(1))].emplace_back(memberKey, QuantityValue(row.Text(4)));
        if (parts.contains(memberKey))
            return;
        parts.insert(memberKey, PartOfRow(row, 5, memberKey, texts));
        assemblies.insert(memberKey, !row.IsNull(12));
    });
    if (!ok)
        return;
    for (auto it = members.begin(); it != members.end(); ++it)
        m_setMembers.emplace(it.key(), std::move(*it));
    // Parts already known keep their entry, whichever way they were read.
    for (auto it = parts.cbegin(); it != parts.cend(); ++it)
        if (!m_parts.contains(it.key()))
            m_parts.insert(it.key(), *it);
    for (auto it = assemblies.cbegin(); it != assemblies.cend(); ++it)
        m_assemblies.insert(it.key(), *it);
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        m_texts.insert(it.key(), *it);
}

// Gives the lines read in bulk, or null when the walk has to use the tables. They are used without
// a serial and a model alone, because the bulk queries do not filter by either. The key's revision
// is cut off for the lookup. The pointer holds as long as m_read is not added to, which happens
// before a walk and not during it.
const PartPropTable::ReadAssembly *PartPropTable::ReadLines(const QString &key) const {
    if (!m_serial.isEmpty() || !m_model.isEmpty() || !TabPcsSse1 || !TabSseSse1)
        return nullptr;
    const auto it = m_read.constFind(key.section(kTab, 0, 0) + kTab + key.section(kTab, 1, 1));
    return it == m_read.constEnd() ? nullptr : &*it;
}

// Picks from the lines in memory those that a walk for one revision uses. The pointers lead into
// `lines`, which must outlive the result.
std::vector<const PartPropTable::ReadLine *> PartPropTable::Walked(const std::vector<ReadLine> &lines,
                                                                   const QString &revision, bool variants) {
    std::vector<const ReadLine *> out;
    // Line variants are compared with the first four characters of the revision.
    const QString wanted = revision.left(7).left(4);
    if (!variants || wanted.isEmpty()) {
        for (const ReadLine &l : lines)
            out.push_back(&l);
        return out;
    }
    // Each run of lines of one item: the first of the revision's own, else the first when it is common
    // to all revisions, else none.
    for (size_t i = 0; i < lines.size();) {
        size_t end = i + 1;
        while (end < lines.size() && lines[end].group == lines[i].group)
            ++end;
        // Say an item has lines with the variants blank, A and B: revision B takes the third,
        // revision C the blank first one. With A and B alone, revision C takes none. A blank line
        // counts as the fallback just when it is the first of its item.
        const ReadLine *chosen = lines[i].variant.isEmpty() ? &lines[i] : nullptr;
        for (size_t k = i; k < end; ++k)
            if (lines[k].variant == wanted) {
                chosen = &lines[k];
                break;
            }
        if (chosen)
            out.push_back(chosen);
        i = end;
    }
    return out;
}

// Lists the revisions to walk for a line that names none. The caller walks each of them with the
// line's full quantity, so a part present in both of two revisions is added twice.
QStringList PartPropTable::Revisions(const QString &childKey) {
    QStringList revisions;
    if (const auto it = m_revisions.constFind(childKey); it != m_revisions.constEnd()) {
        revisions = *it;
    } else if (TabRevisions && TabSse1 && TabSse1->dbseek(childKey, 0, 0) && TabSse1->ReadRecord() &&
               TabSse1->HasSer()) {
        TabRevisions->Load(&childKey);
        for (int ok = TabRevisions->recfirst(); ok; ok = TabRevisions->recnext())
            if (TabRevisions->ReadRecord())
                revisions << QString::fromLatin1(TabRevisions->Key());
    }
    // At least one entry is needed: with an empty list the caller's loop would skip the assembly
    // altogether.
    if (revisions.isEmpty())
        revisions << QString();
    return revisions;
}

// Adds the parts on the assembly's own lines, and the members of those that are sets, with the
// assembly as parent. Both ways, from memory and through the table, leave out lines without a part
// number or outside the tree, parts missing from the parts table and, with noAssemblies, parts
// that are assemblies.
void PartPropTable::CollectAssemblyParts(const QString &key, Collected &out) {
    TAssyPartTable *lines = TabPcsSse1;
    if (!lines)
        return;
    const KeyIds assembly = IdsOf(key);
    if (const ReadAssembly *a = ReadLines(key)) {
        const std::vector<const ReadLine *> walked =
            Walked(a->parts, key.section(kTab, 2, 2), lines->ItemGroupFlag());
        m_linesRead += qint64(walked.size());
        for (const ReadLine *w : walked) {
            const ReadLine &l = *w;
            if (!l.taken)
                continue;
            const PartInfo &part = Part(l.key);
            if (!part.exists)
                continue;
            if (noAssemblies && IsAssembly(l.factNo, l.number))
                continue;
            // The factor is 1 because amounts here are for one piece of the assembly; Collect
            // multiplies them on the way up. For the members of a set the line's quantity is the
            // factor.
            CollectPart({l.factId, l.numberId}, part, l.quantity, assembly, 1, out);
            if (part.isSet)
                CollectSetMembers(l.key, 0, assembly, l.quantity, out);
        }
        return;
    }
    const QStringList k = key.split(kTab);
    lines->SetSearchKey3(k.value(0), k.value(1), k.value(2));
    // The row's own serial and model alone: a range the viewer set does not narrow the index.
    ApplicabilityFilter own;
    own.serial = m_serial;
    own.model = m_model;
    // This replaces the filter of a shared table. ExplodeAssembly holds the guard that puts it
    // back, so this method relies on being called under it.
    lines->filter = own;
    struct Line {
        QString partKey;
        qint64 q;
    };
    std::vector<Line> read;
    for (int ok = lines->recfirst(); ok; ok = lines->recnext()) {
        if (!lines->ReadRecord())
            break;
        ++m_linesRead;
        if (lines->PCS_NO.Text().isEmpty() || IsTrueFlag(lines->NOTINTREE.Text()))
            continue;
        read.push_back(
            {Tab(lines->FACTNOCHIL.Text(), lines->PCS_NO.Text()), QuantityValue(lines->QTY.Text())});
    }
    lines->ResetSearch();
    for (const Line &l : read) {
        const PartInfo &part = Part(l.partKey);
        if (!part.exists)
            continue;
        if (noAssemblies && IsAssembly(l.partKey.section(kTab, 0, 0), l.partKey.section(kTab, 1, 1)))
            continue;
        CollectPart(IdsOf(l.partKey), part, l.q, assembly, 1, out);
        if (part.isSet)
            CollectSetMembers(l.partKey, 0, assembly, l.q, out);
    }
}

// Gathers everything below one assembly, for one piece of it. Returns false when a loop or the
// depth limit cut the walk short; `out` then holds what was found up to there. `height` becomes
// the number of assembly levels below this one, 0 if there are none.
bool PartPropTable::Collect(const QString &key, int depth, Collected &out, int &height) {
    height = 0;
    if (++depth > kDepthLimit)
        return false;
    const QString factNo = key.section(kTab, 0, 0), number = key.section(kTab, 1, 1);
    if (!IsAssembly(factNo, number))
        return true;
    // Own parts come before those of the assemblies below. The order matters when cumulating,
    // where the first contribution met gives the row its parent.
    CollectAssemblyParts(key, out);

    TAssyAssyTable *subs = TabSseSse1;
    if (!subs)
        return true;
    // All lines are read before any of them is followed, because the recursion sets a new search
    // on the same table.
    std::vector<SubLine> lines;
    if (const ReadAssembly *a = ReadLines(key)) {
        const std::vector<const ReadLine *> walked =
            Walked(a->subs, key.section(kTab, 2, 2), subs->ItemGroupFlag());
        m_linesRead += qint64(walked.size());
        for (const ReadLine *l : walked)
            if (l->taken)
                lines.push_back({l->factNo, l->number, l->revision, l->quantity});
    } else {
        subs->SetSearchKey3(factNo, number, key.section(kTab, 2, 2));
        for (int ok = subs->recfirst(); ok; ok = subs->recnext()) {
            if (!subs->ReadRecord())
                break;
            ++m_linesRead;
            if (IsTrueFlag(subs->NOTINTREE.Text()))
                continue;
            SubLine l{subs->FACTNOCHIL.Text(), subs->PCS_NO.Text(), subs->SN_NO_CHIL.Text(), 0};
            if (!IsAssembly(l.factNo, l.number))
                continue;
            // The seek moves the part-line table to the twin of the current assembly line; if
            // there is none, the quantity stays 0 as in the bulk read.
            if (subs->SeekAssyPart())
                l.quantity = QuantityValue(TabPcsSse1->QTY.Text());
            lines.push_back(l);
        }
        subs->ResetSearch();
    }

    for (const SubLine &l : lines) {
        const QStringList revisions =
            l.revision.isEmpty() ? Revisions(Tab(l.factNo, l.number)) : QStringList{l.revision};
        for (const QString &revision : revisions) {
            if (l.factNo == factNo && l.number == number)
                continue; // the assembly itself is not walked again
            const QString childKey = Tab(Tab(l.factNo, l.number), revision);
            auto memo = m_memory.constFind(childKey);
            // A kept subtree is used when it fits under the depth limit at this place. The child
            // would stand at depth + 1 and its deepest level at depth + 1 + height: at depth 3 a
            // height of 2 reaches level 6. If that is too deep, it is walked again so that the
            // limit takes effect.
            if (memo != m_memory.constEnd() && depth + (*memo)->height < kDepthLimit) {
                for (const Contribution &c : (*memo)->items)
                    out.Add(c, l.quantity);
                height = qMax(height, (*memo)->height + 1);
                continue;
            }
            if (m_walking.contains(childKey) || depth + 1 > kDepthLimit) {
                // A loop: walking on would only meet the depth limit.
                return false;
            }
            // The child is gathered on its own with a factor of 1, so that the result can be kept
            // and used under any quantity. With 3 screws in a child, 2 of the child in this
            // assembly and 4 of this one above, the amount grows from 3 to 6 to 24.
            Collected child;
            int childHeight = 0;
            m_walking.insert(childKey);
            const bool complete = Collect(childKey, depth, child, childHeight);
            m_walking.remove(childKey);
            // Done before the test for completeness, so that a walk cut short still hands its
            // findings up.
            for (const Contribution &c : child.items)
                out.Add(c, l.quantity);
            if (!complete)
                return false;
            child.height = childHeight;
            height = qMax(height, childHeight + 1);
            // Reached by complete subtrees alone. A partial one would be missing parts wherever it
            // was used again.
            m_memory.insert(childKey, std::make_shared<const Collected>(std::move(child)));
        }
    }
    return true;
}

// Turns contributions into rows under the given top level, adding to rows that earlier calls made.
// Serial and model are not part of a row's key, so a row met again keeps those it was created
// with.
void PartPropTable::Apply(const Collected &c, const QString &topFactNo, const QString &topNo,
                          const QString &serial, const QString &model, qint64 multiplier) {
    const bool cumul = cumulative || cumulativeByTopLevel;
    const int topFact = m_names.Id(topFactNo), top = m_names.Id(topNo);
    for (const Contribution &contribution : c.items) {
        const ContributionKey &k = contribution.key;
        // The multiplier counts just when cumulating; otherwise the plain sum is listed, in which
        // a subassembly's lines count once for each place it was met, whatever its quantity there.
        const qint64 amount = cumul ? contribution.multiplied * multiplier : contribution.plain;
        // PARTPROP holds the type's first character.
        const int type = m_names.Text(k.type).size() <= 1 ? k.type : m_names.Id(m_names.Text(k.type).left(1));
        const RowIds ids{{type, k.factNo, k.partNo, k.parentFactNo, k.parentNo, topFact, top}};
        // Cumulated, a part (of a top level, by top level) has one row: the first met.
        RowIds wanted = ids;
        if (cumul) {
            // The number -1 blanks out the fields that must not keep rows apart. `ids` keeps the
            // real values, as the row still shows the parent and top level it was first met under.
            wanted.ids[3] = wanted.ids[4] = -1;
            if (!cumulativeByTopLevel)
                wanted.ids[5] = wanted.ids[6] = -1;
        }
        if (const auto it = m_rowAt.constFind(wanted); it != m_rowAt.constEnd()) {
            m_rows[size_t(*it)].quantity += amount;
            continue;
        }
        m_rowAt.insert(wanted, int(m_rows.size()));
        // m_rowIds runs parallel to m_rows, and IndexOrder reads both by the same index, so the
        // two must grow together.
        m_rowIds.push_back(ids);
        m_rows.push_back({m_names.Text(type), m_names.Text(k.factNo), m_names.Text(k.partNo),
                          m_names.Text(k.parentFactNo), m_names.Text(k.parentNo), topFactNo, topNo, serial,
                          model, amount});
    }
}

// Explodes one assembly and adds its parts to the rows. Returns false when the walk was cut short
// by a loop or the depth limit; the parts found until then are in the rows all the same.
bool PartPropTable::ExplodeAssembly(const QString &key, const QString &topFactNo, const QString &topNo,
                                    const QString &serial, const QString &model, int depth,
                                    qint64 multiplier) {
    if (serial != m_serial || model != m_model) {
        // Lines are chosen by serial and model: what was kept holds for other values no more.
        m_memory.clear();
        // The read lines, parts and set members are kept, as they are stored without regard to
        // serial and model.
        m_serial = serial;
        m_model = model;
    }
    // The row's own key ends with an empty revision field.
    QString walkKey = key;
    if (walkKey.count(kTab) < 2)
        walkKey = Tab(walkKey.section(kTab, 0, 0), walkKey.section(kTab, 1, 1)) + kTab;
    // The structure tables are the viewer's too (the lines' filter is its serial filter): they are lent
    // for the walk and given back as they were.
    TablePositionGuard keepLines(TabPcsSse1), keepSubs(TabSseSse1), keepSets(TabSets3),
        keepAssemblies(TabSse1), keepParts(TabPcs1);
    Collected c;
    int height = 0;
    bool complete;
    auto memo = m_memory.constFind(walkKey);
    if (memo != m_memory.constEnd() && depth + (*memo)->height < kDepthLimit) {
        Apply(**memo, topFactNo, topNo, serial, model, multiplier);
        return true;
    }
    // The structure below is read at once where the walk may take it from memory.
    const QString top = Tab(walkKey.section(kTab, 0, 0), walkKey.section(kTab, 1, 1));
    // Each top is tried once: m_readFrom remembers it even when the read fails, and an assembly
    // already read below an earlier top needs no query. The result of ReadBelow is not needed,
    // since ReadLines shows what is there.
    if (m_serial.isEmpty() && m_model.isEmpty() && !m_readFrom.contains(top) && !m_read.contains(top)) {
        m_readFrom.insert(top);
        ReadBelow(top);
    }
    // With the start itself marked as being walked, a structure that leads back to it is
    // recognised as a loop at that point.
    m_walking.insert(walkKey);
    complete = Collect(walkKey, depth, c, height);
    m_walking.clear();
    Apply(c, topFactNo, topNo, serial, model, multiplier);
    if (complete) {
        c.height = height;
        m_memory.insert(walkKey, std::make_shared<const Collected>(std::move(c)));
    }
    return complete;
}

// Sorts row numbers instead of rows. The names are ranked once by their UTF-8 bytes, so that
// comparing two rows takes integers alone: with the names b, a, c numbered 0, 1, 2 the ranks are
// 1, 0, 2.
std::vector<int> PartPropTable::IndexOrder() const {
    // Each name's place among all names in byte order; then the rows by their fields' places.
    const int count = m_names.Count();
    std::vector<QByteArray> bytes(static_cast<size_t>(count));
    std::vector<int> byName(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i) {
        bytes[size_t(i)] = m_names.Text(i).toUtf8();
        byName[size_t(i)] = i;
    }
    std::sort(byName.begin(), byName.end(),
              [&](int a, int b) { return bytes[size_t(a)] < bytes[size_t(b)]; });
    std::vector<int> place(static_cast<size_t>(count));
    for (int i = 0; i < count; ++i)
        place[size_t(byName[size_t(i)])] = i;
    std::vector<int> order(m_rows.size());
    std::iota(order.begin(), order.end(), 0);
    std::sort(order.begin(), order.end(), [&](int a, int b) {
        const std::array<int, 7> &x = m_rowIds[size_t(a)].ids, &y = m_rowIds[size_t(b)].ids;
        // The first field that differs decides, in the order type, part, parent, top level. Equal
        // numbers mean equal texts, so the ranks are needed just for a difference.
        for (size_t f = 0; f < x.size(); ++f)
            if (x[f] != y[f])
                return place[size_t(x[f])] < place[size_t(y[f])];
        // std::sort does not keep equal elements in order; falling back on the row number makes
        // the result the same each time.
        return a < b;
    });
    return order;
}

std::vector<PartPropRow> PartPropTable::Rows() const {
    std::vector<PartPropRow> out;
    out.reserve(m_rows.size());
    for (const int i : IndexOrder())
        out.push_back(m_rows[size_t(i)]);
    return out;
}

// Inserts the rows into PARTPROP in one transaction, so that either all of them arrive or none. It
// deletes nothing beforehand. Without an open temporary database it returns false and shows no
// message.
bool PartPropTable::WriteTable() const {
    CDaoDatabase *db = DbHandle(TempDbNumber);
    if (!db || !db->Handle())
        return false;
    sqlite3 *h = db->Handle();
    sqlite3_stmt *stmt = nullptr;
    const char *sql =
        "INSERT INTO PARTPROP (PARTTYPE,FACTNO,PCSNO,PFACTNO,PPCSNO,DFACTNO,DPCSNO,SERIAL,MODEL,"
        "QUANTIY) VALUES (?,?,?,?,?,?,?,?,?,?)";
    if (sqlite3_exec(h, "BEGIN", nullptr, nullptr, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(h, sql, -1, &stmt, nullptr) != SQLITE_OK) {
        // The message is read before the rollback, because sqlite3_errmsg speaks of the latest
        // call on the connection. Finalizing a statement that was never prepared is harmless, as
        // SQLite accepts null there.
        ShowMessageBox(QString::fromUtf8(sqlite3_errmsg(h)), MB_OK | MB_ICONSTOP, QStringLiteral("PARTPROP"));
        sqlite3_finalize(stmt);
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    bool ok = true;
    for (const int i : IndexOrder()) {
        const PartPropRow &row = m_rows[size_t(i)];
        // The order has to match the column list of the INSERT. The quantity is bound as text like
        // the others.
        const QByteArray values[10] = {row.partType.toUtf8(), row.factNo.toUtf8(),
                                       row.partNo.toUtf8(),   row.parentFactNo.toUtf8(),
                                       row.parentNo.toUtf8(), row.topFactNo.toUtf8(),
                                       row.topNo.toUtf8(),    row.serial.toUtf8(),
                                       row.model.toUtf8(),    QByteArray::number(row.quantity)};
        // SQLite counts parameters from 1. SQLITE_TRANSIENT makes it copy the bytes, which is
        // dearer than pointing at them but does not depend on how long `values` lives.
        for (int i = 0; i < 10; ++i)
            sqlite3_bind_text(stmt, i + 1, values[i].constData(), int(values[i].size()), SQLITE_TRANSIENT);
        if (sqlite3_step(stmt) != SQLITE_DONE) {
            ok = false;
            break;
        }
        // A statement that has been stepped must be reset before new values can be bound to it.
        sqlite3_reset(stmt);
    }
    sqlite3_finalize(stmt);
    if (!ok) {
        ShowMessageBox(QString::fromUtf8(sqlite3_errmsg(h)), MB_OK | MB_ICONSTOP, QStringLiteral("PARTPROP"));
        sqlite3_exec(h, "ROLLBACK", nullptr, nullptr, nullptr);
        return false;
    }
    return sqlite3_exec(h, "COMMIT", nullptr, nullptr, nullptr) == SQLITE_OK;
}
