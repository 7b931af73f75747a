/*
 * Finds service manuals with a query built from the typed fields, lets the user pick one from a
 * list and turns the pick into an assembly to show. RunSearch is the centre: it builds and runs
 * the SELECT, opens the result list, and stores the manufacturer and number that ResultAssembly
 * joins. The sort order decides which fields are visible, how text is limited and which conditions
 * the query gets. A second, smaller dialog edits three switches, of which the first enables the
 * other two.
 */
#include "dialogs/service_manual_search_dlg.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "data/lookups.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/manuf_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/relation_list_dlg.h"
#include "dialogs/relation_list_services.h"
#include "dialogs/table_browse_dlg.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QBoxLayout>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace {

const QChar kTab = QLatin1Char('\t');
constexpr int kCodeMax = 64;

// One character less than the link description width, but at least 1, so that a width of 0 or 1
// still leaves a field that can be typed in.
int DescriptionMax() {
    return std::max(1, LinkDescriptionWidth() - 1);
}

// The dictionary column of the text language.
QString DictColumn() {
    // The language index selects a column number from the list: with the numbers 0 and 3, index 1
    // gives DESC3. An index outside the list falls back to DESC0.
    const QList<int> &languages = DataLanguages();
    const int index = TextLanguage();
    const int number = index >= 0 && index < languages.size() ? languages[index] : 0;
    return QStringLiteral("DESC%1").arg(number);
}

QPushButton *Button(QWidget *parent, const QString &text, int id) {
    auto *b = new QPushButton(text, parent);
    SetControlId(b, id);
    // Without this, a focused button would take over Enter from the dialog's default button.
    b->setAutoDefault(false);
    return b;
}

} // namespace

// Puts "!" before each LIKE wildcard and before "!" itself, since a bare "!" would escape the
// character after it. "50%_!" becomes "50!%!_!!". The statement must carry ESCAPE '!' for this to
// work.
QString EscapeLike(const QString &text) {
    QString out;
    out.reserve(text.size());
    for (QChar c : text) {
        if (c == QLatin1Char('!') || c == QLatin1Char('%') || c == QLatin1Char('_'))
            out += QLatin1Char('!');
        out += c;
    }
    return out;
}

// Order 0 searches the codes of one manufacturer, any other order searches the descriptions of all
// manufacturers. The typed text is a starting point in the sorted list and not a prefix: typing
// "B2" returns B2 and what sorts after it. Bound values are appended at the spot where their
// placeholder stands, so text and values must be written in the same sequence.
SqlText BuildManualSearch(int order, const QString &manufacturer, const QString &typed,
                          const QString &contains) {
    const QString prefix = CatalogueSession.SchemaPrefix;
    const bool dict = CatalogueTableFlags.Has(CatDict);
    // With a dictionary, DESCR holds a code and the words come from the joined row. The outer join
    // keeps a manual whose code has no dictionary entry, and COALESCE gives it an empty
    // description in place of NULL.
    const QString descr =
        dict ? QStringLiteral("COALESCE(d.%1, '')").arg(DictColumn()) : QStringLiteral("m.DESCR");
    SqlText s;
    s << "SELECT m.FACT_NO, m.CODE, " << descr << " AS MDESCR, m.SPEC, m.HELPFILE, m.MANTYPE FROM " << prefix
      << "SERV_MASTER m";
    if (dict)
        s << " LEFT JOIN " << prefix << "DICT d ON d.CODE = m.DESCR";
    // The wildcard is LIKE's own on both back ends; what the user typed matches literally.
    const auto like = [&] {
        // Both sides are upper-cased to ignore case. The surrounding "%" signs are added after
        // escaping, so they remain wildcards while the user's own do not.
        s << "UPPER(" << descr << ") LIKE UPPER(";
        s.bind(QLatin1Char('%') + EscapeLike(contains) + QLatin1Char('%'));
        s << ") ESCAPE '!'";
    };
    if (order == 0) {
        // The manufacturer condition is present in this order even when nothing was typed, so the
        // later conditions can start with AND.
        s << " WHERE (m.FACT_NO = ";
        s.bind(manufacturer);
        if (!typed.isEmpty()) {
            s << " AND m.CODE >= ";
            s.bind(typed);
        }
        if (!contains.isEmpty()) {
            s << " AND ";
            like();
        }
        s << ") ORDER BY m.FACT_NO, m.CODE";
    } else {
        if (!typed.isEmpty() || !contains.isEmpty())
            s << " WHERE ";
        // With both texts empty there is no WHERE and all manuals are listed. The description
        // expression is written out here because standard SQL does not let a WHERE clause use the
        // alias MDESCR; ORDER BY may use it.
        if (!typed.isEmpty()) {
            s << descr << " >= ";
            s.bind(typed);
        }
        if (!contains.isEmpty()) {
            if (!typed.isEmpty())
                s << " AND ";
            like();
        }
        s << " ORDER BY MDESCR, m.SPEC, m.FACT_NO, m.CODE";
    }
    return s;
}

// Appends to rows without clearing them, keeping the column order of the SELECT, with NULL turned
// into an empty text. A true result with no added rows means that nothing matched; on false, rows
// is untouched.
bool RunManualSearch(const SqlText &select, std::vector<QStringList> *rows) {
    QStringList values;
    for (const QVariant &v : select.values)
        values << v.toString();
    const CatalogueRows r = QueryCatalogue(select.text, values);
    if (!r.ok)
        return false;
    for (const QVariantList &row : r.rows) {
        QStringList texts;
        for (const QVariant &v : row)
            texts << (v.isNull() ? QString() : v.toString().trimmed());
        rows->push_back(texts);
    }
    return true;
}

TServiceManualSearchDlg::TServiceManualSearchDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Service Manuals Search"));
    m_manuf = new QComboBox(this);
    SetControlId(m_manuf, kManufComboId);
    m_manufLabel = new QLabel(QStringLiteral("Manufacturer Code"), this);
    SetControlId(m_manufLabel, kManufLabelId);
    m_browse = Button(this, QStringLiteral("L&ist"), kBrowseId);
    m_typed = new QLineEdit(this);
    SetControlId(m_typed, kTypedId);
    // Created without text, because ApplyLayout names the field according to the order.
    m_typedLabel = new QLabel(this);
    SetControlId(m_typedLabel, kTypedLabelId);
    m_contains = new QLineEdit(this);
    SetControlId(m_contains, kContainsId);
    auto *containsLabel = new QLabel(QStringLiteral("Description contains"), this);
    SetControlId(containsLabel, kContainsLabelId);
    auto *group = new TGroupBox(QStringLiteral("Index / Order"), this);
    SetControlId(group, kOrderGroupId);
    m_codeOrder = new QRadioButton(QStringLiteral("Manufacturer / Code"), group);
    m_descrOrder = new QRadioButton(QStringLiteral("Description"), group);
    SetControlId(m_codeOrder, kCodeOrderId);
    SetControlId(m_descrOrder, kDescrOrderId);
    auto *groupLayout = new QVBoxLayout(group);
    groupLayout->addWidget(m_codeOrder);
    groupLayout->addWidget(m_descrOrder);
    auto *list = Button(this, QStringLiteral("&List"), kListId);
    auto *ok = Button(this, QStringLiteral("&Ok"), 1);
    auto *cancel = Button(this, QStringLiteral("&Cancel"), 2);
    // Makes Enter in an edit field run OnOk.
    ok->setDefault(true);

    auto *manufRow = new QHBoxLayout;
    manufRow->addWidget(m_manuf, 1);
    manufRow->addWidget(m_browse);
    auto *form = new QFormLayout;
    form->addRow(m_manufLabel, manufRow);
    form->addRow(m_typedLabel, m_typed);
    form->addRow(containsLabel, m_contains);
    auto *buttons = new QHBoxLayout;
    buttons->addWidget(list);
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(group);
    layout->addLayout(buttons);
    resize(420, 240);

    // clicked is not emitted by setChecked, so SetOrder can set the buttons without being called
    // again.
    connect(m_codeOrder, &QRadioButton::clicked, this, [this] { SetOrder(0); });
    connect(m_descrOrder, &QRadioButton::clicked, this, [this] { SetOrder(1); });
    connect(m_browse, &QPushButton::clicked, this, [this] { OnBrowse(); });
    connect(list, &QPushButton::clicked, this, [this] { OnList(); });
    connect(ok, &QPushButton::clicked, this, [this] { OnOk(); });
    connect(cancel, &QPushButton::clicked, this, [this] { done(IDCANCEL); });
    // Codes are upper-cased as they are typed; descriptions keep their case. The text is rewritten
    // only when it differs, and the cursor is restored because setText moves it to the end.
    connect(m_typed, &QLineEdit::textEdited, this, [this](const QString &t) {
        if (m_order == 0 && t != t.toUpper()) {
            const int at = m_typed->cursorPosition();
            m_typed->setText(t.toUpper());
            m_typed->setCursorPosition(at);
        }
    });
}

QString TServiceManualSearchDlg::ResultAssembly() const {
    return m_resultAssy.isEmpty() ? QString() : m_resultFact + kTab + m_resultAssy;
}

// Clears the former result first, so a run that ends without a choice gives an empty
// ResultAssembly. The order comes from the profile, and ApplyLayout has to follow it because the
// visible fields depend on m_order.
void TServiceManualSearchDlg::OnInitDialog() {
    m_resultFact.clear();
    m_resultAssy.clear();
    m_manuf->clear();
    if (auto *fact = DialogTable<TManufTable>("TabFact"))
        for (int ok = fact->recfirst(); ok; ok = fact->recnext())
            if (fact->ReadRecord())
                m_manuf->addItem(fact->FactNo());
    // A combo box selects its first entry when items are added to an empty list. This removes that
    // selection, so no manufacturer is preset unless a current one is known.
    m_manuf->setCurrentIndex(-1);
    const QString current = CurrentManufacturer();
    if (!current.isEmpty()) {
        // Moves the table along with the combo box, as OnBrowse does after a choice.
        if (auto *fact = DialogTable<TManufTable>("TabFact"))
            fact->dbseek(current, 0, 0);
        m_manuf->setCurrentIndex(m_manuf->findText(current));
    }
    // Any stored value other than 1 means order 0.
    m_order = ProfileGetInt(QStringLiteral("SSM"), QStringLiteral("IND"), 0) == 1 ? 1 : 0;
    (m_order == 0 ? m_codeOrder : m_descrOrder)->setChecked(true);
    ApplyLayout();
    TranslateDialogTexts(this);
}

// Brings visibility, label, length limit and text in line with m_order. Text carried over is cut
// to the new limit and, for codes, upper-cased here, because the typing handler does not see text
// set by code. What was cut does not return when the order is switched back.
void TServiceManualSearchDlg::ApplyLayout() {
    const bool code = m_order == 0;
    for (QWidget *w : {static_cast<QWidget *>(m_manuf), static_cast<QWidget *>(m_manufLabel),
                       static_cast<QWidget *>(m_browse)})
        w->setVisible(code);
    m_typedLabel->setText(code ? QStringLiteral("Service Manual Code") : QStringLiteral("Description"));
    const int max = code ? kCodeMax : DescriptionMax();
    QString text = m_typed->text().left(max);
    if (code)
        text = text.toUpper();
    m_typed->setMaxLength(max);
    m_typed->setText(text);
}

void TServiceManualSearchDlg::SetOrder(int order) {
    m_order = order == 1 ? 1 : 0;
    (m_order == 0 ? m_codeOrder : m_descrOrder)->setChecked(true);
    ApplyLayout();
    m_typed->setFocus();
}

void TServiceManualSearchDlg::OnBrowse() {
    auto *fact = DialogTable<TManufTable>("TabFact");
    if (!fact || !fact->recfirst()) {
        ShowMessageBox(QStringLiteral("Manufacturers database is empty"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    QString chosen;
    ModalDialog<TTableBrowseDlg> browse(this, TTableBrowseDlg::kManufacturers, &chosen, 0);
    if (browse.DoModal() != IDOK || chosen.isEmpty())
        return;
    const int at = m_manuf->findText(chosen);
    // A chosen code that the combo box does not hold selects the first entry, while the table and
    // the current manufacturer still take the chosen code.
    m_manuf->setCurrentIndex(at >= 0 ? at : 0);
    fact->dbseek(chosen, 0, 0);
    SetCurrentManufacturer(chosen);
}

// Searches again even if a search has already run, whereas OnOk searches only if none has. Both
// end with IDOK whatever was found, so the caller has to test ResultAssembly for an empty text.
// The order is saved to the profile by OnOk alone.
void TServiceManualSearchDlg::OnList() {
    RunSearch();
    done(IDOK);
}

void TServiceManualSearchDlg::OnOk() {
    ProfileWriteInt(QStringLiteral("SSM"), QStringLiteral("IND"), m_order);
    if (!m_ran)
        RunSearch();
    done(IDOK);
}

// Gives the assembly linked to a manual as manufacturer, tab, number. No link gives an empty text
// and a single link is taken without asking; with two or more, a list opens and its choice is
// returned.
QString TServiceManualSearchDlg::ChooseAssembly(const QString &masterFact, const QString &code) {
    const CatalogueRows links = QueryCatalogue(
        QStringLiteral("SELECT FACTNO, ASSYNO FROM %1SERV_LINK WHERE MASTERFACTNO = ? AND CODE = ? ORDER BY "
                       "FACTNO, ASSYNO, ITEMNO, POSNO")
            .arg(CatalogueSession.SchemaPrefix),
        {masterFact, code});
    if (links.rows.empty())
        return {};
    if (links.rows.size() == 1)
        return links.rows[0].value(0).toString().trimmed() + kTab +
               links.rows[0].value(1).toString().trimmed();
    QString chosen;
    ModalDialog<TRelationListDlg> list(this, 17, &chosen, 0);
    list->SetItemKey(masterFact + kTab + code);
    list.DoModal();
    return chosen;
}

void TServiceManualSearchDlg::RunSearch() {
    // Set before the query, so a search that fails or finds nothing also counts as run and OnOk
    // does not repeat it.
    m_ran = true;
    const QString manufacturer = m_manuf->currentIndex() >= 0 ? m_manuf->currentText() : QString();
    ManualSearchInput input;
    input.order = m_order;
    input.typed = m_typed->text();
    input.contains = m_contains->text();
    input.manufacturer = manufacturer;
    // A statement that could not run ends the search without a message; an empty result is
    // reported below.
    if (!RunManualSearch(BuildManualSearch(m_order, manufacturer, input.typed, input.contains),
                         &input.manuals))
        return;
    if (input.manuals.empty()) {
        ShowMessageBox(QStringLiteral("Nothing was found"), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    // Primes the list with what the user typed. The same text afterwards means that no row was
    // taken, which is why a copy is kept.
    QString chosen = m_order == 0 ? manufacturer + kTab + input.typed : input.typed;
    const QString before = chosen;
    ModalDialog<TRelationListDlg> list(this, 16, &chosen, 0);
    list->SetManualSearch(&input);
    list.DoModal();
    // The list is a child of this dialog, so once it is gone no member may be used here.
    if (!list)
        return; // went with its parent
    const QStringList key = chosen.split(kTab);
    // A chosen row has at least four fields: manual manufacturer, manual code, assembly
    // manufacturer and assembly number. The primed text normally has two in code order and one in
    // description order.
    if (chosen == before || key.size() < 4)
        return;
    if (m_order == 0) {
        const int at = m_manuf->findText(key[0]);
        if (at >= 0)
            m_manuf->setCurrentIndex(at);
    }
    // Shows the picked manual's code in the field, in description order too.
    m_typed->setText(key[1]);
    SetCurrentManufacturer(key[0]);
    QString assembly;
    // In tree mode the chosen row already names the assembly. Otherwise the links of the manual
    // are looked up, which may open a second list.
    if (RelationTreeMode())
        assembly = key[2] + kTab + key[3];
    else
        assembly = ChooseAssembly(key[0], key[1]);
    // "ABC", tab, "12-34" is split into its two parts, cut to 5 and 48 characters. An empty
    // assembly leaves both empty, which ResultAssembly reports as no result.
    m_resultFact = assembly.section(kTab, 0, 0).left(5);
    m_resultAssy = assembly.section(kTab, 1, 1).left(48);
}

TServiceOptionDlg::TServiceOptionDlg(QWidget *parent) : TScaledFontDlg(kTemplateId, parent) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Service option"));
    const QString texts[3] = {
        QStringLiteral("Open the Service Manuals in the View Pane"),
        QStringLiteral("Automatically load the service manuals when a link exists for an "
                       "assembly"),
        QStringLiteral("Close the Service Manual Pane when there is no link")};
    const int ids[3] = {kViewPaneId, kAutoLoadId, kCloseId};
    auto *layout = new QVBoxLayout(this);
    for (int i = 0; i < 3; ++i) {
        m_boxes[i] = new QCheckBox(texts[i], this);
        SetControlId(m_boxes[i], ids[i]);
        layout->addWidget(m_boxes[i]);
    }
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(box->button(QDialogButtonBox::Ok), 1);
    SetControlId(box->button(QDialogButtonBox::Cancel), 2);
    layout->addWidget(box);
    connect(box, &QDialogButtonBox::accepted, this, &TServiceOptionDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TServiceOptionDlg::reject);
    // toggled also fires when code changes the box, so the dependent boxes follow each change of
    // state.
    connect(m_boxes[0], &QCheckBox::toggled, this, [this] { UpdateEnabled(); });
}

void TServiceOptionDlg::OnInitDialog() {
    m_boxes[0]->setChecked(viewPane != 0);
    m_boxes[1]->setChecked(autoLoad != 0);
    m_boxes[2]->setChecked(closeWithoutLink != 0);
    TranslateDialogTexts(this);
    // Needed besides the toggled connection: a new box is unticked, so with viewPane 0 its state
    // does not change and no signal comes.
    UpdateEnabled();
}

// Disabling leaves the ticks as they are, and accept reads them regardless. autoLoad can thus be 1
// while viewPane is 0, and readers must test viewPane first.
void TServiceOptionDlg::UpdateEnabled() {
    m_boxes[1]->setEnabled(m_boxes[0]->isChecked());
    m_boxes[2]->setEnabled(m_boxes[0]->isChecked());
}

void TServiceOptionDlg::accept() {
    viewPane = m_boxes[0]->isChecked() ? 1 : 0;
    autoLoad = m_boxes[1]->isChecked() ? 1 : 0;
    closeWithoutLink = m_boxes[2]->isChecked() ? 1 : 0;
    TScaledFontDlg::accept();
}
