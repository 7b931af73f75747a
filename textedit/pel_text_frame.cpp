/*
 * Opens, runs and closes the memo editor window and sends command ids from its menus, tool buttons
 * and shortcuts to the document, the view or the window itself. OpenPartText and OpenLogText fill
 * the global TextEditRequest; OpenTextEditor then builds the frame, has the document load the memo
 * and shows the result, in that order. TextEditorFrame and TextEditorOpen mark the open editor and
 * are tested before a new request is written. Bar visibility and word wrap pass between the window
 * and m_settings per document type. Closing may ask about unsaved text, then re-enables the caller
 * and clears both globals.
 */
#include "textedit/pel_text_frame.h"

#include "data/lookups.h"
#include "data/tables/assy_modif_log_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"
#include "platform/widgets/modal_dialog.h"
#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_dialogs.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_format_bar.h"
#include "textedit/text_messages.h"
#include "textedit/text_ruler_bar.h"
#include "util/load_text.h"
#include "util/text_helpers.h"
#include "util/widgets/menu_resource.h"
#include "util/widgets/on_screen.h"
#include "util/window_layout.h"

#include <QApplication>
#include <QCloseEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QScreen>
#include <QShortcut>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>

namespace {
const QString kFrameCode = QStringLiteral("CPTF");
}

CPelTextFrame::CPelTextFrame() {
    // An accepted close deletes the frame, so a pointer returned by OpenTextEditor must not be
    // kept past that point.
    setAttribute(Qt::WA_DeleteOnClose);
    const QRect screen = QGuiApplication::primaryScreen() ? QGuiApplication::primaryScreen()->geometry()
                                                          : QRect(0, 0, 1024, 768);
    // Loaded before the view is built: the view's constructor keeps a pointer to m_settings and
    // reads its page margins at once.
    m_settings.Load(screen);
    m_doc = new CPelTextDoc(this);
    m_doc->SetFrame(this);
    m_view = new CPelTextView(m_doc, &m_settings, this);
    setCentralWidget(m_view);

    // Placement: the stored one, else 640 by 480 at the corner of a screen larger than that.
    WindowLayout layout;
    if (RestoreWindowLayout(layout, kFrameCode)) {
        setGeometry(layout.geometry);
        // Only remembered here; ShowLoaded maximises once the memo is loaded, and the geometry
        // just set remains the size to return to.
        m_openMaximized = layout.maximized;
    } else {
        // Both tests are strict, so a screen of exactly 640 by 480 asks for 100 by 100.
        const bool roomy = screen.width() > 640 && screen.height() > 480;
        resize(roomy ? 640 : 100, roomy ? 480 : 100);
        move(0, 0);
    }
    KeepFrameOnScreen(this);

    TextEditorFrame = this;
    TextEditorOpen = true;
    const TextEditRequestRecord &req = m_doc->Request();
    // m_callerDisabled records that the editor itself did the disabling, so closeEvent undoes no
    // more than this; the QPointer turns null if the caller is destroyed meanwhile.
    if (req.CallerDisabled() && req.CallerWindow) {
        m_caller = req.CallerWindow;
        m_caller->setEnabled(false);
        m_callerDisabled = true;
    }

    LoadMenuResource(menuBar(), m_doc->EditRight() ? 294 : 328);
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu()) {
            // Enabled states and check marks are worked out again each time a menu opens, because
            // the clipboard or the undo stack can change without any signal connected here.
            connect(menu, &QMenu::aboutToShow, this, &CPelTextFrame::UpdateActions);
            connect(menu, &QMenu::triggered, this, [this](QAction *a) { OnCommand(a->data().toInt()); });
        }

    BuildToolBar();
    m_formatBar = new TextFormatBar(m_view, this);
    addToolBar(Qt::TopToolBarArea, m_formatBar);
    connect(m_formatBar, &TextFormatBar::command, this, [this](int id) { OnCommand(id); });
    addToolBarBreak(Qt::TopToolBarArea);
    m_ruler = new TextRulerBar(m_view, &m_settings, this);
    addToolBar(Qt::TopToolBarArea, m_ruler);
    m_ruler->hide();
    statusBar()->showMessage(LoadText(57345));
    statusBar()->setObjectName(QStringLiteral("statusbar"));
    BuildShortcuts();
    connect(m_view, &QTextEdit::selectionChanged, this, &CPelTextFrame::UpdateActions);
    connect(m_doc->Document(), &QTextDocument::modificationChanged, this, &CPelTextFrame::UpdateActions);
}

CPelTextFrame::~CPelTextFrame() {
    m_settings.Save();
    // Deletion can come after closeEvent has finished, when another editor may already be
    // registered; the flag then belongs to that one and stays set.
    if (TextEditorFrame == this || !TextEditorFrame)
        TextEditorOpen = false;
}

void CPelTextFrame::BuildToolBar() {
    m_toolbar = new QToolBar(LoadText(48011).isEmpty() ? QStringLiteral("Standard") : LoadText(48011), this);
    // saveState and restoreState recognise a toolbar by its object name, so changing this name
    // makes stored layouts lose track of the bar.
    m_toolbar->setObjectName(QStringLiteral("toolbar"));
    m_toolbar->setToolButtonStyle(Qt::ToolButtonTextOnly);
    struct Button {
        int id;
        const char *text;
    };
    const Button buttons[] = {
        {textcmd::Save, "Save"},   {textcmd::PrintDirect, "Print"}, {textcmd::PrintPreview, "Preview"},
        {textcmd::Find, "Find"},   {textcmd::Cut, "Cut"},           {textcmd::Copy, "Copy"},
        {textcmd::Paste, "Paste"}, {textcmd::Undo, "Undo"},         {textcmd::DateTime, "Date/Time"}};
    for (const Button &b : buttons) {
        QAction *a = m_toolbar->addAction(QString::fromLatin1(b.text));
        a->setData(b.id);
        const int id = b.id;
        connect(a, &QAction::triggered, this, [this, id] { OnCommand(id); });
    }
    addToolBar(Qt::TopToolBarArea, m_toolbar);
}

void CPelTextFrame::BuildShortcuts() {
    struct Accel {
        QKeySequence keys;
        int id;
    };
    // Some commands have several chords, such as Ctrl+C and Ctrl+Insert for Copy. Each goes
    // through OnCommand, so the chord of a disabled command does nothing.
    const Accel accels[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_A), textcmd::SelectAll},
        {QKeySequence(Qt::CTRL | Qt::Key_B), textcmd::Bold},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_B), textcmd::Bold},
        {QKeySequence(Qt::CTRL | Qt::Key_C), textcmd::Copy},
        {QKeySequence(Qt::CTRL | Qt::Key_E), textcmd::AlignCenter},
        {QKeySequence(Qt::CTRL | Qt::Key_F), textcmd::Find},
        {QKeySequence(Qt::CTRL | Qt::Key_H), textcmd::Replace},
        {QKeySequence(Qt::CTRL | Qt::Key_I), textcmd::Italic},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_I), textcmd::Italic},
        {QKeySequence(Qt::CTRL | Qt::Key_L), textcmd::AlignLeft},
        {QKeySequence(Qt::CTRL | Qt::Key_N), textcmd::New},
        {QKeySequence(Qt::CTRL | Qt::Key_O), textcmd::Open},
        {QKeySequence(Qt::CTRL | Qt::Key_P), textcmd::Print},
        {QKeySequence(Qt::CTRL | Qt::Key_R), textcmd::AlignRight},
        {QKeySequence(Qt::CTRL | Qt::Key_S), textcmd::Save},
        {QKeySequence(Qt::CTRL | Qt::Key_U), textcmd::Underline},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_U), textcmd::Underline},
        {QKeySequence(Qt::CTRL | Qt::Key_V), textcmd::Paste},
        {QKeySequence(Qt::ALT | Qt::Key_Backspace), textcmd::Undo},
        {QKeySequence(Qt::SHIFT | Qt::Key_Delete), textcmd::Cut},
        {QKeySequence(Qt::Key_F1), textcmd::Help},
        {QKeySequence(Qt::Key_F3), textcmd::FindNext},
        {QKeySequence(Qt::CTRL | Qt::Key_Insert), textcmd::Copy},
        {QKeySequence(Qt::SHIFT | Qt::Key_Insert), textcmd::Paste},
        {QKeySequence(Qt::CTRL | Qt::Key_X), textcmd::Cut},
        {QKeySequence(Qt::CTRL | Qt::Key_Z), textcmd::Undo},
    };
    for (const Accel &a : accels) {
        auto *s = new QShortcut(a.keys, this);
        s->setContext(Qt::WindowShortcut);
        const int id = a.id;
        connect(s, &QShortcut::activated, this, [this, id] { OnCommand(id); });
    }
}

void CPelTextFrame::keyPressEvent(QKeyEvent *event) {
    // Escape that no field took closes the window as its close box does, through the save question.
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier) {
        close();
        return;
    }
    QMainWindow::keyPressEvent(event);
}

// Looks only at the direct entries of the top-level menus and returns the first match; a command
// inside a submenu is not found.
QAction *CPelTextFrame::MenuCommand(int command) const {
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions())
                if (!a->isSeparator() && a->data().toInt() == command)
                    return a;
    return nullptr;
}

// Uses isHidden rather than isVisible: isVisible is false for every child while the frame is not
// on screen, whereas isHidden reports the bar's own state.
bool CPelTextFrame::BarVisible(int bar) const {
    switch (bar) {
    case BarToolbar:
        return m_toolbar && !m_toolbar->isHidden();
    case BarFormat:
        return m_formatBar && !m_formatBar->isHidden();
    case BarRuler:
        return m_ruler && !m_ruler->isHidden();
    case BarStatus:
        return statusBar() && !statusBar()->isHidden();
    default:
        return false;
    }
}

void CPelTextFrame::SetBarVisible(int bar, bool visible) {
    QWidget *w = bar == BarToolbar  ? static_cast<QWidget *>(m_toolbar)
                 : bar == BarFormat ? static_cast<QWidget *>(m_formatBar)
                 : bar == BarRuler  ? static_cast<QWidget *>(m_ruler)
                 : bar == BarStatus ? static_cast<QWidget *>(statusBar())
                                    : nullptr;
    if (!w)
        return;
    w->setVisible(visible);
    // While hidden the ruler is not refreshed on a resize, so it takes over the view's state when
    // it appears.
    if (bar == BarRuler && visible)
        m_ruler->UpdateFromView();
}

// Answers for the frame's own commands and passes the rest to the view. The two conversions
// exclude each other: type 2 allows only PlainText, type 5 only FormattedText, and type 6 neither.
bool CPelTextFrame::IsCommandEnabled(int command) const {
    const bool edit = m_doc->EditRight();
    switch (command) {
    case textcmd::Save:
    case textcmd::Options:
        return edit; // a read-only document takes no command of its own
    case textcmd::PlainText:
        return edit && m_doc->CurrentType() == TextDocFormatted;
    case textcmd::FormattedText:
        return edit && m_doc->CurrentType() == TextDocPlain;
    case textcmd::FileClose:
    case textcmd::ToolBar:
    case textcmd::StatusBar:
        return true;
    case textcmd::FormatBar:
    case textcmd::Ruler:
        return true;
    case textcmd::Nothing:
    case textcmd::ColorButton:
        return edit;
    default:
        return m_view->IsCommandEnabled(command);
    }
}

// False means refused or not done, and closeEvent relies on that for Save: a save that wrote
// nothing must keep the window open.
bool CPelTextFrame::OnCommand(int command) {
    if (!IsCommandEnabled(command))
        return false;
    switch (command) {
    case textcmd::Save: {
        const bool saved = m_doc->DoSave();
        UpdateActions();
        return saved;
    }
    case textcmd::PlainText:
        m_doc->OnPlainText();
        UpdateActions();
        return true;
    case textcmd::FormattedText:
        m_doc->OnFormattedText();
        UpdateActions();
        return true;
    case textcmd::Options:
        OnOptions();
        return true;
    case textcmd::FileClose:
        close();
        return true;
    case textcmd::ToolBar:
        SetBarVisible(BarToolbar, !BarVisible(BarToolbar));
        return true;
    case textcmd::StatusBar:
        SetBarVisible(BarStatus, !BarVisible(BarStatus));
        return true;
    case textcmd::FormatBar:
        SetBarVisible(BarFormat, !BarVisible(BarFormat));
        return true;
    case textcmd::Ruler:
        SetBarVisible(BarRuler, !BarVisible(BarRuler));
        return true;
    case textcmd::ColorButton:
        ShowColorMenu();
        return true;
    case textcmd::Nothing:
        return true;
    default: {
        const bool done = m_view->OnCommand(command);
        UpdateActions();
        return done;
    }
    }
}

void CPelTextFrame::UpdateActions() {
    for (QAction *top : menuBar()->actions())
        if (QMenu *menu = top->menu())
            for (QAction *a : menu->actions()) {
                if (a->isSeparator())
                    continue;
                const int id = a->data().toInt();
                a->setEnabled(IsCommandEnabled(id));
                if (id == textcmd::ToolBar || id == textcmd::StatusBar || id == textcmd::FormatBar ||
                    id == textcmd::Ruler) {
                    // A checkable action flips its own mark when clicked, so the mark is set here
                    // from the bar's real state.
                    a->setCheckable(true);
                    a->setChecked(BarVisible(id == textcmd::ToolBar     ? BarToolbar
                                             : id == textcmd::StatusBar ? BarStatus
                                             : id == textcmd::FormatBar ? BarFormat
                                                                        : BarRuler));
                }
            }
    if (m_toolbar)
        for (QAction *a : m_toolbar->actions())
            a->setEnabled(IsCommandEnabled(a->data().toInt()));
}

void CPelTextFrame::ShowColorMenu() {
    // The editor may be closed while the menu runs (a request shows another item); the menu goes with it.
    const QPointer<QMenu> menu = CreateTextColorMenu(this);
    QPoint at = mapToGlobal(QPoint(0, 0));
    if (QAction *button = m_formatBar->Button(textcmd::ColorButton))
        if (QWidget *w = m_formatBar->widgetForAction(button))
            at = w->mapToGlobal(QPoint(0, w->height()));
    // A dismissed menu returns null. The choice goes straight to the view, whose OnCommand makes
    // its own check of the edit right.
    if (QAction *chosen = menu->exec(at))
        m_view->OnCommand(chosen->data().toInt());
    delete menu.data();
}

void CPelTextFrame::OnOptions() {
    // Live bars and wrap go into the settings before the sheet receives them; otherwise its result
    // would bring back older values and ApplyBarLayout would undo the user's changes.
    m_doc->SaveBarLayout(m_doc->CurrentType());
    ModalDialog<TextOptionSheet> sheet(m_settings, CPelTextDoc::OptionTypeOf(m_doc->CurrentType()), this);
    if (sheet.DoModal() != IDOK)
        return;
    // Assigned in place, so the view's pointer to the settings stays good and its Unit() reads the
    // new value.
    m_settings = sheet->Settings();
    m_view->SetWordSelection(m_settings.wordSelection != 0);
    ApplyBarLayout(CPelTextDoc::OptionTypeOf(m_doc->CurrentType()));
    if (m_ruler)
        m_ruler->UpdateFromView();
}

void CPelTextFrame::StoreBarLayout(int type) {
    // TextDocNone is -1 and has no option set to write to.
    if (type < 0)
        return;
    BarLayout layout;
    layout.bars = {{BarToolbar, BarVisible(BarToolbar)},
                   {BarFormat, BarVisible(BarFormat)},
                   {BarRuler, BarVisible(BarRuler)},
                   {BarStatus, BarVisible(BarStatus)}};
    layout.dockState = saveState();
    TextDocOptions &o = m_settings.Options(type);
    o.layout = layout.Serialise();
    o.wordWrap = m_view->WordWrap();
}

void CPelTextFrame::ApplyBarLayout(int type) {
    // Hiding both bars is only the starting point for plain or read-only text: a stored layout
    // below can show them again, as with type 5 and a saved entry that has BarFormat visible.
    if (type == 5 || type == 6 || !m_doc->EditRight()) {
        SetBarVisible(BarFormat, false);
        SetBarVisible(BarRuler, false);
    }
    const TextDocOptions &o = m_settings.Options(type);
    const BarLayout layout = BarLayout::Parse(o.layout);
    if (!layout.IsEmpty()) {
        // restoreState changes visibility too, so the stored flags are applied after it and win.
        // They also cover the status bar, which the dock state leaves out.
        restoreState(layout.dockState);
        for (const auto &[bar, visible] : layout.bars)
            SetBarVisible(bar, visible);
    }
    if (o.wordWrap != m_view->WordWrap()) {
        QApplication::setOverrideCursor(Qt::WaitCursor);
        statusBar()->showMessage(LoadText(48002));
        // The event loop stands still during the layout; without a direct repaint the message
        // would not appear until it was over.
        statusBar()->repaint();
        m_view->SetWordWrap(o.wordWrap);
        statusBar()->showMessage(LoadText(57345));
        QApplication::restoreOverrideCursor();
    }
    UpdateActions();
}

qintptr CPelTextFrame::OnAppMessage(const AppMessageEvent &event) {
    // wParam 0 stores the layout and any other value applies it; lParam names the option set.
    if (event.msg() == UM_BARLAYOUT) {
        if (event.wParam() == 0)
            StoreBarLayout(int(event.lParam()));
        else
            ApplyBarLayout(int(event.lParam()));
        return 1;
    }
    return MessageTarget::OnAppMessage(event);
}

bool CPelTextFrame::ShowsDocument(const QString &name) const {
    return !name.isEmpty() && name.compare(m_doc->Title(), Qt::CaseInsensitive) == 0;
}

void CPelTextFrame::closeEvent(QCloseEvent *event) {
    if (m_doc->EditRight() && m_doc->IsModified()) {
        const int answer = ShowMessageBox(LoadText(49088), MB_YESNOCANCEL | MB_ICONQUESTION);
        // Cancel leaves before any state is touched, so the caller stays disabled and the editor
        // registered.
        if (answer == IDCANCEL) {
            event->ignore();
            return;
        }
        // A save that could not write keeps the editor open with its text.
        if (answer == IDYES && !OnCommand(textcmd::Save)) {
            event->ignore();
            return;
        }
        if (answer == IDNO)
            m_doc->SetModified(false);
    }
    // normalGeometry gives the size outside the maximised state, so a maximised editor still has a
    // normal size to return to next time.
    SaveWindowLayout(WindowLayout{normalGeometry(), isMaximized()}, kFrameCode);
    if (m_callerDisabled && m_caller)
        m_caller->setEnabled(true);
    m_callerDisabled = false;
    m_doc->SaveBarLayout(m_doc->CurrentType());
    // Cleared while the object still exists, since deletion follows later: CloseTextEditor and
    // OpenTextEditor must see the editor as gone as soon as close returns.
    TextEditorOpen = false;
    if (TextEditorFrame == this)
        TextEditorFrame = nullptr;
    event->accept();
}

void CPelTextFrame::changeEvent(QEvent *event) {
    if (event->type() == QEvent::WindowStateChange)
        m_settings.maximized = isMaximized() ? 1 : 0;
    QMainWindow::changeEvent(event);
}

void CPelTextFrame::moveEvent(QMoveEvent *event) {
    QMainWindow::moveEvent(event);
    if (!isMaximized())
        m_settings.frameRect = geometry();
}

void CPelTextFrame::resizeEvent(QResizeEvent *event) {
    QMainWindow::resizeEvent(event);
    if (!isMaximized())
        m_settings.frameRect = geometry();
    if (m_ruler && m_ruler->isVisible())
        m_ruler->UpdateFromView();
}

// close() runs the save question and closeEvent before it returns, so the result is true when no
// editor is left and false when the user cancelled or the save failed.
bool CloseTextEditor() {
    if (TextEditorOpen && TextEditorFrame)
        TextEditorFrame->close();
    return !TextEditorOpen || !TextEditorFrame;
}

void PostCloseTextEditor() {
    // Requests made together (the viewer closing, then destroyed) ask the user once.
    static bool pending = false;
    if (pending || !TextEditorOpen || !TextEditorFrame)
        return;
    pending = true;
    // Queued so that the requester finishes first. The receiver is the application, not the frame:
    // a call queued on a frame that is deleted would be dropped and `pending` would stay true for
    // good.
    QMetaObject::invokeMethod(
        qApp,
        [] {
            // Reset before close(), which can wait on the question, so that a request made after
            // this one can be queued. The globals are tested again because the editor may have
            // closed meanwhile.
            pending = false;
            if (TextEditorOpen && TextEditorFrame)
                TextEditorFrame->close();
        },
        Qt::QueuedConnection);
}

// Null means no new editor was made: an open one is brought forward and the title ignored.
CPelTextFrame *OpenTextEditor(const QString &title) {
    if (TextEditorOpen && TextEditorFrame) {
        TextEditorFrame->raise();
        TextEditorFrame->activateWindow();
        return nullptr;
    }
    auto *frame = new CPelTextFrame;
    frame->Doc()->OnOpenDocument(title);
    frame->ShowLoaded(title);
    return frame;
}

void CPelTextFrame::ShowLoaded(const QString &title) {
    m_view->OnInitialUpdate();
    setWindowTitle(title);
    if (m_ruler->isVisible())
        m_ruler->UpdateFromView();
    m_formatBar->SyncWithView();
    if (const QString note = m_doc->LoadNote(); !note.isEmpty())
        statusBar()->showMessage(note);
    if (m_openMaximized)
        showMaximized();
    else
        show();
}

CPelTextFrame *OpenPartText(TPartTable *parts, int languageIndex, bool editRight, QWidget *caller,
                            bool disableCaller, const QString &description) {
    if (!parts)
        return nullptr;
    if (TextEditorOpen && TextEditorFrame) {
        if (!disableCaller) // the part detail dialog's button does nothing while an editor is open
            OpenTextEditor(QString());
        return nullptr;
    }
    // The has-text flags start at slot 14, one per language: index 2 reads slot 16.
    const bool hasText = IsTrueFlag(parts->Text(14 + languageIndex));
    if (!hasText && !editRight) {
        ShowMessageBox(LoadText(49068), MB_OK | MB_ICONEXCLAMATION | MB_TASKMODAL);
        return nullptr;
    }
    const QString title =
        (description.isEmpty()
             ? DescriptionAndSpec(parts->Descr(), parts->Spec(), languageIndex)
             : description + QLatin1Char(' ') + SpecificationWords(parts->Spec(), languageIndex))
            .left(50);
    // Cleared first, so no table pointer of an earlier request, such as LogTable, stays beside
    // PartTable.
    TextEditRequest = {};
    TextEditRequest.SourceKind = 0;
    TextEditRequest.LanguageIndex = languageIndex;
    TextEditRequest.EditRight = editRight ? 1 : 0;
    TextEditRequest.DisableCaller = disableCaller ? 1 : 0;
    TextEditRequest.KeepCallerEnabled = disableCaller ? 0 : 1;
    TextEditRequest.CallerWindow = caller;
    TextEditRequest.PartTable = parts;
    return OpenTextEditor(title);
}

CPelTextFrame *OpenLogText(TAssyModifLogTable *log, QWidget *caller) {
    if (!log)
        return nullptr;
    if (TextEditorOpen && TextEditorFrame) {
        OpenTextEditor(QString());
        return nullptr;
    }
    // A text that is missing or empty opens nothing and gives no message.
    if (!log->ReadLongColumn(TAssyModifLogTable::SubjectColumn, 0) || log->GetLongSize() == 0)
        return nullptr;
    TextEditRequest = {};
    TextEditRequest.SourceKind = 1;
    TextEditRequest.LanguageIndex = 0;
    TextEditRequest.EditRight = 0;
    TextEditRequest.DisableCaller = 0;
    TextEditRequest.KeepCallerEnabled = 0;
    TextEditRequest.CallerWindow = caller;
    TextEditRequest.LogTable = log;
    return OpenTextEditor(log->ModifText().left(64));
}
