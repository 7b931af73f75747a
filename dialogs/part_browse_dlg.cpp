/*
 * Shows parts, assemblies or products page by page in one of four orders and lets the user search,
 * filter and pick one. Order 0 works on the base table object itself, the others on a clone of it,
 * and the alphabetic order may be led by a dictionary table as well. MakeOrder sets up the tables,
 * MakeSource wraps them for the pager, and ReadRow turns the current record into grid texts, so
 * the calls have to come in that sequence. Open notes the base table's position, and the
 * destructor goes back to it when nothing was selected.
 */
#include "dialogs/part_browse_dlg.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/find_part_dlg.h"
#include "dialogs/restriction.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/text_helpers.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/input_box_dlg.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QGroupBox>
#include <QPushButton>
#include <QRadioButton>

namespace {
const char *BaseName(int kind, bool fromSearch) {
    static const char *const names[2][3] = {{"TabPcs1", "TabSse1", "TabProduct1"},
                                            {"TabPcs2", "TabSse2", "TabProduct2"}};
    // Kinds 80, 81 and 82 pick the columns of the table, so kind 81 from a search gives TabSse2. A
    // kind outside that range takes the nearest one.
    return names[fromSearch ? 1 : 0][std::clamp(kind - 80, 0, 2)];
}

// The column an order compares: 1 DESCR, 2 INTERNO, else the number.
int ComparedColumn(int order) {
    // Orders 0 and 3 both compare the number in column 2.
    return order == 1 ? 3 : (order == 2 ? 5 : 2);
}

// The description filter sits on the table objects and not in the dialog, so it would outlast the
// window if it were not lifted here.
void ClearNavigationFilters() {
    for (const char *name : {"TabPcs1", "TabSse1", "TabProduct1"})
        if (auto *t = DialogTable<TCatalogueTable>(name))
            t->SetSecondaryFilter({});
}
} // namespace

// A kind of 180 or more means the call comes from a search: 181 becomes kind 81 with m_fromSearch
// set.
TPartBrowseDlg::TPartBrowseDlg(QWidget *parent, int kind, QString *keyBuffer, int order)
    : TBrowseDlgBase(kTemplateId, parent, 5), m_kind(kind >= 180 ? kind - 100 : kind),
      m_fromSearch(kind >= 180), m_order(std::clamp(order, 0, 3)) {
    m_keyBuffer = keyBuffer;
    SetControlId(this, kTemplateId);
    // Copied now because Open empties the caller's buffer.
    if (m_keyBuffer)
        m_startText = *m_keyBuffer;

    m_descContains = new QPushButton(QStringLiteral("Desc. &Contains"), this);
    SetControlId(m_descContains, kDescContainsId);
    m_descContains->setAutoDefault(false);
    auto *group = new TGroupBox(QStringLiteral("Index / Order"), this);
    SetControlId(group, kOrderGroupId);
    auto *row = new QHBoxLayout(group);
    auto *buttons = new QButtonGroup(this);
    const QString texts[4] = {QStringLiteral("Manuf. + Numeric"), QStringLiteral("Alphabetic"),
                              InternalAliasText(), QStringLiteral("Numeric")};
    for (int i = 0; i < 4; ++i) {
        m_orderButtons[i] = new QRadioButton(texts[i], group);
        SetControlId(m_orderButtons[i], kOrderIds[i]);
        buttons->addButton(m_orderButtons[i], i);
        row->addWidget(m_orderButtons[i]);
    }
    m_extraButtons->addWidget(group);
    m_extraButtons->addWidget(m_descContains);
    m_extraButtons->addStretch();
    // Only a click gets here; setting a button with setChecked, as Open does, does not start a
    // change of order.
    connect(buttons, &QButtonGroup::idClicked, this, [this](int id) { ChangeOrder(id); });
    connect(m_descContains, &QPushButton::clicked, this, [this] { OnDescContains(); });
}

TPartBrowseDlg::~TPartBrowseDlg() {
    if (!m_fromSearch)
        ClearNavigationFilters();
    // After a selection the base table is left where it is. Otherwise the saved row is found again
    // and its record read, so that its fields match the position.
    if (!m_selected && m_savedPosition && m_base)
        if (m_base->gotorec(&m_savedKey, &m_savedBookmark, &m_savedRow))
            m_base->ReadRecord();
    ReleaseOrder();
}

TCatalogueTable *TPartBrowseDlg::GridTable() const {
    return m_copy ? m_copy.get() : m_base;
}

// The source goes first because it works on the copies closed after it. m_dict may point to the
// shared TabDict2, so it is just forgotten, while the dictionary copy owned here is closed. The
// pager still holds the old source pointer until MakeSource gives it a new one.
void TPartBrowseDlg::ReleaseOrder() {
    m_source.reset();
    if (m_copy)
        m_copy->Close();
    m_copy.reset();
    if (m_dictCopy)
        m_dictCopy->Close();
    m_dictCopy.reset();
    m_dict = nullptr;
}

bool TPartBrowseDlg::MakeOrder(int order) {
    ReleaseOrder();
    m_order = order;
    if (order == 0 || !m_base)
        return true;
    auto *copy = dynamic_cast<TCatalogueTable *>(m_base->Clone(order));
    if (!copy) {
        // Falls back to the base object. Callers therefore check the radio button by m_order and
        // not by the order they asked for.
        m_order = 0;
        return false;
    }
    // The copy lists what the base object lists: the same description filter and restriction.
    copy->SetSecondaryFilter(m_base->SecondaryFilter());
    RestrictionAccess::Key(*copy) = RestrictionAccess::Key(*m_base);
    m_copy.reset(copy);
    // Language 0 uses the shared TabDict2; another language gets its own clone of TabDict1 in
    // order language + 1, so language 2 clones with 3. Without the dictionary flag m_dict stays
    // null and the clone's own order is used.
    if (order == 1 && CatalogueTableFlags.Has(CatDict)) {
        m_language = ViewMode() != 0 ? TextLanguage() : 0;
        if (m_language == 0) {
            m_dict = DialogTable<TDictTable>("TabDict2");
        } else if (auto *d1 = DialogTable<TDictTable>("TabDict1")) {
            m_dictCopy.reset(dynamic_cast<TDictTable *>(d1->Clone(m_language + 1)));
            m_dict = m_dictCopy.get();
        }
    }
    return true;
}

// Has to follow MakeOrder, which destroys the former source. The choice depends on m_dict and not
// on m_order, since alphabetic order also exists without a dictionary.
void TPartBrowseDlg::MakeSource() {
    auto read = [this] { return ReadRow(); };
    if (m_dict)
        m_source = std::make_unique<DictOrderSource>(GridTable(), m_dict, m_language, read);
    else
        m_source = std::make_unique<TableSource>(GridTable(), read);
    m_pager.SetSource(m_source.get());
}

// The first text is the row's key, manufacturer tab number, and the other four are the visible
// columns. A hidden number is blanked in its column but stays in the key, so the row can still be
// selected.
QStringList TPartBrowseDlg::ReadRow() {
    TCatalogueTable *t = GridTable();
    t->ReadRecord();
    const QString factNo = t->Text(1), number = t->Text(2);
    bool hidden = false;
    if (ViewMode() != 0) {
        if (m_kind == 80)
            hidden = static_cast<TPartTable *>(t)->hiddenNumber;
        else if (m_kind == 81)
            hidden = IsTrueFlag(t->Text(7));
        else if (auto *sse = DialogTable<TAssyTable>("TabSse1");
                 sse && sse->dbseek(factNo + QLatin1Char('\t') + number, 0, 0) && sse->ReadRecord())
            hidden = IsTrueFlag(sse->Text(7));
    }
    const int language = ViewMode() != 0 ? TextLanguage() : 0;
    return {factNo + QLatin1Char('\t') + number, factNo,
            hidden ? QString() : FormatByTemplate(number, factNo), t->Text(5).trimmed(),
            DescriptionAndSpec(t->Text(3), t->Text(4), language)};
}

void TPartBrowseDlg::Open() {
    if (m_kind == 81)
        setWindowTitle(LoadText(45202));
    else if (m_kind == 82)
        setWindowTitle(LoadText(45185));
    m_base = DialogTable<TCatalogueTable>(BaseName(m_kind, m_fromSearch));
    // Comes before the radio button is checked, because a failed clone sets m_order back to 0.
    if (m_order > 0)
        MakeOrder(m_order);
    m_orderButtons[m_order]->setChecked(true);
    if (!ShowInternalNumbers()) {
        m_orderButtons[2]->setEnabled(false);
        m_orderButtons[2]->hide();
    }
    SetupColumns(
        {LoadText(45076), LoadText(m_kind == 80 ? 45117 : 45010), InternalAliasText(), LoadText(45023)},
        {40, 100, 100, 300}, QStringLiteral("B%1").arg(m_kind));
    ComputeRowsPerPage();
    // The filter is set on the base object, which the grid shows directly only in order 0.
    m_descContains->setEnabled(m_order == 0 && !m_fromSearch);
    m_descContains->setVisible(m_order == 0 && !m_fromSearch);
    if (!m_base) {
        m_pager.LoadPage(false);
        return;
    }
    // The row the base object stands on now is where Quit puts it back.
    m_savedPosition = m_base->GetBookmark(&m_savedKey, &m_savedBookmark, &m_savedRow) != 0;
    bool onRow = false;
    TCatalogueTable *t = GridTable();
    // The start text is tried first and the first record next, so a text without a match still
    // opens on a filled page.
    if (m_order == 1 && m_dict)
        onRow = t->SeekDictPrefix(m_startText, m_dict, m_language) || t->FirstInDictOrder(m_dict, m_language);
    else
        onRow = (!m_startText.isEmpty() && t->dbseek(m_startText, 1, 0)) || t->recfirst();
    // Emptied so that the caller does not take its own start text for a choice.
    if (m_keyBuffer)
        m_keyBuffer->clear();
    MakeSource();
    m_pager.LoadPage(onRow);
}

bool TPartBrowseDlg::PositionOn(const QString &factNo, const QString &number, const QString &compared) {
    TCatalogueTable *t = GridTable();
    int ok = 0;
    // The full key leads straight to the record, so one seek decides.
    if (m_order == 0)
        return t->dbseek(factNo + QLatin1Char('\t') + number, 0, 0) && t->ReadRecord();
    if (m_dict)
        ok = t->SeekDictPrefix(compared, m_dict, m_language);
    else
        ok = t->dbseek(compared, 1, 1);
    // Several records can share a description or alias. The seek finds a first match, and the walk
    // goes on until manufacturer and number agree too; the step limit bounds it when the record
    // does not turn up.
    for (int steps = 0; ok && steps < 100000; ++steps) {
        t->ReadRecord();
        if (t->Text(1) == factNo && t->Text(2) == number)
            return true;
        ok = m_dict ? t->NextInDictOrder(m_dict, m_language) : t->recnext();
    }
    return false;
}

void TPartBrowseDlg::ChangeOrder(int order) {
    if (!m_fromSearch) {
        // Done before MakeOrder, which copies the base object's filter to the clone.
        ClearNavigationFilters();
        if (m_base)
            m_base->SetSecondaryFilter({});
    }
    if (order == m_order || !m_base) {
        m_descContains->setEnabled(m_order == 0 && !m_fromSearch);
        return;
    }
    // The row and its key are noted while the pager still has its old source.
    const int row = m_pager.CurrentRow();
    const QString key = m_pager.KeyOf(row);
    const int tab = int(key.indexOf(QLatin1Char('\t')));
    const QString factNo = key.left(tab), number = tab >= 0 ? key.mid(tab + 1) : QString();
    // The compared value of the noted row, in the new order.
    QString compared;
    if (!key.isEmpty() && m_base->dbseek(key, 0, 0) && m_base->ReadRecord()) {
        compared = m_base->Text(ComparedColumn(order));
        // In dictionary order the seek compares dictionary texts, so the field's content has to be
        // turned into its text first.
        if (order == 1 && CatalogueTableFlags.Has(CatDict))
            compared = GetDictText(compared, ViewMode() != 0 ? TextLanguage() : 0);
    }
    MakeOrder(order);
    m_orderButtons[m_order]->setChecked(true);
    MakeSource();
    const bool found = !key.isEmpty() && PositionOn(factNo, number, compared);
    if (!found) {
        const int ok = m_dict ? GridTable()->FirstInDictOrder(m_dict, m_language) : GridTable()->recfirst();
        m_pager.LoadPage(ok != 0);
    } else {
        // Back so that the row stays at the same grid row when possible.
        int back = 0;
        // For a record noted in grid row 5 this steps back four times. If only two steps succeed,
        // the page starts at the first record and the row appears in row 3.
        while (back < row - 1 && m_source->Prev())
            ++back;
        if (back < row - 1)
            m_source->First();
        m_pager.LoadPage(true);
        // Looked up by key because near the start of the table the row may have moved up.
        for (int r = 1; r <= m_grid->GetMaxRows(); ++r)
            if (m_pager.KeyOf(r) == key)
                m_pager.Highlight(r);
    }
    m_descContains->setEnabled(m_order == 0 && !m_fromSearch);
    m_descContains->setVisible(m_order == 0 && !m_fromSearch);
}

void TPartBrowseDlg::OnFind() {
    TCatalogueTable *t = GridTable();
    if (!t)
        return;
    bool found = false;
    if (m_order == 0) {
        ModalDialog<TFindPartDlg> find(this);
        find->manufacturer = CurrentManufacturer();
        if (find.DoModal() != IDOK)
            return;
        const QString number = find->number.trimmed();
        // An empty number looks for the manufacturer alone.
        found = number.isEmpty() ? t->dbseek(find->manufacturer, 1, 1)
                                 : t->dbseek(find->manufacturer + QLatin1Char('\t') + number, 1, 2);
    } else {
        int limit = 45;
        if (auto *pcs = DialogTable<TPartTable>("TabPcs1"))
            limit = (m_order == 1 ? pcs->descrSize : (m_order == 2 ? pcs->internoSize : pcs->partNoSize)) - 1;
        // With a dictionary the typed text is compared with dictionary texts, so their size sets
        // the limit and not that of the part's field.
        if (m_order == 1 && CatalogueTableFlags.Has(CatDict))
            if (auto *d = DialogTable<TDictTable>("TabDict1"))
                limit = d->DescriptionSize() - 1;
        QString value;
        ModalDialog<TInputBoxDlg> box(this, LoadText(45038), &value, limit + 1);
        if (box.DoModal() != IDOK)
            return;
        value = value.trimmed();
        found = m_dict ? t->SeekDictPrefix(value, m_dict, m_language) : t->dbseek(value, 1, 1);
    }
    if (found) {
        m_pager.LoadPage(true);
    } else {
        ShowMessageBox(LoadText(45152), MB_OK | MB_ICONEXCLAMATION);
        // The failed seek may have moved the table, so the pager returns it to the page still
        // shown.
        m_pager.BackToPageTop();
    }
}

void TPartBrowseDlg::OnDescContains() {
    if (m_fromSearch || m_order != 0 || !m_base)
        return;
    QString value;
    ModalDialog<TInputBoxDlg> box(this, LoadText(45027), &value, 91);
    if (box.DoModal() != IDOK || value.isEmpty())
        return;
    m_base->SetSecondaryFilter(value.toLower());
    // Tries the new filter at once. If no record passes, it is taken off again and the page in
    // view stays.
    if (!m_base->recfirst()) {
        m_base->SetSecondaryFilter({});
        ShowMessageBox(LoadText(49089), MB_OK | MB_ICONEXCLAMATION);
        m_pager.BackToPageTop();
        return;
    }
    m_pager.LoadPage(true);
}

void TPartBrowseDlg::OnSelect(int row) {
    const QString key = m_pager.KeyOf(row);
    if (key.isEmpty())
        return;
    // Set before the base class acts on the choice, so that the destructor does not move the table
    // back.
    m_selected = true;
    TBrowseDlgBase::OnSelect(row);
}
