/*
 * Fills and runs a modeless window about one part. Reload requests arrive through ShowPartDetail
 * or as a UM_NAVIGATE event and meet in OnReload, which first gets a row, then clears the widgets
 * and fills them again from m_row. The row is either copied from the viewer's selection or built
 * by BuildFromPart from the shared parts table. The button handlers work on m_partKey and m_row,
 * and those that let the user pick another part call OnReload again with the choice. The
 * manufacturer's own user-field table is kept between reloads and published through ManufSpecTable
 * while it is open.
 */
#include "dialogs/part_detail_dlg.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/remarks_table.h"
#include "data/tables/user_field_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/relation_list_rows.h"
#include "dialogs/relation_list_services.h"
#include "dialogs/user_fields_dlg.h"
#include "platform/app_globals.h"
#include "platform/ini_file.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "platform/widgets/modal_dialog.h"
#include "util/viewer_link.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QShowEvent>

#include <map>

// Does not own the table: it points at the one held by the screen's m_manufTable, so it has to be
// set to null before that table is destroyed or replaced.
TUserFieldTable *ManufSpecTable = nullptr;

namespace {

const QChar kTab = QLatin1Char('\t');
// A QPointer turns null by itself when the owner destroys the dialog, so PartDetailScreen never
// returns a dangling pointer.
QPointer<TPartDetailDlg> Screen;

QString Prefix() {
    return CatalogueSession.SchemaPrefix;
}

// Which catalogue is open: a table object made for another one is made again.
QString CatalogueIdentity() {
    // The addresses of the database handle and of the two shared tables are part of the text, so
    // reopening under the same prefix with other objects also counts as another catalogue.
    // PrepareManufacturerTable compares this text with the one it stored.
    return CatalogueSession.SchemaPrefix + QLatin1Char('|') + QString::number(CatalogueSession.IsSql) +
           QLatin1Char('|') + QString::number(quintptr(DbHandle(0))) + QLatin1Char('|') +
           QString::number(CatalogueSession.Connected) + QLatin1Char('|') +
           QString::number(quintptr(DialogTable("TabPcs1"))) + QLatin1Char('|') +
           QString::number(quintptr(DialogTable("TabFact")));
}

QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // In a QDialog a push button is auto-default unless told otherwise, and Enter would then press
    // one of them.
    b->setAutoDefault(false);
    return b;
}

QLineEdit *ReadOnlyEdit(QWidget *parent, int id) {
    auto *e = new QLineEdit(parent);
    SetControlId(e, id);
    e->setReadOnly(true);
    return e;
}

void Enable(QWidget *w, bool on) {
    w->setEnabled(on);
}
void ShowEnable(QWidget *w, bool on) {
    w->setVisible(on);
    w->setEnabled(on);
}

QString Ini() {
    // The look-up ignores case because the file may be stored under another spelling. When nothing
    // is found the plain path is returned, so callers get a usable path in both cases.
    const QString found = FindFileNoCase(ProgramFolder + QLatin1Char('/') + IniFileName);
    return found.isEmpty() ? ProgramFolder + QLatin1Char('/') + IniFileName : found;
}

// The viewer's table of the manufacturer part-type names (A to D), for the manufacturer it holds.
struct ManufacturerTypes {
    QString factNo;
    QStringList names;
};
ManufacturerTypes &HeldTypes() {
    // One set of names is held for the whole program, so showing further parts of the same
    // manufacturer does not read the ini file again.
    static ManufacturerTypes held;
    return held;
}

QString PartTypeName(int type) {
    return RelationHost().PartTypeName(type);
}

// Reads the four names together when the manufacturer changes. The size test forces the first
// read, when the held number is still empty and could equal an empty factNo. Letter 'B' gives
// index 1; a letter outside A to D gives an index that value() answers with an empty string.
QString ManufacturerTypeName(const QString &factNo, QChar letter) {
    ManufacturerTypes &held = HeldTypes();
    if (held.factNo != factNo || held.names.size() != 4) {
        held.factNo = factNo;
        held.names.clear();
        for (char c = 'A'; c <= 'D'; ++c)
            held.names << IniGetString(Ini(), QStringLiteral("UserOptions"),
                                       QStringLiteral("%1PartType%2").arg(factNo, QChar::fromLatin1(c)),
                                       QString(), 80);
    }
    return held.names.value(letter.unicode() - 'A');
}

// The user-fields dialog asks for the manufacturer's own table by this name while Fmore runs it.
class OwnTableScope : public DialogTables {
public:
    TDbTable *Table(const char *name) override {
        // The view compares the characters of the name; comparing the two pointers would depend on
        // where the literals are stored. Other names go on to the service that was in place
        // before.
        if (QByteArrayView(name) == "TabOwnUserFields")
            return ManufSpecTable;
        return previous.Table(name);
    }

private:
    // Must stay declared before installed. Members are initialised in declaration order, so this
    // takes the earlier service; the other way round it would refer to this object and Table would
    // call itself without end.
    DialogTables &previous = Service<DialogTables>::Get();
    ScopedService<DialogTables> installed{this};
};

} // namespace

// Reads the ini key made of "PartType" and the number, so type 3 is looked up as "PartType3". A
// missing key gives an empty name.
QString PartTypeNameFromIni(int type) {
    return IniGetString(Ini(), QStringLiteral("UserOptions"), QStringLiteral("PartType%1").arg(type),
                        QString(), 80);
}

TPartDetailDlg *PartDetailScreen() {
    return Screen.data();
}

TPartDetailDlg *CreatePartDetailScreen(QWidget *drawingView) {
    auto *dlg = new TPartDetailDlg(drawingView);
    // Closing must not delete the window: Screen and the owner go on using the same object, and
    // its loaded state is kept while it is hidden.
    dlg->setAttribute(Qt::WA_DeleteOnClose, false);
    Screen = dlg;
    return dlg;
}

void ShowPartDetail(int wParam, int lParam, const QString &text) {
    TPartDetailDlg *dlg = PartDetailScreen();
    if (!dlg)
        return;
    // Only the requests 2 and 5 bring up a hidden screen. Other values reload it where it is, so
    // its data is already current when the user opens it.
    if ((lParam == 2 || lParam == 5) && !dlg->isVisible())
        dlg->show();
    dlg->OnReload(wParam, lParam, text);
}

TPartDetailDlg::TPartDetailDlg(QWidget *owner) : TScaledFontDlg(kTemplateId, owner) {
    SetControlId(this, kTemplateId);
    setModal(false);
    setWindowTitle(QStringLiteral("Parts - detailed data screen"));
    m_ref = ReadOnlyEdit(this, kRefId);
    m_qty = ReadOnlyEdit(this, kQtyId);
    m_manuf = new QLabel(this);
    SetControlId(m_manuf, kManufId);
    m_partNo = ReadOnlyEdit(this, kPartNoId);
    m_descr = ReadOnlyEdit(this, kDescrId);
    m_type = ReadOnlyEdit(this, kTypeId);
    m_internal = ReadOnlyEdit(this, kInternalId);
    m_internalLabel = new QLabel(this);
    SetControlId(m_internalLabel, kInternalLabelId);
    m_remarks = new QPlainTextEdit(this);
    SetControlId(m_remarks, kRemarksId);
    m_remarks->setReadOnly(true);
    m_remarks->setFixedHeight(70);
    m_interfaceData = new QPlainTextEdit(this);
    m_interfaceData->setObjectName(QStringLiteral("InterfaceData"));
    m_interfaceData->setReadOnly(true);
    m_interfaceData->setFixedHeight(70);
    m_interfaceData->hide();
    m_assembly = new QCheckBox(QStringLiteral("Assembly"), this);
    m_notPurchasable = new QCheckBox(QStringLiteral("Not Purchasable"), this);
    m_notInAssy = new QCheckBox(QStringLiteral("Not in Assy"), this);
    SetControlId(m_assembly, kAssemblyId);
    SetControlId(m_notPurchasable, kNotPurchasableId);
    SetControlId(m_notInAssy, kNotInAssyId);
    // The boxes only show the row's state. Ignoring the mouse keeps them from being toggled by a
    // click while they keep the look of enabled boxes, which disabling them would change.
    for (QCheckBox *c : {m_assembly, m_notPurchasable, m_notInAssy})
        c->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_goto = Button(this, QStringLiteral("&Go to"), kGotoId);
    m_close = Button(this, QStringLiteral("&Close"), kCloseId);
    m_more = Button(this, QStringLiteral("&More"), kMoreId);
    m_fmore = Button(this, QStringLiteral("&Fmore"), kFmoreId);
    m_text = Button(this, QStringLiteral("&Text"), kTextId);
    m_xref = Button(this, QStringLiteral("&X Ref"), kXrefId);
    m_add = Button(this, QStringLiteral("&Add To Shopping List"), kAddId);
    m_interface = Button(this, QStringLiteral("&Interface"), kInterfaceId);
    m_setMembers = Button(this, QStringLiteral("&Set Members"), kSetMembersId);
    m_recommended = Button(this, QStringLiteral("Recommended Parts"), kRecommendedId);
    // These start hidden because their use depends on the part; OnReload shows them when the row
    // calls for it.
    for (QPushButton *b : {m_more, m_fmore, m_add})
        ShowEnable(b, false);
    Enable(m_setMembers, false);
    Enable(m_recommended, false);

    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("Ref. No"), m_ref);
    form->addRow(QStringLiteral("Quantity"), m_qty);
    form->addRow(QStringLiteral("Manuf."), m_manuf);
    form->addRow(QStringLiteral("Part No"), m_partNo);
    form->addRow(QStringLiteral("Description"), m_descr);
    form->addRow(QStringLiteral("Type"), m_type);
    form->addRow(m_internalLabel, m_internal);
    auto *checks = new QHBoxLayout;
    for (QCheckBox *c : {m_assembly, m_notPurchasable, m_notInAssy})
        checks->addWidget(c);
    auto *row1 = new QHBoxLayout, *row2 = new QHBoxLayout, *row3 = new QHBoxLayout;
    for (QPushButton *b : {m_goto, m_text, m_xref, m_setMembers})
        row1->addWidget(b);
    for (QPushButton *b : {m_recommended, m_more, m_fmore})
        row2->addWidget(b);
    for (QPushButton *b : {m_add, m_interface, m_close})
        row3->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(m_remarks);
    layout->addWidget(m_interfaceData);
    layout->addLayout(checks);
    layout->addLayout(row1);
    layout->addLayout(row2);
    layout->addLayout(row3);
    resize(460, 420);

    connect(m_close, &QPushButton::clicked, this, [this] { CloseByUser(); });
    connect(m_goto, &QPushButton::clicked, this, [this] { OnGoto(); });
    connect(m_add, &QPushButton::clicked, this, [this] { OnAdd(); });
    connect(m_text, &QPushButton::clicked, this, [this] { OnText(); });
    connect(m_xref, &QPushButton::clicked, this, [this] { OnXref(); });
    connect(m_setMembers, &QPushButton::clicked, this, [this] { OnSetMembers(); });
    connect(m_recommended, &QPushButton::clicked, this, [this] { OnRecommended(); });
    connect(m_interface, &QPushButton::clicked, this, [this] { OnInterface(); });
    connect(m_more, &QPushButton::clicked, this, [this] { OnMore(0); });
    connect(m_fmore, &QPushButton::clicked, this, [this] { OnMore(1); });
    // Has to come last, since it writes into the labels and buttons made above. Called from a
    // constructor, it runs this class's version even if a class were derived from it.
    OnInitDialog();
}

void TPartDetailDlg::SetInterfaceData(const QString &text) {
    m_interfaceData->setPlainText(text);
    m_interfaceData->setVisible(!text.isEmpty());
}

TPartDetailDlg::~TPartDetailDlg() {
    // The members are destroyed after this body, so the global pointer is withdrawn here, while
    // the table still exists. The comparison leaves the pointer alone when it belongs to another
    // screen.
    if (ManufSpecTable == m_manufTable.get())
        ManufSpecTable = nullptr;
    if (m_manufTable)
        m_manufTable->Close();
}

void TPartDetailDlg::OnInitDialog() {
    m_internalLabel->setText(InternalAliasText());
    m_interface->setText(InterfaceAliasText());
    m_add->setText(QStringLiteral("Add to %1").arg(ShoppingListAliasText()));
    // The field and its label go together, otherwise the form would keep a label without a value.
    if (!ShowInternalNumbers()) {
        ShowEnable(m_internalLabel, false);
        ShowEnable(m_internal, false);
    }
    // Runs after the alias texts are set, so the dialog already carries its final labels when it
    // is translated.
    TranslateDialogTexts(this);
}

bool TPartDetailDlg::event(QEvent *e) {
    // The cast below is valid only because the event type has been compared first. A handled
    // message gets the result 1 and stops here; the rest goes on to the base class.
    if (e->type() == AppMessageEvent::eventType()) {
        const auto *m = static_cast<AppMessageEvent *>(e);
        if (m->msg() == UM_NAVIGATE) {
            OnReload(int(m->wParam()), int(m->lParam()), m->text());
            m->setResult(1);
            return true;
        }
    }
    return TScaledFontDlg::event(e);
}

PartDetailOwner *TPartDetailDlg::Owner() const {
    // The owner interface is not a widget class, so this casts across from the parent widget. It
    // gives null when the parent is missing or does not implement the interface, and the callers
    // test for that.
    return dynamic_cast<PartDetailOwner *>(parentWidget());
}

void TPartDetailDlg::showEvent(QShowEvent *e) {
    TScaledFontDlg::showEvent(e);
    // Qt also sends show events when the window system brings a minimised window back, so the
    // owner can be told more than once without a close in between.
    if (PartDetailOwner *owner = Owner())
        owner->DetailScreenShown();
}

// The screen only hides: it lives as long as its owner.
void TPartDetailDlg::CloseByUser() {
    hide();
    if (PartDetailOwner *owner = Owner())
        owner->DetailScreenClosed();
}

// QDialog calls reject for Escape and for the close box. Sending it to CloseByUser gives these the
// same end as the Close button, including the message to the owner.
void TPartDetailDlg::reject() {
    CloseByUser();
}

bool TPartDetailDlg::BuildFromPart(const QString &key) {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    // Only the first two tab-separated fields count, so a key with a trailing tab or a third field
    // finds the same part. An empty manufacturer is refused before the table is touched.
    const QString fact = key.section(kTab, 0, 0), number = key.section(kTab, 1, 1);
    if (!pcs || fact.isEmpty() || !pcs->dbseek(fact + kTab + number, 0, 0) || !pcs->ReadRecord())
        return false;
    // Built in a local row so that a failed look-up leaves m_row and the screen as they were. The
    // fields of a structure line, such as item, position, quantity and interfaceLine, keep their
    // defaults because the parts table is the only source here.
    PartDetailRow row;
    row.factNo = pcs->FactNo();
    row.partNo = pcs->PartNo();
    row.type = pcs->Text(11).trimmed();
    row.mtype = pcs->Text(12).trimmed();
    row.isSet = pcs->IsSet();
    row.hasRecommended = pcs->HasRecomParts();
    row.hasText = pcs->hasText;
    row.isAssembly = pcs->isAssembly;
    row.addAllowed = Relations().AddAllowed();
    const QString descr =
        CatalogueTableFlags.Has(CatDict) ? GetDictText(pcs->Descr(), TextLanguage()) : pcs->Descr();
    row.text = descr + QLatin1Char(' ') + pcs->Spec();
    row.interno = pcs->Interno();
    // Overrides the answer of AddAllowed set above, so this test has to follow it.
    if (pcs->GetVariousFlag1()) {
        row.addAllowed = false;
        row.notPurchasable = true;
    }
    row.hasUserFields = pcs->HasSpecialRow() != 0;
    // The manufacturer is optional: without its row the name and alias stay empty and the part is
    // still shown.
    if (auto *fact = DialogTable<TManufTable>("TabFact");
        fact && fact->dbseek(row.factNo, 0, 0) && fact->ReadRecord()) {
        row.manufName = fact->Name();
        row.manufAlias = fact->Alias();
    }
    m_row = row;
    // The viewer's selected part follows the one shown here, with the key closed by a tab:
    // manufacturer, tab, part number, tab.
    RelationSetSelectedPart(row.factNo + kTab + row.partNo + kTab);
    return true;
}

void TPartDetailDlg::PrepareManufacturerTable() {
    // A change of catalogue drops the table and forgets the manufacturer, so the same code is
    // looked up again in the new catalogue.
    if (m_manufCatalogue != CatalogueIdentity()) {
        if (m_manufTable && ManufSpecTable == m_manufTable.get())
            ManufSpecTable = nullptr;
        m_manufTable.reset();
        m_preparedManufacturer.clear();
        m_manufCatalogue = CatalogueIdentity();
    }
    // Nothing to do for a row without a part, or for the manufacturer tried last. Codes that
    // differ only in case count as the same one.
    if (m_row.factNo.isEmpty() || m_row.noPart ||
        m_row.factNo.compare(m_preparedManufacturer, Qt::CaseInsensitive) == 0)
        return;
    if (m_manufTable) {
        m_manufTable->Close();
        m_manufTable.reset();
        ManufSpecTable = nullptr;
    }
    // Remembered before the attempt, so a manufacturer without such a table is not tried again on
    // each reload, only after another manufacturer or another catalogue.
    m_preparedManufacturer = m_row.factNo;
    // The name goes into SQL text only after the checked-name rule accepted the code.
    auto table = std::make_unique<TUserFieldTable>();
    // The table's name is the manufacturer code followed by SPEC. A refused code or a missing
    // table leaves ManufSpecTable null, which in turn keeps the Fmore button hidden.
    if (!table->SetManufacturerTable(m_row.factNo) || !FileExist(m_row.factNo + QStringLiteral("SPEC"), 0))
        return;
    if (!table->Open(0, 1, 0))
        return;
    m_manufTable = std::move(table);
    // Set only after the table is open and owned by the screen, so a non-null pointer always
    // stands for an opened table.
    ManufSpecTable = m_manufTable.get();
}

// The steps depend on their order: the row is settled before the widgets are cleared, so a request
// that finds nothing returns with the screen unchanged, and the buttons are decided after the
// manufacturer's table is prepared. m_loaded is still that of the previous reload while the row is
// fetched.
void TPartDetailDlg::OnReload(int wParam, int lParam, const QString &text) {
    // 1. The row.
    if (wParam == 18 || wParam == 28) {
        if (!m_loaded || !BuildFromPart(text))
            return;
    } else if (wParam == 8) {
        if (!m_loaded)
            return;
        // The row shown is still the set itself, so its manufacturer and number select the set and
        // the text selects the member. The part to show is the one the SETS row links to.
        const CatalogueRows r = QueryCatalogue(
            QStringLiteral(
                "SELECT FCHIL, PCS_LINK FROM %1SETS WHERE FACTNO = ? AND PCS_NO = ? AND ITEM_SET = ?")
                .arg(Prefix()),
            {m_row.factNo, m_row.partNo, text});
        if (r.rows.empty())
            return;
        const QString fchil = r.rows[0].value(0).toString().trimmed(),
                      link = r.rows[0].value(1).toString().trimmed();
        // A member without a linked part number has nothing to show, so the set stays on the
        // screen.
        if (link.isEmpty() || !BuildFromPart(fchil + kTab + link))
            return;
    } else {
        PartDetailRow row;
        // Starts from a default row, so a field that the viewer does not fill cannot keep the
        // value of the part shown before.
        Relations().SelectedPartRow(row);
        m_row = row;
    }
    // 2. Everything cleared.
    m_partKey.clear();
    for (QLineEdit *e : {m_ref, m_qty, m_partNo, m_descr, m_type, m_internal})
        e->clear();
    m_manuf->clear();
    m_remarks->clear();
    for (QCheckBox *c : {m_assembly, m_notPurchasable, m_notInAssy})
        c->setChecked(false);
    for (QPushButton *b : {m_goto, m_add, m_text, m_xref, m_setMembers, m_recommended})
        Enable(b, false);
    ShowEnable(m_more, false);
    // Both buttons are hidden again here because step 6 is skipped for a row without a part.
    ShowEnable(m_fmore, false);
    // 3. Loaded state; an open text of another part goes.
    m_loaded = lParam != 0;
    if (RelationHost().TextEditorOpen())
        RelationHost().CloseTextEditor();
    if (m_loaded) {
        m_add->show();
        ShowEnable(m_interface, true);
    } else {
        ShowEnable(m_interface, false);
    }
    // 4. The manufacturer's own user fields.
    if (wParam != 0)
        PrepareManufacturerTable();
    // 5.
    m_manuf->setText(m_row.manufName);
    m_assembly->setChecked(m_row.isAssembly);
    m_notPurchasable->setChecked(m_row.notPurchasable);
    m_notInAssy->setChecked(m_row.notInAssy);
    Enable(m_add, m_row.addAllowed);
    Enable(m_text, m_row.hasText);
    // Needs an assembly and a request other than 1, the value used when the viewer has just moved
    // to the item by itself.
    ShowEnable(m_goto, m_row.isAssembly && lParam != 1);
    // 6.
    if (!m_row.noPart && !m_row.partNo.isEmpty()) {
        // Set only for a real part. The handlers seek by this key and not by the number on the
        // screen, which may be formatted or blank.
        m_partKey = m_row.factNo + kTab + m_row.partNo;
        ShowEnable(m_more, m_row.hasUserFields);
        // Having a table for the manufacturer is not enough: the button appears only if this very
        // part has a row in it.
        ShowEnable(m_fmore, ManufSpecTable && ManufSpecTable->dbseek(m_partKey, 0, 0) == 1);
        const CatalogueRows x = QueryCatalogue(
            QStringLiteral("SELECT FACTXREF FROM %1XREF WHERE FACTNO = ? AND PCS_NO = ?").arg(Prefix()),
            {m_row.factNo, m_row.partNo});
        Enable(m_xref, !x.rows.empty());
        // A line that itself belongs to a set does not offer the members button.
        Enable(m_setMembers, m_row.isSet && m_row.setPartNo.isEmpty());
        Enable(m_recommended, m_row.hasRecommended);
    }
    // 7. Ref. No.
    QString ref = m_row.item;
    // For the maker's own parts an item such as "0-3" is shown as "A3"; with the position "12" the
    // field reads "A3 12".
    if (m_row.factNo == MakerCode() && ref.size() >= 3 && ref.startsWith(QLatin1String("0-")) &&
        ref[2] >= QLatin1Char('1') && ref[2] <= QLatin1Char('9'))
        ref = QStringLiteral("A") + ref[2];
    if (!m_row.position.isEmpty())
        ref += QLatin1Char(' ') + m_row.position;
    // Done last, so an "@" in the position becomes "-" as well.
    m_ref->setText(ref.replace(QLatin1Char('@'), QLatin1Char('-')));
    // 8, 10. A "P" remark hides the numbers.
    const bool hidden = m_row.globalRemarks == QLatin1String("P");
    m_qty->setText(m_row.qty);
    // Hiding changes only what is displayed: m_partKey and m_row keep the real number, so the
    // buttons go on working. The remark must be exactly "P"; a longer list that contains P does
    // not hide the number.
    m_partNo->setText(hidden ? QString() : FormatByTemplate(m_row.partNo, m_row.factNo));
    m_descr->setText(m_row.text);
    m_internal->setText(hidden ? QString() : m_row.interno);
    // 9, 11.
    m_remarks->setPlainText(RemarksText());
    m_type->setText(TypeText());
    // 12. An interface line goes to the outside interface on every reload.
    if (m_row.interfaceLine && m_loaded) {
        // BuildFromPart leaves interfaceLine false, so parts reached through a cross reference, a
        // set or a recommendation are not sent from here.
        if (RelationOption("Z16"))
            RelationPublishPart(InterfaceRecord());
        // Sending without a click needs both options; the Interface button needs Z17 alone and
        // sends with code 1 instead of 4.
        if (RelationOption("Z17") && RelationOption("Z18"))
            RelationSendToServer(4, InterfaceRecord());
    }
    // 13.
    if (lParam == 5)
        OnGoto();
}

QString TPartDetailDlg::RemarksText() const {
    QStringList lines;
    if (!m_row.setPartNo.isEmpty()) {
        // A line that names no manufacturer for its set uses its own.
        const QString setFact = m_row.setFactNo.isEmpty() ? m_row.factNo : m_row.setFactNo;
        const CatalogueRows s = QueryCatalogue(
            QStringLiteral("SELECT DESCR, SPEC FROM %1PCS WHERE FACTNO = ? AND PCS_NO = ?").arg(Prefix()),
            {setFact, m_row.setPartNo});
        if (!s.rows.empty()) {
            // With a dictionary the specification is a dictionary code too, as in the parts list.
            const bool dict = CatalogueTableFlags.Has(CatDict);
            const QString d = s.rows[0].value(0).toString().trimmed(),
                          spec = s.rows[0].value(1).toString().trimmed();
            lines << QStringLiteral("Belongs to set : %1 , %2 %3 ")
                         .arg(FormatByTemplate(m_row.setPartNo, setFact),
                              dict ? DescriptionWords(d, TextLanguage()) : d,
                              dict && !spec.isEmpty() ? SpecificationWords(spec, TextLanguage()) : spec);
        }
    }
    const auto remark = [&](TRemarksTable *table, const QString &code) {
        // A code that has no row in the table is left out without a trace in the text; the other
        // remarks still appear.
        if (!table || code.isEmpty() || !table->dbseek(code, 0, 0) || !table->ReadRecord())
            return;
        // A language beyond those of the table falls back to its last one: language 7 with three
        // languages gives slot 2. The inner max keeps the upper bound from going below 0 for a
        // table without languages, which clamp does not allow.
        const int slot = std::clamp(TextLanguage(), 0, std::max(0, table->LanguageCount() - 1));
        lines << QStringLiteral("%1) %2 ").arg(code.left(2), table->Text(slot));
    };
    if (TabGlobalRemarks && !m_row.factNo.isEmpty() && !m_row.globalRemarks.isEmpty()) {
        // The table is loaded for the manufacturer before the codes are looked up. Each character
        // is a code of its own, so "AC" gives two remarks.
        TabGlobalRemarks->Load(&m_row.factNo);
        for (QChar c : m_row.globalRemarks)
            remark(TabGlobalRemarks, QString(c));
    }
    const QString local = m_row.localRemarks.trimmed();
    if (!local.isEmpty() && TabLocalRemarks) {
        if (!m_row.assembly.isEmpty())
            TabLocalRemarks->Load(&m_row.assembly);
        // Fewer than four characters are taken as one code; a longer text is split at the commas,
        // so "12,34" gives the codes 12 and 34.
        const QStringList codes = local.size() < 4 ? QStringList{local} : local.split(QLatin1Char(','));
        for (const QString &c : codes)
            remark(TabLocalRemarks, c.trimmed());
    }
    return lines.join(QStringLiteral("\r\n"));
}

QString TPartDetailDlg::TypeText() const {
    QString out;
    // A type other than a single digit 1 to 4 adds nothing. The same holds below for a letter
    // outside A to D.
    if (m_row.type.size() == 1 && m_row.type[0] >= QLatin1Char('1') && m_row.type[0] <= QLatin1Char('4'))
        out = PartTypeName(m_row.type[0].digitValue());
    if (m_row.mtype.size() == 1 && m_row.mtype[0] >= QLatin1Char('A') && m_row.mtype[0] <= QLatin1Char('D'))
        out += (out.isEmpty() ? QStringLiteral("/ ") : QStringLiteral(" / ")) +
               ManufacturerTypeName(m_row.factNo, m_row.mtype[0]);
    return out;
}

QString TPartDetailDlg::InterfaceRecord() const {
    // Nine tab-separated fields: manufacturer, alias, number and internal number, then
    // manufacturer, alias and number again, and last the item and position. An empty internal
    // number is sent as "|", so that field is never empty.
    const QString interno = m_row.interno.isEmpty() ? QStringLiteral("|") : m_row.interno;
    return QStringList{m_row.factNo,     m_row.manufAlias, m_row.partNo, interno,       m_row.factNo,
                       m_row.manufAlias, m_row.partNo,     m_row.item,   m_row.position}
        .join(kTab);
}

void TPartDetailDlg::OnGoto() {
    Relations().GotoPart();
}

void TPartDetailDlg::OnAdd() {
    if (m_loaded)
        RelationAddToList();
}

void TPartDetailDlg::OnText() {
    // One text editor at a time: a second click while it is open does nothing.
    if (RelationHost().TextEditorOpen())
        return;
    // The parts table is shared and may stand on another row by now, so the part is sought and
    // read again by m_partKey.
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    if (!pcs || !pcs->dbseek(m_partKey, 0, 0) || !pcs->ReadRecord())
        return;
    const QString descr =
        CatalogueTableFlags.Has(CatDict) ? GetDictText(pcs->Descr(), TextLanguage()) : pcs->Descr();
    // Description and specification together, cut to 50 characters.
    RelationHost().OpenPartText(this, (descr + QLatin1Char(' ') + pcs->Spec()).left(50));
}

void TPartDetailDlg::OnXref() {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    if (!pcs || !pcs->dbseek(m_partKey, 0, 0))
        return;
    // Declared before the dialog, which gets its address, so it outlives the dialog. It stays
    // empty when nothing was chosen.
    QString result;
    ModalDialog<TRelationListDlg> dlg(this, 9, &result, 0);
    dlg->SetItemKey(m_partKey);
    dlg.DoModal();
    // The choice is a part key, which request 18 hands to BuildFromPart. This screen then shows
    // the other part, with the go-to button allowed.
    if (!result.isEmpty())
        OnReload(18, 2, result);
}

void TPartDetailDlg::OnSetMembers() {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    if (!pcs || !pcs->dbseek(m_partKey, 0, 0) || !pcs->ReadRecord() || !pcs->IsSet())
        return;
    // The list writes the item-set code of the chosen member here, not a part key.
    QString result;
    ModalDialog<TRelationListDlg> dlg(this, 11, &result, 0);
    dlg->SetItemKey(m_partKey);
    dlg.DoModal();
    // Request 8 looks the code up under the set still held in m_row, so nothing may change the row
    // before this call.
    if (!result.isEmpty())
        OnReload(8, 2, result);
}

void TPartDetailDlg::OnRecommended() {
    auto *pcs = DialogTable<TPartTable>("TabPcs1");
    if (!pcs || !pcs->dbseek(m_partKey, 0, 0))
        return;
    QString result;
    ModalDialog<TRelationListDlg> dlg(this, 19, &result, 0);
    dlg->SetItemKey(m_partKey);
    dlg.DoModal();
    // As with the cross references the result is a part key, but the request is 28.
    if (!result.isEmpty())
        OnReload(28, 2, result);
}

void TPartDetailDlg::OnInterface() {
    // A row that is not an interface line is not published, even when the button is visible,
    // because the button's visibility follows m_loaded alone.
    if (!m_row.interfaceLine || !m_loaded)
        return;
    RelationPublishPart(InterfaceRecord());
    if (RelationOption("Z17"))
        RelationSendToServer(1, InterfaceRecord());
}

void TPartDetailDlg::OnMore(int table) {
    // 0 opens the general user fields and 1 the manufacturer's own, which need the table prepared
    // by the last reload.
    if (table == 1 && !ManufSpecTable)
        return;
    // Must live until DoModal returns, because the dialog may ask for its table at any time while
    // it is open.
    OwnTableScope scope;
    ModalDialog<TUserFieldsDlg> dlg(this, false, table, false);
    dlg.DoModal();
}
