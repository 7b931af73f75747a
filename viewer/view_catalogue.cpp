/*
 * Answers the drawing view's lookups from shared table objects that are reached through global
 * pointers. Keyed lookups seek one row and read it. Listing methods set a search key where they
 * need one and step with recfirst and recnext under a TablePositionGuard, so the row the rest of
 * the program stands on is kept; PositionDrawing moves its tables for the caller instead. A null
 * table pointer gives the method's empty or false answer. Keys are text fields joined by tabs.
 */
#include "viewer/view_catalogue.h"

#include "data/catalogue.h"
#include "data/shared_tables.h"
#include "data/table_position.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_note_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/drawing_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/serv_db_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/serv_master_table.h"
#include "data/where_used.h"

#include <memory>

namespace {

// Copies the fields of the row the table stands on, so ReadRecord must have succeeded first. The
// values go into a struct of their own, which lets Lines collect many rows while the table moves
// on.
ViewLine LineOf(TAssyPartTable &t) {
    ViewLine l;
    l.ItemNo = t.ITEM_NO.Text();
    l.PosNo = t.POS_NO.Text();
    l.Pos2 = t.POS2.Text();
    l.FactChild = t.FACTNOCHIL.Text();
    l.PartChild = t.PCS_NO.Text();
    l.SnChild = t.SN_NO_CHIL.Text();
    l.Qty = t.QTY.Text();
    l.ItemSet = t.ITEM_SET.Text();
    l.SubAssembly = t.assemblyLine;
    return l;
}

// Also moves TabDrawing: after a hit it stands on the row named by the page's FACTNOCHIL and
// DRAW_NO, and PositionDrawing counts on that when it reads the record next.
bool DrawingRowExists(TAssyDrawTable &t) {
    return TabDrawing && TabDrawing->dbseek(t.Value(QStringLiteral("FACTNOCHIL")) + QLatin1Char('\t') +
                                                t.Value(QStringLiteral("DRAW_NO")),
                                            0, 99);
}

bool PageApplies(TAssyDrawTable &t) {
    // Without applicability columns or data there is nothing to filter by, so the page counts as
    // applying.
    if (!SseDrawHasApplicabilityColumns || !t.HasApplicability())
        return true;
    QString from, to, model;
    t.GetApplicability(from, to, model);
    return t.TestApplicability(from, to, model) != 0;
}

} // namespace

std::optional<ViewPart> SharedViewCatalogue::FindPart(const QString &key) {
    TPartTable *t = TabPcs1;
    // The order matters: the seek finds the row and ReadRecord loads it, and the fields below are
    // meaningful only after both. No guard is held, so the table stays on the part.
    if (!t || !t->dbseek(key, 0, 99) || !t->ReadRecord())
        return std::nullopt;
    ViewPart p;
    p.FactNo = t->FactNo();
    p.PartNo = t->PartNo();
    p.Interno = t->Interno();
    p.IsAssembly = t->isAssembly;
    p.Serial = t->serial;
    p.HasText = t->hasText;
    p.HiddenNo = t->hiddenNumber;
    return p;
}

std::optional<QChar> SharedViewCatalogue::FindAssembly(const QString &key) {
    TAssyTable *t = TabSse1;
    if (!t || !t->dbseek(key, 0, 99) || !t->ReadRecord())
        return std::nullopt;
    // Both kinds must be tested before either one, or a row that is T and L would be answered as
    // 'T'.
    if (t->IsKindT() && t->IsKindL())
        return QChar('B');
    return t->IsKindT() ? QChar('T') : t->IsKindL() ? QChar('L') : QChar(' ');
}

QString SharedViewCatalogue::FindInternalNumber(const QString &number) {
    if (number.isEmpty() || !TabPcs1)
        return {};
    // The search runs on a clone, which the unique_ptr frees on every return. If the clone is null
    // or no TPartTable, the cast gives null and the search goes on to TabInterno2.
    std::unique_ptr<TRecTable> clone(TabPcs1->Clone(2));
    if (auto *byInterno = dynamic_cast<TPartTable *>(clone.get())) {
        // A successful seek alone is not enough: the row's own number must equal the one asked
        // for, ignoring case. A row with "AB12" is refused for "AB1".
        if (byInterno->dbseek(number, 0, 1) && byInterno->ReadRecord() &&
            byInterno->Interno().compare(number, Qt::CaseInsensitive) == 0)
            return byInterno->FactNo() + QLatin1Char('\t') + byInterno->PartNo();
    }
    if (CatalogueTableFlags.Has(CatInterno) && TabInterno2 && TabInterno2->dbseek(number, 0, 1) &&
        TabInterno2->ReadRecord())
        return TabInterno2->FactNo() + QLatin1Char('\t') + TabInterno2->PartNo();
    return {};
}

QString SharedViewCatalogue::FactNoOfAlias(const QString &alias) {
    if (!TabFact)
        return {};
    TablePositionGuard keep(TabFact);
    // Scans the rows one by one, comparing trimmed aliases without regard to case; the first match
    // wins. The early return still passes through the guard, and the result is built before the
    // guard lets go.
    for (int ok = TabFact->recfirst(); ok; ok = TabFact->recnext()) {
        TabFact->ReadRecord();
        if (TabFact->Alias().trimmed().compare(alias.trimmed(), Qt::CaseInsensitive) == 0)
            return TabFact->FactNo();
    }
    return {};
}

// The reverse of FactNoOfAlias, done with one seek instead of a scan. It holds no guard, so a hit
// leaves TabFact on the row found.
QString SharedViewCatalogue::AliasOf(const QString &factNo) {
    if (!TabFact || !TabFact->dbseek(factNo, 0, 99) || !TabFact->ReadRecord())
        return {};
    return TabFact->Alias().trimmed();
}

std::optional<ViewLine> SharedViewCatalogue::FindLine(const QString &itemKey, const QString &position) {
    // "ITEM", "ITEM|POS" or "ITEM|POS|POS2": the assembly's first line at that position.
    const QStringList parts = position.split(QLatin1Char('|'));
    const QString item = parts.value(0), pos = parts.value(1), pos2 = parts.value(2);
    // Tells "12|3" from "12|3|". The first matches any Pos2, while the second has an empty third
    // part and matches only a line whose Pos2 is empty. Plain "12" leaves the position empty, so
    // it needs a line with an empty PosNo.
    const bool withPos2 = parts.size() >= 3;
    for (const ViewLine &l : Lines(itemKey))
        if (l.ItemNo == item && l.PosNo == pos && (!withPos2 || l.Pos2 == pos2))
            return l;
    return std::nullopt;
}

QList<ViewLine> SharedViewCatalogue::Lines(const QString &itemKey) {
    QList<ViewLine> lines;
    TAssyPartTable *t = TabPcsSse1;
    if (!t)
        return lines;
    TablePositionGuard keep(t);
    // The item key's third field is the serial variant on view: one line per item for it.
    t->SetSearchKeyTabbed(itemKey);
    // A row that cannot be read is skipped, so the list may be shorter than the set of rows
    // stepped through.
    for (int ok = t->recfirst(); ok; ok = t->recnext())
        if (t->ReadRecord())
            lines.append(LineOf(*t));
    return lines;
}

bool SharedViewCatalogue::FirstUse(const QString &key, QString &childKey) {
    TAssyPartTable *t = TabPcsSse2;
    if (!t)
        return false;
    TablePositionGuard keep(t);
    // The added tab closes the number: "F\t12" becomes "F\t12\t", which is not the beginning of
    // "F\t123\t".
    t->SetSearchKey(key + QLatin1Char('\t'));
    if (!t->recfirst() || !t->ReadRecord())
        return false;
    // The child key has three fields, so the caller gets the row's SN_NO_CHIL as well. On a false
    // return childKey is left as it was.
    childKey = LineOf(*t).ChildKey();
    return true;
}

int SharedViewCatalogue::WalkUp(const QString &childKey, const QString &topLevel, QStringList &path) {
    TWhereUsed walk;
    walk.memoryOff = true;
    walk.SetTarget(topLevel);
    const int result = walk.WhereUsedWalk(childKey, 0);
    // The path is copied whatever the result, so the caller must look at the result before using
    // it.
    path = walk.pathList;
    return result;
}

QList<ViewDrawingPage> SharedViewCatalogue::DrawingPages(const QString &itemKey) {
    QList<ViewDrawingPage> pages;
    TAssyDrawTable *t = TabSseDraw;
    if (!t)
        return pages;
    // The page shown stays where it is: the rules of Next and Previous Drawing read the pages at every
    // update.
    TablePositionGuard keep(t);
    // The variant's own page where it has one, else the page common to every variant.
    t->SetSearchKeyTabbed(itemKey);
    for (int ok = t->recfirst(); ok; ok = t->recnext()) {
        t->ReadRecord();
        // Pages that do not apply are listed too. An index in this list is therefore the index
        // PositionDrawing expects: with page 0 filtered out and page 1 shown, the caller passes 1.
        pages.append({t->Value(QStringLiteral("ITEM_NO")), PageApplies(*t), false});
    }
    return pages;
}

// Holds no guard, because leaving TabSseDraw and TabDrawing on the page is the result of the call.
// The index counts every row under the key, applying or not. A negative index, or one past the
// end, runs through all rows and gives false, with TabSseDraw already moved.
bool SharedViewCatalogue::PositionDrawing(const QString &itemKey, int index) {
    TAssyDrawTable *t = TabSseDraw;
    if (!t)
        return false;
    t->SetSearchKeyTabbed(itemKey);
    int i = 0;
    for (int ok = t->recfirst(); ok; ok = t->recnext(), ++i) {
        if (i != index)
            continue;
        t->ReadRecord();
        return DrawingRowExists(*t) && TabDrawing->ReadRecord();
    }
    return false;
}

bool SharedViewCatalogue::HasNotes(const QString &assemblyKey) {
    if (!TabSseNote)
        return false;
    TablePositionGuard keep(TabSseNote);
    TabSseNote->SetSearchKey(assemblyKey);
    return TabSseNote->recfirst() != 0;
}

bool SharedViewCatalogue::HasServiceLink(const QString &assemblyKey) {
    // Where the master tables are in use their answer is final: the branch returns in every case,
    // and TabServDb1 is not asked.
    if (CatalogueTableFlags.Has(CatServMaster) && TabServLink && TabServMaster) {
        TablePositionGuard keepLinks(TabServLink);
        TabServLink->SetSearchKey(assemblyKey);
        for (int ok = TabServLink->recfirst(); ok; ok = TabServLink->recnext()) {
            TabServLink->ReadRecord();
            QString from, to, model;
            TabServLink->GetApplicability(from, to, model);
            // Links outside the serial and model range are passed over only while the filter is
            // active.
            if (TabServLink->IsFilterActive() && !TabServLink->TestApplicability(from, to, model))
                continue;
            const QString master = TabServLink->MasterFactNo() + QLatin1Char('\t') + TabServLink->Code();
            // The first link that gets past the filter decides. Its master row must exist and name
            // a help file that is not blank; later links are not tried.
            return TabServMaster->dbseek(master, 0, 99) && TabServMaster->ReadRecord() &&
                   !TabServMaster->HelpFile().trimmed().isEmpty();
        }
        return false;
    }
    if (CatalogueTableFlags.Has(CatServDb) && TabServDb1) {
        TablePositionGuard keep(TabServDb1);
        TabServDb1->SetSearchKey(assemblyKey);
        return TabServDb1->recfirst() != 0 && TabServDb1->ReadRecord();
    }
    return false;
}
