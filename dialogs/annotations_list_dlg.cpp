/*
 * Shows the stored annotations in a list, from which the user picks an assembly or prints the
 * lines. Fill collects the annotation rows, has BuildAnnotationList turn them into lines with
 * texts from the catalogue tables, and selects the caller's assembly. OnSelect goes the other way,
 * from the current line back to a table key, and leaves it in listKey, which
 * ChooseAnnotatedAssembly reads after the dialog closes. The tables are shared globals that may be
 * null, and the lookups move their current record.
 */
#include "dialogs/annotations_list_dlg.h"

#include "data/catalogue.h"
#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/annot_table.h"
#include "data/tables/assy_table.h"
#include "data/tables/part_table.h"
#include "data/tables/revisions_table.h"
#include "dialogs/annotations_list.h"
#include "dialogs/dialog_services.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace {

// Draws a line's tab-separated fields at the list's tab stops.
class TabStopDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    // Measured from the left edge of the text; stops[0] belongs to the second field, as the first
    // begins at the edge itself.
    std::vector<int> stops; // pixels

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QString text = o.text;
        // The style draws the item without its text first, which supplies the background and
        // selection; the fields are then painted on top. Leaving the text in would draw it twice.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        p->save();
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color()
                                                   : o.palette.text().color());
        const QStringList fields = text.split(QLatin1Char('\t'));
        int x = o.rect.left() + 2;
        for (int i = 0; i < fields.size(); ++i) {
            if (i > 0) {
                const int stop =
                    o.rect.left() + 2 + (size_t(i) - 1 < stops.size() ? stops[size_t(i) - 1] : 0);
                // A field starts at its stop, or one blank after the previous field when that one
                // has run past it, so fields never overlap. Fields beyond the last stop simply
                // follow at one blank.
                x = qMax(x + o.fontMetrics.horizontalAdvance(QLatin1Char(' ')), stop);
            }
            p->drawText(QRect(x, o.rect.top(), o.rect.right() - x, o.rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, fields[i]);
            x += o.fontMetrics.horizontalAdvance(fields[i]);
        }
        p->restore();
    }
};

QString AssemblyText(const QString &factNo, const QString &assyNo, const QString &serial, bool *found) {
    *found = false;
    // The serial is not part of this key; it only selects the revision text further down.
    const QString key = factNo + QLatin1Char('\t') + assyNo;
    if (!TabSse1 || !TabSse1->dbseek(key, 0, 0) || !TabSse1->ReadRecord())
        return {};
    *found = true;
    // The text language is used only while a viewer is open; otherwise the language is 0.
    const int language = DialogViewerOpen() ? TextLanguage() : 0;
    const QString descr =
        CatalogueTableFlags.Has(CatDict) ? GetDictText(TabSse1->Text(3), language) : TabSse1->Text(3);
    // The specification is a dictionary code too.
    QString text = descr + QLatin1Char(' ') + SpecificationWords(TabSse1->Text(4), language);
    // Walks the revisions loaded for this assembly until one has the serial as its key, giving for
    // example "DESCR SPEC : text". Without a match the text stays as it is, and the assembly still
    // counts as found.
    if (TabSse1->HasSer() && TabRevisions) {
        TabRevisions->Load(&key);
        for (int ok = TabRevisions->recfirst(); ok; ok = TabRevisions->recnext())
            if (TabRevisions->ReadRecord() && QString::fromLatin1(TabRevisions->Key()) == serial) {
                text += QStringLiteral(" : ") + TabRevisions->Text();
                break;
            }
    }
    return text;
}

} // namespace

TAnnotationListDlg::TAnnotationListDlg(QWidget *parent, int templateId, const QString &currentKey)
    : TResizableDlg(templateId, parent), listKey(currentKey.left(56)) {
    SetControlId(this, templateId);
    setWindowTitle(LoadText(45001));
    auto *label = new QLabel(this);
    SetControlId(label, kStaticId);
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    m_list->setMinimumSize(560, 260);
    auto *delegate = new TabStopDelegate(m_list);
    const int unit = qMax(1, m_list->fontMetrics().averageCharWidth()); // about four dialog units
    const int w = TabPcs1 ? TabPcs1->partNoSize : 16;
    // Dialog units become pixels by multiplying before the division by 4, which keeps the rounding
    // small. With a unit of 8 and a number size of 16 the stops are 56, 184 and 232.
    delegate->stops = {28 * unit / 4, (28 + 4 * w) * unit / 4, (28 + 4 * w + 24) * unit / 4};
    m_list->setItemDelegate(delegate);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { OnSelect(); });

    auto *buttons = new QHBoxLayout;
    auto button = [&](int id, const char *text) {
        auto *b = new QPushButton(QString::fromLatin1(text), this);
        SetControlId(b, id);
        // A push button in a dialog is auto-default by default, so Enter could otherwise press one
        // of these while the list has the focus.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(kSelectId, "&Select"), &QPushButton::clicked, this, &TAnnotationListDlg::OnSelect);
    connect(button(kPageUpId, "Pg&Up"), &QPushButton::clicked, this, [this] { SendKey(Qt::Key_PageUp); });
    connect(button(kPageDownId, "Pg&Dn"), &QPushButton::clicked, this, [this] { SendKey(Qt::Key_PageDown); });
    connect(button(kTopId, "&Top"), &QPushButton::clicked, this, [this] { SendKey(Qt::Key_Home); });
    connect(button(kBottomId, "&Bottom"), &QPushButton::clicked, this, [this] { SendKey(Qt::Key_End); });
    connect(button(kPrintId, "&Print"), &QPushButton::clicked, this, &TAnnotationListDlg::OnPrint);
    button(kAddId, "&Add to Shopping List")->hide();
    buttons->addStretch();
    // Quit also ends with IDOK and does not touch listKey, so the result code alone does not tell
    // Quit from Select.
    connect(button(kQuitId, "&Quit"), &QPushButton::clicked, this, [this] { done(IDOK); });

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(label);
    layout->addWidget(m_list, 1);
    layout->addLayout(buttons);
}

// Reads the lines back from the widget, so that selecting and printing work on what is shown and
// row numbers match the list's rows.
QStringList TAnnotationListDlg::Lines() const {
    QStringList out;
    for (int i = 0; i < m_list->count(); ++i)
        out << m_list->item(i)->text();
    return out;
}

void TAnnotationListDlg::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    setWindowTitle(LoadText(45001));
    Fill();
    TranslateDialogTexts(this);
}

// Rebuilds the whole list from the tables. All rows are gathered before any line is built, so the
// walk over the annotation table is finished when the catalogue lookups begin.
void TAnnotationListDlg::Fill() {
    m_list->clear();
    std::vector<AnnotationRow> rows;
    if (TAnnotTable *t = TabAnnot) {
        for (int ok = t->recfirst(); ok; ok = t->recnext()) {
            // A record that cannot be read ends the walk; the rows gathered so far are still
            // listed.
            if (!t->ReadRecord())
                break;
            AnnotationRow r{t->FACTNO.Text(), t->ASSY_NO.Text(), t->SN_NO.Text(), {}};
            // If the long column cannot be read the value stays empty, and the assembly then shows
            // its header without texts.
            if (t->ReadLongColumn(7, 1))
                r.fannot = t->LongValue();
            rows.push_back(std::move(r));
        }
    }
    AnnotationAssemblyLookup lookup;
    lookup.find = [](const QString &f, const QString &a, const QString &s, QString *text) {
        bool found = false;
        *text = AssemblyText(f, a, s, &found);
        return found;
    };
    lookup.format = [](const QString &number, const QString &factNo) {
        return FormatByTemplate(number, factNo);
    };
    lookup.listMissing = annotationsFollowData;
    const AnnotationList list = BuildAnnotationList(rows, lookup);
    m_list->addItems(list.lines);
    if (list.unicode)
        ShowMessageBox(LoadText(45246), MB_OK | MB_ICONERROR, QStringLiteral(" "));
    int row = 0;
    if (!listKey.isEmpty()) {
        const QString f = listKey.section(QLatin1Char('\t'), 0, 0),
                      n = listKey.section(QLatin1Char('\t'), 1, 1);
        // The list holds formatted numbers, so the key's number goes through the same template
        // before the comparison. If nothing matches, row 0 is selected.
        row = AnnotationLineForKey(list.lines, f, FormatByTemplate(n, f));
    }
    // The list may be empty, and then there is no row to select.
    if (m_list->count() > 0)
        m_list->setCurrentRow(row);
    if (list.corrupted)
        ShowMessageBox(LoadText(41469), MB_OK | MB_ICONINFORMATION);
}

// Lets the list's own keyboard handling do the moving, so the buttons behave like the keys.
// sendEvent delivers at once, which is why the event may live on the stack. The focus goes back to
// the list because a click on a button can take it away.
void TAnnotationListDlg::SendKey(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(m_list, &press);
    m_list->setFocus();
}

void TAnnotationListDlg::OnSelect() {
    QString factNo, shown;
    // An annotation line selects the header above it. With no header, as in an empty list, the
    // dialog closes and listKey keeps its value.
    if (!AnnotationHeaderAbove(Lines(), m_list->currentRow(), &factNo, &shown)) {
        done(IDOK);
        return;
    }
    const int w = TabPcs1 ? TabPcs1->partNoSize : 16;
    // Undoes the formatting Fill applied, since the table is searched by the raw number.
    const QString number = UnformatByTemplate(shown.left(w), factNo);
    const QString key = factNo + QLatin1Char('\t') + number;
    // The list can contain assemblies that are absent from the catalogue, so the key is looked up
    // before it is accepted. On a miss the dialog stays open for another choice.
    if (!TabSse1 || !TabSse1->dbseek(key, 0, 0)) {
        ShowMessageBox(LoadText(47083), MB_OK);
        return;
    }
    // When the choice is the assembly already named by listKey's first two fields, listKey is left
    // alone, including any fields after them.
    if (key != listKey.section(QLatin1Char('\t'), 0, 1))
        listKey = key;
    done(IDOK);
}

// Prints every line of the list on the device from choosePrinter, or on a printer of its own
// picked in the print dialog. A null device prints nothing, and cancelling the print dialog
// returns before a job is set up.
void TAnnotationListDlg::OnPrint() {
    std::unique_ptr<QPrinter> own;
    QPagedPaintDevice *device = nullptr;
    if (choosePrinter) {
        device = choosePrinter(this);
    } else {
        own = std::make_unique<QPrinter>();
        ModalDialog<QPrintDialog> dlg(own.get(), this);
        // Selection and page range are switched off because the whole list is always printed.
        dlg->setOption(QAbstractPrintDialog::PrintSelection, false);
        dlg->setOption(QAbstractPrintDialog::PrintPageRange, false);
        dlg->setOption(QAbstractPrintDialog::PrintToFile, true);
        if (dlg.exec() != QDialog::Accepted)
            return;
        own->setDocName(LoadText(45001));
        device = own.get();
    }
    // A job that does not start is told, naming the printer or the file; a PDF file takes its name
    // only when whole.
    std::optional<PrintOutput> job;
    // Set up before painting begins, and only for the printer made here; a device from
    // choosePrinter gets neither the job handling nor the failure report. Being declared after the
    // printer, the job is also destroyed before it.
    if (own)
        job.emplace(*own);
    if (device && !PrintAnnotationLines(device, Lines())) {
        if (own)
            ReportPrintFailure(*own);
    } else if (job) {
        job->Finish();
    }
}

bool ChooseAnnotatedAssembly(QWidget *parent, const QString &currentKey, QString *chosenKey,
                             bool annotationsFollowData) {
    ModalDialog<TAnnotationListDlg> dlg(parent, TAnnotationListDlg::kTemplateId, currentKey);
    // Must be set before DoModal, because Fill reads it while the dialog is being initialised.
    dlg->annotationsFollowData = annotationsFollowData;
    if (dlg.DoModal() != IDOK)
        return false;
    // Written after every IDOK, even when the function then returns false; any other ending leaves
    // the caller's key untouched.
    if (chosenKey)
        *chosenKey = dlg->listKey;
    return !dlg->listKey.isEmpty() && dlg->listKey != currentKey.section(QLatin1Char('\t'), 0, 1);
}
