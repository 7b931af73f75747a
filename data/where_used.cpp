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
    // One recursive query: the lines that use any item above this one, in the where-used order, each
    // with the assembly it names (none when that is not in the catalogue). The orders name the
    // recursion's columns: ordered by a table's own, SQLite would walk a whole index instead of the few
    // rows found.
    const QString prefix = CatalogueSession.SchemaPrefix;
    const QStringList key{itemKey.section(QLatin1Char('\t'), 0, 0), itemKey.section(QLatin1Char('\t'), 1, 1)};
    // The lines themselves are the recursion's rows: each is read once, the union ends cycles.
    const QString sql =
        QStringLiteral(
            "WITH RECURSIVE up(cf, ca, f, a, sn, snc, nit, pg, it, ps, p2) AS (SELECT FACTNOCHIL, PCS_NO, "
            "FACTNO, ASSY_NO, SN_NO, SN_NO_CHIL, NOTINTREE, DPAGE, ITEM_NO, POS_NO, POS2 FROM %1PCSSSE "
            "WHERE FACTNOCHIL = ? AND PCS_NO = ? UNION SELECT l.FACTNOCHIL, l.PCS_NO, l.FACTNO, "
            "l.ASSY_NO, l.SN_NO, l.SN_NO_CHIL, l.NOTINTREE, l.DPAGE, l.ITEM_NO, l.POS_NO, l.POS2 FROM "
            "%1PCSSSE l JOIN up ON l.FACTNOCHIL = up.f AND l.PCS_NO = up.a) SELECT up.cf, up.ca, up.f, "
            "up.a, up.sn, up.snc, up.nit, s.FACTNO, s.HASSER, s.SER FROM up LEFT JOIN %1SSE s ON s.FACTNO "
            "= up.f AND s.ASSY_NO = up.a ORDER BY up.cf, up.ca, up.snc, up.f, up.a, up.sn, up.pg, up.it, "
            "up.ps, up.p2")
            .arg(prefix);
    ++lineQueries;
    // Nothing is kept from a read that failed half way.
    std::unordered_map<QString, std::vector<UseLine>> read;
    std::map<QString, std::optional<Assembly>> named;
    read[itemKey]; // every item met has its lines now, none for the top of each chain
    const bool ok = ForEachCatalogueRow(sql, key, [&](const CatalogueCells &row) {
        UseLine l{row.Text(2), row.Text(3), row.Text(4), row.Text(5),
                  row.Text(6).startsWith(QLatin1Char('T'))};
        const QString parent = l.fact + QLatin1Char('\t') + l.assy;
        read[parent];
        auto a = named.find(parent);
        if (a == named.end()) {
            std::optional<Assembly> assembly;
            if (!row.IsNull(7))
                assembly = Assembly{row.Text(8).startsWith(QLatin1Char('T')), row.Bytes(9)};
            named.emplace(parent, std::move(assembly));
        }
        // The rows come by child: its key is made once for all its lines.
        const QString child = row.Text(0) + QLatin1Char('\t') + row.Text(1);
        read[child].push_back(std::move(l));
    });
    if (!ok)
        return false;
    for (auto &[k, lines] : read) {
        auto &kept = linesByChild[k];
        if (kept.empty())
            kept = std::move(lines);
    }
    for (auto &[k, a] : named)
        assemblies.emplace(k, std::move(a));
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
    const qsizetype tab1 = itemKey.indexOf(QLatin1Char('\t'));
    const qsizetype tab2 = tab1 < 0 ? -1 : itemKey.indexOf(QLatin1Char('\t'), tab1 + 1);
    const QString childMaker = tab1 < 0 ? itemKey : itemKey.left(tab1);
    const QString child = tab1 < 0 ? QString() : itemKey.mid(tab1 + 1, tab2 < 0 ? -1 : tab2 - tab1 - 1);
    const QString childSerial =
        tab2 < 0 ? QString() : itemKey.mid(tab2 + 1).section(QLatin1Char('\t'), 0, 0).left(4);
    const QString childKey = tab2 < 0 ? childMaker + QLatin1Char('\t') + child : itemKey.left(tab2);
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
