/*
 * Reads drawing rows and their two long values, the folder text (ordinal 8) and, in nine-column
 * tables, the drawing itself (ordinal 9). Opening settles whether the ninth column exists, and the
 * later long reads depend on that flag. The flag is static, so all drawing tables share the latest
 * result.
 */
#include "data/tables/drawing_table.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "platform/codepage.h"
#include "util/load_text.h"

bool TDrawingTable::HasDrawBlobColumn = false;

TDrawingTable::TDrawingTable() {
    tableName = QStringLiteral("DRAWING");
    tableTitle = LoadText(45032);
    typeId = 5;
    keyColumnCount = 2;
    dictColumn = 3;
    columnList = QStringLiteral("FACTNO,DRAW_NO,DESCR,SPEC,DRAWFILE,LAYOUT,ISDIR FROM ");
    hasLongRange = true;
    longFirst = longLast = 8;
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
    RegisterTableClass(5, [] { return static_cast<TDbTable *>(new TDrawingTable); });
}

std::vector<TKeyedTable::Column> TDrawingTable::ColumnsToBind() const {
    return {{"FACTNO", 1},   {"DRAW_NO", 2}, {"DESCR", 3}, {"SPEC", 4},
            {"DRAWFILE", 5}, {"LAYOUT", 6},  {"ISDIR", 7}};
}

QStringList TDrawingTable::OrderColumns() const {
    if (indexNumber == 1)
        return {QStringLiteral("DESCR"), QStringLiteral("SPEC"), QStringLiteral("FACTNO"),
                QStringLiteral("DRAW_NO")};
    return {QStringLiteral("FACTNO"), QStringLiteral("DRAW_NO")};
}

// The column count decides here only when sqlFlag is 0; otherwise the probe in BuildOpenSelect has
// to have run first.
int TDrawingTable::BindColumns() {
    if (!sqlFlag)
        HasDrawBlobColumn = columnCount == 9;
    longLast = HasDrawBlobColumn ? 9 : 8;
    return TKeyedTable::BindColumns();
}

void TDrawingTable::BuildOpenSelect(SqlText &out) {
    // The column count of the table tells whether it holds the drawings themselves.
    const CatalogueRows probe = QueryCatalogue(
        QStringLiteral("SELECT * FROM %1DRAWING WHERE 1 = 0").arg(CatalogueSession.SchemaPrefix), {});
    // A failed probe leaves the flag as it was.
    if (probe.ok)
        HasDrawBlobColumn = probe.columns.size() == 9;
    TKeyedTable::BuildOpenSelect(out);
}

void TDrawingTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    // For an ordinal that is not a long column of this table the text stays empty.
    if (ordinal != 8 && !(ordinal == 9 && HasDrawBlobColumn))
        return;
    // The key values bound below come from the current row, so it is read first.
    ReadRecord();
    out << (ordinal == 8 ? "SELECT LONGDIR FROM " : "SELECT DRAWBLOB FROM ") << CatalogueSession.SchemaPrefix
        << "DRAWING WHERE FACTNO = ";
    out.bind(Value(QStringLiteral("FACTNO")));
    out << " AND DRAW_NO = ";
    out.bind(Value(QStringLiteral("DRAW_NO")));
}

int TDrawingTable::LoadDrawBlob() {
    if (!HasDrawBlobColumn)
        return 0;
    return ReadLongColumn(9, 1);
}

qint64 TDrawingTable::GetDrawBlobSize() const {
    const qint64 n = GetLongSize(9);
    // A length of 1 counts as no drawing.
    return n == 1 ? 0 : n;
}

qint64 TDrawingTable::ReadDrawBlob(char *buffer, qint64 offset, qint64 count) const {
    qint64 copied = 0;
    ReadLongChunk(9, offset, count, buffer, &copied);
    return copied;
}

bool TDrawingTable::HasDrawBlob() {
    const bool has = LoadDrawBlob() && GetDrawBlobSize() > 1;
    ReleaseDrawBlob();
    return has;
}

void TDrawingTable::GetLongDir(QString &out) {
    out.clear();
    if (!ReadLongColumn(8, 1))
        return;
    const QByteArray &v = LongValue();
    // A value of 511 bytes is kept whole, one of 600 is cut to 510; the text then ends at the
    // first zero byte, if there is one.
    const QByteArray bytes = v.size() <= 511 ? v : v.left(510);
    out = FromAnsi(QByteArrayView(bytes.constData(), qstrnlen(bytes.constData(), size_t(bytes.size()))));
}
