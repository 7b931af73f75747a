/*
 * Builds the catalogue's table definitions as plain values and turns them into SQL. Small helpers
 * make columns and indexes, one function per table combines them, and CatalogueTables gathers the
 * results for a given shape of languages, dialect and user fields. CreateTableSql then writes the
 * statements from such a definition, using ColumnSqlType for the columns and IndexName for the
 * indexes. Nothing is cached or shared between calls, but order carries meaning: key columns come
 * first, and an index's place in its list is its number.
 */
#include "data/schema.h"

namespace {

// Key columns become NOT NULL with an empty default in CreateTableSql, and they must lead the
// column list to be counted by Table.
ColumnDef K(const char *name, int width) {
    return {QString::fromLatin1(name), ColumnType::Text, width, true};
}
ColumnDef T(const char *name, int width) {
    return {QString::fromLatin1(name), ColumnType::Text, width, false};
}
ColumnDef B(const char *name) {
    return {QString::fromLatin1(name), ColumnType::Binary, 0, false};
}

// Splits at commas without trimming, so the list must have no spaces: "FACTNO,PCS_NO" gives two
// names, while a space after the comma would become part of the second.
IndexDef Idx(const char *columns, bool unique = false) {
    return {QString::fromLatin1(columns).split(QLatin1Char(',')), unique};
}

TableDef Table(const char *name, int titleId, bool optional, QList<ColumnDef> columns,
               QList<IndexDef> indexes) {
    TableDef t;
    t.name = QString::fromLatin1(name);
    t.titleId = titleId;
    t.optional = optional;
    t.columns = std::move(columns);
    t.indexes = std::move(indexes);
    // Counts key columns from the front and stops at the first other column, so a key column
    // placed later would be missed. PCS gives 2. In INTERNO all four columns are keys, and there
    // the size test ends the loop.
    while (t.keyColumnCount < t.columns.size() && t.columns[t.keyColumnCount].key)
        ++t.keyColumnCount;
    return t;
}

// Widths shared by every table that carries the same kind of value.
constexpr int kFactNo = 4;
constexpr int kNumber = 15; // part, assembly and drawing numbers
constexpr int kDescr = 45;
constexpr int kSpec = 30;
constexpr int kInterNo = 15;
constexpr int kItemNo = 5; // right-aligned item number
constexpr int kPosNo = 1;
constexpr int kPos2 = 3;
constexpr int kSerialVariant = 4;
constexpr int kPage = 2;
constexpr int kSerial = 20;
constexpr int kModel = 60;

// Without DICT the name has no number, so the column is ISTEXT; with DICT, language 2 gives
// ISTEXT2.
QString LangSuffix(const CatalogueShape &shape, int language) {
    return shape.dict ? QString::number(language) : QString();
}

TableDef PartTable(const CatalogueShape &shape) {
    QList<ColumnDef> cols = {
        K("FACTNO", kFactNo),   K("PCS_NO", kNumber), T("DESCR", kDescr), T("SPEC", kSpec),
        T("INTERNO", kInterNo), T("UNT_US", 10),      T("ISSET", 1),      T("ISASSY", 1),
        T("HIDEPARTNO", 1),     T("SERIAL", 1),       T("TYPE", 1),       T("MTYPE", 1),
        T("VARIOUS", 10),
    };
    // Without DICT the list holds one dummy entry, so that each loop below still adds its single
    // unnumbered column; shape.languages is ignored then.
    const QList<int> langs = shape.dict ? shape.languages : QList<int>{0};
    for (int lang : langs)
        cols.append({QStringLiteral("ISTEXT") + LangSuffix(shape, lang), ColumnType::Text, 1, false});
    // A second loop keeps the flags together ahead of the long columns: ISTEXT0, ISTEXT1, ISTEXT2,
    // BTEXT0, BTEXT1, BTEXT2. Merging the loops would change the physical order.
    for (int lang : langs)
        cols.append({QStringLiteral("BTEXT") + LangSuffix(shape, lang), ColumnType::Binary, 0, false});
    return Table("PCS", 45112, false, cols,
                 {Idx("FACTNO,PCS_NO", true), Idx("DESCR,SPEC,FACTNO,PCS_NO"), Idx("INTERNO,FACTNO,PCS_NO"),
                  Idx("PCS_NO,FACTNO")});
}

// The seven key columns shared by PCSSSE, SSESSE and ASSYPARTSN. Their names and order must agree
// with kLineKeyIndex, or CreateTableSql no longer recognises index 0 as the primary key.
QList<ColumnDef> LineKey() {
    return {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), K("DPAGE", kPage),         K("ITEM_NO", kItemNo),
            K("POS_NO", kPosNo),  K("POS2", kPos2),      K("SN_NO", kSerialVariant)};
}

const char *const kLineKeyIndex = "FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO";
// Starts with the child's columns, so the lines that use a given part or assembly lie together.
// The seven line key columns follow in another order, which gives lines with the same child a
// fixed sequence.
const char *const kWhereUsedIndex =
    "FACTNOCHIL,PCS_NO,SN_NO_CHIL,FACTNO,ASSY_NO,SN_NO,DPAGE,ITEM_NO,POS_NO,POS2";

// One row per line of an assembly that names a part. The child columns are not part of the key, so
// the same part may stand on several lines of one assembly.
TableDef AssyPartTable() {
    QList<ColumnDef> cols = LineKey();
    cols += {T("FACTNOCHIL", kFactNo),
             T("PCS_NO", kNumber),
             T("SN_NO_CHIL", kSerialVariant),
             T("LASSY", 1),
             T("QTY", 8),
             T("ITEM_SET", 5),
             T("GREM", 1),
             T("LREM", 5),
             T("HIDEREF", 1),
             T("NOTINTREE", 1),
             T("NOTINASSY", 1),
             T("LINDENT", 2),
             T("ALTERN", 1),
             T("HASOPT", 1),
             B("DSPEC"),
             B("OPT"),
             T("DAMMY", 1),
             T("FACTREF", kFactNo),
             T("ASSYREF", kNumber),
             T("RNOTE", 30)};
    return Table("PCSSSE", 45008, false, cols, {Idx(kLineKeyIndex, true), Idx(kWhereUsedIndex)});
}

// Shares the line key, the three child columns and both indexes with PCSSSE, so index numbers 0
// and 1 mean the same on either table.
TableDef AssyAssyTable() {
    QList<ColumnDef> cols = LineKey();
    cols += {T("FACTNOCHIL", kFactNo), T("PCS_NO", kNumber), T("SN_NO_CHIL", kSerialVariant),
             T("HIDEREF", 1),          T("NOTINTREE", 1),    T("HASOPT", 1)};
    return Table("SSESSE", 45006, false, cols, {Idx(kLineKeyIndex, true), Idx(kWhereUsedIndex)});
}

// Used by both SSE and PRODUCT, so an index number selects the same sort order on either.
// Inserting an entry in the middle would renumber the later ones in both tables.
QList<IndexDef> AssemblyIndexes() {
    return {Idx("FACTNO,ASSY_NO", true), Idx("DESCR,SPEC,FACTNO,ASSY_NO"), Idx("INTERNO,FACTNO,ASSY_NO"),
            Idx("ASSY_NO,FACTNO")};
}

TableDef AssyTable() {
    return Table("SSE", 45202, false,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), T("DESCR", kDescr), T("SPEC", kSpec),
                  T("INTERNO", kInterNo), T("ISPROD", 1), T("HIDEASSY", 1), T("HASSER", 1), T("HASREM", 1),
                  T("HASOPT", 1), T("HASPAG", 1), B("SER"), B("REM"), B("OPT"), B("PAG")},
                 AssemblyIndexes());
}

TableDef ProductTable() {
    return Table("PRODUCT", 45187, false,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), T("DESCR", kDescr), T("SPEC", kSpec),
                  T("INTERNO", kInterNo), T("ASL", 10)},
                 AssemblyIndexes());
}

TableDef DrawingTable() {
    return Table("DRAWING", 45032, false,
                 {K("FACTNO", kFactNo), K("DRAW_NO", kNumber), T("DESCR", kDescr), T("SPEC", kSpec),
                  T("DRAWFILE", 64), T("LAYOUT", 10), T("ISDIR", 1), B("LONGDIR"), B("DRAWBLOB")},
                 {Idx("FACTNO,DRAW_NO", true), Idx("DESCR,SPEC")});
}

// PAGE and ITEM_NO are both two characters wide here and in ANNOT, unlike the five-character
// ITEM_NO of the line tables. The two tables have the same six key columns.
TableDef AssyDrawTable() {
    return Table("SSEDRAW", 45007, false,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), K("PAGE", kPage), K("ITEM_NO", kPage),
                  K("POS2", kPos2), K("SN_NO", kSerialVariant), T("FACTNOCHIL", kFactNo),
                  T("DRAW_NO", kNumber), T("DLAYOUT", 10), B("HOT"), B("RED"), B("OPT"),
                  T("FROM_SN", kSerial), T("TO_SN", kSerial), T("MODEL", kModel)},
                 {Idx("FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO", true)});
}

TableDef NoteTable() {
    return Table("NOTES", 45090, false,
                 {K("CODE", 10), T("DESCR", kDescr), T("TYPE", 1), T("FILENAME", 64), B("DRAWBLOB")},
                 {Idx("CODE", true)});
}

TableDef AssyNoteTable() {
    return Table("SSENOTE", 45115, false,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), K("ITEM_NO", kItemNo), T("CODE", 10)},
                 {Idx("FACTNO,ASSY_NO,ITEM_NO", true)});
}

TableDef AnnotTable() {
    return Table("ANNOT", 45001, false,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), K("PAGE", kPage), K("ITEM_NO", kPage),
                  K("POS2", kPos2), K("SN_NO", kSerialVariant), B("FANNOT"), B("FDRAW")},
                 {Idx("FACTNO,ASSY_NO,PAGE,ITEM_NO,POS2,SN_NO", true)});
}

// The key leads from a set to its members; the second index goes the other way, from a member
// (FCHIL, PCS_LINK) to the sets that hold it.
TableDef PartSetTable() {
    return Table("SETS", 45122, false,
                 {K("FACTNO", kFactNo), K("PCS_NO", kNumber), K("ITEM_SET", 5), T("DESCR", kDescr),
                  T("SPEC", kSpec), T("QTY", 8), T("FCHIL", kFactNo), T("PCS_LINK", kNumber), T("GREM", 1)},
                 {Idx("FACTNO,PCS_NO,ITEM_SET", true), Idx("FCHIL,PCS_LINK")});
}

// Both part numbers are in the key, so one part can have many cross references but the same pair
// is stored only once.
TableDef XrefTable() {
    return Table("XREF", 45019, false,
                 {K("FACTNO", kFactNo), K("PCS_NO", kNumber), K("FACTXREF", kFactNo), K("XREF_NO", kNumber),
                  T("XTYPE", 1), T("COMMEN", 40)},
                 {Idx("FACTNO,PCS_NO,FACTXREF,XREF_NO", true)});
}

// Every column is part of the key, so a part may have several INTERBIS values under one CODE. The
// second index finds parts by INTERBIS alone.
TableDef InternoTable() {
    return Table("INTERNO", 45083, true,
                 {K("FACTNO", kFactNo), K("PCS_NO", kNumber), K("CODE", 2), K("INTERBIS", kInterNo)},
                 {Idx("FACTNO,PCS_NO,CODE,INTERBIS", true), Idx("INTERBIS")});
}

TableDef SerialSearchTable() {
    return Table("SEARCHSN", 0, true,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), K("FROMSN", kSerial), K("TOSN", kSerial),
                  T("ROADNO", kSerial)},
                 {Idx("FACTNO,ASSY_NO,FROMSN,TOSN", true), Idx("FROMSN,TOSN")});
}

TableDef ServDbTable() {
    return Table("SERVDB", 45162, true,
                 {K("FACTNO", kFactNo), K("ASSY_NO", kNumber), K("ITEM_NO", kItemNo), K("POS_NO", kPosNo),
                  T("HELPFILE", 128), T("TOPIC", 64), T("LINKTYPE", 2), T("LINKDESCR", 60)},
                 {Idx("FACTNO,ASSY_NO,ITEM_NO,POS_NO", true), Idx("HELPFILE,TOPIC")});
}

// The manufacturer column is spelled FACT_NO here but FACTNO in SERV_LINK. Index lists have to
// follow the spelling of their own table.
TableDef ServMasterTable() {
    return Table("SERV_MASTER", 45270, true,
                 {K("FACT_NO", kFactNo), K("CODE", 10), T("DESCR", kDescr), T("SPEC", kSpec),
                  T("HELPFILE", 128), T("MANTYPE", 2)},
                 {Idx("FACT_NO,CODE", true), Idx("DESCR")});
}

// Index 0 is not unique and covers four columns while only two are keys, so this table gets no
// primary key on either back end. Several links may therefore exist for the same assembly and
// item.
TableDef ServLinkTable() {
    return Table("SERV_LINK", 45272, true,
                 {K("FACTNO", kFactNo), K("ASSYNO", kNumber), T("ITEMNO", kItemNo), T("POSNO", kPosNo),
                  T("MASTERFACTNO", kFactNo), T("CODE", 10), T("TOPIC", 64), T("FROM_SN", kSerial),
                  T("TO_SN", kSerial), T("MODEL", kModel)},
                 {Idx("FACTNO,ASSYNO,ITEMNO,POSNO"), Idx("MASTERFACTNO,CODE")});
}

TableDef ClientTable() {
    return Table("CLIENT", 45263, true,
                 {K("CLIENTCODE", 10), T("CLIENTNAME", 40), T("ADDRESS1", 40), T("ADDRESS2", 40),
                  T("CITY", 30), T("STATEORPROVINCE", 20), T("AREACODE", 10), T("COUNTRY", 30)},
                 {Idx("CLIENTCODE", true)});
}

TableDef ClientTopTable() {
    return Table("CLIENT_TOP", 45265, true,
                 {K("CLIENTCODE", 10), K("ITEM_NO", kItemNo), T("FACT_NO", kFactNo), T("ASSY_NO", kNumber),
                  T("QTY", 8), T("DESCRIPTION", kDescr)},
                 {Idx("CLIENTCODE,ITEM_NO", true), Idx("FACT_NO,ASSY_NO")});
}

// The columns depend on the shape: languages {0, 1, 2} give CODE, DESC0, DESC1, DESC2, DTYPE and,
// on SQLite, DMEMO.
TableDef DictTable(const CatalogueShape &shape) {
    QList<ColumnDef> cols = {K("CODE", 5)};
    for (int lang : shape.languages)
        cols.append({QStringLiteral("DESC") + QString::number(lang), ColumnType::Text, kDescr, false});
    cols.append(T("DTYPE", 10));
    // The long column closes the table on the file catalogue only; the server catalogue has none.
    if (shape.dialect == SqlDialect::Sqlite)
        cols.append(B("DMEMO"));
    QList<IndexDef> indexes = {Idx("CODE", true)};
    // Index numbers follow the position in the language list, not the language number: with
    // languages {0, 3}, DICT_1 sorts by DESC0 and DICT_2 by DESC3. CODE comes second so that equal
    // descriptions keep a fixed order.
    for (int lang : shape.languages)
        indexes.append({{QStringLiteral("DESC") + QString::number(lang), QStringLiteral("CODE")}, false});
    return Table("DICT", 45029, true, cols, indexes);
}

TableDef ManufTable() {
    return Table(
        "FACT", 45077, false,
        {K("FACTNO", kFactNo), T("NAME", 40), T("TEMPLATE", 47), T("ALIAS", 10), T("HASREM", 1), B("REM")},
        {Idx("FACTNO", true)});
}

TableDef AssyModifLogTable() {
    return Table("ASSYMODIFLOG", 0, true,
                 {K("FACTNO", kFactNo), K("ASSYNO", kNumber), K("ROWNB", 5), T("MODIFDATE", 10),
                  T("MODIFTEXT", 80), T("MADEBY", 20), B("B_SUBJECT"), T("STATUS", 1)},
                 {Idx("FACTNO,ASSYNO,ROWNB", true)});
}

TableDef RecomPartsTable() {
    return Table("RECOMPARTS", 0, true,
                 {K("FACT_NO", kFactNo), K("PCS_NO", kNumber), K("SEQ_NO", 3), T("FCHIL", kFactNo),
                  T("PCS_LINK", kNumber), T("QTY", 8)},
                 {Idx("FACT_NO,PCS_NO,SEQ_NO", true)});
}

// Has the same key as a line of PCSSSE, so a row here can be matched to its line by the seven key
// columns.
TableDef AssyPartSnTable() {
    QList<ColumnDef> cols = LineKey();
    cols += {T("FROM_SN", kSerial), T("TO_SN", kSerial), T("MODEL", kModel)};
    return Table("ASSYPARTSN", 0, true, cols, {Idx(kLineKeyIndex, true)});
}

TableDef PelIniTable() {
    return Table("PELINI", 45302, true, {K("PELKEY", 30), T("PELVALUE", 255)}, {Idx("PELKEY", true)});
}

} // namespace

int TableDef::ColumnIndex(const QString &column) const {
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(column, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

// The pointer refers to an element of this definition's own list; it must not be kept after the
// list changes or the TableDef is gone.
const ColumnDef *TableDef::Column(const QString &column) const {
    const int i = ColumnIndex(column);
    return i < 0 ? nullptr : &columns[i];
}

TableDef UserFieldTable(const QString &name, const QList<ColumnDef> &userColumns) {
    TableDef t = Table("SPECIAL", 45195, true, {K("FACTNO", kFactNo), K("PCS_NO", kNumber)},
                       {Idx("FACTNO,PCS_NO", true)});
    // The name is set before any SQL is made, and index names are derived from it later, so a
    // table named ABCSPEC gets the index ABCSPEC_0.
    t.name = name;
    // Takes at most the first ten fields. They are added after Table has counted the keys, so
    // keyColumnCount stays 2 whatever the given columns say.
    t.columns += userColumns.mid(0, 10);
    return t;
}

QList<TableDef> CatalogueTables(const CatalogueShape &shape) {
    static const char *const kUserFields[] = {"PRICE", "COST",   "MODIFIED", "WEIGHT", "SUPPLIER",
                                              "BIN",   "COLOUR", "GRADE",    "FINISH", "REMARK"};
    QList<ColumnDef> userColumns;
    // The count is clamped to the ten names available: 6 gives PRICE to BIN, 12 gives all ten and
    // a negative count gives none.
    for (int i = 0; i < qBound(0, shape.userFieldCount, 10); ++i)
        userColumns.append(T(kUserFields[i], 20));

    QList<TableDef> tables = {
        PartTable(shape),  AssyPartTable(),
        AssyAssyTable(),   AssyTable(),
        ProductTable(),    DrawingTable(),
        AssyDrawTable(),   NoteTable(),
        AssyNoteTable(),   AnnotTable(),
        ManufTable(),      PartSetTable(),
        XrefTable(),       UserFieldTable(QStringLiteral("SPECIAL"), userColumns),
        InternoTable(),    SerialSearchTable(),
        ServDbTable(),     ServMasterTable(),
        ServLinkTable(),   ClientTable(),
        ClientTopTable(),  AssyModifLogTable(),
        RecomPartsTable(), AssyPartSnTable(),
        PelIniTable(),
    };
    // Position 11 puts DICT between FACT and SETS. It is counted in the list above, so adding or
    // removing a table before SETS means changing it too. The result has 26 tables with DICT and
    // 25 without.
    if (shape.dict)
        tables.insert(11, DictTable(shape));
    return tables;
}

// Returns a pointer into the caller's list, or null when no name matches. The list must outlive
// the pointer, so do not pass the result of CatalogueTables directly and keep what comes back.
const TableDef *FindTable(const QList<TableDef> &tables, const QString &name) {
    for (const TableDef &t : tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QString IndexName(const QString &table, int number) {
    return table + QLatin1Char('_') + QString::number(number);
}

int IndexNumber(const QString &table, const QString &indexName) {
    // Requires the table name, an underscore and at least one more character. For table PCS,
    // "PCS_" is too short, and "PCSSSE_1" fails because its fourth character is S, not an
    // underscore.
    if (indexName.size() <= table.size() + 1 || !indexName.startsWith(table, Qt::CaseInsensitive) ||
        indexName[table.size()] != QLatin1Char('_'))
        return -1;
    const QStringView digits = QStringView(indexName).mid(table.size() + 1);
    // Three digits at most keep the number below 1000, so the sum below cannot overflow.
    if (digits.size() > 3)
        return -1;
    int n = 0;
    for (QChar c : digits) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return -1;
        n = n * 10 + (c.unicode() - '0');
    }
    // "PCS_01" is not the name of index 1: only the canonical spelling counts.
    return IndexName(table, n).size() == indexName.size() ? n : -1;
}

QString ColumnSqlType(const ColumnDef &column, SqlDialect dialect) {
    const bool pg = dialect == SqlDialect::Postgres;
    switch (column.type) {
    // On PostgreSQL the collation is written out because the database's own default may sort by
    // language rules. SQLite needs no clause, as its default collation already compares bytes.
    case ColumnType::Text:
        return QStringLiteral("VARCHAR(%1)").arg(column.width) +
               (pg ? QStringLiteral(" COLLATE \"C\"") : QString());
    case ColumnType::Binary:
        return pg ? QStringLiteral("BYTEA") : QStringLiteral("BLOB");
    case ColumnType::Double:
        return pg ? QStringLiteral("DOUBLE PRECISION") : QStringLiteral("REAL");
    }
    return {};
}

// Returns the table statement first, then one statement per index, and runs nothing itself. The
// names go into the SQL as they stand, without quotes.
QStringList CreateTableSql(const TableDef &table, SqlDialect dialect, const QString &schema) {
    const bool pg = dialect == SqlDialect::Postgres;
    // Only the table name takes the schema. PostgreSQL puts an index into the schema of its table
    // and accepts no schema in the new index's name, so the index statements use the plain
    // table.name.
    const QString qualified = schema.isEmpty() ? table.name : schema + QLatin1Char('.') + table.name;

    QStringList defs;
    for (const ColumnDef &c : table.columns) {
        QString def = c.name + QLatin1Char(' ') + ColumnSqlType(c, dialect);
        if (c.key)
            def += QStringLiteral(" NOT NULL DEFAULT ''");
        defs.append(def);
    }

    // Index 0 over exactly the key columns is the primary key; on PostgreSQL it is a constraint whose
    // index carries the rule's name, on SQLite a unique index of that name (a rowid table keeps no other).
    QStringList keyNames;
    for (int i = 0; i < table.keyColumnCount; ++i)
        keyNames.append(table.columns[i].name);
    // Names must agree in spelling and order. PCS passes with FACTNO, PCS_NO; SERV_LINK fails
    // because its index 0 is not unique.
    const bool primary =
        !table.indexes.isEmpty() && table.indexes[0].unique && table.indexes[0].columns == keyNames;

    QStringList sql;
    // Both values go to a single arg call, which fills the markers in one pass, so a percent sign
    // inside a value is not taken for a marker.
    sql.append(QStringLiteral("CREATE TABLE %1 (%2)").arg(qualified, defs.join(QStringLiteral(", "))));
    for (int n = 0; n < table.indexes.size(); ++n) {
        const IndexDef &index = table.indexes[n];
        const QString columns = index.columns.join(QLatin1Char(','));
        // For PCS this gives ALTER TABLE PCS ADD CONSTRAINT PCS_0 PRIMARY KEY (FACTNO,PCS_NO).
        // SQLite cannot add a primary key to an existing table, so there the same index becomes
        // CREATE UNIQUE INDEX PCS_0.
        if (n == 0 && pg && primary)
            sql.append(QStringLiteral("ALTER TABLE %1 ADD CONSTRAINT %2 PRIMARY KEY (%3)")
                           .arg(qualified, IndexName(table.name, 0), columns));
        else
            sql.append(QStringLiteral("CREATE %1INDEX %2 ON %3 (%4)")
                           .arg(index.unique ? QStringLiteral("UNIQUE ") : QString(),
                                IndexName(table.name, n), qualified, columns));
    }
    return sql;
}
