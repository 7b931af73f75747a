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
}

std::optional<QStringList> TWhereUsed::ParentSerials(const QString &factno, const QString &assy,
                                                     const QString &serial) {
    const CatalogueRows r =
        QueryCatalogue(QStringLiteral("SELECT HASSER, SER FROM %1SSE WHERE FACTNO = ? AND ASSY_NO = ?")
                           .arg(CatalogueSession.SchemaPrefix),
                       {factno, assy});
    if (!r.ok || r.rows.empty())
        return std::nullopt;
    const bool hasSer = r.rows[0].value(0).toString().startsWith(QLatin1Char('T'));
    if (!hasSer || !serial.isEmpty())
        return QStringList{serial};
    const QStringList keys = RevisionKeys(r.rows[0].value(1).toByteArray());
    return keys.isEmpty() ? QStringList{serial} : keys;
}

int TWhereUsed::MatchesTarget(const QString &factno, const QString &partNo) {
    if (target.isEmpty())
        return 1;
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
    // The lines that use the item, in the where-used order (lines by child): one indexed query.
    const QString childMaker = itemKey.section(QLatin1Char('\t'), 0, 0),
                  child = itemKey.section(QLatin1Char('\t'), 1, 1),
                  childSerial = itemKey.section(QLatin1Char('\t'), 2, 2).left(4);
    const CatalogueRows lines = QueryCatalogue(
        QStringLiteral(
            "SELECT FACTNO, ASSY_NO, SN_NO, SN_NO_CHIL, NOTINTREE FROM %1PCSSSE WHERE FACTNOCHIL = ? AND "
            "PCS_NO = ? ORDER BY FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2")
            .arg(CatalogueSession.SchemaPrefix),
        {childMaker, child});
    ++walkedItems;
    if (!lines.ok)
        return 1;
    auto text = [](const QVariantList &row, int i) {
        return row.value(i).isNull() ? QString() : row[i].toString();
    };
    QString previous;
    for (const QVariantList &row : lines.rows) {
        // A line for another variant of the child does not lead up from this one.
        const QString lineChildSerial = text(row, 3);
        if (!childSerial.isEmpty() && !lineChildSerial.isEmpty() && lineChildSerial != childSerial)
            continue;
        if (text(row, 4).startsWith(QLatin1Char('T')))
            continue;
        const QString fact = text(row, 0), assy = text(row, 1), serial = text(row, 2);
        if (childMaker == fact && child == assy)
            continue;
        const QString parent = fact + QLatin1Char('\t') + assy + QLatin1Char('\t') + serial;
        if (parent == previous)
            continue;
        previous = parent;
        if (!memoryOff && containsList.contains(parent))
            return 2;
        const std::optional<QStringList> serials = ParentSerials(fact, assy, serial);
        if (!serials)
            continue;
        for (const QString &s : *serials) {
            const QString key = fact + QLatin1Char('\t') + assy + QLatin1Char('\t') + s;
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
