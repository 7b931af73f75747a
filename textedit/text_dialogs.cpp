/*
 * Builds the text editor's dialogs from Qt widgets and turns what the user enters back into twips,
 * paragraph changes, margins or settings. Each constructor fills its controls from the values
 * passed in, and accept() reads them back into the member that the caller fetches afterwards.
 * Where measurements are typed, GetMeasurementField checks them, and a refused field makes
 * accept() return without calling the base class, so the dialog stays open. The tabs dialog
 * differs in that its buttons edit the stop list at once, so Stops() can have changed even if the
 * dialog is then cancelled.
 */
#include "textedit/text_dialogs.h"

#include "platform/message_box.h"
#include "textedit/measurement.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

namespace {

// The parent owns the field. The length limit only bounds the typing; whether the text is a
// measurement is decided later by GetMeasurementField.
QLineEdit *MeasureEdit(int id, QWidget *parent) {
    auto *e = new QLineEdit(parent);
    SetControlId(e, id);
    e->setMaxLength(32);
    return e;
}

QDialogButtonBox *OkCancel(QDialog *dlg) {
    auto *box = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, dlg);
    SetControlId(box->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(box->button(QDialogButtonBox::Cancel), IDCANCEL);
    // accept is virtual, so this connection reaches the override of the derived dialog, and OK
    // runs its checks before anything closes.
    QObject::connect(box, &QDialogButtonBox::accepted, dlg, &QDialog::accept);
    QObject::connect(box, &QDialogButtonBox::rejected, dlg, &QDialog::reject);
    return box;
}

// The fallback serves when LoadText gives an empty string, so a label or message is not left
// blank. It is read as UTF-8.
QString Text(int id, const char *fallback) {
    const QString t = LoadText(id);
    return t.isEmpty() ? QString::fromUtf8(fallback) : t;
}

} // namespace

void SetMeasurementField(QLineEdit *field, int twips, int unit) {
    // EmptyMeasurement marks "no value" and must not reach FormatMeasurement as if it were a
    // length. A null field is tolerated here, but GetMeasurementField needs a real one.
    if (field && twips != EmptyMeasurement)
        field->setText(FormatMeasurement(twips, unit));
}

bool GetMeasurementField(QLineEdit *field, int unit, int low, int high, int &twips) {
    const QString text = field->text();
    // Blanks count as empty too. This is a success that skips the range check, so callers must
    // compare the result with EmptyMeasurement before calculating with it.
    if (text.trimmed().isEmpty()) {
        twips = EmptyMeasurement;
        return true;
    }
    std::optional<int> v = ParseMeasurement(text, unit);
    // The round trip comes before the range check, so the limits apply to the value as formatted.
    // If the second parse fails, the entry is refused just like one that never parsed.
    if (v)
        v = ParseMeasurement(FormatMeasurement(*v, unit), unit); // hold exactly what the field shows
    if (!v) {
        ShowMessageBox(Text(48032, "This is not a valid measurement."), MB_OK | MB_ICONINFORMATION);
        // With the whole text selected, the next key typed replaces the refused entry.
        field->setFocus();
        field->selectAll();
        return false;
    }
    // Both limits are allowed values: with low 0, an entry of 0 passes and -1 twip is refused.
    if (*v < low || *v > high) {
        // The limits are formatted in the dialog's unit so that they can be compared with what was
        // typed. Passing both to one arg() call fills %1 and %2 in a single pass.
        ShowMessageBox(Text(48006, "The measurement must be between %1 and %2.")
                           .arg(FormatMeasurement(low, unit), FormatMeasurement(high, unit)),
                       MB_OK | MB_ICONEXCLAMATION);
        field->setFocus();
        field->selectAll();
        return false;
    }
    // Reached only for a valid entry; after a refusal the caller's variable keeps the value it
    // had.
    twips = *v;
    return true;
}

// Date and Time

CTextDateDlg::CTextDateDlg(QWidget *parent) : TScaledFontDlg(151, parent) {
    setWindowTitle(QStringLiteral("Date and Time"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(QStringLiteral("&Available formats:"), this));
    m_list = new QListWidget(this);
    SetControlId(m_list, 1018);
    layout->addWidget(m_list);
    layout->addWidget(OkCancel(this));
    // The clock is read once, so the rows all describe the same moment.
    const QDateTime now = QDateTime::currentDateTime();
    const QLocale locale = QLocale::system();
    // Four forms follow the system locale; the last is fixed and does not depend on it.
    const QStringList formats = {locale.dateFormat(QLocale::ShortFormat),
                                 locale.dateFormat(QLocale::LongFormat),
                                 locale.timeFormat(QLocale::ShortFormat),
                                 locale.timeFormat(QLocale::LongFormat), QStringLiteral("yyyy-MM-dd")};
    QStringList added;
    for (const QString &f : formats) {
        const QString text = locale.toString(now, f);
        // Different formats can give the same text. If the locale's short date is already
        // yyyy-MM-dd, for instance, the last format adds no second row.
        if (!text.isEmpty() && !added.contains(text))
            added << text;
    }
    m_list->addItems(added);
    // With a row selected from the start, OK gives a result even if the user never touches the
    // list.
    m_list->setCurrentRow(0);
    connect(m_list, &QListWidget::itemDoubleClicked, this, &CTextDateDlg::accept);
}

// The result is the text of the row, not its format, so a time inserted later is still the time at
// which the dialog was opened. Without a current row m_result stays empty.
void CTextDateDlg::accept() {
    if (QListWidgetItem *item = m_list->currentItem())
        m_result = item->text();
    TScaledFontDlg::accept();
}

// Paragraph

CTextParagraphDlg::CTextParagraphDlg(const textfmt::ParaSelection &cur, int unit, int wordWrap,
                                     QWidget *parent)
    : TScaledFontDlg(143, parent), m_unit(unit) {
    // The fields show a paragraph differently from how it is stored. Left is offset + start and
    // First line is -offset, so a start of 360 and an offset of 360 appear as Left 720 and First
    // line -360 (in twips); accept() reverses this.
    setWindowTitle(QStringLiteral("Paragraph"));
    auto *form = new QFormLayout;
    m_left = MeasureEdit(1000, this);
    m_right = MeasureEdit(1001, this);
    m_first = MeasureEdit(1002, this);
    m_align = new QComboBox(this);
    SetControlId(m_align, 111);
    // The order matters: index 1 is Right and 2 is Center, both when the selection is shown below
    // and when accept() reads it.
    m_align->addItems({Text(48003, "Left"), Text(48005, "Right"), Text(48004, "Center")});
    auto *alignLabel = new QLabel(QStringLiteral("&Alignment:"), this);
    SetControlId(alignLabel, 1017);
    alignLabel->setBuddy(m_align);
    form->addRow(QStringLiteral("&Left:"), m_left);
    form->addRow(QStringLiteral("&Right:"), m_right);
    form->addRow(QStringLiteral("&First line:"), m_first);
    form->addRow(alignLabel, m_align);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));

    // A value is unset when the selected paragraphs differ in it. Its field then stays blank, and
    // accept() reads a blank as "no change".
    if (cur.right)
        SetMeasurementField(m_right, *cur.right, unit);
    // First line needs the offset alone, while Left needs start as well. Paragraphs that share
    // only the offset therefore show First line and leave Left blank.
    if (cur.offset) {
        SetMeasurementField(m_first, -*cur.offset, unit);
        if (cur.start)
            SetMeasurementField(m_left, *cur.offset + *cur.start, unit);
    }
    // No entry is selected for a mixed alignment; accept() skips a negative index, so OK leaves
    // each paragraph's own alignment alone.
    m_align->setCurrentIndex(-1);
    if (cur.align)
        m_align->setCurrentIndex(*cur.align == textfmt::Align::Right    ? 1
                                 : *cur.align == textfmt::Align::Center ? 2
                                                                        : 0);
    // The combo box still shows the current alignment, but accept() tests isEnabled() and does not
    // put it in the change.
    if (wordWrap == 0) {
        m_align->setEnabled(false);
        alignLabel->setEnabled(false);
    }
}

void CTextParagraphDlg::accept() {
    constexpr int R = textfmt::MaxIndentTwips;
    int left = 0, right = 0, first = 0;
    // The || chain stops at the first refused field, so the user gets one message at a time and
    // the focus stays on the field it concerns.
    if (!GetMeasurementField(m_left, m_unit, -R, R, left) ||
        !GetMeasurementField(m_right, m_unit, -R, R, right) ||
        !GetMeasurementField(m_first, m_unit, -R, R, first))
        return;
    // Starting from an empty change drops anything left over from before. Members that stay unset
    // mean "keep" to ApplySelectionPara; tabs is not set here, so tab stops survive.
    m_change = {};
    if (m_align->isEnabled() && m_align->currentIndex() >= 0) {
        const int i = m_align->currentIndex();
        m_change.align = i == 1   ? textfmt::Align::Right
                         : i == 2 ? textfmt::Align::Center
                                  : textfmt::Align::Left;
    }
    if (right != EmptyMeasurement)
        m_change.right = right;
    // The stored start is where the first line begins, so it takes both fields: Left 720 and First
    // line -360 give start 360, and below offset 360.
    if (left != EmptyMeasurement && first != EmptyMeasurement)
        m_change.start = left + first;
    if (first != EmptyMeasurement)
        m_change.offset = -first;
    TScaledFontDlg::accept();
}

// Tabs

CTextTabsDlg::CTextTabsDlg(const textfmt::ParaSelection &cur, int unit, QWidget *parent)
    : TScaledFontDlg(145, parent), m_unit(unit) {
    setWindowTitle(QStringLiteral("Tabs"));
    // Sorted stops without duplicates are what the rest of the class builds on. When the selected
    // paragraphs have different tabs, the list starts empty.
    if (cur.tabs)
        m_stops = textfmt::NormaliseTabs(*cur.tabs);
    m_combo = new QComboBox(this);
    // This has to come before the uses of lineEdit() below, because a combo box has no line edit
    // until it is editable.
    m_combo->setEditable(true);
    // Typed text must not become a row by itself: row i of the list stands for m_stops[i], and
    // OnClear relies on that.
    m_combo->setInsertPolicy(QComboBox::NoInsert);
    SetControlId(m_combo, 1019);
    m_set = new QPushButton(QStringLiteral("&Set"), this);
    m_clear = new QPushButton(QStringLiteral("Cl&ear"), this);
    m_clearAll = new QPushButton(QStringLiteral("Clear A&ll"), this);
    SetControlId(m_set, 1005);
    SetControlId(m_clear, 1006);
    SetControlId(m_clearAll, 1007);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(m_set);
    buttons->addWidget(m_clear);
    buttons->addWidget(m_clearAll);
    buttons->addStretch();
    auto *row = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    auto *label = new QLabel(QStringLiteral("&Tab stop position:"), this);
    label->setBuddy(m_combo);
    left->addWidget(label);
    left->addWidget(m_combo);
    left->addStretch();
    row->addLayout(left);
    row->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(row);
    QDialogButtonBox *box = OkCancel(this);
    m_ok = box->button(QDialogButtonBox::Ok);
    layout->addWidget(box);
    connect(m_set, &QPushButton::clicked, this, [this] { OnSet(); });
    connect(m_clear, &QPushButton::clicked, this, &CTextTabsDlg::OnClear);
    connect(m_clearAll, &QPushButton::clicked, this, &CTextTabsDlg::OnClearAll);
    connect(m_combo, &QComboBox::editTextChanged, this, &CTextTabsDlg::UpdateButtons);
    // Enter in the field sets the stop it holds; with an empty field it is OK.
    m_combo->lineEdit()->installEventFilter(this);
    connect(m_combo, &QComboBox::activated, this, [this] {
        m_set->setEnabled(true);
        m_clear->setEnabled(true);
        m_set->setDefault(true);
    });
    // Comes last because it ends in UpdateButtons, which uses all three side buttons and m_ok.
    Rebuild();
}

bool CTextTabsDlg::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_combo->lineEdit() && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        // Returning true consumes the key, so the dialog's default button does not react to it as
        // well. With an empty field the event passes on and Enter reaches OK, the default at that
        // point.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && !m_combo->currentText().isEmpty()) {
            OnSet();
            return true;
        }
    }
    return TScaledFontDlg::eventFilter(watched, event);
}

// Refills the list from m_stops and empties the field; it has to run after each change to m_stops
// to keep rows and stops in step. Signals are blocked so that UpdateButtons does not run on the
// half-built list, and it is then called once by hand.
void CTextTabsDlg::Rebuild() {
    m_combo->blockSignals(true);
    m_combo->clear();
    for (int t : m_stops)
        m_combo->addItem(FormatMeasurement(t, m_unit));
    // Adding rows to an empty combo box selects the first one, so the selection and its text are
    // removed again.
    m_combo->setCurrentIndex(-1);
    m_combo->setEditText(QString());
    m_combo->blockSignals(false);
    UpdateButtons();
    m_combo->setFocus();
}

// Moves the default button along with the text: Set while the field holds something, otherwise OK.
// Clear All depends on the stops instead of the field.
void CTextTabsDlg::UpdateButtons() {
    const bool text = !m_combo->currentText().isEmpty();
    m_clearAll->setEnabled(!m_stops.isEmpty());
    m_set->setEnabled(text);
    m_clear->setEnabled(text);
    m_set->setDefault(text);
    m_ok->setDefault(!text);
}

// Returns false only when the entry was refused and a message was shown; accept() uses this to
// stay open.
bool CTextTabsDlg::OnSet() {
    int twips = 0;
    if (!GetMeasurementField(m_combo->lineEdit(), m_unit, 0, textfmt::MaxIndentTwips, twips))
        return false;
    // A field holding only blanks enables Set but reads as empty, so there is nothing to add and
    // OK may go on.
    if (twips == EmptyMeasurement)
        return true;
    if (m_stops.size() >= textfmt::MaxTabStops) {
        ShowMessageBox(Text(48019, "There are too many tab stops set in this paragraph."),
                       MB_OK | MB_ICONEXCLAMATION);
        m_combo->lineEdit()->del();
        return false;
    }
    // A stop that is already there is not added again, though the field is still emptied. Sorting
    // after the append keeps the rows in order of position.
    if (!m_stops.contains(twips)) {
        m_stops.append(twips);
        std::sort(m_stops.begin(), m_stops.end());
    }
    Rebuild();
    return true;
}

void CTextTabsDlg::OnClear() {
    // Text that matches a row exactly removes that stop by its index, with no parsing. Other text
    // is read as a measurement, so a stop can also be cleared when it is written differently from
    // its row; a value that is not in the list removes nothing.
    const int index = m_combo->findText(m_combo->currentText());
    if (index >= 0 && index < m_stops.size()) {
        m_stops.removeAt(index);
    } else {
        int twips = 0;
        if (!GetMeasurementField(m_combo->lineEdit(), m_unit, 0, textfmt::MaxIndentTwips, twips))
            return;
        m_stops.removeAll(twips);
    }
    Rebuild();
}

void CTextTabsDlg::OnClearAll() {
    m_stops.clear();
    Rebuild();
}

void CTextTabsDlg::accept() {
    // An entry still in the field when OK is pressed is set first, as if Set had been clicked. If
    // it is refused, the dialog stays open with the entry selected.
    if (m_set->isEnabled() && !OnSet())
        return;
    TScaledFontDlg::accept();
}

// Page Setup

CTextPageSetupDlg::CTextPageSetupDlg(const QMargins &margins, int unit, QWidget *parent)
    : TScaledFontDlg(150, parent), m_unit(unit), m_margins(margins) {
    setWindowTitle(QStringLiteral("Page Setup"));
    m_top = MeasureEdit(1016, this);
    // Control numbers are unique only within a dialog: 1005 to 1007 are fields here and buttons in
    // the tabs dialog.
    m_bottom = MeasureEdit(1005, this);
    m_left = MeasureEdit(1006, this);
    m_right = MeasureEdit(1007, this);
    auto *form = new QFormLayout;
    form->addRow(QStringLiteral("&Top:"), m_top);
    form->addRow(QStringLiteral("&Bottom:"), m_bottom);
    form->addRow(QStringLiteral("&Left:"), m_left);
    form->addRow(QStringLiteral("&Right:"), m_right);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(OkCancel(this));
    SetMeasurementField(m_top, margins.top(), unit);
    SetMeasurementField(m_bottom, margins.bottom(), unit);
    SetMeasurementField(m_left, margins.left(), unit);
    SetMeasurementField(m_right, margins.right(), unit);
}

// All four fields are read into locals first, so m_margins is untouched when one of them is
// refused. Note that QMargins takes left, top, right, bottom, which is not the order of the
// fields.
void CTextPageSetupDlg::accept() {
    constexpr int R = textfmt::MaxIndentTwips;
    int t = 0, b = 0, l = 0, r = 0;
    if (!GetMeasurementField(m_top, m_unit, -R, R, t) || !GetMeasurementField(m_bottom, m_unit, -R, R, b) ||
        !GetMeasurementField(m_left, m_unit, -R, R, l) || !GetMeasurementField(m_right, m_unit, -R, R, r))
        return;
    // An empty field keeps its margin.
    m_margins = QMargins(
        l == EmptyMeasurement ? m_margins.left() : l, t == EmptyMeasurement ? m_margins.top() : t,
        r == EmptyMeasurement ? m_margins.right() : r, b == EmptyMeasurement ? m_margins.bottom() : b);
    TScaledFontDlg::accept();
}

// Options

TextOptionSheet::TextOptionSheet(const TextEditorSettings &settings, int currentOptionType, QWidget *parent)
    : TScaledFontDlg(158, parent), m_settings(settings) {
    setWindowTitle(Text(45107, "Options"));
    setMinimumWidth(520);
    m_tabs = new QTabWidget(this);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(OkCancel(this));

    // The general page.
    auto *general = new QWidget;
    auto *gl = new QVBoxLayout(general);
    auto *unitsBox = new TGroupBox(QStringLiteral("Measurement units"), general);
    auto *ul = new QVBoxLayout(unitsBox);
    m_units = new QButtonGroup(this);
    // The position in this array is the stored unit number, as the loop uses it for the button's
    // id in the group.
    const char *const unitNames[] = {"&Inches", "&Centimeters", "&Points", "Pic&as"};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QRadioButton(QString::fromUtf8(unitNames[i]), unitsBox);
        SetControlId(b, 1024 + i);
        m_units->addButton(b, i);
        ul->addWidget(b);
    }
    // Clamping an out-of-range stored value means one button is checked in any case, so
    // checkedId() has a valid answer in accept().
    if (QAbstractButton *b = m_units->button(qBound(0, m_settings.units, 3)))
        b->setChecked(true);
    m_wordSelection = new QCheckBox(QStringLiteral("Automatic &word selection"), general);
    SetControlId(m_wordSelection, 1029);
    m_wordSelection->setChecked(m_settings.wordSelection != 0);
    gl->addWidget(unitsBox);
    gl->addWidget(m_wordSelection);
    gl->addStretch();
    m_tabs->addTab(general, QStringLiteral("Options"));

    // One page per stored option set: Text, Rich Text, Word 6, Write, Embedded.
    struct PageDef {
        int set;
        int caption;
        const char *fallback;
    };
    const PageDef defs[] = {{0, 48022, "Text"},
                            {1, 48029, "Rich Text"},
                            {2, 48030, "Word 6"},
                            {3, 48023, "Write"},
                            {4, 48024, "Embedded"}};
    // The general page is tab 0, so the page of set n becomes tab n + 1; the choice of the first
    // tab at the end depends on this order.
    for (const PageDef &d : defs) {
        auto *page = new QWidget;
        auto *pl = new QHBoxLayout(page);
        auto *wrapBox = new TGroupBox(QStringLiteral("Word wrap"), page);
        auto *wl = new QVBoxLayout(wrapBox);
        TypePage tp{d.set, new QButtonGroup(page), {}};
        const char *const wraps[] = {"&No wrap", "&Wrap to window", "Wr&ap to ruler"};
        for (int w = 0; w < 3; ++w) {
            auto *b = new QRadioButton(QString::fromUtf8(wraps[w]), wrapBox);
            // These numbers recur on each of the five pages, and 1026 and 1027 also on the general
            // page, so a search by number must start from a single page.
            SetControlId(b, 1026 + w);
            tp.wrap->addButton(b, w);
            wl->addWidget(b);
        }
        const TextDocOptions &o = m_settings.sets[size_t(d.set)];
        if (QAbstractButton *b = tp.wrap->button(qBound(0, o.wordWrap, 2)))
            b->setChecked(true);
        auto *barsBox = new TGroupBox(QStringLiteral("Toolbars"), page);
        auto *bl = new QVBoxLayout(barsBox);
        const char *const bars[] = {"&Toolbar", "&Format bar", "&Ruler", "&Status bar"};
        const int ids[] = {BarToolbar, BarFormat, BarRuler, BarStatus};
        const BarLayout layout = BarLayout::Parse(o.layout);
        const BarLayout aux = BarLayout::Parse(o.layoutAux);
        for (int k = 0; k < 4; ++k) {
            auto *c = new QCheckBox(QString::fromUtf8(bars[k]), barsBox);
            SetControlId(c, 1030 + k);
            // An empty layout lists no bars, so its boxes are shown ticked; otherwise only a
            // positive answer from Visible ticks one.
            bool checked = layout.IsEmpty() || layout.Visible(ids[k]) > 0;
            // Set 4 has two layouts behind one box, which is ticked if either of them shows the
            // bar.
            if (d.set == 4)
                checked = checked || aux.Visible(ids[k]) > 0;
            c->setChecked(checked);
            // Set 4 offers no status bar. The box is still created so that boxes[k] is valid for
            // each k, and hiding it tells accept() to leave that bar alone.
            if (d.set == 4 && ids[k] == BarStatus)
                c->hide();
            tp.boxes[k] = c;
            bl->addWidget(c);
        }
        pl->addWidget(wrapBox);
        pl->addWidget(barsBox);
        m_tabs->addTab(page, Text(d.caption, d.fallback));
        m_pages.append(tp);
    }
    const int opt = currentOptionType;
    // Translates the document type into a tab: 5 opens Text (1), 4 Rich Text (2), 3 Write (4), 9
    // Embedded (5), and other values Word 6 (3).
    m_tabs->setCurrentIndex(opt == 5 ? 1 : opt == 4 ? 2 : opt == 3 ? 4 : opt == 9 ? 5 : 3);
}

// Nothing here can be refused, so the copy in m_settings is updated directly. OK writes the
// settings of all pages, not just those of the tab in front.
void TextOptionSheet::accept() {
    m_settings.units = qBound(0, m_units->checkedId(), 3);
    m_settings.wordSelection = m_wordSelection->isChecked() ? 1 : 0;
    const int ids[] = {BarToolbar, BarFormat, BarRuler, BarStatus};
    for (const TypePage &tp : m_pages) {
        TextDocOptions &o = m_settings.sets[size_t(tp.setIndex)];
        o.wordWrap = qBound(0, tp.wrap->checkedId(), 2);
        // Only bars a layout lists change; an empty layout stays empty.
        for (QByteArray *bytes : {&o.layout, &o.layoutAux}) {
            // The second layout has a box behind it only in set 4; in the other sets its bytes
            // stay as they were. In set 4 both layouts receive the same ticks.
            if (bytes == &o.layoutAux && tp.setIndex != 4)
                continue;
            BarLayout layout = BarLayout::Parse(*bytes);
            if (layout.IsEmpty())
                continue;
            // isHidden() is true only for a box hidden explicitly. isVisible() would also be false
            // for boxes on tabs that are not in front, and their changes would be lost.
            for (int k = 0; k < 4; ++k)
                if (!tp.boxes[k]->isHidden())
                    layout.SetVisible(ids[k], tp.boxes[k]->isChecked());
            *bytes = layout.Serialise();
        }
    }
    TScaledFontDlg::accept();
}
