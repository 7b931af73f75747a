/*
 * Shows manufacturers, user-field records or serial numbers as a paged grid, with the caller's key
 * buffer bringing in the start row and taking back the choice. Open() picks the table and columns
 * for the kind and hands the pager a row source that fetches its cells through ReadRow(). For user
 * fields a filtering source can sit between the two. The source, the seeks and the pager work on
 * the same table position, so a seek is followed by loading a page from where it stopped. The
 * first cell of a row is its key, and the visible columns follow it.
 */
#include "dialogs/table_browse_dlg.h"

#include "data/applicability.h"
#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/serv_link_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/find_part_dlg.h"
#include "dialogs/restriction.h"
#include "dialogs/search_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/input_box_dlg.h"

#include <QPushButton>

namespace {
// The part's description as the lists show it: its dictionary text in the language, a blank, SPEC.
QString PartDescription(TPartTable *pcs, int language) {
    const QString descr =
        CatalogueTableFlags.Has(CatDict) ? GetDictText(pcs->Descr(), language) : pcs->Descr();
    return descr + QLatin1Char(' ') + pcs->Spec();
}
} // namespace

TTableBrowseDlg::TTableBrowseDlg(QWidget *parent, int kind, QString *keyBuffer, int)
    : TBrowseDlgBase(kTemplateId, parent, 2), m_kind(kind) {
    m_keyBuffer = keyBuffer;
    SetControlId(this, kTemplateId);
    // The buffer serves both ways: its text, cut to kKeyMax characters, becomes the start key, and
    // it is then emptied so that callers can tell a choice from none. Without a buffer there is no
    // start key, and OnClosing() leaves the filters alone.
    if (m_keyBuffer) {
        m_startKey = m_keyBuffer->left(kKeyMax);
        m_keyBuffer->clear();
    }
}

TTableBrowseDlg::~TTableBrowseDlg() = default;

// The cells must line up with the headings set in Open(), plus the key in front. That is why the
// manufacturer number is written twice: two headings need three cells.
QStringList TTableBrowseDlg::ReadRow() {
    m_table->ReadRecord();
    QStringList row;
    if (m_kind == kManufacturers) {
        auto *f = static_cast<TManufTable *>(m_table);
        row << f->FactNo() << f->FactNo() << f->Name();
    } else if (m_kind == kUserFields) {
        auto *u = static_cast<TUserFieldTable *>(m_table);
        const QString factNo = u->Text(1), partNo = u->Text(2);
        const bool viewer = ViewMode() != 0;
        QString shownNumber = partNo, description;
        // This looks in TabPcs2, while the row filter set up in Open() seeks in TabPcs1. A part
        // not found there still gets its row, with the stored number and an empty description.
        if (auto *pcs = DialogTable<TPartTable>("TabPcs2");
            pcs && pcs->dbseek(factNo + QLatin1Char('\t') + partNo, 0, 0) && pcs->ReadRecord()) {
            // Only the shown number is blanked; the key cell keeps the real one, so the row can
            // still be chosen.
            if (viewer && pcs->hiddenNumber)
                shownNumber.clear();
            description = PartDescription(pcs, viewer ? TextLanguage() : 0);
        }
        row << factNo + QLatin1Char('\t') + partNo << factNo << shownNumber << description;
        for (int i = 0; i < u->FieldCount(); ++i)
            row << u->Field(i);
    } else {
        auto *s = static_cast<TSerialSearchTable *>(m_table);
        // The number as the manufacturer writes it; the key keeps it as stored.
        row << s->Value(1) + QLatin1Char('\t') + s->Value(2) << s->Value(1)
            << FormatByTemplate(s->Value(2), s->Value(1)) << s->Value(3) << s->Value(4);
        if (CatalogueTableFlags.searchSnFiveColumns)
            row << s->Value(5);
        else if (CatalogueTableFlags.searchSnSixColumns)
            row << s->Value(5) << s->Value(6);
    }
    return row;
}

void TTableBrowseDlg::Open() {
    QStringList headings;
    QList<int> widths;
    if (m_kind == kManufacturers) {
        setWindowTitle(LoadText(45077));
        m_table = DialogTable("TabFact");
        headings = {LoadText(45018), LoadText(45086)};
        widths = {40, 200};
    } else if (m_kind == kUserFields) {
        setWindowTitle(LoadText(45196));
        auto *u = DialogTable<TUserFieldTable>("TabUserFields");
        m_table = u;
        headings = {LoadText(45076), LoadText(45117), LoadText(45023)};
        widths = {40, 100, 200};
        // A missing table skips this loop and ends in the empty page below.
        for (int i = 0; u && i < u->FieldCount(); ++i) {
            headings << u->FieldName(i);
            widths << 100;
        }
    } else if (m_kind == kSerialNumbers) {
        const bool five = CatalogueTableFlags.searchSnFiveColumns;
        const bool six = CatalogueTableFlags.searchSnSixColumns;
        setWindowTitle(LoadText(five ? 45260 : 45227));
        m_table = DialogTable("TabSearchSn1");
        headings = {LoadText(45076), LoadText(45117), LoadText(45048), LoadText(45190)};
        widths = {60, 150, 150, 150};
        if (five)
            headings << LoadText(45261);
        if (six)
            headings << LoadText(46255) << LoadText(46249);
        while (widths.size() < headings.size())
            widths << 150;
    }
    // One column more than there are headings, for the key cell: a serial table with four headings
    // gets five columns, one with six gets seven.
    m_grid->SetMaxCols(int(headings.size()) + 1);
    m_grid->SetCellTypeRange(1, -1, m_grid->GetMaxCols(), -1, GridCellType::StaticText);
    m_pager.SetColumns(m_grid->GetMaxCols());
    SetupColumns(headings, widths, QStringLiteral("B%1").arg(m_kind));
    ComputeRowsPerPage();
    if (!m_table) {
        m_pager.LoadPage(false);
        return;
    }
    m_source = std::make_unique<TableSource>(m_table, [this] { return ReadRow(); });
    // The user-field browse shows the parts the user-field search found, and of them only those used
    // under the part table's restriction when it has one.
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    // The restriction key is put there by TSearchDlg::UserFieldSearch() and cleared once this grid
    // has closed.
    const bool restricted = m_kind == kUserFields && pcs && !RestrictionAccess::Key(*pcs).isEmpty();
    const bool filtered = m_kind == kUserFields && (UserFieldSearchValues().Active() || restricted);
    // A plain pointer to an object that m_source owns. It is reset first so that SeekRow() does
    // not use a filter when this opening has none.
    m_filtered = nullptr;
    if (filtered) {
        // The filter takes over the plain source and asks this function about the record the table
        // stands on. The record has to be read before its fields are compared, and the part lookup
        // comes last, for matching records only.
        auto source = std::make_unique<FilteredSource>(std::move(m_source), [this, pcs, restricted] {
            if (!m_table->ReadRecord() || !UserFieldSearchValues().Matches(m_table))
                return false;
            auto *u = static_cast<TUserFieldTable *>(m_table);
            return !restricted || (pcs->dbseek(u->Text(1) + QLatin1Char('\t') + u->Text(2), 0, 0) &&
                                   pcs->RecordFilter() == 0);
        });
        m_filtered = source.get();
        m_source = std::move(source);
    }
    m_pager.SetSource(m_source.get());
    // A start key not found starts at the first row.
    bool onRow = !m_startKey.isEmpty() && SeekRow(m_startKey);
    if (!onRow)
        onRow = m_source->First() != 0;
    // False here means that not even a first row was found, because the table is empty or the
    // filter leaves every row out.
    m_pager.LoadPage(onRow);
}

// On success the table stands on the row where the page is to begin. A failed seek may have moved
// it, which is why OnFind() then goes back to the page top.
bool TTableBrowseDlg::SeekRow(const QString &key) {
    // A row the browse leaves out is never where a seek stops: the next one shown is.
    return m_table->dbseek(key, 1, 0) && (!m_filtered || m_filtered->FromHere());
}

void TTableBrowseDlg::OnFind() {
    if (!m_table || m_kind == kSerialNumbers)
        return;
    QString key;
    if (m_kind == kManufacturers) {
        QString value;
        ModalDialog<TInputBoxDlg> box(this, LoadText(45038), &value, 50);
        if (box.DoModal() != IDOK)
            return;
        key = value.trimmed().toUpper();
    } else {
        ModalDialog<TFindPartDlg> find(this);
        find->manufacturer = CurrentManufacturer();
        if (find.DoModal() != IDOK)
            return;
        const QString number = find->number.trimmed();
        // The tab is added only when there is a number: AB with 123 seeks "AB<tab>123", AB alone
        // seeks just the manufacturer.
        key = number.isEmpty() ? find->manufacturer : find->manufacturer + QLatin1Char('\t') + number;
    }
    if (!key.isEmpty() && SeekRow(key)) {
        m_pager.LoadPage(true);
    } else {
        ShowMessageBox(LoadText(45152), MB_OK | MB_ICONEXCLAMATION);
        m_pager.BackToPageTop();
    }
    if (auto *select = FindControl<QPushButton>(this, kSelectId))
        select->setFocus();
    m_grid->setFocus();
}

// The serial-number browse sets the viewer's filter from the highlighted row's range.
void TTableBrowseDlg::OnClosing() {
    // Quit leaves the filters as they were: its callers do nothing further with an empty key.
    if (m_kind != kSerialNumbers || !m_keyBuffer || m_keyBuffer->isEmpty())
        return;
    // Rows count from 1, so a smaller value means that no row is highlighted and there is no range
    // to take.
    const int row = m_pager.CurrentRow();
    if (row < 1)
        return;
    // Column 1 holds the key, so columns 4 and 5 are the table's values 3 and 4. They are taken as
    // shown in the grid, without reading the table. TSearchDlg::SerialSearch() reads this range
    // back from the lines filter to find the picked row.
    const QString from = m_grid->GetData(4, row), to = m_grid->GetData(5, row);
    auto apply = [&](ApplicabilityFilter &f) {
        f.serial.clear();
        f.fromSerial = from;
        f.toSerial = to;
        // Set even when a bound is empty. After a pick among several hits, SerialSearch() sets the
        // switch anew for the lines and drawing links.
        f.rangeSwitch = 1;
    };
    if (auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1"))
        apply(lines->filter);
    if (auto *draw = DialogTable<TAssyDrawTable>("TabSseDraw"); draw && SseDrawHasApplicabilityColumns)
        apply(draw->filter);
    if (auto *links = DialogTable<TServLinkTable>("TabServLink"); links && ServLinkHasApplicability)
        apply(links->filter);
}
