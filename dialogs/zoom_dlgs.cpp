/*
 * Offers zoom percentages in a popup list and, on request, a small dialog to type another one.
 * ZoomListPopup builds its rows with ZoomListEntries and keeps the entries in the same order, so a
 * row number finds its value. A click and Enter both end in OnChoice, which zooms the target and
 * closes the popup. An entry value of 1 asks for a percentage and -1 closes without zooming; other
 * values are passed to the target.
 */
#include "dialogs/zoom_dlgs.h"

#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/dialog_environment.h"

#include <QDialogButtonBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QVBoxLayout>

// Merges the current percentage into the fixed steps, which have to be in ascending order. If 50
// and 75 are neighbouring steps, a current 60 gets its own row between them, while a current 75
// selects the existing row.
std::vector<ZoomEntry> ZoomListEntries(int current, int *selected) {
    std::vector<ZoomEntry> out;
    int chosen = -1;
    bool placed = false;
    auto own = [&] {
        chosen = int(out.size());
        // The row for the present zoom carries -1, as choosing it needs no change.
        out.push_back({QString::number(current) + QLatin1Char('%'), -1});
        placed = true;
    };
    for (int step : kZoomSteps) {
        if (!placed && current < step)
            own();
        if (current == step) {
            chosen = int(out.size());
            placed = true;
        }
        out.push_back({QString::number(step) + QLatin1Char('%'), step});
    }
    // A percentage above the last step has not been placed by the loop and goes after it.
    if (!placed)
        own();
    out.push_back({LoadText(45064), 1});
    out.push_back({LoadText(45091), -1});
    if (selected)
        *selected = chosen;
    return out;
}

// The popup starts level with the button's top unless 200 pixels below the button would pass the
// screen's end. On a screen 1080 high, a button from 980 to 1000 puts it at 780.
QPoint ZoomPopupPosition(const QRect &button, int screenHeight) {
    const int top = button.bottom() + 200 > screenHeight ? button.top() - 200 : button.top();
    return {button.left(), top};
}

TZoomPercentDlg::TZoomPercentDlg(QWidget *parent, int current)
    : TScaledFontDlg(kTemplateId, parent), percent(current) {
    SetControlId(this, kTemplateId);
    setWindowTitle(QStringLiteral("Zoom To Other Percentage"));
    m_edit = new QLineEdit(this);
    SetControlId(m_edit, kPercentId);
    auto *box = new QDialogButtonBox(this);
    SetControlId(box->addButton(QStringLiteral("&OK"), QDialogButtonBox::AcceptRole), IDOK);
    SetControlId(box->addButton(QStringLiteral("&Cancel"), QDialogButtonBox::RejectRole), IDCANCEL);
    connect(box, &QDialogButtonBox::accepted, this, &TZoomPercentDlg::accept);
    connect(box, &QDialogButtonBox::rejected, this, &TZoomPercentDlg::reject);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_edit);
    layout->addWidget(box);
}

void TZoomPercentDlg::OnInitDialog() {
    m_edit->setText(QString::number(percent));
    m_edit->selectAll();
    m_edit->setFocus();
    TranslateDialogTexts(this);
}

void TZoomPercentDlg::accept() {
    bool ok = false;
    // Blanks around the number are allowed, but "80%" or "12.5" fails; the dialog then stays open
    // with the text selected. The range is not checked here.
    const int v = m_edit->text().trimmed().toInt(&ok);
    if (!ok) {
        ShowMessageBox(QStringLiteral("Please enter an integer."), MB_OK | MB_ICONEXCLAMATION,
                       QStringLiteral(" "));
        m_edit->selectAll();
        m_edit->setFocus();
        return;
    }
    percent = v;
    TScaledFontDlg::accept();
}

ZoomListPopup::ZoomListPopup(const QRect &button, ZoomTarget *target)
    : QDialog(nullptr, Qt::Popup | Qt::FramelessWindowHint), m_target(target) {
    SetControlId(this, kTemplateId);
    setStyleSheet(QStringLiteral("ZoomListPopup { border: 1px solid palette(dark); }"));
    m_list = new QListWidget(this);
    SetControlId(m_list, kListId);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    layout->addWidget(m_list);
    resize(90, 230);
    // Without a target the list starts from 100, and a choice only closes it.
    m_current = m_target ? m_target->ZoomPercent() : 100;
    int selected = -1;
    m_entries = ZoomListEntries(m_current, &selected);
    for (const ZoomEntry &e : m_entries)
        m_list->addItem(e.text);
    m_list->setCurrentRow(selected);
    move(ZoomPopupPosition(button, DialogScreenSize().height()));
    connect(m_list, &QListWidget::itemClicked, this,
            [this](QListWidgetItem *item) { OnChoice(m_list->row(item)); });
    // The arrow keys move through the list; Enter takes the entry reached, as a click does.
    m_list->installEventFilter(this);
    m_list->setFocus();
    TranslateDialogTexts(this);
}

bool ZoomListPopup::eventFilter(QObject *watched, QEvent *event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            OnChoice(m_list->currentRow());
            // Enter is consumed here even if OnChoice leaves the list open, so neither the list
            // nor the dialog acts on it.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

int ZoomListPopup::Run() {
    return exec();
}

void ZoomListPopup::OnChoice(int row) {
    // Also covers Enter with no current row, where currentRow gives -1.
    if (row < 0 || row >= int(m_entries.size()))
        return;
    int value = m_entries[size_t(row)].value;
    if (value == 1) {
        int typed = m_current;
        // A callback in askPercent replaces the built-in dialog. Either way the result says
        // whether to go on, and the number arrives in `typed`.
        const bool ok = askPercent ? askPercent(this, m_current, &typed) : [&] {
            ModalDialog<TZoomPercentDlg> dlg(this, m_current);
            if (dlg.DoModal() != IDOK)
                return false;
            typed = dlg->percent;
            return true;
        }();
        if (!ok)
            return; // the list stays open
        // TZoomPercentDlg accepts any integer, so the limits are applied here.
        value = qBound(kZoomMin, typed, kZoomMax);
    }
    if (value != -1 && m_target)
        m_target->ZoomTo(value);
    accept();
}
