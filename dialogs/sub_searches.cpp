// The serial-number and user-field searches behind the Search dialog's buttons.
#include "data/applicability.h"
#include "data/catalogue.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/part_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/user_field_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/restriction.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "dialogs/table_browse_dlg.h"
#include "dialogs/user_fields_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/tab_fields.h"
#include "util/widgets/control_id.h"

#include <QApplication>

namespace {

void NoRecord() {
    ShowMessageBox(LoadText(49089), MB_OK | MB_ICONEXCLAMATION);
}

// The filter texts of the lines, drawing links and manual links.
template <class F> void ForEachFilter(F apply) {
    // The second argument tells the callback which filter it holds: 0 for the lines, 1 for the
    // drawing links, 2 for the manual links. Callers test which < 2 to leave rangeSwitch of the
    // manual links alone. An absent table, or one without applicability columns, is skipped, so
    // the callback may run fewer than three times.
    if (auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1"))
        apply(lines->filter, 0);
    if (auto *draw = DialogTable<TAssyDrawTable>("TabSseDraw"); draw && SseDrawHasApplicabilityColumns)
        apply(draw->filter, 1);
    if (auto *links = DialogTable<TServLinkTable>("TabServLink"); links && ServLinkHasApplicability)
        apply(links->filter, 2);
}

} // namespace

// Each round shows the serial dialog, copies its entries into the table's search members and looks
// at the hits. No hit gives a message and another round, a single hit is taken at once, and
// several hits go to the browse grid. With no entry at all the grid opens on the unsearched table.
void TSearchDlg::SerialSearch() {
    auto *table = DialogTable<TSerialSearchTable>("TabSearchSn1");
    if (!table)
        return;
    const bool five = CatalogueTableFlags.searchSnFiveColumns;
    const bool six = CatalogueTableFlags.searchSnSixColumns;
    ModalDialog<TSerialSearchDlg> dlg(this);
    dlg->roadNumber.clear();
    // The viewer takes the item: its top level with the revision chosen for it; false when the
    // revision choice was cancelled.
    auto viewerTakes = [this](const QString &key) {
        // Outside the viewer (mode 0) there is no revision to choose, so the answer is true and
        // nothing changes.
        if (ViewMode() != 0) {
            const QString top = FirstField(key) + QLatin1Char('\t') + SecondField(key);
            QString revision;
            if (!ChooseRevision(this, top, &revision))
                return false;
            SetViewerItemKey(top + QLatin1Char('\t') + revision);
            SetCurrentManufacturer(FirstField(top));
        }
        return true;
    };
    auto selectRow = [this, table](const QString &factNo, const QString &assyNo) {
        ShowItem(factNo, assyNo);
        m_chosen = true;
        table->ResetSearch();
        PostOk();
    };
    // A continue below reopens the same dialog object. The bound ends the search without a
    // selection after 1000 rounds.
    for (int rounds = 0; rounds < 1000; ++rounds) {
        ReadFields();
        if (dlg.DoModal() != IDOK)
            return;
        // The road number narrows the search only when the table has five columns. Otherwise it is
        // switched off and emptied, so no text from an earlier search stays behind.
        table->RoadNumberSearch = five && !dlg->roadNumber.isEmpty();
        table->SearchRoadNumber = five ? dlg->roadNumber : QString();
        table->SerialSearchOn = true;
        table->SearchMode = dlg->mode;
        table->SearchSerial = dlg->serial;
        table->ResetSearch();
        if (dlg->roadNumber.isEmpty() && dlg->serial.isEmpty()) {
            if (!table->recfirst())
                return;
            QString key;
            ModalDialog<TTableBrowseDlg> grid(this, TTableBrowseDlg::kSerialNumbers, &key, 0);
            grid.DoModal();
            if (!grid)
                return; // went with its parent
            if (!key.isEmpty())
                selectRow(FirstField(key), SecondField(key));
            return;
        }
        if (!table->recfirst()) {
            NoRecord();
            continue;
        }
        table->ReadRecord();
        // These are copies because the recnext() in the next test moves the table off this row.
        const QString factNo = table->Value(1), assyNo = table->Value(2);
        // Mode 1 takes the first hit without looking further. In the other modes recnext() probes
        // for a second one: with one hit it fails and the row is taken, with two it succeeds and
        // the grid opens.
        if (dlg->mode == 1 || !table->recnext()) {
            selectRow(factNo, assyNo);
            return;
        }
        table->recfirst();
        QString key;
        ModalDialog<TTableBrowseDlg> grid(this, TTableBrowseDlg::kSerialNumbers, &key, 0);
        const int end = grid.DoModal();
        // The grid is a child of this dialog, so when it is gone this dialog is gone too and no
        // member may be touched.
        if (!grid)
            return; // went with its parent
        if (!key.isEmpty()) {
            // The row of the range the grid set, the last one when none has it.
            auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1");
            // The key holds only manufacturer and assembly, which several rows can share. The
            // grid's OnClosing() has left the picked row's range in the lines filter, and that
            // range finds the row again. If 100 to 199 was picked, the loop stops at the first row
            // with 100 in column 3 and 199 in column 4, and fifth and sixth come from it.
            const QString from = lines ? lines->filter.fromSerial : QString();
            const QString to = lines ? lines->filter.toSerial : QString();
            QString fifth, sixth;
            for (int ok = table->recfirst(); ok; ok = table->recnext()) {
                table->ReadRecord();
                fifth = table->Value(5);
                sixth = table->Value(6);
                if (table->Value(3) == from && table->Value(4) == to)
                    break;
            }
            table->ResetSearch();
            if (lines) {
                lines->filter.serial = six ? fifth : QString();
                lines->filter.model = six ? sixth : QString();
            }
            // OnClosing() switched the range on whatever the bounds were. It is switched off here
            // and comes back on below only when both bounds have text: 100 to 199 ends with 1, 100
            // with no upper bound ends with 0.
            ForEachFilter([](ApplicabilityFilter &f, int which) {
                if (which < 2)
                    f.rangeSwitch = 0;
            });
            // With six columns the pick only supplies serial and model to the lines filter. The
            // serial dialog then opens again and nothing is selected in this round.
            if (six)
                continue;
            if (!from.isEmpty() && !to.isEmpty())
                ForEachFilter([](ApplicabilityFilter &f, int which) {
                    if (which < 2)
                        f.rangeSwitch = 1;
                });
            if (viewerTakes(key))
                selectRow(FirstField(key), SecondField(key));
            return;
        }
        if (end == IDOK)
            return;
        // Escape or the close box: the row before the page the grid showed last. On the first page
        // there is none, and nothing is taken: the search ends as Cancel in the serial dialog does.
        if (grid->Pager().PageTopSaved())
            grid->Pager().BackToPageTop();
        if (!table->recprev()) {
            table->ResetSearch();
            return;
        }
        table->ReadRecord();
        const QString rowFrom = table->Value(3), rowTo = table->Value(4);
        const QString rowFifth = table->Value(5), rowSixth = table->Value(6);
        const QString rowKey = table->Value(1) + QLatin1Char('\t') + table->Value(2);
        // The revision is asked before the filters change, so that Cancel leaves them as they were.
        if (!viewerTakes(rowKey))
            return;
        // Only a four-column table passes on its range. Six columns pass serial and model instead,
        // and five columns leave all four texts empty.
        ForEachFilter([&](ApplicabilityFilter &f, int) {
            f.fromSerial = six || five ? QString() : rowFrom;
            f.toSerial = six || five ? QString() : rowTo;
            f.serial = six ? rowFifth : QString();
            f.model = six ? rowSixth : QString();
        });
        auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1");
        // Read after the loop above, so it sees the new bounds. With five or six columns they are
        // empty and the range is switched off.
        const bool both = lines && !lines->filter.fromSerial.isEmpty() && !lines->filter.toSerial.isEmpty();
        ForEachFilter([both](ApplicabilityFilter &f, int which) {
            if (which < 2)
                f.rangeSwitch = both ? 1 : 0;
        });
        selectRow(FirstField(rowKey), SecondField(rowKey));
        return;
    }
}

// Matching stops at the second hit, since only none, one or several matter: none gives a message,
// one is taken directly, several open the grid, which repeats the matching for its own rows.
void TSearchDlg::UserFieldSearch() {
    auto *table = DialogTable("TabUserFields");
    if (!table)
        return;
    SetOrder(0);
    SetTarget(0);
    ModalDialog<TUserFieldsDlg> form(this, false, 0, true);
    if (form.DoModal() != IDOK)
        return;
    UserFieldSearchState &state = UserFieldSearchValues();
    QStringList values = form->values;
    if (form->allFields) {
        // With an empty text every value stays empty and nothing is found.
        for (QString &v : values)
            v = form->allText;
    } else {
        bool any = false;
        for (const QString &v : values)
            any = any || !v.isEmpty();
        if (!any)
            return;
    }
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // This state is shared with TTableBrowseDlg, which filters its rows by it, so it must be
    // filled before the first match and still be set when the grid opens. fail() empties it.
    state.mode = form->mode;
    state.values = values;
    state.allFields = form->allFields;
    // Leaves the table on the matching record, so a call with false continues behind the last
    // match. Records that cannot be read are passed over.
    auto firstMatch = [&](bool fromStart) {
        for (int ok = fromStart ? table->recfirst() : table->recnext(); ok; ok = table->recnext())
            if (table->ReadRecord() && state.Matches(table))
                return true;
        return false;
    };
    auto fail = [&state] {
        QApplication::restoreOverrideCursor();
        state = {};
        NoRecord();
    };
    if (!firstMatch(true)) {
        fail();
        return;
    }
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    if (pcs) {
        pcs->SetSecondaryFilter({});
        // TTableBrowseDlg::Open() looks at this key to decide whether to restrict its rows, so it
        // stays set until the grid has closed.
        RestrictionAccess::Set(*pcs, m_hasRestriction ? RestrictionKey() : QString());
    }
    // The where-used target is global, so both ways out below put it back if the checks or the
    // grid changed it.
    const QString whereUsedBefore = WhereUsed.Target();
    auto passes = [&]() {
        QString f, n;
        table->GetColumnText(1, f);
        table->GetColumnText(2, n);
        if (!m_hasRestriction || !pcs)
            return true;
        return pcs->dbseek(f + QLatin1Char('\t') + n, 0, 0) && pcs->RecordFilter() == 0;
    };
    QString key;
    int hits = 0;
    // With a restriction, matches A, B and C of which only B passes give hits = 1 and the key of
    // B.
    for (bool ok = true; ok && hits < 2; ok = firstMatch(false)) {
        if (passes()) {
            if (hits == 0) {
                QString f, n;
                table->GetColumnText(1, f);
                table->GetColumnText(2, n);
                key = f + QLatin1Char('\t') + n;
            }
            ++hits;
        }
        // Without a restriction every match passes, so one more look settles whether there is one
        // hit or several.
        if (!m_hasRestriction && hits == 1) {
            hits += firstMatch(false) ? 1 : 0;
            break;
        }
    }
    QApplication::restoreOverrideCursor();
    if (hits == 0) {
        if (pcs)
            RestrictionAccess::Key(*pcs).clear();
        if (WhereUsed.Target() != whereUsedBefore)
            WhereUsed.SetTarget(whereUsedBefore);
        fail();
        return;
    }
    if (hits > 1) {
        // The grid takes the key as its start row, so an empty one opens it at the first hit. If
        // it is still empty afterwards, nothing was chosen and the dialog stays open.
        key.clear();
        ModalDialog<TTableBrowseDlg> grid(this, TTableBrowseDlg::kUserFields, &key, 0);
        grid.DoModal();
        if (!grid)
            return; // went with its parent
    }
    if (pcs)
        RestrictionAccess::Key(*pcs).clear();
    if (WhereUsed.Target() != whereUsedBefore)
        WhereUsed.SetTarget(whereUsedBefore);
    if (key.isEmpty()) {
        FindControl<QWidget>(this, kNumberId)->setFocus();
        return;
    }
    ShowItem(FirstField(key), SecondField(key));
    m_chosen = true;
    PostOk();
}
