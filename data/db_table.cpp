/*
 * Opens a database table on one of two back ends and carries its current row between the result
 * and the bound column objects. Open checks columns and index of a file table before making a
 * recordset, while the SQL role runs a SELECT into a row window. There the current row stays in
 * the window until TakeRow copies it out, which has to happen before the window is reloaded or
 * released. Columns are bound before the first row is fetched, and the search key setters discard
 * the navigation state built on the previous key.
 */
#include "data/db_table.h"

#include "data/catalogue.h"
#include "data/data_log.h"
#include "data/schema.h"
#include "data/working_db.h"
#include "platform/message_box.h"
#include "util/load_text.h"

#include <QFileInfo>
#include <QRegularExpression>
#include <QSqlField>
#include <QSqlRecord>

#include <cstring>
#include <map>

namespace {

// The map is built on first use, so a class that registers itself during static initialization
// finds it ready whatever the order of the source files.
std::map<int, TableFactory> &Factories() {
    static std::map<int, TableFactory> f;
    return f;
}

// Replaces the first %s only: "%s in %s" filled with SETS gives "SETS in %s". A pattern without
// the mark comes back unchanged.
QString Fill(const QString &pattern, const QString &a) {
    QString t = pattern;
    const int at = t.indexOf(QLatin1String("%s"));
    if (at >= 0)
        t.replace(at, 2, a);
    return t;
}

// Whether the catalogue's layout gives the table an index of that number, on which the program seeks.
bool CatalogueIndex(const QString &table, int number) {
    static const QList<TableDef> tables = CatalogueTables(CatalogueShape{});
    const TableDef *def = FindTable(tables, table);
    return def && number >= 0 && number < def->indexes.size();
}

// The columns a layout gives index `number` of the table, in sort order; empty where no layout says (a
// database of another kind, an index beyond the layout). The catalogue's dictionary has one index per
// language, over the language columns the file holds.
QStringList LayoutIndexColumns(int databaseNumber, const CDaoTableDef &table, int number) {
    // Column numbers in a layout start at 1, so number 2 names Columns[1]. A number outside the
    // layout is skipped, which makes the list shorter.
    const auto columnsOf = [number](const TableLayout &layout) {
        QStringList names;
        if (number < 0 || number >= int(layout.Indexes.size()))
            return names;
        for (int c : layout.Indexes[size_t(number)].Columns)
            if (c >= 1 && c <= int(layout.Columns.size()))
                names << layout.Columns[size_t(c - 1)].Name;
        return names;
    };
    if (databaseNumber == AnnotDbNumber)
        return columnsOf(AnnotationLayout(nullptr, 0));
    if (databaseNumber == ShopListDbNumber || databaseNumber == SecondShopListDbNumber)
        return columnsOf(ShoppingListLayout(nullptr, table.Name(), 0, true));
    if (databaseNumber != 0)
        return {};
    static const QList<TableDef> tables = CatalogueTables(CatalogueShape{});
    const TableDef *def = FindTable(tables, table.Name());
    // Declared outside the block below because def points into it until the return.
    QList<TableDef> dictionary;
    if (def && def->name == QLatin1String("DICT")) {
        // The languages are read off the file's own columns: DESC1 and DESC4 give languages 1 and
        // 4, and the layout is then built anew for just these.
        CatalogueShape shape;
        shape.languages.clear();
        static const QRegularExpression language(QStringLiteral("^DESC(\\d+)$"),
                                                 QRegularExpression::CaseInsensitiveOption);
        for (int i = 0; i < table.ColumnCount(); ++i)
            if (const QRegularExpressionMatch m = language.match(table.Column(i).name); m.hasMatch())
                shape.languages << m.captured(1).toInt();
        dictionary = CatalogueTables(shape);
        def = FindTable(dictionary, table.Name());
    }
    if (!def || number < 0 || number >= def->indexes.size())
        return {};
    return def->indexes[number].columns;
}

} // namespace

// A second registration under the same id replaces the first.
void RegisterTableClass(int typeId, TableFactory factory) {
    Factories()[typeId] = factory;
}

TDbTable::TDbTable() = default;

TDbTable::~TDbTable() {
    FreeState();
}

// Serves both Close and the destructor, and can run on a table that was never opened. The
// recordset was opened on tableDef's pointer, so it goes first. The binders are only forgotten,
// not deleted, and the search key stays.
void TDbTable::FreeState() {
    ReleaseResult();
    recordset.reset();
    tableDef.reset();
    binders.clear();
    openFlag = 0;
    longBlock.clear();
    longBlockHeld = false;
}

int TDbTable::Close() {
    FreeState();
    return 0;
}

TFieldBinder *TDbTable::Binder(int i) const {
    return i >= 0 && i < int(binders.size()) ? binders[size_t(i)] : nullptr;
}

void TDbTable::ReportDao(const CDaoException &e, const QString &caption) const {
    ShowMessageBox(e.description(), MB_OK | MB_ICONSTOP, caption);
}

// ---- opening

QSqlError TDbTable::ExecuteCommand(const SqlText &text, bool fromEnd) {
    TakeRow();
    lastSql = text.Literal();
    qCDebug(lcData).noquote() << tableName << text.text;
    ++selectCount;
    rowValid = false;
    const bool batched = CatalogueSession.Syntax() == SqlSyntax::Limit;
    lastSelectError = window.Run(CatalogueSession.Database(), text, batched, fromEnd);
    return lastSelectError;
}

// The row is copied out first, so that rowInWindow never stays set over a released window.
void TDbTable::ReleaseResult() {
    TakeRow();
    window.Release();
}

// Does nothing when the row is already out, so callers need not check. Both copies start equal;
// SqlPut then changes row alone, and fetchedRow keeps the values as they were read.
void TDbTable::TakeRow() const {
    if (!rowInWindow)
        return;
    rowInWindow = false;
    row = window.Row();
    fetchedRow = row;
}

bool TDbTable::SqlFetch(int how) {
    // A move that reads another window takes the present row out first: it stays current when the
    // move fails.
    if (window.MoveLoads(how))
        TakeRow();
    if (!window.Fetch(how))
        return false; // the previous row stays current
    // From here row and fetchedRow are out of date until TakeRow fills them, which spares the copy
    // for rows that are merely passed over.
    rowInWindow = true;
    rowValid = true;
    return true;
}

const QVariant *TDbTable::SqlValue(int i) const {
    if (!rowValid)
        return nullptr;
    // Has to come before the range check, since until then row may still be an earlier one. The
    // pointer returned is into row and does not outlast the next row taken out.
    TakeRow();
    if (i < 0 || i >= row.size())
        return nullptr;
    return &row[i];
}

// Works only while the row is still in the window. One call of SqlValue or SqlPut takes it out,
// and from then on this returns false for that row, so old bytes cannot hide a changed value.
bool TDbTable::SqlBytes(int i, QByteArrayView *out, bool *null) const {
    return rowValid && rowInWindow && window.RowBytes(i, out, null);
}

void TDbTable::SqlPut(int i, const QVariant &v) {
    if (i < 0 || i >= int(sqlColumns.size()))
        return;
    // Taken out before the change; otherwise a later TakeRow would overwrite the new value with
    // the one in the window.
    TakeRow();
    if (row.size() != sqlColumns.size())
        row = QVariantList(sqlColumns.size());
    row[i] = v;
    rowValid = true;
}

QString TDbTable::SqlColumnName(int i) const {
    return i >= 0 && i < sqlColumns.size() ? sqlColumns[i] : QString();
}

int TDbTable::SqlColumnSize(int i) const {
    return i >= 0 && i < int(sqlSizes.size()) ? sqlSizes[size_t(i)] : 0;
}

// Returns 1 for a SELECT that ran, even one without rows: the table is then open with endFlag set.
// Only a failed statement returns 0.
int TDbTable::OpenSqlResult(const SqlText &select, const char *label) {
    backwardReadable = forwardReadable = 0;
    const QSqlError err = ExecuteCommand(select);
    if (err.isValid()) {
        ReportOleDbError(err, lastSql, tableName);
        // The server's reason names what is wrong with the table (a column it lacks).
        const QString reason = MaskConnectionText(err.databaseText().trimmed());
        ShowMessageBox(QLatin1String(label) +
                           (reason.isEmpty() ? QString() : QStringLiteral("\n\n") + reason),
                       MB_OK | MB_ICONSTOP, tableName);
        return 0;
    }
    // Names and sizes are filled before BindColumns, so that SqlColumnName and SqlColumnSize
    // already answer while the binders are made.
    sqlColumns = window.ColumnNames();
    sqlSizes = window.ColumnSizes();
    columnCount = int(sqlColumns.size());
    row = QVariantList(columnCount);
    rowValid = false;
    binders.clear();
    BindColumns();
    const bool got = SqlFetch(0);
    openFlag = 1;
    backwardReadable = forwardReadable = 0;
    endFlag = got ? 0 : 1;
    if (got)
        CopyCurrentKey();
    return 1;
}

// Returns 1 when the table is open, 0 otherwise; a table already open is closed first. A lockMode
// of 1 opens for reading only, and any value but 0 also asks for pessimistic locking on a file
// table.
int TDbTable::Open(int databaseNumber, int lockMode, int index) {
    if (openFlag)
        Close();
    // Any other database number is read from a file even when the class chose the SQL role.
    // Nothing here sets the flag again afterwards.
    if (databaseNumber != 0 && databaseNumber != 6 && databaseNumber != 9)
        sqlFlag = 0;
    readOnlyFlag = lockMode == 1 ? 1 : 0;
    if (sqlFlag) {
        indexNumber = index;
        emptyKeyIsNull = 1;
        SqlText text;
        BuildOpenSelect(text);
        if (!OpenSqlResult(text, "Open did not succeed 01"))
            return 0;
        // The check needs the bound columns, so it runs on an open result, and a refusal has to go
        // through Close.
        if (CheckLayout()) {
            Close();
            return 0;
        }
        return 1;
    }

    searchKey.clear();
    database = DbHandle(databaseNumber);
    if (!database || !database->IsOpen())
        return 0;
    tableDef = std::make_unique<CDaoTableDef>(database);
    try {
        tableDef->Open(tableName);
    } catch (const CDaoException &e) {
        ReportDao(e, Fill(LoadText(49017), tableName));
        tableDef.reset();
        return 0;
    }
    // A table with a connect string treats empty key parts as the SQL role does; BuildKeyCondition
    // passes this flag on.
    emptyKeyIsNull = tableDef->Connect().isEmpty() ? 0 : 1;
    columnCount = tableDef->ColumnCount();
    binders.clear();
    BindColumns();
    // No recordset exists yet and openFlag is still 0, so dropping the binders and the definition
    // is enough.
    if (CheckLayout()) {
        binders.clear();
        tableDef.reset();
        return 0;
    }
    ClearRecord();
    indexNumber = index;
    // The index is taken by its name: another in its place would order and seek on other keys. A table
    // made without an index (a free shopping list) is read in row order; a catalogue table never is.
    const QString indexName = IndexName(tableDef->Name(), index);
    const bool indexed = tableDef->FindIndex(indexName) >= 0;
    if (!indexed &&
        (tableDef->IndexCount() > 0 || (databaseNumber == 0 && CatalogueIndex(tableName, index)))) {
        ShowMessageBox(QStringLiteral("The table %1 of %2 cannot be read: its index %3 is missing.")
                           .arg(tableDef->Name(), QFileInfo(database->FileName()).fileName(), indexName),
                       MB_OK | MB_ICONSTOP, tableName);
        binders.clear();
        tableDef.reset();
        return 0;
    }
    // An index of that name over other columns orders and seeks on other keys just the same: a jump that
    // shows another item, or finds none.
    if (indexed) {
        // An older layout of the table (SETS without FCHIL) holds fewer columns and indexes another in the
        // place of one it lacks: a place whose column the file does not hold at all takes any column.
        const QStringList expected = LayoutIndexColumns(databaseNumber, *tableDef, index);
        const auto holds = [&](const QString &name) {
            for (int i = 0; i < tableDef->ColumnCount(); ++i)
                if (tableDef->Column(i).name.compare(name, Qt::CaseInsensitive) == 0)
                    return true;
            return false;
        };
        QStringList actual;
        // A column number outside the table becomes "?", which keeps the places aligned and shows
        // up in the message.
        for (int c : tableDef->IndexColumns(tableDef->FindIndex(indexName)))
            actual << (c >= 0 && c < tableDef->ColumnCount() ? tableDef->Column(c).name
                                                             : QStringLiteral("?"));
        // The number of columns must agree in every case where a layout is known. With A, B
        // expected and A, C found, the index passes if the table has no column B and is refused if
        // it has one.
        bool same = expected.isEmpty() || actual.size() == expected.size();
        for (int i = 0; same && !expected.isEmpty() && i < expected.size(); ++i)
            same = !holds(expected[i]) || actual[i].compare(expected[i], Qt::CaseInsensitive) == 0;
        if (!same) {
            ShowMessageBox(
                QStringLiteral("The table %1 of %2 cannot be read: its index %3 is over %4 where it "
                               "should be over %5.")
                    .arg(tableDef->Name(), QFileInfo(database->FileName()).fileName(), indexName,
                         actual.join(QStringLiteral(", ")), expected.join(QStringLiteral(", "))),
                MB_OK | MB_ICONSTOP, tableName);
            binders.clear();
            tableDef.reset();
            return 0;
        }
    }
    recordset = std::make_unique<CDaoRecordset>(database);
    try {
        recordset->OpenTable(tableDef.get(), lockMode == 1);
        // Selected before MoveFirst, so that the first row is the first in index order.
        if (indexed)
            recordset->SetCurrentIndex(indexName);
        openFlag = 1;
        recordset->SetPessimistic(lockMode != 0);
        // The table counts as at its end until a row is found, so an empty one opens successfully
        // with endFlag 1.
        endFlag = 1;
        if (!recordset->IsEmpty()) {
            recordset->MoveFirst();
            endFlag = 0;
            CopyCurrentKey();
        }
    } catch (const CDaoException &e) {
        ReportDao(e, Fill(LoadText(49017), tableName));
        recordset.reset();
        tableDef.reset();
        binders.clear();
        openFlag = 0;
        return 0;
    }
    return 1;
}

// On the file role this opens a dynaset on database 0 without a table definition, so OpenedByName
// is false and neither index nor layout is checked.
int TDbTable::OpenSQL(const SqlText &select) {
    if (openFlag)
        Close();
    searchKey.clear();
    if (sqlFlag) {
        emptyKeyIsNull = 1;
        return OpenSqlResult(select, "Open did not succeed 05");
    }
    database = DbHandle(0);
    if (!database || !database->IsOpen())
        return 0;
    recordset = std::make_unique<CDaoRecordset>(database);
    try {
        // The bound values go to the dynaset as text, in the order of the statement.
        QStringList values;
        for (const QVariant &v : select.values)
            values << v.toString();
        recordset->OpenDynaset(select.text, values);
        emptyKeyIsNull = 0;
        columnCount = recordset->ColumnCount();
        binders.clear();
        BindColumns();
        ClearRecord();
        openFlag = 1;
        if (!recordset->IsEmpty()) {
            recordset->MoveFirst();
            CopyCurrentKey();
        }
    } catch (const CDaoException &e) {
        ReportDao(e, Fill(LoadText(49017), tableName));
        recordset.reset();
        binders.clear();
        return 0;
    }
    return 1;
}

// ---- reading

int TDbTable::ReadAllColumns() {
    for (TFieldBinder *b : binders)
        if (const int r = b->Get())
            return r;
    AfterRead();
    return 0;
}

int TDbTable::PutAllColumns() {
    for (TFieldBinder *b : binders)
        if (const int r = b->Put())
            return r;
    return 0;
}

// Turns the 0 for success of ReadAllColumns into the 1 for success that table moves use.
int TDbTable::ReadRecord() {
    endFlag = 0;
    return ReadAllColumns() == 0 ? 1 : 0;
}

void TDbTable::ClearRecord() {
    for (TFieldBinder *b : binders)
        b->Clear();
}

// The ordinal starts at 1. Returns 0 with empty text for a null value; on the SQL role also when
// there is no row or no such column. Text from the server is cut to 255 characters, text from a
// file is not.
int TDbTable::GetColumnText(int ordinal, QString &out) {
    out.clear();
    if (sqlFlag) {
        const QVariant *v = SqlValue(ordinal - 1);
        if (v && !v->isNull())
            out = v->toString().left(255);
        return 0;
    }
    if (!recordset)
        return 1;
    try {
        if (!recordset->IsNull(ordinal - 1))
            out = QString::fromUtf8(recordset->Bytes(ordinal - 1));
        return 0;
    } catch (const CDaoException &e) {
        ReportDao(e, QStringLiteral("Get Error : %1 field %2 ").arg(tableName).arg(ordinal, 5));
        return 1;
    }
}

// Part i is compared with the binder at place i, so the key's columns must be bound first and in
// key order. "A\tB" gives two conditions joined by AND. An empty key still gives one, on the first
// column with an empty part; parts beyond the binders are ignored.
void TDbTable::BuildKeyCondition(SqlText &out, const QString &key) {
    out.clear();
    const QStringList parts = key.split(QLatin1Char('\t'));
    for (int i = 0; i < parts.size() && i < int(binders.size()); ++i) {
        if (i)
            out << " AND ";
        AppendCondition(out, binders[size_t(i)]->Name(), parts[i], CompareEqual, emptyKeyIsNull != 0);
    }
}

QString TDbTable::FirstKeysText() const {
    QStringList parts;
    for (int i = 0; i < keyColumnCount && i < int(binders.size()); ++i) {
        binders[size_t(i)]->Get();
        auto *t = dynamic_cast<TTextBinder *>(binders[size_t(i)]);
        // A binder that is not a text one adds an empty part, so the later parts keep their
        // places.
        parts << (t ? t->Text() : QString());
    }
    return parts.join(QLatin1Char('\t'));
}

// An empty key has no parts, but an empty part counts: "A\t" has 2.
int TDbTable::KeyPartCount(const QString &key) const {
    return key.isEmpty() ? 0 : int(key.count(QLatin1Char('\t'))) + 1;
}

// ---- search keys

int TDbTable::SetSearchKey(const QString &text) {
    StoreSearchKey(text);
    secondarySearch.clear();
    // With both at 0 no neighbouring row of the old result is taken as readable under the new key.
    backwardReadable = forwardReadable = 0;
    currentOrderText.clear();
    rescanBoundary.clear();
    return 1;
}

int TDbTable::SetSearchKey2(const QString &a, const QString &b) {
    SetSearchKey(a + QLatin1Char('\t') + b);
    return 1;
}

int TDbTable::SetSearchKey3(const QString &a, const QString &b, const QString &c) {
    SetSearchKey(a + QLatin1Char('\t') + b);
    // Set after SetSearchKey, which clears it.
    secondarySearch = c.left(7);
    return 1;
}

int TDbTable::SetSearchKeyTabbed(const QString &record) {
    const QString rec = record.left(59);
    // The search starts at the sixth character, so an earlier tab belongs to the key:
    // "AB\tCDE\tXYZ" gives the key "AB\tCDE" and the secondary text "XYZ". Without a later tab the
    // whole record is the key.
    const int tab = int(rec.indexOf(QLatin1Char('\t'), 5));
    if (tab >= 0) {
        SetSearchKey(rec.left(tab));
        secondarySearch = rec.mid(tab + 1).left(7);
    } else {
        SetSearchKey(rec);
    }
    return 1;
}

// The table stays open and its current row and binders are left as they are.
int TDbTable::ResetSearch() {
    searchKey.clear();
    secondarySearch.clear();
    // The present result belongs to the range just left: the next move selects afresh.
    backwardReadable = forwardReadable = 0;
    currentOrderText.clear();
    rescanBoundary.clear();
    return 1;
}

// ---- clone

TRecTable *TDbTable::Clone(int index) {
    const auto it = Factories().find(typeId);
    if (it == Factories().end())
        return nullptr;
    TDbTable *t = it->second();
    if (!t)
        return nullptr;
    if (!t->Open(0, 1, index)) {
        delete t;
        return nullptr;
    }
    return t;
}

// Only the first 99 characters count, and anything after a second tab is dropped: "a\tb\tc" gives
// a and b. The text is copied first, so it may be the same string as an output.
void SplitFields2(const QString &text, QString &first, QString &second) {
    const QString t = text.left(99);
    const int a = int(t.indexOf(QLatin1Char('\t')));
    if (a < 0) {
        first = t;
        second.clear();
        return;
    }
    first = t.left(a);
    const int b = int(t.indexOf(QLatin1Char('\t'), a + 1));
    second = b < 0 ? t.mid(a + 1) : t.mid(a + 1, b - a - 1);
}

void SplitFields3(const QString &text, QString &first, QString &second, QString &third, QChar separator) {
    const QStringList parts = text.left(99).split(separator);
    // value() returns an empty string for a part that is not there, so a text with fewer
    // separators needs no check.
    first = parts.value(0);
    second = parts.value(1);
    third = parts.value(2);
}
