/*
 * Gives catalogue tables their shared column binding, layout checks, select building and row
 * filtering. Columns are bound into slots numbered from 1, and the accessors read them by slot.
 * CheckLayout compares the bound names with the expected schema and refuses a table that does not
 * fit. On a filtered walk, FilteredMove takes the result of a move and steps on until Passes
 * accepts a row. The text filter caches its dictionary codes, so it must be changed through
 * SetSecondaryFilter.
 */
#include "data/tables/catalogue_table.h"

#include "data/table_position.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/schema.h"
#include "data/tables/part_table.h"
#include "data/where_used.h"
#include "platform/message_box.h"
#include "util/viewer_link.h"

#include <QSqlQuery>
#include <QSqlRecord>

TCatalogueTable::TCatalogueTable() {
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

// Defined here, where TWhereUsed is a complete type, as deleting the owned object requires.
TCatalogueTable::~TCatalogueTable() = default;

// Returns null for an ordinal out of range and also for a slot that was skipped while binding;
// callers must check.
TTextBinder *TCatalogueTable::Column(int ordinal) const {
    if (ordinal < 1 || ordinal > int(columns.size()))
        return nullptr;
    return columns[size_t(ordinal - 1)].get();
}

QString TCatalogueTable::Text(int ordinal) const {
    const TTextBinder *b = Column(ordinal);
    return b ? b->Text() : QString();
}

QString TCatalogueTable::ColumnName(int ordinal) const {
    if (const TTextBinder *b = Column(ordinal); b && !b->Name().isEmpty())
        return b->Name();
    // Result columns count from 0, slots from 1. A file catalogue has no such fallback and gives
    // an empty name.
    return IsSqlTable() ? SqlColumnName(ordinal - 1) : QString();
}

// Fetches just the listed columns of the current row; unbound ones are passed over. The first
// failing column ends it with 0.
int TCatalogueTable::ReadColumns(const std::vector<int> &ordinals) {
    endFlag = 0;
    for (int ordinal : ordinals)
        if (TTextBinder *b = Column(ordinal); b && b->Get() != 0)
            return 0;
    return 1;
}

void TCatalogueTable::SetSecondaryFilter(const QString &text) {
    secondaryFilter = text;
    filterCodes.clear();
    // No language has the number -1, so the next FilterCodes call looks the codes up again.
    filterCodesLanguage = -1;
    ++filterGeneration;
}

bool TCatalogueTable::RestorePosition(const TablePosition &in) {
    // An unchanged filter is left alone, which keeps the codes already found for it.
    if (in.secondaryFilter != secondaryFilter)
        SetSecondaryFilter(in.secondaryFilter);
    return TDbTable::RestorePosition(in);
}

// The cache is keyed by language alone; a changed filter text is noticed only because
// SetSecondaryFilter resets the language.
const QSet<QString> &TCatalogueTable::FilterCodes() {
    const int language = DrawingViewMode != 0 ? TPartTable::TextLanguageSlot : 0;
    if (filterCodesLanguage != language) {
        filterCodes = DictCodesContaining(secondaryFilter.toLower(), language);
        filterCodesLanguage = language;
    }
    return filterCodes;
}

// Answers for FilteredMove: 1 means already moved to a candidate row, 0 means no further row, and
// -1, given here, means there is no shortcut and the walk goes row by row.
int TCatalogueTable::SkipToFilterRow(bool) {
    return -1;
}

int TCatalogueTable::BindOne(int ordinal, const char *name) {
    if (int(columns.size()) < ordinal)
        columns.resize(size_t(ordinal));
    auto &slot = columns[size_t(ordinal - 1)];
    // Binding a slot again destroys its old binder, so a pointer obtained earlier from Column() no
    // longer holds.
    slot = std::make_unique<TTextBinder>();
    return slot->Bind(this, ordinal, name);
}

// Separates the slot from the result ordinal, so a column keeps its slot when its place in the
// result differs: slot 8 can be bound to result column 7.
int TCatalogueTable::BindSlot(int slot, int ordinal) {
    if (int(columns.size()) < slot)
        columns.resize(size_t(slot));
    auto &b = columns[size_t(slot - 1)];
    b = std::make_unique<TTextBinder>();
    return b->Bind(this, ordinal);
}

QStringList TCatalogueTable::ProbeColumnNames() const {
    QStringList names;
    if (!CatalogueSession.IsSql)
        return names;
    QSqlQuery q(CatalogueSession.Database());
    // The condition is false for each row, so the result brings the column names without data.
    if (!q.exec(QStringLiteral("SELECT * FROM ") + Table() + QStringLiteral(" WHERE 1 = 0")))
        return names;
    const QSqlRecord r = q.record();
    for (int i = 0; i < r.count(); ++i)
        names << r.fieldName(i).toUpper();
    return names;
}

// The bound name comes first, then the probed one, then the fallback.
QString TCatalogueTable::NameAt(int ordinal, const QString &fallback) const {
    if (const TTextBinder *b = Column(ordinal); b && !b->Name().isEmpty())
        return b->Name();
    if (ordinal >= 1 && ordinal <= probedNames.size())
        return probedNames[ordinal - 1];
    return fallback;
}

namespace {

// A column name without its language or sequence number: DESC0 and DESC7 stand for the same column.
QString NameStem(const QString &name) {
    QString stem = name.toUpper();
    while (!stem.isEmpty() && stem.back().isDigit())
        stem.chop(1);
    return stem;
}

const TableDef *ExpectedLayout(const QString &tableName) {
    // Built once and kept static, so the definition handed out outlives the call.
    static const QList<TableDef> tables = CatalogueTables(CatalogueShape{});
    return FindTable(tables, tableName);
}

// Answers in favour of the column when it cannot tell: a missing table definition or a failed
// probe does not count as a missing column.
bool HasColumn(const TDbTable &table, const QString &name, QStringList &probed, bool &didProbe) {
    if (!table.IsSqlTable()) {
        const CDaoTableDef *def = table.TableDef();
        return !def || def->FindColumn(name) >= 0;
    }
    for (int i = 0; i < table.ColumnCount(); ++i)
        if (table.SqlColumnName(i).compare(name, Qt::CaseInsensitive) == 0)
            return true;
    // The long columns are not in the open result: a row-less SELECT * tells the table's columns.
    if (!didProbe) {
        // Set before the query runs, so that a failed probe is not repeated for each further
        // column. The caller keeps both variables across its loop.
        didProbe = true;
        QSqlQuery q(CatalogueSession.Database());
        if (q.exec(QStringLiteral("SELECT * FROM ") + CatalogueSession.SchemaPrefix + table.TableName() +
                   QStringLiteral(" WHERE 1 = 0"))) {
            const QSqlRecord r = q.record();
            for (int i = 0; i < r.count(); ++i)
                probed << r.fieldName(i);
        }
    }
    return probed.isEmpty() || probed.contains(name, Qt::CaseInsensitive);
}

} // namespace

// Returns 1 after a message about the first missing column, else 0. A table without an expected
// layout passes.
int CheckAllColumns(const TDbTable &table, const QStringList &optional) {
    const ::TableDef *def = ExpectedLayout(table.TableName());
    if (!def)
        return 0;
    QStringList probed;
    bool didProbe = false;
    for (const ColumnDef &want : def->columns) {
        if (optional.contains(want.name, Qt::CaseInsensitive) ||
            HasColumn(table, want.name, probed, didProbe))
            continue;
        ShowMessageBox(
            QStringLiteral("The table %1 of the catalogue cannot be read: its column %2 is missing.")
                .arg(table.TableName(), want.name),
            MB_OK | MB_ICONSTOP, table.TableName());
        return 1;
    }
    return 0;
}

int TCatalogueTable::CheckLayout() {
    const ::TableDef *def = ExpectedLayout(tableName);
    if (!def)
        return 0;
    // The user fields of SPECIAL are named by each catalogue; the sets and serial-search tables come in
    // variants by column count with columns put in the middle: only their key columns are fixed.
    const bool namedByCatalogue = tableName.compare(QLatin1String("SPECIAL"), Qt::CaseInsensitive) == 0 ||
                                  tableName.compare(QLatin1String("SETS"), Qt::CaseInsensitive) == 0 ||
                                  tableName.compare(QLatin1String("SEARCHSN"), Qt::CaseInsensitive) == 0;
    // The fixed leading columns are checked: from the first language or long column on, the layout varies
    // with the catalogue (languages, user fields, variants by column count).
    const int fixed = [&] {
        // Counts the leading text columns up to the first whose name ends in a digit: FACTNO,
        // ASSY_NO, DESC0 gives 2.
        int n = 0;
        while (n < def->columns.size() && def->columns[n].type == ColumnType::Text &&
               !def->columns[n].name.back().isDigit())
            ++n;
        // For tables named by the catalogue the count is capped at the key columns.
        return namedByCatalogue ? std::min(n, def->keyColumnCount) : n;
    }();
    for (int i = 0; i < fixed && i < int(columns.size()); ++i) {
        const TTextBinder *b = columns[size_t(i)].get();
        // A column bound by its name, or into another slot, is found wherever it stands.
        if (!b || (b->Ordinal() > 0 && b->Ordinal() != i + 1))
            continue;
        const ColumnDef &want = def->columns[i];
        // Stems are compared so that a language number makes no difference. A binder without a
        // name has an empty stem, fails here and is reported as "nothing".
        if (NameStem(b->Name()) == NameStem(want.name))
            continue;
        const QString found = b->Name().isEmpty() ? QStringLiteral("nothing") : b->Name();
        ShowMessageBox(
            QStringLiteral("The table %1 of the catalogue cannot be read: its column %2 is missing "
                           "or out of place (column %3 holds %4).")
                .arg(tableName, want.name)
                .arg(i + 1)
                .arg(found),
            MB_OK | MB_ICONSTOP, tableName);
        return 1;
    }
    // The position check has passed by now; this second check looks for columns by name wherever
    // they stand.
    return checkAllColumns ? CheckAllColumns(*this, optionalColumns) : 0;
}

// Stops at the first column that fails and hands its error code on; the columns before it stay
// bound.
int TCatalogueTable::BindRange(int first, int last) {
    for (int i = first; i <= last; ++i)
        if (const int r = BindOne(i))
            return r;
    return 0;
}

QString TCatalogueTable::Table() const {
    return Table(tableName);
}

QString TCatalogueTable::Table(const QString &name) const {
    return CatalogueSession.SchemaPrefix + name;
}

void TCatalogueTable::OpenText(SqlText &out, const QString &orderBy) const {
    SqlText select;
    // columnList ends in "FROM ", so the table name follows it directly.
    select << "SELECT " << columnList << Table();
    out = FirstRowSelect(select, orderBy, CatalogueSession.Syntax());
}

void TCatalogueTable::KeyedText(SqlText &out, const QString &key, const QString &orderBy) {
    SqlText cond;
    BuildKeyCondition(cond, key);
    out.clear();
    out << "SELECT " << columnList << Table() << " WHERE ";
    // The condition is built apart and then appended, which brings its bound values along with its
    // text.
    AppendSql(out, cond);
    out << orderBy;
}

// With the search key "01", tab, "A100", index 1 gives "A100" and index 2 an empty string.
QString TCatalogueTable::SearchField(int i) const {
    const QStringList parts = searchKey.split(QLatin1Char('\t'));
    return i < parts.size() ? parts[i] : QString();
}

// Adds one equality per column from the matching search key field. AppendAnd puts the connective
// before each but the first, so where may be empty or already hold conditions.
void TCatalogueTable::AppendSearchRange(SqlText &where, const QStringList &cols, int n) const {
    for (int i = 0; i < n && i < cols.size(); ++i) {
        AppendAnd(where);
        AppendCondition(where, cols[i], SearchField(i), CompareEqual, emptyKeyIsNull != 0);
    }
}

void TCatalogueTable::AppendAnd(SqlText &where) {
    if (!where.isEmpty())
        where << " AND ";
}

// Text and values must be appended together and in the same order, since the values are matched to
// their placeholders by position.
void TCatalogueTable::AppendSql(SqlText &where, const SqlText &part) {
    where.text += part.text;
    where.values += part.values;
}

// The target of the viewer's listings counts too, so a table without a filter of its own may still
// be filtered.
bool TCatalogueTable::FilterActive() const {
    return !secondaryFilter.isEmpty() || !whereUsedTarget.isEmpty() || WhereUsed.HasTarget();
}

// Tests the current row, the cheap text filter first and the where-used search last. A row must
// satisfy both when both are set.
bool TCatalogueTable::Passes() {
    const bool whereUsed = !whereUsedTarget.isEmpty() || WhereUsed.HasTarget();
    if (secondaryFilter.isEmpty() && !whereUsed)
        return true;
    if (!secondaryFilter.isEmpty()) {
        // The filter's two columns are read first, the whole row only for a row that passes.
        if (dictColumn < 1 || !ReadColumns({dictColumn, dictColumn + 1}))
            return false;
        const QString f = secondaryFilter.toLower();
        bool found = false;
        // With a dictionary the column holds a code: its text is what the user reads and filters,
        // so the codes whose text matches are found once.
        if (CatalogueTableFlags.Has(CatDict)) {
            found = FilterCodes().contains(Text(dictColumn));
        } else {
            found = Text(dictColumn).toLower().contains(f);
        }
        // The second column is compared as plain text even with a dictionary. Both sides are in
        // lower case, so case does not matter.
        if (!found && !Text(dictColumn + 1).toLower().contains(f))
            return false;
    }
    // The where-used test below needs columns 1 and 2, which the filter may not have read.
    if (!ReadRecord())
        return false;
    if (!whereUsed)
        return true;
    // The table's own target, when it has one, is the one tested, on a walk of its own (a new target
    // empties its memory); else the target of the viewer's listings.
    if (whereUsedTarget.isEmpty())
        return WhereUsed.MatchesTarget(Text(1), Text(2)) == 1;
    if (!ownWhereUsed)
        ownWhereUsed = std::make_unique<TWhereUsed>();
    // Set only when it differs, so that what the walk has found is kept from row to row.
    if (ownWhereUsed->Target() != whereUsedTarget)
        ownWhereUsed->SetTarget(whereUsedTarget);
    return ownWhereUsed->MatchesTarget(Text(1), Text(2)) == 1;
}

// ok is the result of the move just made, and forward tells which way to go on. Returns 1 on an
// accepted row with endFlag 0, or 0 with endFlag 1 when the rows run out.
int TCatalogueTable::FilteredMove(int ok, bool forward) {
    if (!ok) {
        endFlag = 1;
        return 0;
    }
    if (!FilterActive()) {
        endFlag = 0;
        return 1;
    }
    while (!Passes()) {
        const int skipped = SkipToFilterRow(forward);
        // The row jumped to is only a candidate, so it goes through Passes again.
        if (skipped == 1)
            continue;
        if (skipped == 0) {
            endFlag = 1;
            return 0;
        }
        // The qualified calls take one unfiltered step in the base class; the virtual ones could
        // lead to an override that filters again.
        if (!(forward ? TDbTable::recnext() : TDbTable::recprev())) {
            endFlag = 1;
            return 0;
        }
    }
    endFlag = 0;
    return 1;
}
