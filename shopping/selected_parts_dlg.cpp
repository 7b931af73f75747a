/*
 * Holds two dialogs that work on the viewer through a ShopViewerLink, which may be null and is
 * tested before use. The first lists the parts selected in the viewer and passes the add command
 * back to it. The second searches the shared serial number table and turns one row into
 * applicability filters, the viewer's keys and the current manufacturer. Its accept either takes
 * the first match directly or goes through a browse list; both ways end in TakeRow, which reads
 * the table's current record, so the right row must be read before it is called.
 */
#include "shopping/selected_parts_dlg.h"

#include "data/applicability.h"
#include "data/tables/assy_draw_table.h"
#include "data/tables/assy_part_table.h"
#include "data/tables/serial_search_table.h"
#include "data/tables/serv_link_table.h"
#include "dialogs/dialog_services.h"
#include "dialogs/table_browse_dlg.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "shopping/shop_services.h"
#include "util/load_text.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QApplication>
#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <QStyledItemDelegate>
#include <QTextOption>
#include <QVBoxLayout>

namespace {

// The list box's tab stops, given in dialog units: a quarter of the font's average character width each.
class TabStopDelegate : public QStyledItemDelegate {
public:
    // The stops are kept in dialog units and converted at paint time, so they follow the font in
    // use.
    TabStopDelegate(QObject *parent, QList<int> dialogUnits)
        : QStyledItemDelegate(parent), m_units(dialogUnits) {}

    void paint(QPainter *painter, const QStyleOptionViewItem &option,
               const QModelIndex &index) const override {
        QStyleOptionViewItem opt = option;
        initStyleOption(&opt, index);
        const QString text = opt.text;
        // The style draws the item with its text removed, which leaves the background, selection
        // and focus. The text is then drawn separately, because the style's own drawing does not
        // use these tab stops.
        opt.text.clear();
        const QWidget *widget = option.widget;
        QStyle *style = widget ? widget->style() : QApplication::style();
        style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);
        const QRect area = style->subElementRect(QStyle::SE_ItemViewItemText, &opt, widget);
        const QFontMetricsF metrics(opt.font);
        // The average width of the letters, as the dialog units of the system are measured.
        const qreal baseUnit = metrics.horizontalAdvance(
                                   QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz")) /
                               52.0;
        // With an average letter width of 8 pixels, a stop of 44 units lies at 44 * 8 / 4 = 88
        // pixels.
        QList<qreal> stops;
        for (int u : m_units)
            stops << u * baseUnit / 4.0;
        QTextOption layout(Qt::AlignLeft | Qt::AlignVCenter);
        layout.setTabArray(stops);
        layout.setWrapMode(QTextOption::NoWrap);
        // The view uses one painter for its items, so the font and pen set here must not leak into
        // the next one.
        painter->save();
        painter->setFont(opt.font);
        painter->setPen(opt.palette.color(opt.state & QStyle::State_Selected ? QPalette::HighlightedText
                                                                             : QPalette::Text));
        painter->drawText(QRectF(area), text, layout);
        painter->restore();
    }

private:
    QList<int> m_units;
};

} // namespace

TSelectedPartsDlg::TSelectedPartsDlg(QWidget *parent, ShopViewerLink *view)
    : TScaledFontDlg(kTemplateId, parent), m_view(view) {
    SetControlId(this, kTemplateId);
    auto *header = new QLabel(LoadText(45040), this);
    SetControlId(header, kHeaderId);
    header->move(6, 2);
    header->adjustSize();
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    auto *buttons = new QHBoxLayout;
    auto *add = new QPushButton(tr("&Add to Shopping List"), this);
    SetControlId(add, kAddId);
    connect(add, &QPushButton::clicked, this, [this] {
        if (m_view)
            m_view->AddSelectedParts();
    });
    buttons->addWidget(add);
    const struct {
        const char *text;
        int id;
        int key;
    } paging[] = {{"Pg&Up", 2011, Qt::Key_PageUp},
                  {"Pg&Dn", 2010, Qt::Key_PageDown},
                  {"&Top", 2012, Qt::Key_Home},
                  {"&Bottom", 2013, Qt::Key_End}};
    for (const auto &p : paging) {
        auto *b = new QPushButton(tr(p.text), this);
        SetControlId(b, p.id);
        // The key is copied for the lambda because the paging table is a local that is gone when
        // the button is clicked.
        const int key = p.key;
        connect(b, &QPushButton::clicked, this, [this, key] {
            // The button imitates the key press, so the list applies its own paging rules. The
            // focus then goes back to the list for further keyboard use.
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(m_list, &press);
            m_list->setFocus();
        });
        buttons->addWidget(b);
    }
    auto *select = new QPushButton(tr("&Select"), this);
    SetControlId(select, kSelectId);
    // The button exists with its control id but is neither visible nor usable.
    select->hide();
    select->setEnabled(false);
    auto *quit = new QPushButton(tr("&Quit"), this);
    SetControlId(quit, kQuitId);
    connect(quit, &QPushButton::clicked, this, [this] { EndDialog(IDCANCEL); });
    buttons->addStretch();
    buttons->addWidget(quit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(6, 300, 6, 6); // the list box is placed by hand below the header
    layout->addLayout(buttons);
    resize(720, 350);
}

void TSelectedPartsDlg::OnInitDialog() {
    setWindowTitle(LoadText(45154));
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Clearing first keeps the lines from doubling if the dialog is initialised again.
    m_list->clear();
    // Item, manufacturer, part number as wide as the catalogue's, quantity, description.
    const int w = ShopCatalogueNow().PartNumberWidth();
    // One average character is 4 dialog units, hence 4 * w. With a part number width of 10, the
    // last two stops are 116 and 140. The list is the delegate's parent and deletes it, as a view
    // does not own its delegate.
    m_list->setItemDelegate(new TabStopDelegate(m_list, {0, 44, 72, 76 + 4 * w, 100 + 4 * w}));
    if (m_view)
        for (const QString &line : m_view->SelectedPartLines())
            m_list->addItem(line);
    if (m_list->count() > 0)
        m_list->setCurrentRow(0);
    QApplication::restoreOverrideCursor();
    TranslateDialogTexts(this);
}

void TSelectedPartsDlg::resizeEvent(QResizeEvent *event) {
    TScaledFontDlg::resizeEvent(event);
    // From y = 19 the list ends at 294, just above the top margin of 300 that the layout keeps
    // free. Only the width follows the dialog; changing one of these numbers means adjusting the
    // others.
    m_list->setGeometry(6, 19, width() - 12, 275);
}

TSerialNumberDlg::TSerialNumberDlg(QWidget *parent, ShopViewerLink *view)
    : TScaledFontDlg(kTemplateId, parent), m_view(view) {
    SetControlId(this, kTemplateId);
    setWindowTitle(tr("Serial number"));
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(tr("Enter your 17 digits serial number\nor only part of it"), this));
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kEditId);
    // textEdited is sent for user input only, so the setText here does not call the lambda again.
    // setText moves the cursor to the end, so typing in the middle needs the position restored.
    connect(m_edit, &QLineEdit::textEdited, this, [this](const QString &t) {
        const int pos = m_edit->cursorPosition();
        m_edit->setText(t.toUpper());
        m_edit->setCursorPosition(pos);
    });
    layout->addWidget(m_edit);
    auto *group = new TGroupBox(tr("Search Mode"), this);
    auto *gl = new QVBoxLayout(group);
    m_modes = new QButtonGroup(this);
    const char *names[] = {"Start of Field", "Whole Field", "Any Part of Field", "End of Field"};
    for (int i = 0; i < 4; ++i) {
        auto *r = new QRadioButton(tr(names[i]), group);
        SetControlId(r, kModeIds[i]);
        // The button id is also the search mode, stored in the profile and handed to the table, so
        // the order of the names must stay.
        m_modes->addButton(r, i);
        gl->addWidget(r);
    }
    // The clamp makes a stored value outside 0 to 3 harmless; button() would return null for it.
    const int mode = std::clamp(ProfileGetInt(QStringLiteral("SSN"), QStringLiteral("MODE"), 0), 0, 3);
    m_modes->button(mode)->setChecked(true);
    layout->addWidget(group);
    layout->addWidget(
        new QLabel(tr("To get a list of available serial numbers, Click OK with edit field EMPTY"), this));
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    SetControlId(buttons->button(QDialogButtonBox::Ok), IDOK);
    SetControlId(buttons->button(QDialogButtonBox::Cancel), IDCANCEL);
    connect(buttons, &QDialogButtonBox::accepted, this, &TSerialNumberDlg::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &TSerialNumberDlg::reject);
    layout->addWidget(buttons);
    TranslateDialogTexts(this);
}

// assemblyKey is the manufacturer, a tab and the part number. The search table must stand on the
// chosen record, since serial and model are read from it. setDrawingFilters is true for a direct
// match and false after browsing.
void TSerialNumberDlg::TakeRow(const QString &assemblyKey, bool setDrawingFilters) {
    // The revision is asked first: Cancel there leaves the filters and the viewer as they were, and
    // this dialog open.
    QString revision;
    if (!Service<ShopServices>::Get().ChooseRevision(this, assemblyKey, revision))
        return;
    TSerialSearchTable *sn = TabSearchSn1;
    // Serial and model come from the current record. With all set, the serial range is emptied as
    // well; otherwise the range already in the filter survives.
    auto apply = [sn](ApplicabilityFilter &f, bool all) {
        f.serial = sn->Value(5);
        f.model = sn->Value(6);
        if (all) {
            f.fromSerial.clear();
            f.toSerial.clear();
        }
        f.rangeSwitch = 0;
    };
    if (auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1"))
        apply(lines->filter, setDrawingFilters);
    if (setDrawingFilters) {
        // The drawing and link tables are filtered only when they are open and have applicability
        // columns.
        if (auto *draw = DialogTable<TAssyDrawTable>("TabSseDraw"); draw && SseDrawHasApplicabilityColumns)
            apply(draw->filter, true);
        if (auto *links = DialogTable<TServLinkTable>("TabServLink"); links && ServLinkHasApplicability)
            apply(links->filter, true);
    }
    // The key now has three parts separated by tabs: manufacturer, part number, revision.
    const QString key = assemblyKey + QLatin1Char('\t') + revision;
    if (m_view) {
        m_view->SetTopLevelKey(key);
        m_view->SetCurrentItemKey(key);
    }
    // The program's current manufacturer (option DN), which the list commands' copy follows.
    SetCurrentManufacturer(key.section(QLatin1Char('\t'), 0, 0));
    EndDialog(IDOK);
}

void TSerialNumberDlg::accept() {
    const int mode = m_modes->checkedId();
    // The mode is saved before the search, so it is remembered even if nothing is found.
    ProfileWriteInt(QStringLiteral("SSN"), QStringLiteral("MODE"), mode);
    TSerialSearchTable *sn = TabSearchSn1;
    if (!sn) {
        EndDialog(IDCANCEL);
        return;
    }
    const QString text = m_edit->text().trimmed();
    // The table is shared, so a road number search left over from elsewhere is switched off before
    // the serial criteria are set. ResetSearch comes after all the fields, before the first record
    // is fetched.
    sn->SearchRoadNumber.clear();
    sn->RoadNumberSearch = false;
    sn->SearchSerial = text;
    sn->SearchMode = mode;
    sn->SerialSearchOn = !text.isEmpty();
    sn->ResetSearch();
    if (text.isEmpty()) {
        if (!sn->recfirst()) {
            EndDialog(IDCANCEL);
            return;
        }
        // The list of every serial number: the row chosen there is taken as below.
        TakeBrowsedRow();
        return;
    }
    // Without a match the dialog stays open, so the number can be corrected.
    if (!sn->recfirst()) {
        ShowMessageBox(LoadText(49089), MB_OK | MB_ICONWARNING);
        return;
    }
    sn->ReadRecord();
    const QString firstKey = sn->Value(1) + QLatin1Char('\t') + sn->Value(2);
    // Stepping to a second record tells whether the match is unique. That moves the table, so the
    // first record is fetched again before TakeRow uses it.
    const bool several = sn->recnext() != 0;
    // Mode 1, "Whole Field", takes the first match even when there are several; the other modes
    // let the user choose.
    if (mode == 1 || !several) {
        sn->recfirst();
        sn->ReadRecord();
        TakeRow(firstKey, true);
        return;
    }
    TakeBrowsedRow();
}

// The criteria that accept put on the table are still in force here, so the loop below walks the
// matching rows, or the full table after an empty entry. Cancelling the browse closes this dialog
// too.
void TSerialNumberDlg::TakeBrowsedRow() {
    TSerialSearchTable *sn = TabSearchSn1;
    QString key;
    ModalDialog<TTableBrowseDlg> browse(this, TTableBrowseDlg::kSerialNumbers, &key, 0);
    if (browse.DoModal() != IDOK || key.isEmpty()) {
        EndDialog(IDCANCEL);
        return;
    }
    // The row of the assembly chosen whose range the browse put into the structure lines' filter.
    const QStringList parts = key.split(QLatin1Char('\t'));
    auto *lines = DialogTable<TAssyPartTable>("TabPcsSse1");
    // One assembly can have several serial ranges, so the key alone is not enough and the range
    // limits are compared as well. The break leaves the matching record as the current one for
    // TakeRow. Without a structure lines table there is no range to compare and the first row is
    // used.
    for (int ok = sn->recfirst(); ok; ok = sn->recnext()) {
        sn->ReadRecord();
        if (!lines || (sn->Value(1) == parts.value(0) && sn->Value(2) == parts.value(1) &&
                       sn->Value(3) == lines->filter.fromSerial && sn->Value(4) == lines->filter.toSerial))
            break;
    }
    sn->ResetSearch();
    // Passing false keeps the range the browse chose and leaves the drawing and link filters
    // untouched.
    TakeRow(parts.value(0) + QLatin1Char('\t') + parts.value(1), false);
}
