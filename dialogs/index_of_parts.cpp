/*
 * Turns PARTPROP rows into output text (screen cells, delimited lines, fixed-length lines, a
 * trimmed layout) and passes the finished file to the mail helper. The row formatters share one
 * IndexDescriptions and ask it for the texts of the part, its parent and its top level. When Know
 * and then ReadAll have filled it, those lookups are answered from memory. A key that neither
 * brought is read from TabPcs1 by Of, which moves that table's current record.
 */
#include "dialogs/index_of_parts.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/part_table.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/report_services.h"
#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "util/load_text.h"
#include "util/mail/mail.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

// The result refers to m_key and changes with the next call, so a key that is to be kept must be
// copied, as the hash and the vector in ReadAll do.
const QString &IndexDescriptions::Key(const QString &factNo, const QString &number) {
    m_key.resize(0);
    m_key.append(factNo).append(QLatin1Char('\t')).append(number);
    return m_key;
}

QString IndexDescriptions::Of(const QString &factNo, const QString &number) {
    const QString &key = Key(factNo, number);
    auto it = m_known.constFind(key);
    if (it != m_known.constEnd())
        return *it;
    // Stays null for a part that is not found and is stored all the same, so a missing number
    // costs one seek and not one per row.
    QString text;
    if (TabPcs1 && TabPcs1->dbseek(key, 0, 0) && TabPcs1->ReadRecord()) {
        text = DescriptionAndSpec(TabPcs1->Descr(), TabPcs1->Spec());
    }
    m_known.insert(key, text);
    return text;
}

bool IndexDescriptions::ReadAll(const std::vector<PartPropRow> &rows) {
    std::vector<QString> keys;
    JsonRows wanted;
    auto want = [&](const QString &factNo, const QString &number) {
        const QString &key = Key(factNo, number);
        if (m_known.contains(key))
            return;
        // The empty entry makes a parent repeated over many rows count as wanted once, and it
        // stays as the answer for a part the query does not return.
        m_known.insert(key, QString());
        wanted.Row({factNo, number});
        // Grows in step with wanted, so the n that comes back with a query row is an index into
        // keys.
        keys.push_back(key);
    };
    for (const PartPropRow &r : rows) {
        want(r.factNo, r.partNo);
        want(r.parentFactNo, r.parentNo);
        want(r.topFactNo, r.topNo);
    }
    if (keys.empty())
        return true;
    const QString sql =
        QStringLiteral("SELECT j.n, p.DESCR, p.SPEC FROM %1 j JOIN %2PCS p ON p.FACTNO = j.c0 "
                       "AND p.PCS_NO = j.c1")
            .arg(JsonRowsTable(2), CatalogueSession.SchemaPrefix);
    const bool ok = ForEachCatalogueRow(sql, {wanted.Text()}, [&](const CatalogueCells &row) {
        const qsizetype n = row.Utf8(0).toLongLong();
        if (n >= 0 && size_t(n) < keys.size())
            m_known.insert(keys[size_t(n)], DescriptionAndSpec(row.Text(1), row.Text(2)));
    });
    // The placeholders have to go after a failed query, or Of would take them for known empty
    // descriptions and not read the table.
    if (!ok)
        for (const QString &key : keys)
            m_known.remove(key);
    return ok;
}

void IndexDescriptions::Know(const QHash<QString, std::pair<QString, QString>> &texts) {
    m_known.reserve(m_known.size() + texts.size());
    for (auto it = texts.cbegin(); it != texts.cend(); ++it)
        if (!m_known.contains(it.key()))
            m_known.insert(it.key(), DescriptionAndSpec(it->first, it->second));
}

QStringList IndexResultCells(const PartPropRow &r, IndexDescriptions &d) {
    return {r.partType,
            r.partNo,
            d.Of(r.factNo, r.partNo),
            QString::number(r.quantity),
            r.parentNo,
            d.Of(r.parentFactNo, r.parentNo),
            r.topNo,
            d.Of(r.topFactNo, r.topNo),
            r.serial,
            r.model};
}

QByteArray IndexDelimitedLine(const PartPropRow &r, IndexDescriptions &d, bool typed,
                              const QString &separator, const QString &qualifier) {
    QStringList fields;
    if (typed)
        fields << r.partType;
    fields << r.factNo << r.partNo << d.Of(r.factNo, r.partNo) << QString::number(r.quantity)
           << r.parentFactNo << r.parentNo << d.Of(r.parentFactNo, r.parentNo) << r.topFactNo << r.topNo
           << d.Of(r.topFactNo, r.topNo) << r.serial << r.model;
    // With the qualifier ' and the separator ; the fields A and 5 come out as 'A';'5'.
    for (QString &f : fields)
        f = qualifier + f + qualifier;
    return ToAnsi(fields.join(separator)) + "\r\n";
}

QByteArray IndexFixedLine(const PartPropRow &r, IndexDescriptions &d, bool typed, int w) {
    // printf's "%-Ns": padded, never cut.
    auto left = [](const QString &s, int width) { return s.leftJustified(width, QLatin1Char(' ')); };
    QString line;
    // The type takes one character and a blank, and an empty type gives two blanks, so the columns
    // after it line up.
    if (typed)
        line += (r.partType.isEmpty() ? QStringLiteral(" ") : r.partType.left(1)) + QLatin1Char(' ');
    line += left(r.factNo, 4) + QLatin1Char(' ') + left(r.partNo, w) + QLatin1Char(' ');
    line += left(d.Of(r.factNo, r.partNo), 80) + QLatin1Char(' ');
    // While no text exceeds its width, a line without the type has 301 + 3w characters: 361 for w
    // = 20.
    line += QString::number(r.quantity).rightJustified(8, QLatin1Char(' ')) + QLatin1Char(' ');
    line += left(r.parentFactNo, 4) + QLatin1Char(' ') + left(r.parentNo, w) + QLatin1Char(' ');
    line += left(d.Of(r.parentFactNo, r.parentNo), 80) + QLatin1Char(' ');
    line += left(r.topFactNo, 4) + QLatin1Char(' ') + left(r.topNo, w) + QLatin1Char(' ');
    line += left(d.Of(r.topFactNo, r.topNo), 80) + QLatin1Char(' ');
    line += left(r.serial, 15) + QLatin1Char(' ') + left(r.model, 15);
    return ToAnsi(line) + "\r\n";
}

QByteArray IndexTrimmedText(const std::vector<QStringList> &cells, int spaces) {
    // Widths need a full pass before the first line is written. Texts of 2 and 4 characters with 2
    // spaces both take 6.
    std::vector<qsizetype> widths(kIndexColumns, 0);
    for (const QStringList &row : cells)
        for (int c = 0; c < kIndexColumns && c < row.size(); ++c)
            widths[size_t(c)] = qMax(widths[size_t(c)], row[c].size());
    const QString gap(qMax(0, spaces), QLatin1Char(' '));
    QByteArray out;
    for (const QStringList &row : cells) {
        QString line;
        for (int c = 0; c < kIndexColumns; ++c)
            line += row.value(c).leftJustified(widths[size_t(c)], QLatin1Char(' ')) + gap;
        out += ToAnsi(line) + "\r\n";
    }
    return out;
}

void SendMailWithAttachment(QWidget *, const QString &path) {
    if (path.isEmpty())
        return;
    // The set-up file is found whatever the case of its name, as the list's "EMAIL.TXT" is.
    const QString setupFile =
        FindFileNoCase(QDir(ShoppingListFolder()).filePath(QStringLiteral("EMAIL3.TXT")));
    if (!QFileInfo(setupFile).isFile())
        return;
    MailReportFile(setupFile, path);
}
