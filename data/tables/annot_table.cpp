/*
 * Finds and walks the notes of one assembly's pages: the search key holds FACTNO and ASSY_NO, and
 * the key given to a seek or a move is a page number, compared with ITEM_NO. The Build methods
 * write the SELECTs for this, and SetSeekValues lays out the same key as separate values. Open
 * moves the object to a database file of its own, which Close then takes down with the table.
 */
#include "data/tables/annot_table.h"

#include "data/catalogue.h"
#include "data/working_db.h"
#include "platform/message_box.h"
#include "platform/paths.h"
#include "util/files.h"
#include "util/load_text.h"

#include <QDir>

namespace {

// Plain ascending columns, all in columnList and covering the whole key, as SqlRowWindow needs to
// read a result in batches.
const QString OrderBy = QStringLiteral(" ORDER BY FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO");

// A page number as the table keeps it: at least two digits.
QString PageText(const QString &text) {
    // "7" gives 07 and "123" stays 123; empty text, or text that is no number, gives 00.
    return QString::asprintf("%.2d", text.trimmed().toInt());
}

} // namespace

TAnnotTable::TAnnotTable() {
    tableName = QStringLiteral("ANNOT");
    tableTitle = LoadText(45001);
    typeId = 15;
    keyColumnCount = 6;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO FROM ");
    hasLongRange = true;
    longFirst = 7;
    longLast = 8;
    itemGroupFlag = 1;
    strictSerialFlag = 1;
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

int TAnnotTable::Open(const QString &annotationsFolder) {
    const QString path = FindFileNoCase(JoinPath(QStringLiteral("ANNOT.MDB"), annotationsFolder));
    // The table goes before the database it reads.
    Close();
    // Close leaves alone a database this object did not open, so the slot is emptied here in any
    // case.
    CloseDbHandle(AnnotDbNumber);
    auto db = std::make_unique<CDaoDatabase>();
    try {
        try {
            db->Open(path, false, false);
        } catch (const CDaoException &e) {
            // A write-protected file is read as it stands: its notes show, and an add says why it cannot
            // be stored.
            if (e.code() != DaoNoPermission)
                throw;
            db->Open(path, false, true);
        }
    } catch (const CDaoException &e) {
        ShowMessageBox(QStringLiteral("%1\n\n%2").arg(QDir::toNativeSeparators(path), e.description()),
                       MB_OK | MB_ICONSTOP, LoadText(45001));
        return 0;
    }
    DbHandleTable[AnnotDbNumber] = std::move(db);
    // Set before the table is opened, so that the Close after a failed open takes the database
    // down too.
    ownsDatabase = true;
    // The folder's file is read on the file role even when the catalogue itself is on SQL.
    sqlFlag = 0;
    const int result = TDbTable::Open(AnnotDbNumber, 0, 0);
    if (!result)
        Close();
    return result;
}

int TAnnotTable::Close() {
    const int r = TDbTable::Close();
    if (ownsDatabase)
        CloseDbHandle(AnnotDbNumber);
    // With the ownership cleared, a second Close leaves alone whatever database 4 holds by then.
    ownsDatabase = false;
    return r;
}

// Binder i takes result column i + 1, so the array must keep the order of columnList. The first
// nonzero result ends the binding and is returned.
int TAnnotTable::BindColumns() {
    TTextBinder *columns[] = {&FACTNO, &ASSY_NO, &PAGE, &ITEM_NO, &POS2, &SN_NO};
    for (int i = 0; i < 6; ++i)
        if (const int r = columns[i]->Bind(this, i + 1))
            return r;
    return 0;
}

int TAnnotTable::InSearchRange() {
    ReadRecord();
    QString factno, assy;
    SplitFields2(searchKey, factno, assy);
    return FACTNO.Text() == factno && ASSY_NO.Text() == assy ? 1 : 0;
}

void TAnnotTable::CopyCurrentKey() {
    ReadRecord();
    currentOrderText = ITEM_NO.Text();
}

// Page 7 with serial A gives FACTNO, ASSY_NO, an empty PAGE, 07, an empty POS2 and A. With fewer
// than three key parts the two range values stand alone, and without a secondary search the list
// ends at POS2.
void TAnnotTable::SetSeekValues(const QString &key, int keyParts) {
    if (keyParts == 0)
        keyParts = 99;
    QString factno, assy;
    SplitFields2(searchKey, factno, assy);
    seekValues = QStringList{factno, assy};
    lastKeyText = factno + QLatin1Char('\t') + assy + QStringLiteral("\t\t");
    if (keyParts < 3)
        return;
    const QString item = PageText(key);
    seekValues << QString() << item << QString();
    if (itemGroupFlag && !secondarySearch.isEmpty())
        seekValues << secondarySearch;
    lastKeyText += item + QLatin1Char('\t') + secondarySearch;
}

void TAnnotTable::BuildOpenSelect(SqlText &out) {
    SqlText select;
    select << "SELECT " << columnList << CatalogueSession.SchemaPrefix << "ANNOT";
    out = FirstRowSelect(select, OrderBy, CatalogueSession.Syntax());
}

void TAnnotTable::BuildKeyedSelect(SqlText &out, const QString &key) {
    SqlText cond;
    BuildKeyCondition(cond, key);
    out.clear();
    out << "SELECT " << columnList << CatalogueSession.SchemaPrefix << "ANNOT WHERE " << cond.text;
    out.values = cond.values;
    out << OrderBy;
}

// Ordinal 8 reads FDRAW, any other FANNOT. The key comes from the binders as they stand, so the
// row must have been read before.
void TAnnotTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    out << (ordinal == 8 ? "SELECT FDRAW FROM " : "SELECT FANNOT FROM ") << CatalogueSession.SchemaPrefix
        << "ANNOT WHERE ";
    // The whole key, PAGE included: two pages may hold the same item.
    const QStringList names = {QStringLiteral("FACTNO"),  QStringLiteral("ASSY_NO"), QStringLiteral("PAGE"),
                               QStringLiteral("ITEM_NO"), QStringLiteral("POS2"),    QStringLiteral("SN_NO")};
    const QStringList values = {FACTNO.Text(),  ASSY_NO.Text(), PAGE.Text(),
                                ITEM_NO.Text(), POS2.Text(),    SN_NO.Text()};
    BuildKeysetConditionP(out, names, values, 6, 0);
}

void TAnnotTable::BuildNavSelect(const QString *orderText, SqlText &out, int keyParts, int mode) {
    lastKeyText.clear();
    out.clear();
    out << "SELECT " << columnList << CatalogueSession.SchemaPrefix << "ANNOT ";
    QString factno, assy;
    SplitFields2(searchKey, factno, assy);
    if (!searchKey.isEmpty()) {
        out << " WHERE ";
        AppendCondition(out, QStringLiteral("FACTNO"), factno, CompareEqual, emptyKeyIsNull != 0);
        out << " AND ";
        AppendCondition(out, QStringLiteral("ASSY_NO"), assy, CompareEqual, emptyKeyIsNull != 0);
    }
    lastKeyText = factno + QLatin1Char('\t') + assy + QStringLiteral("\t\t");
    if (keyParts > 2 && orderText) {
        const QString item = PageText(*orderText);
        const QString serial = itemGroupFlag && !secondarySearch.isEmpty() ? secondarySearch : QString();
        // The page condition opens the WHERE itself when no range was written. Its brackets keep
        // it one term beside the AND, whatever the keyset puts inside.
        out << (searchKey.isEmpty() ? " WHERE " : " AND ") << " ( ";
        BuildKeysetConditionP(out, {QStringLiteral("ITEM_NO"), QStringLiteral("SN_NO")}, {item, serial}, 2,
                              mode);
        out << " ) ";
        lastKeyText += item + QStringLiteral("\t\t") + secondarySearch;
    }
    out << OrderBy;
}
