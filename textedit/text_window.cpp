/*
 * Shows a text file, or the beginning of a large one, in a read-only window with a menu for
 * printing and searching. A caller fills TextWindowRequest and then calls CreateTextWindowFrame,
 * which builds the frame, has the view read the file, reports a failure or a cut, and shows the
 * window. Menu actions reach OnCommand by number, and go on to the view or the printing helpers.
 * The owner is disabled from the frame's constructor to its destructor, and is posted a message on
 * closing.
 */
#include "textedit/text_window.h"

#include "platform/codepage.h"
#include "platform/message_box.h"
#include "platform/widgets/job_layout.h"
#include "platform/widgets/modal_dialog.h"
#include "platform/widgets/print_setup.h"
#include "textedit/pel_text_frame.h"
#include "textedit/text_messages.h"
#include "util/load_text.h"
#include "util/widgets/menu_resource.h"
#include "util/widgets/on_screen.h"
#include "util/window_layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPrintPreviewDialog>
#include <QPrinter>

// The frame's constructor copies Owner, but FileName and Title are read later, so the record must
// stay unchanged until CreateTextWindowFrame returns.
TextWindowRequestRecord TextWindowRequest;

namespace {
const QString kWindowCode = QStringLiteral("TTWF");
constexpr qint64 MaxFileBytes = TextWindowMaxBytes;
constexpr int MaxLines = TextWindowMaxLines;
constexpr int MaxLineLength = TextWindowMaxLineLength;
} // namespace

TTextWindow::TTextWindow(QWidget *parent) : QPlainTextEdit(parent) {
    setLineWrapMode(QPlainTextEdit::NoWrap);
    QFont f(QStringLiteral("Courier New"));
    f.setStyleHint(QFont::Monospace);
    f.setPointSize(10);
    setFont(f);
}

bool TTextWindow::OnInitialUpdate() {
    QFile file(TextWindowRequest.FileName);
    bool ok = file.open(QIODevice::ReadOnly);
    QByteArray bytes;
    if (ok)
        bytes = file.read(MaxFileBytes);
    ok = ok && file.error() == QFileDevice::NoError;
    // A file of exactly 4,194,304 bytes is at its end here and counts as whole; one byte more
    // makes it a part.
    m_inPart = ok && !file.atEnd();
    const QString text = FromAnsi(bytes);
    QString shown;
    shown.reserve(text.size());
    int lines = 0;
    qsizetype length = 0;
    // One pass over the text: a CR LF pair is one line end, its CR dropped here (QString::replace would
    // move the rest of the text once for every thousand pairs).
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('\r') && i + 1 < text.size() && text[i + 1] == QLatin1Char('\n'))
            continue;
        const bool end = c == QLatin1Char('\n') || c == QLatin1Char('\r');
        // A line of 25,000 characters comes out as pieces of 10,000, 10,000 and 5,000, each
        // counted as a line. One of exactly 10,000 stays whole, since its own line end takes this
        // branch.
        if (end || length == MaxLineLength) {
            if (++lines == MaxLines) {
                m_inPart = true;
                // Stops before adding the 100,000th line end: the 99,999 before it make 100,000
                // lines, with no empty one after them.
                break;
            }
            length = 0;
            if (!end)
                shown += QLatin1Char('\n');
        }
        if (!end)
            ++length;
        shown += c;
    }
    setPlainText(shown);
    setReadOnly(true);
    return ok;
}

void TTextWindow::Find() {
    bool ok = false;
    const QString what = QInputDialog::getText(this, QStringLiteral("Find"), QStringLiteral("Fi&nd what:"),
                                               QLineEdit::Normal, m_findText, &ok);
    if (!ok || what.isEmpty())
        return;
    m_findText = what;
    FindNext();
}

bool TTextWindow::FindNext() {
    if (m_findText.isEmpty())
        return false;
    // Searches forward from the cursor and selects the match, so the next call goes on after it;
    // the search does not wrap round to the top.
    if (find(m_findText))
        return true;
    QApplication::beep();
    return false;
}

TTextWindowFrame::TTextWindowFrame() {
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowFlag(Qt::Window);
    WindowLayout layout;
    if (RestoreWindowLayout(layout, kWindowCode)) {
        setGeometry(layout.geometry);
    } else {
        resize(100, 100);
        move(0, 0);
    }
    KeepFrameOnScreen(this);
    m_view = new TTextWindow(this);
    setCentralWidget(m_view);
    LoadMenuResource(menuBar(), 291);
    // QMenu's triggered signal also covers actions in submenus, so connecting the top menus is
    // enough. The action's data is its command number.
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu())
            connect(menu, &QMenu::triggered, this, [this](QAction *a) { OnCommand(a->data().toInt()); });
    m_owner = TextWindowRequest.Owner;
    if (m_owner)
        m_owner->setEnabled(false);
}

TTextWindowFrame::~TTextWindowFrame() {
    if (m_owner)
        m_owner->setEnabled(true);
}

bool TTextWindowFrame::OnCommand(int command) {
    switch (command) {
    case textcmd::Print:
    case textcmd::PrintDirect: {
        // Print asks first, Print Direct does not. The dialog offers "Print to File (PDF)" beside the
        // printers; the job then goes where every job goes, a file named there serving this job only.
        // A request may close this window while the dialog is up.
        if (command == textcmd::Print) {
            QPointer<TTextWindowFrame> self(this);
            const bool chosen = ShowPrintSetup(this);
            // self is null once the frame has been deleted, and then no member may be touched:
            // this test must come before windowTitle() and m_view.
            if (!self || !chosen)
                return true;
        }
        PrintOnAppPrinter(this, windowTitle(), [this](QPrinter &printer) {
            m_view->document()->print(&printer);
            return printer.printerState() != QPrinter::Error;
        });
        return true;
    }
    case textcmd::PrintPreview: {
        // What the preview's own buttons set (orientation, page set-up) is this preview's only.
        const JobLayout own(AppPrinter());
        // Declared after own, so the dialog is destroyed before own is.
        ModalDialog<QPrintPreviewDialog> dlg(&AppPrinter(), this);
        connect(dlg.get(), &QPrintPreviewDialog::paintRequested, this, [this](QPrinter *p) {
            PaintForPreview(p, [this](QPrinter *q) { m_view->document()->print(q); });
        });
        // The preview accepts itself once it has printed.
        if (dlg.exec() == QDialog::Accepted)
            PreviewPrinted();
        return true;
    }
    case textcmd::PrintSetup:
        ShowPrintSetup(this);
        return true;
    case textcmd::Exit:
        // Queued, so the window closes only after this handler and the menu's signal have
        // returned.
        QMetaObject::invokeMethod(this, &QWidget::close, Qt::QueuedConnection);
        return true;
    case textcmd::Find:
        m_view->Find();
        return true;
    case textcmd::FindNext:
        m_view->FindNext();
        return true;
    case textcmd::SelectAll:
        m_view->selectAll();
        return true;
    default:
        return false;
    }
}

void TTextWindowFrame::closeEvent(QCloseEvent *event) {
    // Stores the unmaximised rectangle even when the window is maximised, so its normal size is
    // not lost.
    SaveWindowLayout(WindowLayout{normalGeometry(), isMaximized()}, kWindowCode);
    PostAppMessage(m_owner, UM_DDEREQUEST, 0, 0);
    event->accept();
}

// The window is shown even when the file cannot be read. It deletes itself on close, so the
// returned pointer is good only until then.
TTextWindowFrame *CreateTextWindowFrame() {
    auto *frame = new TTextWindowFrame;
    if (!frame->View()->OnInitialUpdate())
        ShowMessageBox(LoadText(48064), MB_OK | MB_ICONEXCLAMATION);
    else if (frame->View()->InPart())
        ShowMessageBox(
            QStringLiteral("%1 is larger than the window shows: only its first %2 lines (at most %3 MB) "
                           "are shown.")
                .arg(QDir::toNativeSeparators(TextWindowRequest.FileName))
                .arg(MaxLines)
                .arg(MaxFileBytes >> 20),
            MB_OK | MB_ICONINFORMATION);
    frame->setWindowTitle(TextWindowRequest.Title);
    frame->show();
    return frame;
}
