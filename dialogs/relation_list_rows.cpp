#include "dialogs/relation_list_rows.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/assy_part_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_services.h"
#include "platform/message_box.h"
#include "util/load_text.h"

#include <QHash>
#include <QSet>

#include <algorithm>
#include <unordered_map>

namespace {

const QChar kTab = QLatin1Char('\t');

QString C(const QVariantList &row, int i) {
    return row.value(i).isNull() ? QString() : row[i].toString();
}
QString T(const QVariantList &row, int i) {
    return C(row, i).trimmed();
}
bool Flag(const QVariantList &row, int i) {
    return C(row, i).startsWith(QLatin1Char('T'));
}
QString C(const CatalogueCells &row, int i) {
    return row.Text(i);
}
QString T(const CatalogueCells &row, int i) {
    return row.Text(i).trimmed();
}
bool Flag(const CatalogueCells &row, int i) {
    return row.Text(i).startsWith(QLatin1Char('T'));
}
// QuantityValue of a cell, read from its bytes when they are plain ASCII.
qint64 CellQuantity(QByteArrayView bytes, const CatalogueCells &row, int i) {
    for (char c : bytes)
        if (uchar(c) >= 0x80)
            return ::QuantityValue(row.Text(i));
    const QByteArrayView t = bytes.trimmed();
    qsizetype k = 0;
    bool negative = false;
    if (k < t.size() && (t[k] == '-' || t[k] == '+'))
        negative = t[k++] == '-';
    qint64 v = 0;
    for (; k < t.size() && t[k] >= '0' && t[k] <= '9' && v < (qint64(1) << 40); ++k)
        v = v * 10 + (t[k] - '0');
    return negative ? -v : v;
}
QString Prefix() {
    return CatalogueSession.SchemaPrefix;
}
QString WithPrefix(const QString &sql) {
    return QString(sql).replace(QLatin1String("%P"), Prefix());
}
CatalogueRows Query(const QString &sql, const QStringList &values) {
    return QueryCatalogue(WithPrefix(sql), values);
}
bool HasDict() {
    return CatalogueTableFlags.Has(CatDict);
}
bool ViewerExists() {
    return ViewMode() != 0;
}
// The dictionary language of the shared description text: the text language while a viewer exists.
int ListLanguage() {
    return ViewerExists() ? TextLanguage() : 0;
}
// The dictionary texts read during one fill, by code, for one language: a list shows few codes many
// times.
struct DictMemoData {
    int language = -1;
    QHash<QString, QString> texts;
};
DictMemoData &DictMemo() {
    static DictMemoData memo;
    return memo;
}
void ClearDictMemo() {
    DictMemo() = DictMemoData{};
}
QString Dict(const QString &descr, int language) {
    if (!HasDict())
        return descr;
    DictMemoData &memo = DictMemo();
    if (memo.language != language) {
        memo.texts.clear();
        memo.language = language;
    }
    const auto it = memo.texts.constFind(descr);
    if (it != memo.texts.cend())
        return *it;
    const QString text = GetDictText(descr, language);
    memo.texts.insert(descr, text);
    return text;
}
QString DescrText(const QString &descr, const QString &spec, int language) {
    const QString d = Dict(descr, language);
    return spec.isEmpty() ? d : d + QLatin1Char(' ') + spec;
}
QString RevisionText(const QString &factNo, const QString &assyNo, const QString &revision) {
    return revision.isEmpty() ? QString() : QLatin1Char(' ') + GetRevisionText(factNo, assyNo, revision);
}
QString ApplicabilityText(const QString &from, const QString &to, const QString &model) {
    if (from.isEmpty() && to.isEmpty() && model.isEmpty())
        return {};
    QString out = QStringLiteral(" ");
    AppendApplicabilityWords(out, from, to, model);
    return out;
}
QString LineApplicability(bool hasOpt, const QByteArray &opt, const QStringList &lineKey) {
    QString from, to, model;
    LineApplicabilityValues(hasOpt, opt, lineKey, from, to, model);
    return ApplicabilityText(from, to, model);
}

// Where-used lines of an item with what their parent rows show.
enum WhereUsedColumn {
    WFact,
    WAssy,
    WSn,
    WItem,
    WPos,
    WPos2,
    WQty,
    WItemSet,
    WHideRef,
    WHasOpt,
    WOpt,
    WFactChil,
    WDescr,
    WSpec,
    WInterno,
    WHidePartNo,
    WPcsFound,
};
// Hands each where-used line of the item to `line` as it is read.
void WhereUsedLines(const QString &factNo, const QString &number,
                    const std::function<void(const CatalogueCells &)> &line) {
    ForEachCatalogueRow(
        WithPrefix(QStringLiteral(
            "SELECT l.FACTNO, l.ASSY_NO, l.SN_NO, l.ITEM_NO, l.POS_NO, l.POS2, l.QTY, l.ITEM_SET, "
            "l.HIDEREF, l.HASOPT, l.OPT, l.FACTNOCHIL, s.DESCR, s.SPEC, p.INTERNO, p.HIDEPARTNO, "
            "p.FACTNO FROM %PPCSSSE l LEFT JOIN %PSSE s ON s.FACTNO = l.FACTNO AND s.ASSY_NO = "
            "l.ASSY_NO LEFT JOIN %PPCS p ON p.FACTNO = l.FACTNO AND p.PCS_NO = l.ASSY_NO WHERE "
            "l.FACTNOCHIL = ? AND l.PCS_NO = ? ORDER BY l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO, l.SN_NO, "
            "l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2")),
        {factNo, number}, line);
}

RelationRow ParentRow(const CatalogueCells &l, const QString &suffix) {
    RelationRow row;
    const QString fact = T(l, WFact), assy = T(l, WAssy), sn = T(l, WSn);
    const QString item = C(l, WItem), pos = T(l, WPos), pos2 = T(l, WPos2);
    const QString position = LinePositionText(item.trimmed(), pos, pos2);
    row.key.reserve(fact.size() + assy.size() + sn.size() + position.size() + suffix.size() + 3);
    row.key.append(fact)
        .append(kTab)
        .append(assy)
        .append(kTab)
        .append(sn)
        .append(kTab)
        .append(position)
        .append(suffix);
    const bool hidden = ViewerExists() && Flag(l, WHidePartNo);
    QString itemText;
    if (!(ViewerExists() && Flag(l, WHideRef))) {
        itemText = ParentItemText(item, pos, fact, T(l, WFactChil), TextLanguage());
        itemText += KitSuffixText(suffix);
    }
    QString descr = DescrText(T(l, WDescr), T(l, WSpec), ListLanguage());
    descr += RevisionText(fact, assy, sn);
    if (Flag(l, WHasOpt))
        descr += LineApplicability(true, l.Bytes(WOpt), {fact, assy, item, pos, pos2, sn});
    row.cells = {
        fact, hidden ? QString() : FormatByTemplate(assy, fact), T(l, WInterno), itemText, T(l, WQty), descr};
    return row;
}

// Inserts before the first row from `from` on whose key is greater than `order`, else at the end.
void InsertInOrder(std::vector<RelationRow> &rows, size_t from, const QString &order, RelationRow row) {
    auto it = std::find_if(rows.begin() + qint64(std::min(from, rows.size())), rows.end(),
                           [&](const RelationRow &r) { return r.key > order; });
    rows.insert(it, std::move(row));
}

struct SetRow {
    QString fact, number, itemSet;
};
std::vector<SetRow> SetsContaining(const QString &factNo, const QString &number) {
    std::vector<SetRow> out;
    const CatalogueRows r =
        Query(QStringLiteral("SELECT FACTNO, PCS_NO, ITEM_SET FROM %PSETS WHERE FCHIL = ? "
                             "AND PCS_LINK = ? ORDER BY FACTNO, PCS_NO, ITEM_SET"),
              {factNo, number});
    for (const QVariantList &row : r.rows)
        out.push_back({T(row, 0), T(row, 1), T(row, 2)});
    return out;
}

void WalkKitParents(std::vector<RelationRow> &rows, size_t from, int depth, const QString &suffix,
                    const QString &setFact, const QString &setNumber, const QString &itemSet, bool allLines) {
    if (depth + 1 > 5)
        return;
    WhereUsedLines(setFact, setNumber, [&](const CatalogueCells &l) {
        if (!allLines && T(l, WItemSet) != itemSet)
            return;
        const QString order = T(l, WFact) + kTab + T(l, WAssy) + kTab + T(l, WSn);
        InsertInOrder(rows, from, order, ParentRow(l, suffix));
    });
    for (const SetRow &t : SetsContaining(setFact, setNumber))
        WalkKitParents(rows, from, depth + 1, QLatin1Char('@') + t.itemSet + suffix, t.fact, t.number,
                       t.itemSet, allLines);
}

void FillParents(RelationFill &fill, const QString &factNo, const QString &number) {
    WhereUsedLines(factNo, number, [&](const CatalogueCells &l) {
        if (T(l, WItemSet).isEmpty())
            fill.rows.push_back(ParentRow(l, {}));
    });
    const CatalogueRows kits = Query(
        QStringLiteral("SELECT s.FACTNO, s.PCS_NO, s.ITEM_SET, s.QTY, s.FCHIL, p.DESCR, p.SPEC, p.INTERNO, "
                       "p.VARIOUS, p.FACTNO FROM %PSETS s LEFT JOIN %PPCS p ON p.FACTNO = s.FACTNO AND "
                       "p.PCS_NO = s.PCS_NO WHERE s.FCHIL = ? AND s.PCS_LINK = ? ORDER BY s.FACTNO, "
                       "s.PCS_NO, s.ITEM_SET"),
        {factNo, number});
    if (kits.rows.empty())
        return;
    fill.rows.push_back({QString(), {QString(), QStringLiteral("KITS or SETS")}});
    const bool six = CatalogueTableFlags.searchSnSixColumns;
    for (const QVariantList &s : kits.rows) {
        const QString fact = T(s, 0), set = T(s, 1), itemSet = T(s, 2);
        const bool found = !C(s, 9).isNull();
        RelationRow kit;
        kit.key = fact + kTab + set + kTab + kTab;
        kit.cells = {fact,
                     FormatByTemplate(set, fact),
                     found ? T(s, 7) : QString(),
                     KitItemSetText(itemSet, T(s, 4), six, TextLanguage()),
                     T(s, 3),
                     found ? DescrText(T(s, 5), T(s, 6), ListLanguage()) : QString()};
        fill.rows.push_back(std::move(kit));
        const bool allLines = C(s, 8).mid(1, 1) == QLatin1String("1");
        WalkKitParents(fill.rows, fill.rows.size(), 0, QLatin1Char('@') + itemSet, fact, set, itemSet,
                       allLines);
    }
}

// The structure above an item: every line on the way up and the assemblies they name. Items are
// numbered as they are met; the walk works on the numbers.
class UpwardStructure {
public:
    struct Line {
        QString fact, assy, serial;
        qint64 qty = 0;
        int parent = -1; // the number of fact, tab, assy
        bool notInTree = false;
    };
    struct Assembly {
        bool top = false, hideAssy = false;
        QStringList revisions; // empty when none
        QString descr, spec, interno;
    };

    bool Load(const QString &factNo, const QString &number) {
        const QString start = factNo + kTab + number;
        if (loaded.contains(start))
            return true;
        loaded.insert(start);
        // One query: the items above this one, found on the where-used index alone, each with its
        // assembly row and its lines in the order of that index. Joined in this order (SQLite keeps
        // the order of left joins) each item is looked up once, not the whole index walked in order.
        // An item read by an earlier load keeps its lines (read again they would count twice), and so
        // does everything above it.
        static const QString sql = QStringLiteral(
            "WITH RECURSIVE up(f, a) AS (SELECT FACTNOCHIL, PCS_NO FROM %PPCSSSE WHERE FACTNOCHIL = ? AND "
            "PCS_NO = ? UNION SELECT l.FACTNO, l.ASSY_NO FROM %PPCSSSE l JOIN up ON l.FACTNOCHIL = up.f AND "
            "l.PCS_NO = up.a) SELECT up.f, up.a, s.FACTNO, s.ISPROD, s.HASSER, s.SER, s.DESCR, s.SPEC, "
            "s.INTERNO, s.HIDEASSY, l.FACTNO, l.ASSY_NO, l.SN_NO, l.NOTINTREE, l.QTY FROM up LEFT JOIN "
            "%PSSE s ON s.FACTNO = up.f AND s.ASSY_NO = up.a LEFT JOIN %PPCSSSE l ON l.FACTNOCHIL = up.f "
            "AND l.PCS_NO = up.a ORDER BY up.f, up.a, l.SN_NO_CHIL, l.FACTNO, l.ASSY_NO, l.SN_NO, l.DPAGE, "
            "l.ITEM_NO, l.POS_NO, l.POS2");
        // The number of a stored key: the item asked for as given, any other by its trimmed texts.
        auto idOf = [&](const QString &fact, const QString &assy) {
            if (fact == factNo && assy == number)
                return Id(start);
            return Id(fact.trimmed() + kTab + assy.trimmed());
        };
        const int first = Id(start);
        if (complete[size_t(first)])
            return true;
        std::vector<int> met{first};
        // A child's lines come together, and mostly name the same parent one after another: the keys
        // are compared as stored bytes and made texts only when they change.
        QByteArray lastChildFact, lastChildNumber, lastFact, lastAssy;
        QString parentFact, parentAssy;
        int child = -1, lastParent = -1;
        bool skip = false;
        const bool ok =
            ForEachCatalogueRow(WithPrefix(sql), {factNo, number}, [&](const CatalogueCells &row) {
                const QByteArrayView childFact = row.Utf8(0), childNumber = row.Utf8(1);
                if (child < 0 || childFact != lastChildFact || childNumber != lastChildNumber) {
                    child = idOf(C(row, 0), C(row, 1));
                    skip = complete[size_t(child)];
                    lastChildFact = childFact.toByteArray();
                    lastChildNumber = childNumber.toByteArray();
                    if (!skip && !hasAssembly[size_t(child)] && !row.IsNull(2))
                        ReadAssembly(child, row);
                }
                if (skip || row.IsNull(10))
                    return;
                ++linesRead;
                const QByteArrayView fact = row.Utf8(10), assy = row.Utf8(11);
                if (lastParent < 0 || fact != lastFact || assy != lastAssy) {
                    const QString rawFact = C(row, 10), rawAssy = C(row, 11);
                    lastParent = idOf(rawFact, rawAssy);
                    met.push_back(lastParent);
                    lastFact = fact.toByteArray();
                    lastAssy = assy.toByteArray();
                    parentFact = rawFact.trimmed();
                    parentAssy = rawAssy.trimmed();
                }
                const QByteArrayView serial = row.Utf8(12), qty = row.Utf8(14);
                byChild[size_t(child)].push_back(
                    {parentFact, parentAssy, serial.trimmed().isEmpty() ? QString() : T(row, 12),
                     CellQuantity(qty, row, 14), lastParent, row.Utf8(13).startsWith('T')});
            });
        if (!ok)
            return false;
        for (int id : met)
            complete[size_t(id)] = true;
        return true;
    }

    // The number of an item key (manufacturer, tab, number); -1 when the structure has not met it.
    int Find(const QString &key) const { return ids.value(key, -1); }
    const QString &Key(int id) const { return keys[size_t(id)]; }
    size_t Size() const { return keys.size(); }
    const std::vector<Line> &LinesOf(int id) const {
        static const std::vector<Line> none;
        return id < 0 ? none : byChild[size_t(id)];
    }
    const std::vector<Line> &LinesOf(const QString &item) const { return LinesOf(Find(item)); }
    const Assembly *AssemblyOf(int id) const {
        return id >= 0 && hasAssembly[size_t(id)] ? &assemblies[size_t(id)] : nullptr;
    }
    const Assembly *AssemblyOf(const QString &key) const { return AssemblyOf(Find(key)); }
    qint64 linesRead = 0;

private:
    // An item's assembly columns, from column 3 on.
    void ReadAssembly(int id, const CatalogueCells &row) {
        Assembly a;
        const QString isProd = T(row, 3);
        a.top = isProd == QLatin1String("T") || isProd == QLatin1String("B");
        if (Flag(row, 4))
            a.revisions = RevisionKeys(row.Bytes(5));
        a.descr = T(row, 6);
        a.spec = T(row, 7);
        a.interno = T(row, 8);
        a.hideAssy = Flag(row, 9);
        assemblies[size_t(id)] = std::move(a);
        hasAssembly[size_t(id)] = true;
    }

    int Id(const QString &key) {
        const auto it = ids.constFind(key);
        if (it != ids.cend())
            return *it;
        const int id = int(keys.size());
        ids.insert(key, id);
        keys.push_back(key);
        byChild.emplace_back();
        assemblies.emplace_back();
        hasAssembly.push_back(false);
        complete.push_back(false);
        return id;
    }

    QSet<QString> loaded;
    QHash<QString, int> ids;
    std::vector<QString> keys;
    std::vector<std::vector<Line>> byChild;
    std::vector<Assembly> assemblies;
    std::vector<bool> hasAssembly;
    std::vector<bool> complete; // every line above the item has been read
};

// The walk upwards with quantities multiplied along each path and summed per top level. Quantities are
// pushed from the item up the structure in topological order, so every line is used once however many
// paths pass through it; a cycle, or a structure deeper than the walk's limit, fails the walk.
class TopLevelWalker {
public:
    explicit TopLevelWalker(UpwardStructure &s) : structure(s) {}

    using Totals = std::map<QString, qint64>;

    bool Walk(const QString &item, int depth, Totals &out) {
        if (const auto it = memo.find(item); it != memo.end()) {
            out = it->second;
            return true;
        }
        const int start = structure.Find(item);
        if (start < 0) {
            memo[item] = out;
            return true;
        }
        // The lines above every item reachable from this one, in each item's line order; the nodes are
        // kept by item number and cleared after the walk.
        if (nodes.size() < structure.Size())
            nodes.resize(structure.Size());
        std::vector<int> reached{start};
        nodes[size_t(start)].reached = true;
        for (size_t next = 0; next < reached.size(); ++next) {
            const int node = reached[next];
            const UpwardStructure::Line *previous = nullptr;
            std::vector<Edge> &edges = nodes[size_t(node)].edges;
            for (const UpwardStructure::Line &l : structure.LinesOf(node)) {
                if (l.notInTree)
                    continue;
                if (previous && l.parent == previous->parent && l.serial == previous->serial)
                    continue;
                previous = &l;
                edges.push_back({&l, structure.AssemblyOf(l.parent)});
                Node &parent = nodes[size_t(l.parent)];
                ++parent.pending;
                if (!parent.reached) {
                    parent.reached = true;
                    reached.push_back(l.parent);
                }
            }
        }
        struct Clear {
            std::vector<Node> &nodes;
            const std::vector<int> &reached;
            ~Clear() {
                for (int id : reached)
                    nodes[size_t(id)] = Node{};
            }
        } clear{nodes, reached};
        // Push the quantities; the item's own lines start with a multiplier of 1.
        Node &first = nodes[size_t(start)];
        first.weight = 1;
        first.level = depth;
        std::vector<int> ready{start};
        size_t done = 0;
        bool ok = first.pending == 0;
        while (ok && !ready.empty()) {
            const int id = ready.back();
            ready.pop_back();
            ++done;
            const Node &node = nodes[size_t(id)];
            const qint64 w = node.weight;
            if (!node.edges.empty() && node.level + 1 > TWhereUsed::DepthLimit) {
                ok = false;
                break;
            }
            for (const Edge &e : node.edges) {
                const UpwardStructure::Line &l = *e.line;
                Node &parent = nodes[size_t(l.parent)];
                // A line without its own revision stands for every revision of its assembly.
                const bool all = l.serial.isEmpty() && e.assembly && !e.assembly->revisions.isEmpty();
                const qsizetype count = all ? e.assembly->revisions.size() : 1;
                for (qsizetype i = 0; i < count; ++i) {
                    if (e.assembly && e.assembly->top) {
                        const QString &r = all ? e.assembly->revisions[i] : l.serial;
                        const QString key = structure.Key(l.parent) + kTab + r;
                        out[key] += w * l.qty;
                        revisionShown[key] = !r.isEmpty();
                    }
                    parent.weight += w * l.qty;
                }
                parent.level = std::max(parent.level, node.level + 1);
                if (--parent.pending == 0)
                    ready.push_back(l.parent);
            }
        }
        // Assemblies never freed lie on a cycle.
        ok = ok && done == reached.size();
        if (ok)
            memo[item] = out;
        return ok;
    }

    struct Edge {
        const UpwardStructure::Line *line;
        const UpwardStructure::Assembly *assembly;
    };
    struct Node {
        std::vector<Edge> edges;
        qint64 weight = 0;
        int pending = 0; // lines into it not yet pushed
        int level = 0;
        bool reached = false;
    };

    UpwardStructure &structure;
    std::vector<Node> nodes;
    std::unordered_map<QString, Totals> memo;
    std::map<QString, bool> revisionShown;
};

void ShowCycleWarning() {
    ShowMessageBox(LoadText(49041), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, QString());
}

// The where-used lines of a set part, for its top levels.
struct SetWalk {
    UpwardStructure &structure;
    TopLevelWalker &walker;
    TopLevelWalker::Totals &totals;
    bool failed = false;

    void Walk(int depth, const QString &fact, const QString &number) {
        if (depth + 1 > 5)
            return;
        structure.Load(fact, number);
        for (const UpwardStructure::Line &l : structure.LinesOf(fact + kTab + number)) {
            const QString parent = l.fact + kTab + l.assy;
            structure.Load(l.fact, l.assy);
            TopLevelWalker::Totals above;
            if (!walker.Walk(parent, 0, above) && !failed) {
                failed = true;
                ShowCycleWarning();
            }
            for (const auto &[k, v] : above)
                totals[k] += v;
        }
        for (const SetRow &t : SetsContaining(fact, number))
            Walk(depth + 1, t.fact, t.number);
    }
};

void FillTopLevels(RelationFill &fill, const QString &factNo, const QString &number) {
    UpwardStructure structure;
    TopLevelWalker walker(structure);
    TopLevelWalker::Totals totals;
    if (structure.Load(factNo, number) && !walker.Walk(factNo + kTab + number, 0, totals)) {
        fill.cycle = true;
        ShowCycleWarning();
    }
    for (const SetRow &s : SetsContaining(factNo, number)) {
        SetWalk w{structure, walker, totals};
        w.Walk(0, s.fact, s.number);
        fill.cycle = fill.cycle || w.failed;
    }
    // The map keeps the keys in byte order, as the rows are kept.
    for (const auto &[key, qty] : totals) {
        const QStringList f = key.split(kTab);
        const UpwardStructure::Assembly *a = structure.AssemblyOf(f[0] + kTab + f.value(1));
        RelationRow row;
        row.key = key;
        QString descr = a ? DescrText(a->descr, a->spec, TextLanguage()) : QString();
        if (walker.revisionShown[key])
            descr += RevisionText(f[0], f.value(1), f.value(2));
        row.cells = {f[0], a && a->hideAssy ? QString() : FormatByTemplate(f.value(1), f[0]),
                     a ? a->interno : QString(), QString::number(qty), descr};
        fill.rows.push_back(std::move(row));
    }
}

void FillChildren(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT l.FACTNOCHIL, l.PCS_NO, l.SN_NO_CHIL, l.ITEM_NO, l.POS_NO, l.POS2, s.DESCR, "
                  "s.SPEC, s.HIDEASSY, p.INTERNO, s.FACTNO, t.HASOPT, t.OPT, l.FACTNO, l.ASSY_NO, l.SN_NO "
                  "FROM %PSSESSE l LEFT JOIN %PSSE s ON s.FACTNO = l.FACTNOCHIL AND s.ASSY_NO = l.PCS_NO "
                  "LEFT JOIN %PPCS p ON p.FACTNO = l.FACTNOCHIL AND p.PCS_NO = l.PCS_NO LEFT JOIN "
                  "%PPCSSSE t ON t.FACTNO = l.FACTNO AND t.ASSY_NO = l.ASSY_NO AND t.DPAGE = l.DPAGE AND "
                  "t.ITEM_NO = l.ITEM_NO AND t.POS_NO = l.POS_NO AND t.POS2 = l.POS2 AND t.SN_NO = "
                  "l.SN_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? ORDER BY l.DPAGE, l.ITEM_NO, l.POS_NO, "
                  "l.POS2, l.SN_NO"),
              {factNo, number});
    for (const QVariantList &l : r.rows) {
        const QString fact = T(l, 0), child = T(l, 1), rev = T(l, 2), item = T(l, 3), pos = T(l, 4);
        RelationRow row;
        row.key = fact + kTab + child + kTab + rev;
        if (ViewerExists())
            row.key += kTab + LinePositionText(item, pos, T(l, 5));
        const bool found = !C(l, 10).isNull();
        QString descr = found ? DescrText(T(l, 6), T(l, 7), ListLanguage()) : QString();
        descr += RevisionText(fact, child, rev);
        descr += LineApplicability(Flag(l, 11), l.value(12).toByteArray(),
                                   {T(l, 13), T(l, 14), C(l, 3), pos, T(l, 5), T(l, 15)});
        row.cells = {fact, ViewerExists() && Flag(l, 8) ? QString() : FormatByTemplate(child, fact), T(l, 9),
                     pos.isEmpty() ? item : item + QLatin1Char('-') + pos, descr};
        fill.rows.push_back(std::move(row));
    }
}

void FillCrossReferences(RelationFill &fill, const QString &factNo, const QString &number, int shift) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT x.FACTXREF, x.XREF_NO, x.XTYPE, x.COMMEN, p.INTERNO, p.DESCR, p.SPEC, p.FACTNO "
                  "FROM %PXREF x LEFT JOIN %PPCS p ON p.FACTNO = x.FACTXREF AND p.PCS_NO = x.XREF_NO "
                  "WHERE x.FACTNO = ? AND x.PCS_NO = ? ORDER BY x.FACTXREF, x.XREF_NO"),
              {factNo, number});
    for (const QVariantList &x : r.rows) {
        RelationRow row;
        const QString fact = T(x, 0), ref = T(x, 1), type = T(x, 2);
        row.key = fact + kTab + ref;
        if (shift)
            row.cells << QString();
        row.cells << (type == QLatin1String("1")   ? QStringLiteral("Replaced by")
                      : type == QLatin1String("2") ? QStringLiteral("Replaces")
                                                   : QStringLiteral("None"))
                  << fact << FormatByTemplate(ref, fact);
        if (!C(x, 7).isNull())
            row.cells << T(x, 4) << DescrText(T(x, 5), T(x, 6), ListLanguage()) << T(x, 3);
        else
            row.cells << QString() << QString() << QString();
        fill.rows.push_back(std::move(row));
    }
}

void FillSetMembers(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT s.ITEM_SET, s.QTY, s.FCHIL, s.PCS_LINK, s.DESCR, s.SPEC, p.DESCR, p.FACTNO FROM "
                  "%PSETS s LEFT JOIN %PPCS p ON p.FACTNO = s.FCHIL AND p.PCS_NO = s.PCS_LINK WHERE "
                  "s.FACTNO = ? AND s.PCS_NO = ? ORDER BY s.ITEM_SET"),
              {factNo, number});
    for (const QVariantList &s : r.rows) {
        QString text;
        const QString link = T(s, 3);
        if (!link.isEmpty()) {
            if (!C(s, 7).isNull())
                text = Dict(T(s, 6), ListLanguage()) + QLatin1Char(' ');
            text += QLatin1Char('(') + FormatByTemplate(link, T(s, 2)) + QLatin1Char(')');
        } else {
            text = DescrText(T(s, 4), T(s, 5), ListLanguage());
        }
        fill.rows.push_back({T(s, 0), {T(s, 0), T(s, 1), text}});
    }
}

void FillRecommended(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT r.SEQ_NO, r.FCHIL, r.PCS_LINK, r.QTY, p.DESCR, p.SPEC, p.FACTNO FROM %PRECOMPARTS "
                  "r LEFT JOIN %PPCS p ON p.FACTNO = r.FCHIL AND p.PCS_NO = r.PCS_LINK WHERE r.FACT_NO = ? "
                  "AND r.PCS_NO = ? ORDER BY r.SEQ_NO"),
              {factNo, number});
    for (const QVariantList &x : r.rows)
        fill.rows.push_back(
            {QString(),
             {T(x, 0), T(x, 1), C(x, 2),
              C(x, 6).isNull() ? QString() : DescrText(T(x, 4), T(x, 5), TextLanguage()), T(x, 3)}});
}

QString ManualText(const QString &descr, const QString &spec) {
    return spec.isEmpty() ? descr : descr + QLatin1Char(' ') + spec;
}

void FillManualLinks(RelationFill &fill, const QString &factNo, const QString &number) {
    if (CatalogueTableFlags.Has(CatServMaster)) {
        const CatalogueRows r =
            Query(QStringLiteral(
                      "SELECT l.*, m.CODE AS M_CODE, m.DESCR AS M_DESCR, m.SPEC AS M_SPEC FROM %PSERV_LINK l "
                      "LEFT JOIN %PSERV_MASTER m ON m.FACT_NO = l.MASTERFACTNO AND m.CODE = l.CODE WHERE "
                      "l.FACTNO = ? AND l.ASSYNO = ? ORDER BY l.ITEMNO, l.POSNO, l.MASTERFACTNO, l.CODE"),
                  {factNo, number});
        const int n = int(r.columns.size());
        const bool applicability = n - 3 > 7;
        const ApplicabilityFilter filter = RelationApplicability();
        QSet<QString> seen;
        for (const QVariantList &l : r.rows) {
            if (applicability && filter.IsActive() && !TestApplicability(filter, T(l, 7), T(l, 8), T(l, 9)))
                continue;
            const QString once = T(l, 2) + kTab + T(l, 3) + kTab + T(l, 4) + kTab + T(l, 5);
            if (seen.contains(once))
                continue;
            seen.insert(once);
            RelationRow row{T(l, 2), {}};
            if (!C(l, n - 3).isNull()) {
                QString text = ManualText(HasDict() ? GetDictText(T(l, n - 2), 0) : T(l, n - 2), T(l, n - 1));
                if (!T(l, 6).isEmpty())
                    text += QLatin1Char(' ') + T(l, 6);
                row.cells = {T(l, n - 3), text};
            } else {
                row.cells = {QString(), QString()};
            }
            fill.rows.push_back(std::move(row));
        }
        return;
    }
    if (!CatalogueTableFlags.Has(CatServDb))
        return;
    const CatalogueRows r =
        Query(QStringLiteral("SELECT * FROM %PSERVDB WHERE FACTNO = ? AND ASSY_NO = ? ORDER "
                             "BY ITEM_NO, POS_NO"),
              {factNo, number});
    const bool described = r.columns.size() >= 8;
    for (const QVariantList &l : r.rows) {
        const QString text = described ? T(l, 7) : (T(l, 6) == QLatin1String("5") ? T(l, 5) : T(l, 4));
        fill.rows.push_back({T(l, 2), {text}});
    }
}

void FillFoundManuals(RelationFill &fill, const ManualSearchInput &in) {
    const bool tree = RelationTreeMode();
    const QString contains = in.contains.toLower();
    for (const QStringList &m : in.manuals) {
        const QString descr = m.value(2).trimmed();
        if (!contains.isEmpty() && !descr.toLower().contains(contains))
            continue;
        const CatalogueRows links =
            Query(QStringLiteral("SELECT FACTNO, ASSYNO FROM %PSERV_LINK WHERE "
                                 "MASTERFACTNO = ? AND CODE = ? ORDER BY FACTNO, ASSYNO, "
                                 "ITEMNO, POSNO"),
                  {m.value(0).trimmed(), m.value(1).trimmed()});
        QString linkFact, linkAssy;
        if (!links.rows.empty()) {
            linkFact = T(links.rows[0], 0);
            linkAssy = T(links.rows[0], 1);
        }
        if (tree && !links.rows.empty()) {
            bool accepted = false;
            for (const QVariantList &l : links.rows) {
                const QString key = T(l, 0) + kTab + T(l, 1);
                const int answer = RelationWalkAssemblyTree(key);
                if (answer == 0) {
                    ShowCycleWarning();
                    fill.cycle = true;
                    return;
                }
                bool ok = answer == 2;
                if (answer == 1) {
                    const CatalogueRows p =
                        Query(QStringLiteral("SELECT FACTNO FROM %PPRODUCT WHERE FACTNO = ? AND ASSY_NO = ?"),
                              {T(l, 0), T(l, 1)});
                    ok = !p.rows.empty();
                }
                if (ok) {
                    accepted = true;
                    linkFact = T(l, 0);
                    linkAssy = T(l, 1);
                    break;
                }
            }
            if (!accepted)
                continue;
        }
        const QString fact = m.value(0).trimmed(), code = m.value(1).trimmed(), spec = m.value(3).trimmed();
        fill.rows.push_back(
            {fact + kTab + code + kTab + linkFact + kTab + linkAssy, {fact, code, ManualText(descr, spec)}});
    }
    // The row the typed text names becomes the active one.
    if (in.typed.isEmpty())
        return;
    for (size_t i = 0; i < fill.rows.size(); ++i) {
        const QStringList &c = fill.rows[i].cells;
        const bool hit = in.order == 0
                             ? c[0].compare(in.manufacturer, Qt::CaseInsensitive) == 0 &&
                                   c[1].compare(in.typed, Qt::CaseInsensitive) == 0
                             : c[2].left(int(in.typed.size())).compare(in.typed, Qt::CaseInsensitive) >= 0;
        if (hit) {
            fill.activeRow = int(i) + 1;
            return;
        }
    }
}

void FillManualAssemblies(RelationFill &fill, const QString &masterFact, const QString &code) {
    const CatalogueRows r =
        Query(QStringLiteral(
                  "SELECT s.FACTNO, s.ASSY_NO, s.DESCR, s.SPEC FROM %PSERV_LINK l JOIN %PSSE s ON s.FACTNO = "
                  "l.FACTNO AND s.ASSY_NO = l.ASSYNO WHERE l.MASTERFACTNO = ? AND l.CODE = ?"),
              {masterFact, code});
    for (const QVariantList &s : r.rows)
        fill.rows.push_back({T(s, 0) + kTab + T(s, 1),
                             {T(s, 0), FormatByTemplate(T(s, 1), T(s, 0)),
                              ManualText(HasDict() ? GetDictText(T(s, 2), 0) : T(s, 2), T(s, 3))}});
    std::stable_sort(fill.rows.begin(), fill.rows.end(),
                     [](const RelationRow &a, const RelationRow &b) { return a.key < b.key; });
}

void FillDrawingPages(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r = Query(
        QStringLiteral(
            "SELECT d.*, g.DESCR AS G_DESCR, g.SPEC AS G_SPEC FROM %PSSEDRAW d LEFT JOIN %PDRAWING g ON "
            "g.FACTNO = d.FACTNOCHIL AND g.DRAW_NO = d.DRAW_NO WHERE d.FACTNO = ? AND d.ASSY_NO = ? "
            "ORDER BY d.PAGE, d.ITEM_NO, d.POS2, d.SN_NO"),
        {factNo, number});
    const int n = int(r.columns.size());
    const bool applicability = n - 2 > 12;
    const ApplicabilityFilter filter = RelationApplicability();
    for (const QVariantList &d : r.rows) {
        QString from, to, model;
        if (applicability) {
            from = T(d, 12);
            to = T(d, 13);
            model = T(d, 14);
            const bool carries = !from.isEmpty() || !to.isEmpty() || !model.isEmpty();
            if (carries && filter.IsActive() && !TestApplicability(filter, from, to, model))
                continue;
        }
        fill.rows.push_back(
            {T(d, 3),
             {T(d, 3), T(d, 6), T(d, 7),
              DescrText(T(d, n - 2), T(d, n - 1), ListLanguage()) + ApplicabilityText(from, to, model)}});
    }
}

void FillNotes(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral("SELECT a.ITEM_NO, a.CODE, n.DESCR FROM %PSSENOTE a LEFT JOIN "
                             "%PNOTES n ON n.CODE = a.CODE WHERE a.FACTNO = ? AND a.ASSY_NO = "
                             "? ORDER BY a.ITEM_NO"),
              {factNo, number});
    for (const QVariantList &x : r.rows)
        fill.rows.push_back({T(x, 0), {T(x, 0), T(x, 1), T(x, 2)}});
}

void FillHistory(RelationFill &fill, const QString &factNo, const QString &number) {
    const CatalogueRows r =
        Query(QStringLiteral("SELECT ROWNB, MODIFDATE, MODIFTEXT, MADEBY, STATUS FROM "
                             "%PASSYMODIFLOG WHERE FACTNO = ? AND ASSYNO = ? ORDER BY ROWNB"),
              {factNo, number});
    for (const QVariantList &x : r.rows) {
        const QString status = C(x, 4);
        const bool modified =
            status.isEmpty() || status.startsWith(QLatin1Char(' ')) || status.startsWith(QLatin1Char('M'));
        fill.rows.push_back({T(x, 0),
                             {T(x, 1), T(x, 2), T(x, 3),
                              modified ? QStringLiteral("Modified") : QStringLiteral("Approved")}});
    }
}

} // namespace

// A structure line's applicability: from the ASSYPARTSN row when the catalogue keeps them there, else
// from the line's own packed OPT value.
void LineApplicabilityValues(bool hasOpt, const QByteArray &opt, const QStringList &lineKey, QString &from,
                             QString &to, QString &model) {
    from.clear();
    to.clear();
    model.clear();
    if (!hasOpt)
        return;
    if (CatalogueTableFlags.Has(CatAssyPartSn)) {
        const CatalogueRows r =
            Query(QStringLiteral("SELECT FROM_SN, TO_SN, MODEL FROM %PASSYPARTSN WHERE "
                                 "FACTNO = ? AND ASSY_NO = ? AND ITEM_NO = ? AND POS_NO = ? "
                                 "AND POS2 = ? AND SN_NO = ?"),
                  lineKey);
        if (!r.ok || r.rows.empty())
            return;
        from = C(r.rows[0], 0).left(35);
        to = C(r.rows[0], 1).left(35);
        model = C(r.rows[0], 2).left(63);
        return;
    }
    const PackedTexts p = DecodeCountedTexts(opt, 3);
    if (p.unicode || !p.present)
        return;
    from = p.texts.value(0).left(35);
    to = p.texts.value(1).left(35);
    model = p.texts.value(2).left(63);
}

QString LinePositionText(const QString &item, const QString &pos, const QString &pos2) {
    QString out = item;
    if (!pos.isEmpty())
        out += QLatin1Char('|') + pos;
    if (!pos2.isEmpty())
        out += (pos.isEmpty() ? QStringLiteral("||") : QStringLiteral("|")) + pos2;
    return out;
}

qint64 QuantityValue(const QString &text) {
    const QString t = text.trimmed();
    int i = 0;
    bool negative = false;
    if (i < t.size() && (t[i] == QLatin1Char('-') || t[i] == QLatin1Char('+')))
        negative = t[i++] == QLatin1Char('-');
    qint64 v = 0;
    for (; i < t.size() && t[i].isDigit() && v < (qint64(1) << 40); ++i)
        v = v * 10 + t[i].digitValue();
    return negative ? -v : v;
}

QString ParentItemText(const QString &item, const QString &pos, const QString &factNo,
                       const QString &factNoChild, int textLanguage) {
    QString it = item;
    if (factNoChild != MakerCode() && it.startsWith(QLatin1Char('Z')))
        it = QStringLiteral("NS");
    if (factNo == MakerCode() && it.startsWith(QLatin1Char('Z')))
        it = textLanguage == 0 ? QStringLiteral("REF") : QStringLiteral("RÉF");
    const bool zeroDash = it.contains(QLatin1String("0-"));
    const bool maker = factNo == MakerCode() && ((it.startsWith(QLatin1String("    ")) && !pos.isEmpty()) ||
                                                 (zeroDash && pos.isEmpty()));
    if (maker) {
        const int v = pos.isEmpty() ? 0 : pos.trimmed().toInt();
        if ((v >= 1 && v <= 9) || (v == 0 && zeroDash)) {
            if (zeroDash)
                it[0] = QLatin1Char('A');
            else
                it = QStringLiteral("    A") + pos;
        }
    } else if (!pos.isEmpty()) {
        it += QLatin1Char('-') + pos;
    }
    return it.trimmed();
}

QString KitSuffixText(const QString &suffix) {
    QString out;
    if (suffix.isEmpty())
        return out;
    const QStringList codes = suffix.split(QLatin1Char('@'));
    for (int i = 1; i < codes.size(); ++i)
        out += QLatin1Char('_') + (codes[i].startsWith(QLatin1Char('Z')) ? QStringLiteral("REF") : codes[i]);
    return out;
}

QString KitItemSetText(const QString &itemSet, const QString &memberFactNo, bool serialSixColumns,
                       int textLanguage) {
    if (!itemSet.startsWith(QLatin1Char('Z')))
        return itemSet;
    if (serialSixColumns && memberFactNo != MakerCode())
        return QStringLiteral("NS");
    if (!serialSixColumns && memberFactNo == MakerCode())
        return textLanguage == 0 ? QStringLiteral("REF") : QStringLiteral("RÉF");
    return itemSet;
}

TopLevelWalk WalkTopLevelsOf(const QString &itemKey) {
    TopLevelWalk out;
    const QString fact = itemKey.section(kTab, 0, 0), number = itemKey.section(kTab, 1, 1);
    UpwardStructure structure;
    TopLevelWalker walker(structure);
    TopLevelWalker::Totals totals;
    if (structure.Load(fact, number))
        out.cycle = !walker.Walk(fact + kTab + number, 0, totals);
    out.quantities = std::move(totals);
    out.linesRead = structure.linesRead;
    return out;
}

RelationFill FillRelationList(int mode, const QString &key, int shift, const ManualSearchInput *manuals) {
    RelationFill fill;
    ClearDictMemo();
    const QString fact = key.section(kTab, 0, 0), number = key.section(kTab, 1, 1);
    switch (mode) {
    case 0:
        FillParents(fill, fact, number);
        break;
    case 1:
        FillTopLevels(fill, fact, number);
        break;
    case 2:
    case 222:
        FillDrawingPages(fill, fact, number);
        break;
    case 3:
        FillNotes(fill, fact, number);
        break;
    case 4:
        FillChildren(fill, fact, number);
        break;
    case 9:
        FillCrossReferences(fill, fact, number, shift);
        break;
    case 11:
        FillSetMembers(fill, fact, number);
        break;
    case 12:
        FillManualLinks(fill, fact, number);
        break;
    case 16:
        if (manuals)
            FillFoundManuals(fill, *manuals);
        break;
    case 17:
        FillManualAssemblies(fill, fact, number);
        break;
    case 18:
        FillHistory(fill, fact, number);
        break;
    case 19:
        FillRecommended(fill, fact, number);
        break;
    default:
        break;
    }
    ClearDictMemo();
    return fill;
}
