/*
 * Runs the drawing and note jobs page by page on a canvas and gathers what they print.
 * ApplyLayoutChoice turns the dialog's answer into the current layout, CollectPartsList reads an
 * assembly page from the catalogue into one PartsListData, and RunDrawingJob prints drawings and
 * that list through PartsListPages. A job starts on a page that is already open and calls NewPage
 * between pages; a refusal ends it. Collecting works through shared table objects and the global
 * PartListRow, so it depends on their current record and moves it.
 */
#include "print/print_job.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/part_list.h"
#include "data/shared_tables.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/remarks_table.h"
#include "data/tables/user_field_table.h"
#include "drawing/drawing_reader.h"
#include "print/catalogue_fields.h"
#include "print/drawing_page.h"
#include "print/parts_list_pages.h"
#include "print/print_canvas.h"
#include "print/print_metrics.h"
#include "util/load_text.h"

#include <memory>

namespace {

// Looks at the first letter alone: "T" and "true" count, an empty text or "1" does not.
bool IsTrue(const QString &s) {
    return s.startsWith(QLatin1Char('T')) || s.startsWith(QLatin1Char('t'));
}

// A SETS row; without FCHIL (fewer than eight columns) the member's manufacturer is the set's.
PrintSetRow SetRowOf(const QVariantList &v) {
    // With seven columns the linked part is in column 6 and its manufacturer is taken from column
    // 0; with eight or more they are in columns 7 and 6. A column past the end gives an empty
    // string.
    const bool fchil = v.size() >= 8;
    return PrintSetRow{v.value(0).toString(),
                       v.value(1).toString(),
                       v.value(2).toString(),
                       v.value(3).toString(),
                       v.value(4).toString(),
                       v.value(5).toString(),
                       v.value(fchil ? 6 : 0).toString(),
                       v.value(fchil ? 7 : 6).toString(),
                       v.value(8).toString()};
}

} // namespace

int RunDrawingJob(PrintCanvas &canvas, const PrintLayoutData &layout, const DrawingJobRequest &request,
                  DrawingReader *reader, int drawingType, const PartsListData *list,
                  const std::function<DrawingReader *(int index, int *drawingType)> &reload,
                  std::vector<int> *notPrinted) {
    PrintFontCache fonts(canvas);
    int pageNumber = 1;
    const PartsListData empty;
    // Without a list the pages work on an empty one, because drawing pages may still need
    // PrintHeaderAndNumber.
    PartsListPages pages(list ? *list : empty, layout);
    if (request.printPartsList && list)
        pages.Plan(&canvas, &fonts);
    // The height is cut to whole device units but kept at 1 or more: 0.6 becomes 0, then 1, and T
    // becomes 2. T is the top offset for the drawing and for the text that replaces it.
    const int lh = std::max(1, int(layout.LineHeight * PrintScale(canvas.DpiX())));
    const int T = 2 * lh;

    // -1 and false mean that no drawing stands above the parts list; they stay so when drawings
    // are not requested.
    int y = -1;
    bool takesPage = false;
    if (request.printDrawing) {
        // Going through all drawings needs the option, more than one drawing and a usable reload.
        // With three drawings the loop then runs from 0 to 2; otherwise it runs once, for
        // currentDrawing.
        const bool several = request.allDrawings && request.drawingCount > 1 && reload;
        const int first = several ? 0 : request.currentDrawing;
        const int last = several ? request.drawingCount - 1 : request.currentDrawing;
        bool refused = false;
        for (int i = first; i <= last && !refused; ++i) {
            DrawingReader *r = reader;
            int type = drawingType;
            // A null reader from reload takes the not-printed branch below. The type keeps the
            // caller's value unless reload writes it.
            if (several)
                r = reload(i, &type);
            // Each page starts from the top margin: a drawing that does not print leaves no gap.
            y = -1;
            takesPage = false;
            DrawingPlacement placement;
            if (r && PrintDrawing(canvas, *r, type, T, request.maximize, placement)) {
                y = placement.printY;
                takesPage = placement.takesPage;
            } else {
                // The page says so, and the job goes on with the next drawing.
                fonts.Select(JobTextFont());
                canvas.DrawText(0, T, DrawingNotPrintedText());
                if (notPrinted)
                    notPrinted->push_back(i);
            }
            // The last drawing page gets no header here when a parts list is requested, as the
            // list starts on that same page. With three drawings and a list, pages 1 and 2 are
            // headed here. A single-drawing assembly gets no header from this place.
            if (request.drawingCount > 1 && (i < last || !request.printPartsList))
                pages.PrintHeaderAndNumber(canvas, fonts, pageNumber);
            if (i < last) {
                if (!canvas.NewPage())
                    refused = true;
                ++pageNumber;
            }
        }
        // The shown drawing is loaded again before the refusal is acted on, so an ended job
        // restores it too. The type is not needed here, so reload has to accept a null pointer for
        // it.
        if (several)
            reload(request.currentDrawing, nullptr);
        if (refused)
            return pageNumber;
    }
    if (!request.printPartsList || !list)
        return pageNumber;
    // The list begins on the current page, below the last drawing as described by y and takesPage.
    // Later pages pass -1 and false because they hold no drawing.
    if (!pages.PrintPage(canvas, fonts, pageNumber, y, takesPage))
        return pageNumber;
    // MaxPrintPages bounds the loop even if the list keeps asking for more. Drawing pages already
    // printed count towards it.
    while (pages.ContinuePrinting() && pageNumber < MaxPrintPages) {
        if (!canvas.NewPage())
            break;
        ++pageNumber;
        if (!pages.PrintPage(canvas, fonts, pageNumber, -1, false))
            break;
    }
    return pageNumber;
}

QString DrawingNotPrintedText() {
    return QStringLiteral("This drawing could not be printed.");
}

// Prints the first page before testing continuePrinting, so the flag is read after PrintNotePage
// has had its chance to set it. PrintNotePage also has to move the state on to the next page.
int RunNotesJob(PrintCanvas &canvas, NotePrintState &state, const NotePageBytes &bytes) {
    PrintFontCache fonts(canvas);
    int pageNumber = 1;
    // The page is saved before an all-pages job moves to page 1, so that it can be put back at the
    // end.
    state.savedPage = state.currentPage;
    if (state.allPages)
        state.currentPage = 1;
    PrintNotePage(canvas, fonts, state, pageNumber, bytes);
    while (state.continuePrinting && pageNumber < MaxPrintPages) {
        if (!canvas.NewPage())
            break;
        ++pageNumber;
        PrintNotePage(canvas, fonts, state, pageNumber, bytes);
    }
    if (state.allPages) { // ended early: the window goes back to its page
        state.allPages = false;
        state.currentPage = state.savedPage;
    }
    return pageNumber;
}

// Settles the saved layout names first and the layout in use second, as the two can differ.
void ApplyLayoutChoice(LayoutChoiceHost &host) {
    const QString text = host.ShownLayoutName;
    const bool defaultText = text.isEmpty() || text == LoadText(45067);
    if (defaultText) {
        // The default text is in the global just while the names are saved; it is cleared again
        // below.
        LayoutFileName = LoadText(45067);
        SaveLayoutFileNames();
    } else {
        // "forms/a.ldi" is cut at 5 into "forms" and "a.ldi". Without a slash the cut is -1, so
        // the folder is empty and mid(0) takes the whole text.
        const qsizetype cut = text.lastIndexOf(QLatin1Char('/'));
        LayoutFolder = cut >= 0 ? text.left(cut) : QString();
        LayoutFileName = text.mid(cut + 1);
        SaveLayoutFileNames();
        // The bare name is what gets saved; afterwards the global holds the full path, and it does
        // so when ReadPrintLayout is called.
        LayoutFileName = text;
    }
    // A path chosen together with UseDefaults is still saved, but this job prints with the
    // defaults.
    if (defaultText || host.UseDefaults) {
        LayoutFileName.clear();
        SetDefaultPrintLayout();
    } else {
        ReadPrintLayout(host);
    }
}

// With the alias "List" and the name "A1" the header ends in "( List: A1 )"; without a list name
// nothing is added.
QString PageHeaderText(const QString &itemKey) {
    PrintServices &program = Service<PrintServices>::Get();
    QString text = program.PageHeader(itemKey);
    const QString listName = program.ShopListName();
    if (!listName.isEmpty())
        text += QStringLiteral("( ") + program.ShopListAlias() + QStringLiteral(": ") + listName +
                QStringLiteral(" )");
    return text;
}

// Works in stages that feed each other: lines and their parts, set members, recommended parts,
// user fields, then remarks. User fields must follow the stages that add parts, and remarks must
// follow the lines and sets whose codes they look up.
PartsListData CollectPartsList(const QString &itemKey) {
    PartsListData d;
    d.searchSnSixColumns = CatalogueTableFlags.searchSnSixColumns;
    d.searchSnFiveColumns = CatalogueTableFlags.searchSnFiveColumns;
    d.recomPartsOpen = CatalogueTableFlags.Has(CatRecomParts);
    d.hasDictionary = CatalogueTableFlags.Has(CatDict);
    d.dataLanguage = PartListDataLanguage;
    // The dictionary is read by slot, as the parts list reads it; a value it does not hold is printed as
    // stored, cut to its field, as the screens show it.
    const int slot = PartListDataLanguage;
    // The slot is captured by value, so the texts keep the language of this moment even if
    // PartListDataLanguage changes before printing.
    d.dictText = [slot](const QString &code) { return DescriptionWords(code, slot); };
    d.specText = [slot](const QString &code) { return SpecificationWords(code, slot); };
    d.formatByTemplate = [](const QString &number, const QString &factNo) {
        return FormatByTemplate(number, factNo);
    };
    d.revisionText = [](const QString &f, const QString &p, const QString &r) {
        return GetRevisionText(f, p, r);
    };
    d.assemblyFactNo = itemKey.section(QLatin1Char('\t'), 0, 0);
    PrintServices &program = Service<PrintServices>::Get();
    d.headerText = PageHeaderText(itemKey);
    d.shopListName = program.ShopListName();
    d.shopListOpen = !d.shopListName.isEmpty();

    const QString prefix = CatalogueSession.SchemaPrefix;
    std::vector<QString> setsToRead;
    // Takes the 13 values by position, in the column order of the SELECT in readPart. The B
    // columns of the part list must keep the same order.
    const auto addPart = [&](const QStringList &b) {
        PrintPart p;
        p.factNo = b.value(0);
        p.partNo = b.value(1);
        p.descr = b.value(2);
        p.spec = b.value(3);
        p.interNo = b.value(4).trimmed();
        const QString isSet = b.value(6), various = b.value(12);
        p.hidePartNo = IsTrue(b.value(8));
        p.type = b.value(10);
        p.mType = b.value(11);
        // ISSET "T" marks a set, "R" recommended parts and "B" both. Expanding a set also needs
        // "1" as the second character of VARIOUS: "B" with "01" does both, "B" with "00" gives
        // recommended parts alone.
        p.expandSet = (isSet.startsWith(QLatin1Char('T')) || isSet.startsWith(QLatin1Char('B'))) &&
                      various.size() >= 2 && various.at(1) == QLatin1Char('1');
        p.hasRecomParts = isSet.startsWith(QLatin1Char('R')) || isSet.startsWith(QLatin1Char('B'));
        const QString key = PartsListData::Key(p.factNo, p.partNo);
        if (d.shopListOpen && program.ShopListHolds(p.factNo, p.partNo))
            d.shopList.insert(key);
        if (p.expandSet)
            setsToRead.push_back(key);
        // emplace keeps an existing entry. Both callers test FindPart first, which also prevents a
        // set from being queued twice.
        d.parts.emplace(key, p);
    };
    // Adds a part once, however many rows refer to it. A failed query or a missing row leaves it
    // out of d.parts, so a later reference asks again.
    const auto readPart = [&](const QString &factNo, const QString &partNo) {
        if (d.FindPart(factNo, partNo))
            return;
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT FACTNO, PCS_NO, DESCR, SPEC, INTERNO, UNT_US, ISSET, ISASSY, HIDEPARTNO, SERIAL, "
                "TYPE, MTYPE, VARIOUS FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?")
                .arg(prefix),
            {factNo, partNo});
        if (r.ok && !r.rows.empty()) {
            QStringList b;
            for (const QVariant &v : r.rows.front())
                b << v.toString();
            addPart(b);
        }
    };

    TPartList list;
    // The lines the screen shows: those the serial and model filter leaves.
    const bool filter = TabPcsSse1 && TabPcsSse1->IsFilterActive();
    if (list.Open(itemKey)) {
        do {
            // PartListRow must be filled before the filter and the copies below, which read the
            // current record's serials, model and texts from it.
            PartListRow.FillFromLink(list);
            // Lines without AHasOpt pass the filter untested. The continue jumps to the loop
            // condition, so recnext() still moves on.
            if (filter && list.Flag(TPartList::AHasOpt) &&
                !TabPcsSse1->TestApplicability(PartListRow.FromSerial, PartListRow.ToSerial,
                                               PartListRow.Model))
                continue;
            PrintLink l;
            l.factNo = list.Text(TPartList::AFactNo);
            l.itemNo = list.Text(TPartList::AItemNo);
            l.posNo = list.Text(TPartList::APosNo);
            l.pos2 = list.Text(TPartList::APos2);
            l.snNoChil = list.Text(TPartList::ASnNoChil);
            l.factNoChil = list.Text(TPartList::AFactNoChil);
            l.pcsNo = list.Text(TPartList::APcsNo);
            l.qty = list.Text(TPartList::AQty);
            l.itemSet = list.Text(TPartList::AItemSet);
            l.grem = list.Text(TPartList::AGrem);
            l.lrem = list.Text(TPartList::ALrem);
            l.lIndent = list.Text(TPartList::ALIndent);
            l.hideRef = list.Flag(TPartList::AHideRef);
            l.lAssy = list.Flag(TPartList::ALAssy);
            l.hasOpt = list.Flag(TPartList::AHasOpt);
            l.descr = PartListRow.DescCode;
            l.spec = PartListRow.SpecCode;
            l.fromSn = PartListRow.FromSerial;
            l.toSn = PartListRow.ToSerial;
            l.model = PartListRow.Model;
            // An empty B part number means that the line has no part record to add; the line
            // itself is still printed from its own columns.
            if (!list.Text(TPartList::BPcsNo).isEmpty()) {
                QStringList b;
                for (int i = TPartList::BFactNo; i <= TPartList::BVarious; ++i)
                    b << list.Text(i);
                if (!d.FindPart(b.value(0), b.value(1)))
                    addPart(b);
            }
            // The line names one position in a set, so the first matching row supplies the member.
            // Its part is read now because the member may appear on no line of its own.
            if (!l.itemSet.trimmed().isEmpty() && !l.pcsNo.isEmpty()) {
                QString member;
                const CatalogueRows s = QueryCatalogue(
                    QStringLiteral("SELECT * FROM %1SETS WHERE FACTNO = ? AND PCS_NO = ? AND ITEM_SET = ?")
                        .arg(prefix),
                    {l.factNoChil, l.pcsNo, l.itemSet});
                if (s.ok && !s.rows.empty()) {
                    const PrintSetRow m = SetRowOf(s.rows.front());
                    l.setMember = m;
                    if (!m.pcsLink.isEmpty())
                        readPart(m.fchil, m.pcsLink);
                }
            }
            d.lines.push_back(std::move(l));
        } while (list.recnext());
    }

    // Set members, five levels deep at most.
    for (int level = 0; level < 5 && !setsToRead.empty(); ++level) {
        std::vector<QString> next;
        // The swap empties setsToRead while this level runs, so sets found by readPart wait for
        // the next level. If A holds B and B holds C, level 0 reads A, level 1 B and level 2 C.
        std::swap(next, setsToRead);
        for (const QString &key : next) {
            // A set reached again, even through itself, is not read twice.
            if (d.setMembers.count(key))
                continue;
            const CatalogueRows s = QueryCatalogue(
                QStringLiteral("SELECT * FROM %1SETS WHERE FACTNO = ? AND PCS_NO = ? ORDER BY ITEM_SET")
                    .arg(prefix),
                {key.section(QLatin1Char('\t'), 0, 0), key.section(QLatin1Char('\t'), 1, 1)});
            // The entry is made before the result is tested, so a failed query leaves an empty
            // member list and is not repeated. The reference stays valid because readPart does not
            // touch setMembers.
            auto &members = d.setMembers[key];
            if (!s.ok)
                continue;
            for (const QVariantList &v : s.rows) {
                // The column count tells the form of the table: nine or more give 2, eight give 1,
                // fewer give 0.
                d.setsLayoutLevel = v.size() >= 9 ? 2 : v.size() >= 8 ? 1 : 0;
                const PrintSetRow m = SetRowOf(v);
                if (!m.pcsLink.isEmpty())
                    readPart(d.setsLayoutLevel == 0 ? m.factNo : m.fchil, m.pcsLink);
                members.push_back(m);
            }
        }
    }

    // Recommended parts of the parts that have them.
    if (d.recomPartsOpen && (d.searchSnFiveColumns || d.searchSnSixColumns)) {
        // Keys are copied first because readPart adds to d.parts inside the loop. Parts added that
        // way are not searched for recommendations of their own.
        std::vector<QString> keys;
        for (const auto &[key, part] : d.parts)
            if (part.hasRecomParts)
                keys.push_back(key);
        for (const QString &key : keys) {
            const CatalogueRows r = QueryCatalogue(
                QStringLiteral(
                    "SELECT SEQ_NO, FCHIL, PCS_LINK, QTY FROM %1RECOMPARTS WHERE FACT_NO = ? AND PCS_NO = ? "
                    "ORDER BY SEQ_NO")
                    .arg(prefix),
                {key.section(QLatin1Char('\t'), 0, 0), key.section(QLatin1Char('\t'), 1, 1)});
            if (!r.ok)
                continue;
            // A successful query without rows still leaves an empty entry; a failed one leaves
            // none.
            auto &rows = d.recommended[key];
            for (const QVariantList &v : r.rows) {
                rows.push_back({v.value(0).toString(), v.value(1).toString(), v.value(2).toString(),
                                v.value(3).toString()});
                readPart(v.value(1).toString(), v.value(2).toString());
            }
        }
    }

    // User-defined fields of the parts met. The table's name comes from the catalogue's own table object
    // (letters, digits and "_" only).
    const CatalogueFields fields = CurrentCatalogueFields();
    // Both the catalogue's flag and the table object are needed, since the table name is taken
    // from the object.
    d.hasUserFields = fields.HasUserFields && TabUserFields;
    d.userFieldNames = fields.UserFieldNames;
    if (d.hasUserFields) {
        const QString table = TabUserFields->TableName();
        for (const auto &[key, part] : d.parts) {
            const CatalogueRows r = QueryCatalogue(
                QStringLiteral("SELECT * FROM %1%2 WHERE FACTNO = ? AND PCS_NO = ?").arg(prefix, table),
                {part.factNo, part.partNo});
            if (!r.ok || r.rows.empty())
                continue;
            QStringList values;
            // The row counts from 0, so reading starts one below FirstFieldColumn; a value of 3
            // would start at index 2. The values then line up from the first user field on.
            for (int i = TUserFieldTable::FirstFieldColumn - 1; i < r.rows.front().size(); ++i)
                values << r.rows.front()[i].toString();
            d.userFields[key] = values;
        }
    }

    // Remarks of the codes met.
    const auto remark = [&](TRemarksTable *table, const QString &owner, const QString &code) {
        // A missing table, an unknown code or an unreadable record gives an empty text. The
        // callers store that too, so a code without a remark is looked up once.
        if (!table)
            return QString();
        // The table holds the remarks of one owner at a time and is loaded again just when the
        // owner changes.
        if (table->OwnerKey() != owner)
            table->Load(&owner);
        if (table->dbseek(code, 0, 1) != 1 || table->ReadRecord() != 1)
            return QString();
        return table->Text(PartListDataLanguage).left(TRemarksTable::TextMax);
    };
    // Keeps the first two fields and drops a serial variant: "F", "A1" and "S" separated by tabs
    // become "F" and "A1". Local remarks belong to the assembly, global ones to the manufacturer.
    const QString assemblyKey = itemKey.section(QLatin1Char('\t'), 0, 1);
    for (const PrintLink &l : d.lines) {
        // In grem each character that is not a space is a code, so "A B" gives A and B. In lrem
        // codes are separated by commas and trimmed, so "12, A,,3" gives 12, A and 3.
        for (QChar c : l.grem)
            if (!c.isSpace() && !d.globalRemarks.count(QString(c)))
                d.globalRemarks[QString(c)] = remark(TabGlobalRemarks, d.assemblyFactNo, QString(c));
        for (const QString &code : l.lrem.split(QLatin1Char(','), Qt::SkipEmptyParts))
            if (!code.trimmed().isEmpty() && !d.localRemarks.count(code.trimmed()))
                d.localRemarks[code.trimmed()] = remark(TabLocalRemarks, assemblyKey, code.trimmed());
    }
    // Set members carry global codes, looked up under the assembly's manufacturer and not the
    // member's. Codes already found on the lines are skipped.
    for (const auto &[key, members] : d.setMembers)
        for (const PrintSetRow &m : members)
            for (QChar c : m.grem)
                if (!c.isSpace() && !d.globalRemarks.count(QString(c)))
                    d.globalRemarks[QString(c)] = remark(TabGlobalRemarks, d.assemblyFactNo, QString(c));
    return d;
}
