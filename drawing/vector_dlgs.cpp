/*
 * Runs two modal dialogs for vector drawings, one for background and arc accuracy and one for
 * switching layers on and off, along with the window commands that open them. The options dialog
 * only carries values: OnInitDialog fills its controls, accept reads them back, and
 * OnVectorOptions stores and applies them after OK. The layers dialog works on the library itself,
 * reading the layers when it opens and writing them in accept. Until then the on and off states
 * live solely in the text of the list's lines.
 */
#include "drawing/vector_dlgs.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_window.h"
#include "drawing/vector_library.h"
#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/modal_dialog.h"
#include "util/widgets/banded_paint.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QApplication>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <algorithm>

namespace {

const QString kVectorSection = QStringLiteral("V");
const QString kAccuracyKey = QStringLiteral("A1");

// Draws the on mark and the layer name side by side (the line's tab stops are 0 and 1).
class LayerLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *p, const QStyleOptionViewItem &option, const QModelIndex &index) const override {
        QStyleOptionViewItem o = option;
        initStyleOption(&o, index);
        const QStringList fields = o.text.split(QLatin1Char('\t'));
        // The style draws the line without text, so that background and selection still appear;
        // the fields are then drawn by hand, each one space after the end of the last.
        o.text.clear();
        o.widget->style()->drawControl(QStyle::CE_ItemViewItem, &o, p, o.widget);
        p->save();
        p->setPen(o.state & QStyle::State_Selected ? o.palette.highlightedText().color()
                                                   : o.palette.text().color());
        int x = o.rect.left() + 2;
        for (const QString &f : fields) {
            // The width stops at 0 once a long field has pushed x past the right edge.
            p->drawText(QRect(x, o.rect.top(), std::max(0, o.rect.right() - x), o.rect.height()),
                        Qt::AlignVCenter | Qt::AlignLeft, f);
            x += o.fontMetrics.horizontalAdvance(f) + o.fontMetrics.horizontalAdvance(QLatin1Char(' '));
        }
        p->restore();
    }
};

} // namespace

// ---- Vector Display Options ----

TVectorOptionsDlg::TVectorOptionsDlg(QWidget *parent, bool black, int stored)
    : TScaledFontDlg(kTemplateId, parent), blackBackground(black), accuracy(stored) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Vector Display Options"));
    m_black = new QCheckBox(QStringLiteral("Black Background"), this);
    SetControlId(m_black, kBlackId);
    auto *group = new TGroupBox(QStringLiteral("Arc accuracy (>1)"), this);
    m_accuracy = new QLineEdit(group);
    SetControlId(m_accuracy, kAccuracyId);
    m_accuracy->setMaxLength(5);
    // The empty text and "0" pass this validator; accept turns both into 1.
    m_accuracy->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{0,5}")), m_accuracy));
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(m_accuracy);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    auto *ok = new QPushButton(QStringLiteral("&Ok"), this);
    SetControlId(ok, IDOK);
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    SetControlId(cancel, IDCANCEL);
    connect(ok, &QPushButton::clicked, this, &TVectorOptionsDlg::accept);
    connect(cancel, &QPushButton::clicked, this, &TVectorOptionsDlg::reject);
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_black);
    layout->addWidget(group);
    layout->addLayout(buttons);
}

void TVectorOptionsDlg::OnInitDialog() {
    m_black->setChecked(blackBackground);
    m_accuracy->setText(QString::asprintf("%5d", accuracy).trimmed());
    TranslateDialogTexts(this);
}

void TVectorOptionsDlg::accept() {
    blackBackground = m_black->isChecked();
    // toInt gives 0 for an empty field, which the lower limit raises to 1. Both members are set
    // before the base accept, because the caller reads them once the dialog has ended.
    accuracy = std::max(1, m_accuracy->text().toInt());
    TScaledFontDlg::accept();
}

// ---- Layers ----

TLayerListBox::TLayerListBox(QWidget *parent) : QListWidget(parent) {
    setItemDelegate(new LayerLineDelegate(this));
    setSelectionMode(QAbstractItemView::SingleSelection);
}

// Row i stands for the library's layer i, and TLayersDlg::accept writes back by that number, so
// the list must not be sorted or filtered. A null library leaves it empty.
void TLayerListBox::FillLayers(VectorLibrary *library) {
    clear();
    if (library) {
        QString name;
        int a = 0, b = 0;
        // Layer with 0 as its first argument reads, and a false result ends the list. The mark
        // needs both values to be nonzero: a layer WALLS with 1 and 1 becomes " X", a tab and
        // "WALLS", while 1 and 0 leaves the mark blank.
        for (int i = 0; library->Layer(0, i, &name, &a, &b); ++i)
            addItem(QStringLiteral(" ") + (a && b ? QStringLiteral("X") : QStringLiteral(" ")) +
                    QLatin1Char('\t') + name);
    }
    // With a current row from the start, the toggle and paging buttons have a line to work from.
    if (count() > 0)
        setCurrentRow(0);
}

// Flips the mark at index 1 of the current line's text. The library learns of it in
// TLayersDlg::accept, so Cancel drops the change.
void TLayerListBox::ToggleSelected() {
    QListWidgetItem *line = currentItem();
    if (!line)
        return;
    QString text = line->text();
    // Makes sure that index 1 exists before it is written.
    if (text.size() < 2)
        text = text.leftJustified(2, QLatin1Char(' '));
    text[1] = text[1] == QLatin1Char(' ') ? QLatin1Char('X') : QLatin1Char(' ');
    line->setText(text);
}

// Reads the mark that FillLayers and ToggleSelected write at index 1; a row that does not exist
// counts as off.
bool TLayerListBox::LineOn(int row) const {
    const QListWidgetItem *line = item(row);
    return line && line->text().size() > 1 && line->text()[1] == QLatin1Char('X');
}

TLayersDlg::TLayersDlg(QWidget *parent, VectorLibrary *library)
    : TResizableDlg(kTemplateId, parent), m_library(library) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Layers"));
    setSizeGripEnabled(true);
    m_list = new TLayerListBox(this);
    SetControlId(m_list, kListId);
    m_list->setMinimumSize(220, 200);
    connect(m_list, &QListWidget::itemDoubleClicked, this, [this] { m_list->ToggleSelected(); });

    auto *side = new QVBoxLayout;
    // Adds a button to the side column, so the order of the calls below is the order on screen.
    auto button = [&](int id, const QString &text) {
        auto *b = new QPushButton(text, this);
        SetControlId(b, id);
        // Without this a focused button would become the default and take Enter away from Ok.
        b->setAutoDefault(false);
        side->addWidget(b);
        return b;
    };
    connect(button(kTopId, QStringLiteral("&Top")), &QPushButton::clicked, this,
            [this] { SendKey(Qt::Key_Home); });
    connect(button(kBottomId, QStringLiteral("&Bottom")), &QPushButton::clicked, this,
            [this] { SendKey(Qt::Key_End); });
    connect(button(kPageUpId, QStringLiteral("Pg&Up")), &QPushButton::clicked, this,
            [this] { SendKey(Qt::Key_PageUp); });
    connect(button(kPageDownId, QStringLiteral("Pg&Dn")), &QPushButton::clicked, this,
            [this] { SendKey(Qt::Key_PageDown); });
    connect(button(kToggleId, QStringLiteral("Toggle &On/Off")), &QPushButton::clicked, this,
            [this] { m_list->ToggleSelected(); });
    side->addStretch();
    QPushButton *ok = button(IDOK, QStringLiteral("&Ok"));
    ok->setDefault(true);
    connect(ok, &QPushButton::clicked, this, &TLayersDlg::accept);
    connect(button(IDCANCEL, QStringLiteral("&Cancel")), &QPushButton::clicked, this, &TLayersDlg::reject);

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(m_list, 1);
    layout->addLayout(side);
}

void TLayersDlg::OnInitDialog() {
    TResizableDlg::OnInitDialog();
    m_list->FillLayers(m_library);
    TranslateDialogTexts(this);
}

// Hands the list a key press as if typed, so the list's own navigation moves the current row.
// sendEvent returns after the event is handled, which is why it may live on the stack. The focus
// then goes to the list, so the keyboard can carry on from there.
void TLayersDlg::SendKey(int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(m_list, &press);
    m_list->setFocus();
}

// Writes each row back, changed or not, with both values set to the mark. A layer read as 1 and 0
// was shown as off and is therefore written as 0 and 0.
void TLayersDlg::accept() {
    if (m_library)
        for (int i = 0; i < m_list->count(); ++i) {
            int on = m_list->LineOn(i) ? 1 : 0, same = on;
            m_library->Layer(1, i, nullptr, &on, &same);
        }
    TResizableDlg::accept();
}

// ---- the window's commands ----

void TPelDrawWindow::OnDrawingLayers() {
    if (DrawingLoaded && DrawingType == DrawingVector && CadDrawing && m_library) {
        // The library of choice 1 offers no layers: its list stays empty.
        ModalDialog<TLayersDlg> dlg(this, DrawOptions().Get(DrawOption::AV) == 1 ? nullptr : m_library);
        // The result is not needed, as accept has already written the layers to the library; the
        // repaint follows Cancel too. The dialog's parent is this window, so when the dialog is
        // gone no member may be touched, and the return skips RefreshCommandBar as well.
        dlg.DoModal();
        if (!dlg)
            return; // went with its parent
        Repaint();
    }
    RefreshCommandBar();
}

// The two settings are kept in different places: the background in the option VB as 1 or 0, the
// accuracy in the profile, with 1 as its default. Anything but OK leaves both as they were.
void TPelDrawWindow::OnVectorOptions() {
    ModalDialog<TVectorOptionsDlg> dlg(this, BlackBackground, ProfileGetInt(kVectorSection, kAccuracyKey, 1));
    if (dlg.DoModal() != IDOK)
        return;
    BlackBackground = dlg->blackBackground;
    DrawOptions().Set(DrawOption::VB, BlackBackground ? 1 : 0);
    ProfileWriteInt(kVectorSection, kAccuracyKey, dlg->accuracy);
    // Passes the new accuracy to the library at once if there is one; otherwise it is only stored
    // in the profile.
    if (m_library)
        m_library->Action(10, nullptr, nullptr, dlg->accuracy);
    update();
}
