/*
 * Walks drawing pages so that a page shows as one row, though it may have a generic row (SN_NO
 * empty) and rows for variants. While Wanted holds, the moves and dbseek go through the base's row
 * moves to pick the wanted variant's row, else the generic one; otherwise the moves are the base's
 * own. The forward moves share GroupRule, which must start on a page's first row.
 */
#include "data/tables/assy_draw_table.h"

#include "data/table_position.h"

#include "data/catalogue.h"
#include "util/load_text.h"

// One flag for every object of the class, set by the latest BindColumns; while it is false,
// columns 13 to 15 are neither bound nor read.
bool SseDrawHasApplicabilityColumns = false;

TAssyDrawTable::TAssyDrawTable() {
    tableName = QStringLiteral("SSEDRAW");
    tableTitle = LoadText(45007);
    typeId = 6;
    keyColumnCount = 6;
    wholeRangeKeyParts = 2;
    columnList = QStringLiteral("* FROM ");
    hasLongRange = true;
    longFirst = 10;
    longLast = 12;
    itemGroupFlag = 1;
    sqlFlag = CatalogueSession.IsSql ? 1 : 0;
}

std::vector<TKeyedTable::Column> TAssyDrawTable::ColumnsToBind() const {
    // Positions count within SELECT *, so they follow the table's own column order; the long
    // columns 10 to 12 are left out.
    std::vector<Column> c = {{"FACTNO", 1}, {"ASSY_NO", 2},    {"PAGE", 3},    {"ITEM_NO", 4}, {"POS2", 5},
                             {"SN_NO", 6},  {"FACTNOCHIL", 7}, {"DRAW_NO", 8}, {"COL9", 9}};
    if (SseDrawHasApplicabilityColumns)
        c.insert(c.end(), {{"FROM_SN", 13}, {"TO_SN", 14}, {"MODEL", 15}});
    return c;
}

QStringList TAssyDrawTable::OrderColumns() const {
    return {QStringLiteral("FACTNO"),  QStringLiteral("ASSY_NO"), QStringLiteral("PAGE"),
            QStringLiteral("ITEM_NO"), QStringLiteral("POS2"),    QStringLiteral("SN_NO")};
}

QString TAssyDrawTable::KeyPart(const QString &column, const QString &value) const {
    return column == QLatin1String("ITEM_NO") ? TwoDigits(value) : value;
}

// Tables of 13 or 14 columns cannot hold all three applicability texts: their pages apply to every
// serial number.
int TAssyDrawTable::BindColumns() {
    // Set before the base binds, as ColumnsToBind reads it.
    SseDrawHasApplicabilityColumns = columnCount >= 15;
    return TKeyedTable::BindColumns();
}

void TAssyDrawTable::BuildLongSelect(SqlText &out, int ordinal) {
    out.clear();
    static const char *const names[] = {"HOT", "RED", "OPT"};
    if (ordinal < 10 || ordinal > 12)
        return;
    ReadRecord();
    out << "SELECT " << names[ordinal - 10] << " FROM " << CatalogueSession.SchemaPrefix << "SSEDRAW WHERE ";
    QStringList vals;
    for (const QString &c : OrderColumns())
        vals << Value(c);
    BuildKeysetConditionP(out, OrderColumns(), vals, 6, 0);
}

void TAssyDrawTable::GetApplicability(QString &from, QString &to, QString &model) {
    from.clear();
    to.clear();
    model.clear();
    if (!SseDrawHasApplicabilityColumns)
        return;
    ReadRecord();
    from = Value(13).left(35);
    to = Value(14).left(35);
    model = Value(15).left(35);
}

bool TAssyDrawTable::HasApplicability() const {
    return SseDrawHasApplicabilityColumns &&
           (!Value(13).isEmpty() || !Value(14).isEmpty() || !Value(15).isEmpty());
}

void TAssyDrawTable::GetApplicabilityText(QString &out) const {
    if (!SseDrawHasApplicabilityColumns)
        return;
    if (!Value(13).isEmpty())
        out += QLatin1Char(' ') + LoadText(45048) + Value(13);
    if (!Value(14).isEmpty())
        out += QLatin1Char(' ') + LoadText(45190) + Value(14);
    if (!Value(15).isEmpty())
        out += QLatin1Char(' ') + LoadText(45081) + Value(15);
}

int TAssyDrawTable::TestApplicability(const QString &from, const QString &to, const QString &model) const {
    return ::TestApplicability(filter, from, to, model);
}

bool TAssyDrawTable::Shows() {
    ReadRecord();
    const QString sn = Value(6);
    // Accepts the generic row as well as the variant's; choosing between the two is left to the
    // moves.
    return sn.isEmpty() || sn == Variant();
}

// On the first row of a page: stay on its row of the wanted variant, else on its generic row.
// 0 kept, 1 the page has neither (now on the next page), 2 the table ended.
int TAssyDrawTable::GroupRule() {
    QString position;
    QVariant bookmark;
    GetBookmark(&position, &bookmark, nullptr);
    ReadRecord();
    const QString page = Value(4);
    // Read from the starting row alone, so the caller must stand on the page's first row.
    const bool generic = Value(6).isEmpty();
    for (;;) {
        if (Value(6) == Variant())
            return 0;
        if (!TDbTable::recnext()) {
            if (!generic)
                return 2;
            break;
        }
        ReadRecord();
        if (Value(4) != page)
            break;
    }
    // On page 05 with a generic row, A and B, wanted variant C runs into page 06 and comes back to
    // the generic row. With A and B only, it returns 1 and stays on page 06, ready for the next
    // call.
    if (generic) {
        gotorec(&position, &bookmark, nullptr);
        ReadRecord();
        return 0;
    }
    return 1;
}

int TAssyDrawTable::recfirst() {
    if (!TDbTable::recfirst())
        return 0;
    if (!Wanted())
        return 1;
    // No move is needed between calls: after 1 the table already stands on the next page's first
    // row.
    for (;;) {
        const int r = GroupRule();
        if (r == 0)
            return endFlag = 0, 1;
        if (r == 2)
            return endFlag = 1, 0;
    }
}

int TAssyDrawTable::recnext() {
    if (!Wanted())
        return TDbTable::recnext();
    QString position;
    QVariant bookmark;
    GetBookmark(&position, &bookmark, nullptr);
    // A failed move must keep the row, so every way out without a page goes back to the start.
    auto fail = [&] {
        gotorec(&position, &bookmark, nullptr);
        ReadRecord();
        return endFlag = 1, 0;
    };
    ReadRecord();
    const QString page = Value(4);
    // Passes the remaining rows of the current page first, since GroupRule judges a page from its
    // first row.
    do {
        if (!TDbTable::recnext())
            return fail();
        ReadRecord();
    } while (Value(4) == page);
    for (;;) {
        const int r = GroupRule();
        if (r == 0)
            return endFlag = 0, 1;
        if (r == 2)
            return fail();
    }
}

int TAssyDrawTable::recprev() {
    if (!Wanted())
        return TDbTable::recprev();
    QString position;
    QVariant bookmark;
    GetBookmark(&position, &bookmark, nullptr);
    ReadRecord();
    const QString page = Value(4);
    for (;;) {
        if (!TDbTable::recprev()) {
            gotorec(&position, &bookmark, nullptr);
            ReadRecord();
            return endFlag = 1, 0;
        }
        ReadRecord();
        // Backwards a page is entered at its last row, so GroupRule cannot serve; the first row on
        // another page that Shows accepts is taken.
        if (Value(4) != page && Shows())
            return endFlag = 0, 1;
    }
}

int TAssyDrawTable::reclast() {
    if (!TDbTable::reclast())
        return 0;
    if (!Wanted())
        return 1;
    // The last row may belong to another variant, so this can go back over whole pages.
    while (!Shows())
        if (!TDbTable::recprev())
            return endFlag = 1, 0;
    return endFlag = 0, 1;
}

// The key is a page number; it stands for the key parts PAGE (empty), ITEM_NO and POS2 (empty).
int TAssyDrawTable::dbseek(const QString &pageKey, int mode, int parts, int reserved) {
    // Page 7 becomes tab, 07, tab. The 5 parts are the two of the search range and these three;
    // SN_NO stays open, so that the row of any variant of the page can match.
    const bool page3 = parts == 0 || parts >= 3;
    const QString key = page3 ? QStringLiteral("\t") + TwoDigits(pageKey) + QStringLiteral("\t") : pageKey;
    const int keyParts = page3 ? 5 : parts;
    if (!TDbTable::dbseek(key, mode, keyParts, reserved))
        return 0;
    if (!Wanted())
        return 1;
    ReadRecord();
    const QString page = Value(4);
    // The first pass looks through the page for the wanted variant; only when there is none does
    // the second seek again and take the generic row.
    for (int pass = 0; pass < 2; ++pass) {
        if (pass == 1) {
            if (!TDbTable::dbseek(key, mode, keyParts, reserved))
                return 0;
            ReadRecord();
        }
        for (;;) {
            if (Value(4) != page)
                break;
            const QString sn = Value(6);
            if (pass == 0 ? sn == Variant() : sn.isEmpty())
                return endFlag = 0, 1;
            if (!TDbTable::recnext())
                break;
            ReadRecord();
        }
    }
    return 0;
}

void TAssyDrawTable::SavePosition(TablePosition &out) {
    TKeyedTable::SavePosition(out);
    out.hasApplicability = true;
    out.applicability = filter;
}

bool TAssyDrawTable::RestorePosition(const TablePosition &in) {
    // A position saved without a filter leaves the present one alone.
    if (in.hasApplicability)
        filter = in.applicability;
    return TKeyedTable::RestorePosition(in);
}
