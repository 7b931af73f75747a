#include "platform/widgets/message_box_presenter.h"

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"

#include <QApplication>
#include <QEvent>
#include <QMessageBox>
#include <QPointer>
#include <QWidget>

#include <vector>

namespace {

// The window the user worked in last. Under a window manager a dialog that just closed leaves no active
// window until the manager gives the focus back, so a box shown then would fall to the home window. A
// window just opened (the viewer a search opens) is where the user goes next, though the manager has not
// made it active yet. The windows it belongs to are kept with it: a dialog is gone once closed.
class ActiveWindowWatch : public QObject {
public:
    using QObject::QObject;
    std::vector<QPointer<QWidget>> chain; // the window, then the windows it belongs to

    bool eventFilter(QObject *object, QEvent *event) override {
        if ((event->type() == QEvent::WindowActivate || event->type() == QEvent::Show) &&
            object->isWidgetType()) {
            auto *w = static_cast<QWidget *>(object);
            const bool opened = event->type() == QEvent::Show && w->windowType() == Qt::Window;
            if (w->isWindow() && !qobject_cast<QMessageBox *>(w) &&
                (event->type() == QEvent::WindowActivate || opened)) {
                chain.clear();
                for (QWidget *at = w; at; at = at->parentWidget() ? at->parentWidget()->window() : nullptr)
                    chain.emplace_back(at);
            }
        }
        return false;
    }
};

QPointer<ActiveWindowWatch> activeWindowWatch;

// The last window used or opened, or for one closed since, the window it belonged to.
QWidget *LastUsedWindow() {
    if (activeWindowWatch)
        for (const QPointer<QWidget> &w : activeWindowWatch->chain)
            if (w && w->isVisible())
                return w;
    return nullptr;
}

// A QMessageBox owned by the window it speaks for, which has the focus back when it closes.
std::optional<int> PresentBox(const QString &text, unsigned type, const QString &caption) {
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return std::nullopt;

    const QPointer<QWidget> owner = MessageBoxOwner();
    // Owned by its window, which a request may close while the box is up: the box then goes with it.
    ModalDialog<QMessageBox> box(owner.data());
    box->setWindowTitle(MessageBoxCaption(caption));
    box->setText(text);
    switch (type & 0xF0) {
    case MB_ICONSTOP:
        box->setIcon(QMessageBox::Critical);
        break;
    case MB_ICONQUESTION:
        box->setIcon(QMessageBox::Question);
        break;
    case MB_ICONEXCLAMATION:
        box->setIcon(QMessageBox::Warning);
        break;
    case MB_ICONINFORMATION:
        box->setIcon(QMessageBox::Information);
        break;
    default:
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int id;
    };
    QList<Choice> choices;
    switch (type & 0xF) {
    case MB_OKCANCEL:
        choices = {{QMessageBox::Ok, IDOK}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNOCANCEL:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    case MB_YESNO:
        choices = {{QMessageBox::Yes, IDYES}, {QMessageBox::No, IDNO}};
        break;
    case MB_RETRYCANCEL:
        choices = {{QMessageBox::Retry, IDRETRY}, {QMessageBox::Cancel, IDCANCEL}};
        break;
    default:
        choices = {{QMessageBox::Ok, IDOK}};
        break;
    }
    QMessageBox::StandardButtons buttons;
    for (const Choice &c : choices)
        buttons |= c.button;
    box->setStandardButtons(buttons);
    const qsizetype defIndex = qMin<qsizetype>((type & 0xF00) >> 8, choices.size() - 1);
    box->setDefaultButton(choices[defIndex].button);
    if (type & MB_SYSTEMMODAL) {
        box->setWindowModality(Qt::ApplicationModal);
        box->setWindowFlag(Qt::WindowStaysOnTopHint);
    }
    const int pressed = box.exec();
    if (!box) // closed with its window: the answer no button gave
        return MessageBoxSafeAnswer(type);
    box->hide();
    if (owner && owner->isVisible()) {
        owner->raise();
        owner->activateWindow();
    }
    for (const Choice &c : choices) {
        if (pressed == c.button)
            return c.id;
    }
    // Closed by Escape or the close box: Cancel where offered, else the only way out.
    return (type & 0xF) == MB_YESNO ? IDNO : MessageBoxSafeAnswer(type);
}

} // namespace

QWidget *MessageBoxOwner() {
    if (QWidget *modal = QApplication::activeModalWidget())
        return modal;
    if (QWidget *active = QApplication::activeWindow())
        return active;
    if (QWidget *last = LastUsedWindow())
        return last;
    return MainFrameWnd;
}

void InstallWidgetMessageBoxes() {
    SetMessageBoxPresenter(PresentBox);
    if (!activeWindowWatch && qApp) {
        activeWindowWatch = new ActiveWindowWatch(qApp);
        qApp->installEventFilter(activeWindowWatch);
    }
}

void CloseOpenMessageBoxes() {
    for (int guard = 0; guard < 16; ++guard) {
        auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
        if (!box)
            return;
        box->reject();
        box->hide();
    }
}
