/*
 * Runs the modal search for a part, assembly or top-level item and returns its key, an optional
 * revision and an optional table position. TRunSearchDlg copies the request into the dialog's
 * public fields; OnInitDialog puts them into the controls, and ReadFields takes them back before a
 * search. Seek looks for the typed text and answers 0 for nothing, 1 for a row it settles on and 2
 * when the user has to pick. On OK, accept closes on 1 and turns 2 into List, whose pick goes into
 * the controls and queues another accept. Seek and List put the restriction key on a shared table
 * and move the shared where-used target, so both have to be put back after the work.
 */
#include "dialogs/search_dlg.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_set_table.h"
#include "data/tables/part_table.h"
#include "data/tables/serv_link_table.h"
#include "data/where_used.h"
#include "dialogs/dialog_services.h"
#include "dialogs/find_part_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/restriction.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/table_browse_dlg.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/tab_fields.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"
#include "util/widgets/pic_edit.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSet>
#include <QVBoxLayout>

#include <memory>

namespace {

// Names the table that Seek searches for a target; List checks for rows on a separate set of names
// ending in 1. Values out of range are clamped, so 5 gives "TabProduct2".
const char *TargetName(int target) {
    static const char *const names[3] = {"TabPcs2", "TabSse2", "TabProduct2"};
    return names[std::clamp(target, 0, 2)];
}

// The column an order compares: 1 DESCR, 2 INTERNO, else the number.
int ComparedColumn(int order) {
    // Orders 0 and 3 both compare column 2, the number.
    return order == 1 ? 3 : (order == 2 ? 5 : 2);
}

// Case is ignored, and an empty prefix matches any text that is not null, so an empty search value
// accepts the row a seek lands on.
bool BeginsWith(const QString &text, const QString &prefix) {
    return text.startsWith(prefix, Qt::CaseInsensitive);
}

void SearchMessage(QWidget *, int id) {
    ShowMessageBox(LoadText(id), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL, LoadText(45151));
}

// Push buttons in a dialog are auto-default from the start and would take Enter while focused;
// switching that off leaves Enter to the Ok button.
QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    b->setAutoDefault(false);
    return b;
}

// A table copy released at the end of one seek.
template <class T> struct Released {
    // Close runs in the destructor body, before the pointer deletes the table. It may stay null,
    // because Seek sets up both guards before it knows whether a copy is needed.
    std::unique_ptr<T> t;
    ~Released() {
        if (t)
            t->Close();
    }
};

} // namespace

// One state for the whole process, created at the first call, so the values outlive any single
// dialog.
UserFieldSearchState &UserFieldSearchValues() {
    static UserFieldSearchState s;
    return s;
}

// A negative mode means no user-field search, and each row passes. Otherwise mode 0 compares the
// beginning, 1 the whole text, and other modes accept the value anywhere in the field; all three
// respect case. Empty values are skipped, so with a mode set and only empty values no row matches.
bool UserFieldSearchState::Matches(TDbTable *table) const {
    if (!table || mode < 0)
        return true;
    for (int i = 0; i < values.size(); ++i) {
        const QString &v = values[i];
        if (v.isEmpty())
            continue;
        QString field;
        // Value i belongs to column i + 3: values[0] is compared with column 3, values[2] with
        // column 5.
        table->GetColumnText(i + 3, field);
        const bool match = mode == 0 ? (!field.isEmpty() && field.startsWith(v))
                                     : (mode == 1 ? field == v : field.contains(v));
        // The values are alternatives: one match is enough to pass the row.
        if (match)
            return true;
    }
    return false;
}

// Returns 1 with the key filled, or 0 when nothing is to be shown. Both outputs are emptied first,
// so a caller that gets 0 finds no stale key. The request and the position can already have
// changed by then, since they are written before the revision choice, which can still end in a
// cancel.
int TRunSearchDlg(QWidget *parent, QString *key, QString *revision, SearchRequest *request,
                  SearchPosition *position, const QString *restriction) {
    if (key)
        key->clear();
    if (revision)
        revision->clear();
    if (!request)
        return 0;
    // The manufacturer passed in is replaced: order 0 starts from the current one, the other
    // orders start with none.
    request->manufacturer = request->order == 0 ? CurrentManufacturer() : QString();
    ModalDialog<TSearchDlg> dlg(parent, position, restriction);
    dlg->manufacturer = request->manufacturer;
    dlg->number = request->number;
    dlg->target = request->target;
    dlg->order = request->order;
    if (dlg.DoModal() != IDOK)
        return 0;
    // The key is built from these cut values, at most 4 characters of manufacturer and 90 of
    // number.
    request->manufacturer = dlg->manufacturer.left(4);
    request->number = dlg->number.left(90);
    request->target = dlg->target;
    request->order = dlg->order;
    request->fromCurrentAssembly = ViewMode() == 2 && dlg->currentAssemblyChecked ? 1 : 0;
    // One of the two is enough for a key; with both empty there is nothing to look up.
    if (request->number.isEmpty() && request->manufacturer.isEmpty())
        return 0;
    const QString joined = JoinFields2(request->manufacturer, request->number);
    // Cancel in the revision choice ends the search as Cancel in the dialog does: nothing is shown.
    if (revision && !ChooseRevision(parent, joined, revision))
        return 0;
    // Written only after the revision is settled, so a cancel there leaves the key empty.
    if (key)
        *key = joined;
    return 1;
}

// The restriction text is copied, and whether a pointer came at all is kept apart from it. An
// empty restriction is therefore not the same as none: it still turns on the set and assembly
// fallbacks in Seek.
TSearchDlg::TSearchDlg(QWidget *parent, SearchPosition *position, const QString *restriction)
    : TScaledFontDlg(kTemplateId, parent), m_position(position),
      m_restriction(restriction ? *restriction : QString()), m_hasRestriction(restriction != nullptr) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Search"));

    auto *targetBox = new TGroupBox(this);
    auto *targetRow = new QHBoxLayout(targetBox);
    auto *targetGroup = new QButtonGroup(this);
    const char *const targetTexts[3] = {"Parts", "Assemblies", "Top level"};
    for (int i = 0; i < 3; ++i) {
        m_targets[i] = new QRadioButton(QString::fromLatin1(targetTexts[i]), targetBox);
        SetControlId(m_targets[i], kTargetIds[i]);
        // The button's id in the group is the target value itself, so the click handler can store
        // it directly; the order buttons work the same way.
        targetGroup->addButton(m_targets[i], i);
        targetRow->addWidget(m_targets[i]);
    }
    auto *orderBox = new TGroupBox(QStringLiteral("Index / Order"), this);
    auto *orderRow = new QHBoxLayout(orderBox);
    auto *orderGroup = new QButtonGroup(this);
    const QString orderTexts[4] = {QStringLiteral("Manuf. / Numer."), QStringLiteral("Description"),
                                   QStringLiteral("Internal Code"), QStringLiteral("Numerical")};
    for (int i = 0; i < 4; ++i) {
        m_orders[i] = new QRadioButton(orderTexts[i], orderBox);
        SetControlId(m_orders[i], kOrderIds[i]);
        orderGroup->addButton(m_orders[i], i);
        orderRow->addWidget(m_orders[i]);
    }
    m_manuf = new QComboBox(this);
    SetControlId(m_manuf, kManufComboId);
    m_manufLabel = new QLabel(QStringLiteral("Manuf. Code"), this);
    SetControlId(m_manufLabel, kManufLabelId);
    m_manufList = Button(this, QStringLiteral("L&ist"), kManufListId);
    m_numberLabel = new QLabel(this);
    SetControlId(m_numberLabel, kNumberLabelId);
    m_number = new TPicEdit(this);
    SetControlId(m_number, kNumberId);
    m_number->SetPlainOnMisfit(AnyPicture());
    m_number->setMinimumWidth(260);
    auto *descLabel = new QLabel(QStringLiteral("Desc. contains"), this);
    SetControlId(descLabel, kDescLabelId);
    m_desc = new QLineEdit(this);
    SetControlId(m_desc, kDescId);
    m_desc->setMaxLength(90);
    m_currentAssembly = new QCheckBox(QStringLiteral("Search from Current Assembly"), this);
    SetControlId(m_currentAssembly, kCurrentAssemblyId);
    m_allCatalogues =
        new QCheckBox(QStringLiteral("Search in all databases under the \"Databases Root\" directory"), this);
    SetControlId(m_allCatalogues, kAllCataloguesId);
    auto *list = Button(this, QStringLiteral("&List"), kListId);
    m_userFields = Button(this, QStringLiteral("&User Defined Fields"), kUserFieldsId);
    m_serial = Button(this, QStringLiteral("&Serial No"), kSerialId);
    m_advanced = Button(this, QStringLiteral("&Advanced Search"), kAdvancedId);
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    // Ids 1 and 2 are the IDOK and IDCANCEL numbers of Windows dialogs.
    SetControlId(ok, 1);
    ok->setDefault(true);
    auto *cancel = Button(this, QStringLiteral("&Cancel"), 2);

    auto *fields = new QGridLayout;
    fields->addWidget(m_manufLabel, 0, 0);
    fields->addWidget(m_manuf, 0, 1);
    fields->addWidget(m_manufList, 0, 2);
    fields->addWidget(m_numberLabel, 1, 0);
    fields->addWidget(m_number, 1, 1, 1, 2);
    fields->addWidget(descLabel, 2, 0);
    fields->addWidget(m_desc, 2, 1, 1, 2);
    auto *side = new QVBoxLayout;
    for (QPushButton *b : {ok, cancel, list, m_userFields, m_serial, m_advanced})
        side->addWidget(b);
    side->addStretch();
    auto *left = new QVBoxLayout;
    left->addWidget(targetBox);
    left->addWidget(orderBox);
    left->addLayout(fields);
    left->addWidget(m_currentAssembly);
    left->addWidget(m_allCatalogues);
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(left, 1);
    layout->addLayout(side);

    connect(ok, &QPushButton::clicked, this, &TSearchDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TSearchDlg::reject);
    connect(list, &QPushButton::clicked, this, &TSearchDlg::List);
    connect(m_userFields, &QPushButton::clicked, this, &TSearchDlg::UserFieldSearch);
    connect(m_serial, &QPushButton::clicked, this, &TSearchDlg::SerialSearch);
    connect(m_advanced, &QPushButton::clicked, this, &TSearchDlg::AdvancedSearch);
    connect(m_manufList, &QPushButton::clicked, this, &TSearchDlg::OnManufList);
    // The new order must be stored first, because OrderChanged reads it for the picture, the
    // length limit and the visible fields.
    connect(orderGroup, &QButtonGroup::idClicked, this, [this](int id) {
        order = id;
        OrderChanged();
    });
    connect(targetGroup, &QButtonGroup::idClicked, this, [this](int id) {
        target = id;
        OrderChanged();
        m_number->setFocus();
    });
    // The activated signal comes only from a choice by the user. Code that sets the index, such as
    // SelectManufacturer and ShowItem, has to call SetPictureFor itself.
    connect(m_manuf, &QComboBox::activated, this, [this] { SetPictureFor(m_manuf->currentText()); });
}

// A part chosen in the criteria report comes back as UM_NAVIGATE and ends this dialog.
void TSearchDlg::AdvancedSearch() {
    ModalDialog<TPartCriteriaDlg> criteria(this, m_restriction);
    criteria.DoModal();
}

void TSearchDlg::OnInitDialog() {
    m_orders[2]->setText(InternalAliasText());
    const bool topLevels = ViewMode() == 2;
    m_currentAssembly->setVisible(topLevels);
    m_currentAssembly->setEnabled(topLevels);
    // With internal numbers hidden, order 2 falls back to 0; otherwise the checked button would be
    // one the user cannot see.
    if (!ShowInternalNumbers()) {
        m_orders[2]->hide();
        m_orders[2]->setEnabled(false);
        if (order == 2)
            order = 0;
    }
    m_manuf->clear();
    if (auto *fact = DialogTable<TManufTable>("TabFact"))
        for (int ok = fact->recfirst(); ok; ok = fact->recnext())
            if (fact->ReadRecord())
                m_manuf->addItem(fact->FactNo());
    // A current manufacturer missing from the table gives index -1, which leaves the box without a
    // selection, and SelectedManufacturer then returns an empty text.
    m_manuf->setCurrentIndex(m_manuf->findText(CurrentManufacturer()));
    m_userFields->setVisible(DialogTable("TabUserFields") != nullptr);
    m_serial->setVisible(CatalogueTableFlags.Has(CatSearchSn) && DialogTable("TabSearchSn1") != nullptr);
    m_targets[std::clamp(target, 0, 2)]->setChecked(true);
    m_orders[std::clamp(order, 0, 3)]->setChecked(true);
    m_number->SetPicture(AnyPicture());
    m_number->SetRawText(number);
    m_desc->setText(m_descContains);
    OrderChanged();
    // A manufacturer the caller gave stays in the field.
    if (order == 0 && !manufacturer.isEmpty() && m_manuf->findText(manufacturer) >= 0)
        SelectManufacturer(manufacturer);
    // Set a second time because OrderChanged empties the field when it leaves order 0. The box is
    // still enabled at a first opening, so starting in order 1 would otherwise lose the caller's
    // number.
    m_number->SetRawText(number);
    // The search over all databases is offered only for catalogues not on SQL and outside view
    // mode 2.
    const bool allOffered = !CatalogueSession.IsSql && !topLevels;
    m_allCatalogues->setVisible(allOffered);
    m_allCatalogues->setEnabled(allOffered);
    TranslateDialogTexts(this);
    m_number->setFocus();
}

// Empty when no row is selected; accept ends the dialog as cancelled in that case, and List
// refuses to start in order 0.
QString TSearchDlg::SelectedManufacturer() const {
    return m_manuf->currentIndex() >= 0 ? m_manuf->currentText() : QString();
}

QString TSearchDlg::NumberText() const {
    return m_number->GetRawText();
}

// Checking a button from code does not raise idClicked, so OrderChanged is called here directly.
// SetTarget needs the call for the same reason.
void TSearchDlg::SetOrder(int o) {
    order = std::clamp(o, 0, 3);
    m_orders[order]->setChecked(true);
    OrderChanged();
}

void TSearchDlg::SetTarget(int t) {
    target = std::clamp(t, 0, 2);
    m_targets[target]->setChecked(true);
    OrderChanged();
}

// Both places are set: OnInitDialog copies the member into the field, and ReadFields copies the
// field back, so the text holds whether this is called before or after the dialog opens.
void TSearchDlg::SetDescContains(const QString &text) {
    m_descContains = text;
    m_desc->setText(text);
}

void TSearchDlg::SetAllCatalogues(bool on) {
    m_allCatalogues->setChecked(on);
}

bool TSearchDlg::AllCatalogues() const {
    return m_allCatalogues->isChecked();
}

// Only the characters typed at input positions count.
QString TSearchDlg::NormalisedNumber() {
    // The result is the text read here with outer blanks removed; the picture changes below act on
    // the control alone and end with its former picture.
    const QString raw = m_number->GetRawText();
    const QString picture = m_number->GetPicture();
    m_number->SetPicture(AnyPicture());
    m_number->SetRawText(raw);
    m_number->SetPicture(picture);
    m_number->SetRawText(raw);
    return raw.trimmed();
}

// Brings the public fields up to date with the controls. The manufacturer box keeps its row while
// hidden, so manufacturer is filled in orders 1 to 3 as well, although OrderChanged emptied it.
void TSearchDlg::ReadFields() {
    for (int i = 0; i < 3; ++i)
        if (m_targets[i]->isChecked())
            target = i;
    for (int i = 0; i < 4; ++i)
        if (m_orders[i]->isChecked())
            order = i;
    manufacturer = SelectedManufacturer();
    number = NormalisedNumber();
    m_descContains = m_desc->text();
    currentAssemblyChecked = m_currentAssembly->isChecked();
}

void TSearchDlg::SetPictureFor(const QString &code) {
    // The raw text is taken before the picture changes and entered again at the end, so the same
    // characters are laid out under the new picture.
    const QString raw = m_number->GetRawText();
    m_number->SetPicture(order == 0 ? ManufacturerPicture(code, AnyPicture()) : AnyPicture());
    // A number typed for another maker stays as typed.
    if (!m_number->Fits(raw))
        m_number->SetPicture(AnyPicture());
    m_number->SetRawText(raw);
}

// A code that is not in the box leaves it without a selection; ShowItem adds such a code first.
void TSearchDlg::SelectManufacturer(const QString &code) {
    m_manuf->setCurrentIndex(m_manuf->findText(code));
    SetPictureFor(code);
}

// The limit is the field size less one: a partNoSize of 31 allows 30 characters. Descriptions take
// the dictionary's size when the catalogue has one, else the part table's. The part table supplies
// the sizes for all three targets, and without it the limit stays 45.
void TSearchDlg::SetLimitAndCase() {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    int limit = 45;
    if (order == 1) {
        limit = pcs ? pcs->descrSize - 1 : 45;
        if (CatalogueTableFlags.Has(CatDict))
            if (auto *dict = DialogTable<TDictTable>("TabDict1"))
                limit = dict->DescriptionSize() - 1;
    } else if (pcs) {
        limit = pcs->partNoSize - 1;
    }
    // A size of 0 or 1 would give a limit below 1 and leave a field that accepts no typing.
    m_number->setMaxLength(std::max(1, limit));
    // Upper case except for descriptions.
    m_number->setProperty("upperCase", order != 1);
    // Text already in the field is converted too: "bolt" typed as a description becomes "BOLT" on
    // going to order 2.
    if (order != 1)
        m_number->SetRawText(m_number->GetRawText().toUpper());
}

// Fits the number field and the manufacturer controls to the order. Whether the manufacturer box
// is enabled tells which kind of order was on before: enabled means order 0. The number is emptied
// only when crossing between order 0 and the rest, so a change among 1, 2 and 3 or of the target
// keeps it. The enabled states must therefore change after the test.
void TSearchDlg::OrderChanged() {
    const QString selected = SelectedManufacturer();
    manufacturer = selected.isEmpty() ? CurrentManufacturer() : selected;
    SetLimitAndCase();
    if (order == 0) {
        if (!m_manuf->isEnabled())
            m_number->SetRawText(QString());
        manufacturer = CurrentManufacturer();
        SetPictureFor(manufacturer);
        for (QWidget *w : {static_cast<QWidget *>(m_manuf), static_cast<QWidget *>(m_manufList),
                           static_cast<QWidget *>(m_manufLabel)}) {
            w->setVisible(true);
            w->setEnabled(true);
        }
        m_numberLabel->setText(LoadText(45117));
    } else {
        if (m_manuf->isEnabled())
            m_number->SetRawText(QString());
        manufacturer.clear();
        m_number->SetPicture(AnyPicture());
        m_manuf->setEnabled(false);
        m_manufList->setEnabled(false);
        m_manuf->setVisible(false);
        m_manufList->setVisible(false);
        m_manufLabel->setVisible(false);
        m_numberLabel->setText(order == 1 ? LoadText(45023)
                                          : (order == 2 ? InternalAliasText() : LoadText(45117)));
    }
    m_number->setFocus();
}

void TSearchDlg::OnManufList() {
    auto *fact = DialogTable<TManufTable>("TabFact");
    if (!fact || !fact->recfirst()) {
        ShowMessageBox(LoadText(45078), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    QString code;
    ModalDialog<TTableBrowseDlg> browse(this, TTableBrowseDlg::kManufacturers, &code, 0);
    browse.DoModal();
    // The browse is a child of this dialog, so when it has been destroyed this dialog may be gone
    // too, and no member may be touched.
    if (!browse)
        return; // went with its parent
    // An empty code means nothing was picked, and the present selection stays.
    if (!code.isEmpty())
        SelectManufacturer(code);
    m_number->setFocus();
}

// Puts an item into the controls, from where accept reads the final answer. A manufacturer missing
// from the box is added, or it could not be selected. The number comes last because SetPictureFor
// enters the old text again.
void TSearchDlg::ShowItem(const QString &factNo, const QString &num) {
    const int i = m_manuf->findText(factNo);
    if (i < 0 && !factNo.isEmpty())
        m_manuf->addItem(factNo);
    m_manuf->setCurrentIndex(m_manuf->findText(factNo));
    SetPictureFor(factNo);
    m_number->SetRawText(num);
}

// The call is queued, so accept runs from the event loop after List or the message handler has
// returned, not inside them. Qt drops it if the dialog is destroyed first.
void TSearchDlg::PostOk() {
    QMetaObject::invokeMethod(this, &TSearchDlg::accept, Qt::QueuedConnection);
}

qintptr TSearchDlg::OnAppMessage(const AppMessageEvent &event) {
    if (event.msg() != UM_NAVIGATE)
        return MessageTarget::OnAppMessage(event);
    // The message text is a part's manufacturer and number, so the dialog is switched to parts in
    // order 0. OrderChanged has to run before ShowItem, because it can empty the number and sets
    // the current manufacturer's picture.
    order = 0;
    target = 0;
    m_orders[0]->setChecked(true);
    m_targets[0]->setChecked(true);
    OrderChanged();
    ShowItem(FirstField(event.text()), SecondField(event.text()));
    // Lets accept close the dialog even when the following Seek does not answer 1.
    m_chosen = true;
    PostOk();
    return 1;
}

TCatalogueTable *TSearchDlg::TargetTable(int t) const {
    return DialogTable<TCatalogueTable>(TargetName(t));
}

// A ticked box takes precedence over the restriction given to the constructor.
QString TSearchDlg::RestrictionKey() const {
    // The box as it is now, never a copy taken at an earlier OK or List.
    return m_currentAssembly->isChecked() ? ViewerItemKey() : m_restriction;
}

// The key is set only when the constructor was given a restriction and the target is not top
// level; a ticked box alone is not enough. In the other cases it is cleared, so that a key from an
// earlier search cannot filter this one.
void TSearchDlg::SetRestriction(TCatalogueTable *table) {
    if (m_hasRestriction && target != 2)
        RestrictionAccess::Set(*table, RestrictionKey());
    else
        RestrictionAccess::Key(*table).clear();
}

// List calls this after a pick. The drawing and link tables are touched only when they have
// applicability columns.
void TSearchDlg::ClearApplicability() {
    if (auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1"))
        lines->filter.Clear();
    if (auto *draw = DialogTable<TAssyDrawTable>("TabSseDraw"); draw && SseDrawHasApplicabilityColumns)
        draw->filter.Clear();
    if (auto *links = DialogTable<TServLinkTable>("TabServLink"); links && ServLinkHasApplicability)
        links->filter.Clear();
}

// The typed part is a member of a set: the first set that a structure line uses, climbing through
// sets of sets. A set that contains itself through other sets ends the climb.
int TSearchDlg::SetClimb(const QString &factNo, const QString &num) {
    // Both tables are shared, so the search key put on each is reset after use, on the failing
    // paths too.
    auto *sets = DialogTable<TPartSetTable>("TabSets2");
    auto *lines = DialogTable<TAssyPartTable>("TabPcsSse2");
    if (!sets || !lines)
        return 0;
    QString memberFact = factNo, memberNo = num;
    QSet<QString> visited;
    // Each turn follows the first set row of the member. If part P is in set S1, S1 is in S2 and
    // only S2 stands on a structure line, the second turn shows S2.
    for (int depth = 0; depth < TWhereUsed::DepthLimit; ++depth) {
        sets->ResetSearch();
        sets->SetSearchKey2(memberFact, memberNo);
        if (!sets->recfirst() || !sets->ReadRecord()) {
            sets->ResetSearch();
            return 0;
        }
        const QString setFact = sets->FactNo(), setNo = sets->PartNo();
        sets->ResetSearch();
        const QString setKey = JoinFields2(setFact, setNo);
        // The typed item is not entered at the start: with P in S and S in P the sets seen are S,
        // P and S again, and the third turn ends the climb.
        if (visited.contains(setKey))
            return 0;
        visited.insert(setKey);
        lines->ResetSearch();
        lines->SetSearchKey2(setFact, setNo);
        const bool used = lines->recfirst() != 0;
        lines->ResetSearch();
        if (used) {
            ShowItem(setFact, setNo);
            return 1;
        }
        memberFact = setFact;
        memberNo = setNo;
    }
    return 0;
}

// Tries the typed assembly itself first, which counts only if IsKindT holds. Otherwise it looks
// for a structure line that has it as child and shows that line's own FACTNO and PCS_NO instead.
// Returns 1 when an item was put into the controls.
int TSearchDlg::AssemblyFallback(const QString &factNo, const QString &num) {
    auto *sse = DialogTable<TAssyTable>("TabSse2");
    if (sse && sse->dbseek(JoinFields2(factNo, num), 0, 0) && sse->ReadRecord() && sse->IsKindT()) {
        ShowItem(sse->FactNo(), sse->AssyNo());
        return 1;
    }
    auto *lines = DialogTable<TAssyPartTable>("TabPcsSse2");
    if (!lines)
        return 0;
    lines->ResetSearch();
    lines->SetSearchKey2(factNo, num);
    int result = 0;
    for (int ok = lines->recfirst(); ok; ok = lines->recnext()) {
        if (!lines->ReadRecord())
            break;
        // The search key alone is not relied on: both child columns must equal the typed values,
        // case included, and other rows are passed over.
        if (lines->FACTNOCHIL.Text() == factNo && lines->ASSY_NO.Text() == num) {
            ShowItem(lines->FACTNO.Text(), lines->PCS_NO.Text());
            result = 1;
            break;
        }
    }
    lines->ResetSearch();
    return result;
}

// Returns 0 for nothing found, 1 for a row to take and 2 when a list is needed. With listFlag 1,
// from List, orders 1 to 3 outside a dictionary only check that a row exists; with 0, from accept,
// they also look for a second match. A missing table returns 0 without a message.
int TSearchDlg::Seek(int listFlag) {
    ReadFields();
    const bool dictionary = CatalogueTableFlags.Has(CatDict);
    const int language = ViewMode() != 0 ? TextLanguage() : 0;
    const QString factNo = manufacturer;
    const QString value = number;
    // The current manufacturer moves even if the search then finds nothing.
    if (!factNo.isEmpty())
        SetCurrentManufacturer(factNo);
    TCatalogueTable *table = TargetTable(target);
    if (!table)
        return 0;
    // Kept in lower case; List compares against the same form to see whether the filter is already
    // in place.
    table->SetSecondaryFilter(m_descContains.toLower());
    // The restriction's where-used test moves the shared where-used target: put it back after.
    const QString whereUsedBefore = WhereUsed.Target();
    SetRestriction(table);
    // True after a pick from a list in orders 1 to 3. The item is then known by manufacturer and
    // number, so it is sought by key and the ordered copy is only brought onto it.
    const bool listMode = m_chosen && order > 0;

    Released<TCatalogueTable> copy;
    Released<TDictTable> dictCopy;
    TDictTable *dict = nullptr;
    // Once the restriction is set, each return has to go through here, or the key would stay on
    // the shared table and filter later users of it.
    auto finish = [&](int result) {
        RestrictionAccess::Key(*table).clear();
        if (WhereUsed.Target() != whereUsedBefore)
            WhereUsed.SetTarget(whereUsedBefore);
        return result;
    };
    if (order > 0) {
        copy.t.reset(dynamic_cast<TCatalogueTable *>(table->Clone(order)));
        if (!copy.t)
            return finish(0);
        // The ordered copy has to pass the same rows as the table, so filter and restriction are
        // both set before its first seek.
        copy.t->SetSecondaryFilter(table->SecondaryFilter());
        RestrictionAccess::Key(*copy.t) = RestrictionAccess::Key(*table);
        if (dictionary) {
            if (language == 0) {
                dict = DialogTable<TDictTable>("TabDict2");
            } else if (auto *d1 = DialogTable<TDictTable>("TabDict1")) {
                // The argument is the language plus one: language 2 asks for Clone(3). Language 0
                // uses the shared TabDict2 and needs no copy.
                dictCopy.t.reset(dynamic_cast<TDictTable *>(d1->Clone(language + 1)));
                dict = dictCopy.t.get();
            }
            if (!dict)
                return finish(0);
        }
    }
    int result = 0;
    TCatalogueTable *found = nullptr;
    if (order > 0 && !listMode) {
        TCatalogueTable *c = copy.t.get();
        const int col = ComparedColumn(order);
        if (order == 1 && dictionary) {
            // The description is looked up through the dictionary, so rows are compared by their
            // translated text. For "BOLT", a first row "Bolt M6" gives 2, "Bolt" followed by
            // another "Bolt" gives 2, and "Bolt" followed by "Bolt M6" gives 1.
            if (c->SeekDictPrefix(value, dict, language) && c->ReadRecord()) {
                result = 1;
                const QString text = GetDictText(c->Text(3), language);
                if (text.compare(value, Qt::CaseInsensitive) != 0) {
                    result = 2;
                } else if (c->NextInDictOrder(dict, language) && c->ReadRecord() &&
                           GetDictText(c->Text(3), language).compare(value, Qt::CaseInsensitive) == 0) {
                    result = 2;
                } else {
                    // The look at the next row moved the copy; seek back so that ShowItem and the
                    // bookmark get the matching row.
                    c->SeekDictPrefix(value, dict, language);
                    c->ReadRecord();
                }
            }
        } else if (c->dbseek(value, 1, 1) && c->ReadRecord() && BeginsWith(c->Text(col).trimmed(), value)) {
            // The seek may land beyond the value, hence the test of the beginning. One row with
            // that beginning is enough here: for "123", "1234" followed by "1240" gives 1,
            // followed by "1235" it gives 2.
            result = 1;
            if (listFlag == 0) {
                if (c->recnext() && c->ReadRecord() && BeginsWith(c->Text(col).trimmed(), value))
                    result = 2;
                // Back to the first match after the look ahead, whatever that look found.
                c->dbseek(value, 1, 1);
                c->ReadRecord();
            }
        }
        // Replaces the typed description or code with the row's manufacturer and number, which is
        // what the caller receives.
        if (result == 1 && listFlag == 0)
            ShowItem(c->Text(1), c->Text(2));
        if (result > 0)
            found = c;
    } else {
        // The exact row first: it is the first row at or after the key when it exists, and an
        // equality seek is cheap on every back end.
        const QString seekKey = JoinFields2(factNo, value);
        // A direct hit counts only when RecordFilter gives 0 for the row; otherwise the seek at or
        // after the key decides.
        const bool exact = !value.isEmpty() && table->dbseek(seekKey, 0, 0) && table->ReadRecord() &&
                           table->Text(1) == factNo && table->Text(2) == value && table->RecordFilter() == 0;
        if ((exact || (table->dbseek(seekKey, 1, 0) && table->ReadRecord())) &&
            table->Text(1).compare(factNo, Qt::CaseInsensitive) == 0 && BeginsWith(table->Text(2), value)) {
            // For "123", the row "123" gives 1 and the row "1234" gives 2. The row after it is not
            // looked at.
            result = table->Text(2).compare(value, Qt::CaseInsensitive) == 0 ? 1 : 2;
            if (result == 1)
                ShowItem(table->Text(1), table->Text(2));
        } else {
            result = 0;
            // For a list, any row in the table will do, so the browse opens even when nothing
            // begins with the typed number. The fallbacks below then run only if this fails too.
            if (listFlag == 1 && table->recfirst())
                result = 2;
            if (m_hasRestriction && result == 0) {
                if (target == 0)
                    result = SetClimb(factNo, value);
                else if (target == 1)
                    result = AssemblyFallback(factNo, value);
            }
        }
        found = table;
        // The ordered copy onto the same row.
        if (listMode && result > 0 && copy.t) {
            TCatalogueTable *c = copy.t.get();
            table->ReadRecord();
            const QString f = table->Text(1), n = table->Text(2);
            const int col = ComparedColumn(order);
            const QString compared = table->Text(col);
            // Several rows can share one description, so the copy starts at the first with the
            // same text and steps on until manufacturer, number and text all agree.
            int ok = dict ? c->SeekDictPrefix(GetDictText(compared, language), dict, language)
                          : c->dbseek(compared, 0, 1);
            for (; ok; ok = dict ? c->NextInDictOrder(dict, language) : c->recnext()) {
                c->ReadRecord();
                if (c->Text(1) == f && c->Text(2) == n && c->Text(col) == compared)
                    break;
            }
            found = c;
        }
    }
    // List shows no message of its own when this returns 0, so the user is told here for both
    // callers.
    if (result == 0)
        SearchMessage(this, 45152);
    if (m_position && result > 0 && found)
        found->GetBookmark(&m_position->key, &m_position->bookmark, &m_position->row);
    return finish(result);
}

void TSearchDlg::List() {
    ReadFields();
    if (SelectedManufacturer().isEmpty() && order == 0)
        return;
    // With nothing selected and nothing typed there is no row to look for, and the browse opens
    // without a seek.
    const bool sought = !manufacturer.isEmpty() || !number.isEmpty();
    if (sought && Seek(1) == 0)
        return;
    QString start = order == 0 ? JoinFields2(manufacturer, number) : number;
    static const char *const nav[3] = {"TabPcs1", "TabSse1", "TabProduct1"};
    static const int empty[3] = {45113, 45005, 45189};
    auto *navTable = DialogTable<TCatalogueTable>(nav[target]);
    TCatalogueTable *search = TargetTable(target);
    // A current record or a first one proves that the table has rows; otherwise the message for
    // this target is shown.
    if (!navTable || !search || (!navTable->ReadRecord() && !navTable->recfirst())) {
        ShowMessageBox(LoadText(empty[target]), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return;
    }
    // The seek has just set this filter on the same table: the rows it found for it stand, and are not
    // looked for again over the whole table.
    if (!sought || search->SecondaryFilter() != m_descContains.toLower())
        search->SetSecondaryFilter(m_descContains.toLower());
    const QString whereUsedBefore = WhereUsed.Target();
    // Seek took its restriction off again when it finished, so the browse needs it set anew.
    if (target != 2)
        SetRestriction(search);
    // In ASCII "!" comes directly after the space, so as a start key it lies beyond empty and
    // blank codes.
    if (start.isEmpty() && order == 2)
        start = QStringLiteral("!");
    QString key = start;
    {
        // Targets 0, 1 and 2 open the browse with 180, 181 and 182. The key goes in as the
        // starting point and comes back as the picked item, or empty when nothing was picked.
        ModalDialog<TPartBrowseDlg> browse(this, 180 + target, &key, order);
        browse.DoModal();
        if (!browse)
            return; // went with its parent
    }
    RestrictionAccess::Key(*search).clear();
    if (WhereUsed.Target() != whereUsedBefore)
        WhereUsed.SetTarget(whereUsedBefore);
    if (key.isEmpty()) {
        m_number->setFocus();
        return;
    }
    ShowItem(FirstField(key), SecondField(key));
    // Set before the queued accept, whose Seek then works in list mode for orders 1 to 3 and
    // closes whatever it returns.
    m_chosen = true;
    ClearApplicability();
    PostOk();
}

// Ends the dialog only with a settled item. On 0 without an earlier pick it stays open, with the
// message from Seek already shown; on 2 it hands over to List, which queues another accept after a
// pick.
void TSearchDlg::accept() {
    ReadFields();
    EndWhereUsedBrowsing();
    // A search without a selected manufacturer ends as a cancel, in all orders.
    if (SelectedManufacturer().isEmpty()) {
        reject();
        return;
    }
    manufacturer = SelectedManufacturer();
    // The visibility test matters because a hidden box can still be ticked. Any answer but 1 keeps
    // the dialog open.
    if (m_allCatalogues->isVisible() && m_allCatalogues->isChecked()) {
        const int r = SearchAllCatalogues();
        if (r != 1)
            return;
    }
    const int result = Seek(0);
    if (result == 2 && !m_chosen) {
        List();
        return;
    }
    if (result == 1 || m_chosen) {
        // Read again because Seek may have put another item into the controls: "123" typed in
        // order 3 can have become "1234".
        number = NormalisedNumber();
        manufacturer = SelectedManufacturer();
        TScaledFontDlg::accept();
    }
}

// Empties the number in the control and in the field, so no half-typed text is left as a result.
void TSearchDlg::reject() {
    m_number->SetPicture(AnyPicture());
    m_number->SetRawText(QString());
    number.clear();
    TScaledFontDlg::reject();
}
