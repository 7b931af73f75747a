#include "data/where_used.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "platform/message_box.h"
#include "util/load_text.h"

TWhereUsed WhereUsed;

QStringList RevisionKeys(const QByteArray &packed) {
    QStringList keys;
    auto word = [&](qsizetype at) { return quint16(quint8(packed[at]) | (quint8(packed[at + 1]) << 8)); };
    if (packed.size() < 4 || word(0) == 1)
        return keys;
    const int count = word(2);
    qsizetype at = 4;
    for (int i = 0; i < count; ++i) {
        if (at + 6 > packed.size())
            break;
        QByteArray key = packed.mid(at, 4);
        while (!key.isEmpty() && (key.endsWith('\0') || key.endsWith(' ')))
            key.chop(1);
        keys << QString::fromLatin1(key);
        at += 4;
        const qsizetype len = word(at);
        at += 2 + len;
    }
    return keys;
}

TWhereUsed::TWhereUsed() = default;
TWhereUsed::~TWhereUsed() = default;

void TWhereUsed::SetTarget(const QString &itemKey) {
    if (itemKey != target)
        ClearMemory();
    target = itemKey;
}

void TWhereUsed::ClearMemory() {
    containsList.clear();
    notContainsList.clear();
    linesByChild.clear();
    assemblies.clear();
}

namespace {

// Keys asked together: a few fixed sizes, the last key repeated to fill one, so that the statements
// stay few and each is prepared once.
constexpr int ChunkSizes[] = {1, 4, 16, 64};

int ChunkFor(qsizetype remaining) {
    for (int n : ChunkSizes)
        if (remaining <= n)
            return n;
    return ChunkSizes[std::size(ChunkSizes) - 1];
}

QString KeyTerms(const char *first, const char *second, int n) {
    QStringList terms;
    for (int i = 0; i < n; ++i)
        terms << QStringLiteral("(%1 = ? AND %2 = ?)").arg(QLatin1String(first), QLatin1String(second));
    return terms.join(QStringLiteral(" OR "));
}

// Runs the query of a chunk size for every key (manufacturer tab number), in chunks.
template <typename Sql, typename Row>
bool ForChunks(const QStringList &keys, qint64 &queries, Sql sql, Row row) {
    for (qsizetype at = 0; at < keys.size();) {
        const int n = ChunkFor(keys.size() - at);
        QStringList values;
        for (int i = 0; i < n; ++i) {
            const QString &key = keys[std::min(at + i, keys.size() - 1)];
            values << key.section(QLatin1Char('\t'), 0, 0) << key.section(QLatin1Char('\t'), 1, 1);
        }
        const CatalogueRows r = QueryCatalogue(sql(n), values);
        ++queries;
        if (!r.ok)
            return false;
        for (const QVariantList &cells : r.rows)
            row(cells);
        at += n;
    }
    return true;
}

QString Cell(const QVariantList &row, int i) {
    return row.value(i).isNull() ? QString() : row[i].toString();
}

} // namespace

void TWhereUsed::CheckCatalogue() {
    const QString now = CatalogueSession.SchemaPrefix + QLatin1Char('|') +
                        QString::number(CatalogueSession.IsSql) + QLatin1Char('|') +
                        QString::number(quintptr(DbHandle(0))) + QLatin1Char('|') +
                        QString::number(CatalogueSession.Connected);
    if (now != readFor) {
        linesByChild.clear();
        assemblies.clear();
        readFor = now;
    }
}

bool TWhereUsed::ReadUpwards(const QString &itemKey) {
    const QString prefix = CatalogueSession.SchemaPrefix;
    auto linesSql = [&](int n) {
        return QStringLiteral("SELECT FACTNOCHIL, PCS_NO, FACTNO, ASSY_NO, SN_NO, SN_NO_CHIL, NOTINTREE FROM "
                              "%1PCSSSE WHERE %2 ORDER BY FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,"
                              "DPAGE,ITEM_NO,POS_NO,POS2")
            .arg(prefix, KeyTerms("FACTNOCHIL", "PCS_NO", n));
    };
    auto assySql = [&](int n) {
        return QStringLiteral(
                   "SELECT FACTNO, ASSY_NO, HASSER, SER FROM %1SSE WHERE %2 ORDER BY FACTNO, ASSY_NO")
            .arg(prefix, KeyTerms("FACTNO", "ASSY_NO", n));
    };
    QStringList level{itemKey};
    while (!level.isEmpty()) {
        std::map<QString, std::vector<UseLine>> read;
        for (const QString &k : level)
            read[k];
        const bool ok = ForChunks(level, lineQueries, linesSql, [&](const QVariantList &row) {
            UseLine l{Cell(row, 2), Cell(row, 3), Cell(row, 4), Cell(row, 5),
                      Cell(row, 6).startsWith(QLatin1Char('T'))};
            const auto it = read.find(Cell(row, 0) + QLatin1Char('\t') + Cell(row, 1));
            if (it != read.end())
                it->second.push_back(std::move(l));
        });
        if (!ok)
            return false;
        // The parents the walk may go on to: lines in the tree that do not name their own assembly.
        QStringList parents, unknown;
        QSet<QString> seen;
        for (const auto &[child, lines] : read) {
            for (const UseLine &l : lines) {
                const QString parent = l.fact + QLatin1Char('\t') + l.assy;
                if (l.notInTree || parent == child || seen.contains(parent))
                    continue;
                seen.insert(parent);
                if (!assemblies.count(parent))
                    unknown << parent;
                if (!linesByChild.count(parent) && !read.count(parent))
                    parents << parent;
            }
        }
        for (const QString &k : unknown)
            assemblies[k] = std::nullopt;
        if (!ForChunks(unknown, lineQueries, assySql, [&](const QVariantList &row) {
                const auto it = assemblies.find(Cell(row, 0) + QLatin1Char('\t') + Cell(row, 1));
                if (it != assemblies.end() && !it->second)
                    it->second =
                        Assembly{Cell(row, 2).startsWith(QLatin1Char('T')), row.value(3).toByteArray()};
            })) {
            for (const QString &k : unknown)
                assemblies.erase(k);
            return false;
        }
        for (auto &[child, lines] : read)
            linesByChild[child] = std::move(lines);
        // Only assemblies of the catalogue lead further up.
        level.clear();
        for (const QString &p : parents)
            if (assemblies[p])
                level << p;
    }
    return true;
}

std::optional<QStringList> TWhereUsed::ParentSerials(const QString &factno, const QString &assy,
                                                     const QString &serial) {
    const QString key = factno + QLatin1Char('\t') + assy;
    auto it = assemblies.find(key);
    if (it == assemblies.end() || !it->second)
        return std::nullopt;
    if (!it->second->hasSer || !serial.isEmpty())
        return QStringList{serial};
    const QStringList keys = RevisionKeys(it->second->ser);
    return keys.isEmpty() ? QStringList{serial} : keys;
}

int TWhereUsed::MatchesTarget(const QString &factno, const QString &partNo) {
    if (target.isEmpty())
        return 1;
    CheckCatalogue();
    if (memoryOff) {
        // Nothing outlives the test: the catalogue may be changing.
        linesByChild.clear();
        assemblies.clear();
    }
    const QString key = factno + QLatin1Char('\t') + partNo + QLatin1Char('\t');
    pathList.clear();
    visitedList.clear();
    answeredThisWalk.clear();
    counter = 0;
    const int result = WhereUsedWalk(key, 0);
    if (result == 2) {
        if (!memoryOff)
            for (auto it = pathList.crbegin(); it != pathList.crend(); ++it)
                containsList.insert(*it);
        return 1;
    }
    if (!memoryOff)
        for (auto it = visitedList.crbegin(); it != visitedList.crend(); ++it)
            notContainsList.insert(*it);
    return 0;
}

int TWhereUsed::WhereUsedWalk(const QString &itemKey, int depth) {
    if (depth + 1 > DepthLimit) {
        QString text = LoadText(45230);
        text.replace(text.indexOf(QStringLiteral("%s")), 2, itemKey.section(QLatin1Char('\t'), 0, 0));
        text.replace(text.indexOf(QStringLiteral("%s")), 2, itemKey.section(QLatin1Char('\t'), 1, 1));
        ShowMessageBox(text, MB_OK | MB_ICONEXCLAMATION, QString());
        return 0;
    }
    // The lines that use the item, in the where-used order (lines by child).
    const QString childMaker = itemKey.section(QLatin1Char('\t'), 0, 0),
                  child = itemKey.section(QLatin1Char('\t'), 1, 1),
                  childSerial = itemKey.section(QLatin1Char('\t'), 2, 2).left(4);
    const QString childKey = childMaker + QLatin1Char('\t') + child;
    ++walkedItems;
    auto found = linesByChild.find(childKey);
    if (found == linesByChild.end()) {
        if (!ReadUpwards(childKey))
            return 1;
        found = linesByChild.find(childKey);
        if (found == linesByChild.end())
            return 1;
    }
    // The map's nodes stay where they are while the walk reads further up.
    const std::vector<UseLine> &lines = found->second;
    QString previous;
    for (const UseLine &l : lines) {
        // A line for another variant of the child does not lead up from this one.
        if (!childSerial.isEmpty() && !l.childSerial.isEmpty() && l.childSerial != childSerial)
            continue;
        if (l.notInTree)
            continue;
        if (childMaker == l.fact && child == l.assy)
            continue;
        const QString parent = l.fact + QLatin1Char('\t') + l.assy + QLatin1Char('\t') + l.serial;
        if (parent == previous)
            continue;
        previous = parent;
        if (!memoryOff && containsList.contains(parent))
            return 2;
        const std::optional<QStringList> serials = ParentSerials(l.fact, l.assy, l.serial);
        if (!serials)
            continue;
        for (const QString &s : *serials) {
            const QString key = l.fact + QLatin1Char('\t') + l.assy + QLatin1Char('\t') + s;
            pathList.append(key);
            visitedList.append(key);
            if (key == target)
                return 2;
            // A parent answered already in this walk, or known not to lead to the target, is not
            // walked again: shared sub-assemblies cost one walk each.
            if (!answeredThisWalk.contains(key) && (memoryOff || !notContainsList.contains(key))) {
                ++counter;
                const int r = WhereUsedWalk(key, depth + 1);
                if (r == 0 || r == 2)
                    return r;
                answeredThisWalk.insert(key);
            }
            pathList.removeLast();
        }
    }
    return 1;
}
