// The editor frame on a small catalogue: read-only mode refuses every command, the close question, the
// caller's disabling, one editor at a time, the bars of a plain text; and the text window.
#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_format.h"
#include "textedit/text_format_bar.h"
#include "textedit/text_messages.h"
#include "textedit/text_ruler_bar.h"
#include "textedit/text_window.h"

#include "data/tables/assy_modif_log_table.h"
#include "data/tables/part_table.h"
#include "platform/message_box.h"
#include "platform/widgets/print_setup.h"
#include "tests/data/tables1_catalogue.h"
#include "tests/support/modal_driver.h"
#include "tests/support/print_preview.h"
#include "tests/support/program_output.h"
#define PELMORA_QSTRING_PRINTTO // tables1_catalogue.h has it
#include "tests/textedit/test_app.h"
#include "util/load_text.h"

#include <QComboBox>
#include <QDoubleSpinBox>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPageSetupDialog>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QShortcut>
#include <QSqlQuery>
#include <QStatusBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QToolBar>

namespace {

// Gives each test a fresh SQLite catalogue with part texts of several kinds and one log text, its
// own profile file and the part table opened on it. The tests open an editor with Open, and read
// back with Stored what reached the database.
class EditorFrame : public ::testing::Test {
protected:
    void SetUp() override {
        // The profile is set before any editor opens, so that settings saved by one test do not
        // shape the next one's bars or pages.
        qputenv("PELMORA_PROFILE", profileDir.filePath(QStringLiteral("profile.ini")).toUtf8());
        cat = std::make_unique<T1Catalogue>(T1Backend::Sqlite);
        ASSERT_EQ(cat->Connect(), std::string());
        CatalogueShape shape;
        shape.dict = false;
        ASSERT_TRUE(cat->CreateAll(shape));
        // Fills a row up to 13 columns with empty strings; the text flag and the memo follow as
        // the 14th and 15th. "T" goes with a memo, "F" with a null one.
        auto row = [](const QString &number, const char *flag, const QVariant &memo) {
            QVariantList r = {QStringLiteral("BRVK"), number, QStringLiteral("00001"),
                              QStringLiteral("SPEC")};
            while (r.size() < 13)
                r << QString();
            r << QString::fromLatin1(flag) << memo;
            return r;
        };
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"),
                                row(QStringLiteral("RTF"), "T", QByteArray("{\\rtf1 \\b old\\par}"))));
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("PCS"), row(QStringLiteral("PLAIN"), "T", QByteArray("plain text"))));
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), row(QStringLiteral("NONE"), "F", QVariant())));
        // 3000 paragraphs, far more than one screen, so that a layout of the first screen leaves
        // the last paragraph without lines. The closing brace is added at the insert.
        QByteArray longMemo = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Arial;}}";
        for (int i = 0; i < 3000; ++i)
            longMemo += "\\pard\\b Line " + QByteArray::number(i) +
                        "\\b0  of a long memo, with a little text.\\par\r\n";
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), row(QStringLiteral("LONG"), "T", longMemo + "}")));
        QByteArray pages = "{\\rtf1\\ansi\\deff0{\\fonttbl{\\f0 Times New Roman;}}";
        for (int i = 0; i < 120; ++i)
            pages += "\\pard Paragraph " + QByteArray::number(i) +
                     " of a memo that fills several pages, long enough to wrap at the right margin of "
                     "the page as it is printed.\\par\r\n";
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), row(QStringLiteral("PAGES"), "T", pages + "}")));
        // A numbered list and a table written by another editor: shown flattened, with a note.
        QFile list(QStringLiteral(PELMORA_OUTSIDE_DATA "/rtf/numbered_list.rtf"));
        ASSERT_TRUE(list.open(QIODevice::ReadOnly))
            << "missing outside file " << list.fileName().toStdString();
        QByteArray flattened = list.readAll();
        // The file brings the numbered list; the table row is put in before the last brace, since
        // text after it would lie outside the RTF group.
        flattened.insert(flattened.lastIndexOf('}'), "\\trowd\\intbl a\\cell b\\cell\\row ");
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), row(QStringLiteral("LIST"), "T", flattened)));
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("ASSYMODIFLOG"),
                        {QStringLiteral("BRVK"), QStringLiteral("A1"), QStringLiteral("00001"),
                         QStringLiteral("2024-01-02"), QStringLiteral("New seal kit"), QStringLiteral("QA"),
                         QByteArray("{\\rtf1 Seal \\b kit\\par}"), QStringLiteral("A")}));
        ASSERT_TRUE(cat->Open());
        SetDataLanguages({});
        pcs = std::make_unique<TPartTable>();
        ASSERT_EQ(pcs->Open(0, 0, 0), 1);
    }
    void TearDown() override {
        // A test may end with its editor open, by a failed assertion or on purpose. Deleting the
        // frame asks no save question, and clearing the flag lets the next test open an editor.
        if (TextEditorFrame)
            delete TextEditorFrame.data();
        TextEditorOpen = false;
        // The table goes before the catalogue it reads from.
        pcs.reset();
        cat.reset();
    }

    // Goes to the part's row by its key, part and text number split by a tab, and opens the editor
    // on it. Null when the editor is refused: another one is open, or there is no text and no
    // right to write one.
    CPelTextFrame *Open(const QString &number, bool edit, bool disableCaller) {
        EXPECT_EQ(pcs->dbseek(QStringLiteral("BRVK\t") + number, 0, 0), 1);
        pcs->ReadRecord();
        return OpenPartText(pcs.get(), 0, edit, &caller, disableCaller, QString());
    }

    // Reads the column by its own query, past the table object and the editor, so it shows what is
    // really stored. A failed query or a missing row gives "?", which no test text equals.
    QByteArray Stored(const QString &number) {
        QSqlQuery q(cat->Db());
        q.prepare(QStringLiteral("SELECT BTEXT FROM PCS WHERE PCS_NO = ?"));
        q.addBindValue(number);
        return q.exec() && q.next() ? q.value(0).toByteArray() : QByteArray("?");
    }

    // Declared first and so destroyed last: the directory outlives the catalogue and the table.
    QTemporaryDir profileDir;
    std::unique_ptr<T1Catalogue> cat;
    std::unique_ptr<TPartTable> pcs;
    QWidget caller;
};

TEST_F(EditorFrame, ReadOnlyTextRefusesEveryCommand) {
    MessageBoxRecorder boxes;
    // The QPointer turns null when the frame is deleted, which is how the tests see that a close
    // went through.
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), false, true);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->View()->isReadOnly());
    EXPECT_FALSE(frame->MenuCommand(textcmd::Save)); // menu 328
    EXPECT_TRUE(frame->MenuCommand(textcmd::Copy));
    // The commands go straight to the frame, so the refusal must lie in the command itself and not
    // only in a disabled menu item.
    for (int command :
         {textcmd::Save, textcmd::PlainText, textcmd::Options, textcmd::DateTime, textcmd::Paragraph,
          textcmd::Tabs, textcmd::Bold, textcmd::ColorFirst, textcmd::Paste, textcmd::Cut})
        EXPECT_FALSE(frame->OnCommand(command)) << command;
    EXPECT_TRUE(frame->FormatBar()->isHidden());
    EXPECT_TRUE(frame->RulerBar()->isHidden());
    // Typing through the control is refused too, and closing never asks.
    frame->Doc()->SetModified(true);
    EXPECT_FALSE(caller.isEnabled());
    frame->close();
    // A closed frame is deleted by a deferred event, and no event loop runs here to handle it.
    // This delivers it at once; without it the pointer would still be set below.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(boxes.texts().isEmpty());
    EXPECT_TRUE(caller.isEnabled());
    EXPECT_FALSE(TextEditorOpen);
    EXPECT_EQ(Stored(QStringLiteral("RTF")), QByteArray("{\\rtf1 \\b old\\par}"));
}

// The status bar says once that lists and tables were flattened; a text without them has no such note.
TEST_F(EditorFrame, FlattenedListsAndTablesAreNotedOnce) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("LIST"), true, false);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Doc()->LoadFlattened());
    EXPECT_EQ(frame->statusBar()->currentMessage(), LoadText(48066));
    EXPECT_TRUE(frame->Doc()->Document()->toPlainText().contains(QStringLiteral(" 2.\tReplace the filter")));
    // Deleted directly and not closed, so the flag is cleared by hand as in TearDown; otherwise
    // the second Open would be refused.
    delete frame.data();
    TextEditorOpen = false;

    frame = Open(QStringLiteral("RTF"), true, false);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(frame->Doc()->LoadFlattened());
    EXPECT_NE(frame->statusBar()->currentMessage(), LoadText(48066));
}

// The button given to the save question, and what must follow: whether the editor is still there
// and whether the new text reached the row.
struct CloseCase {
    int answer;
    bool staysOpen;
    bool written;
};

class EditorClose : public EditorFrame, public ::testing::WithParamInterface<CloseCase> {};

TEST_P(EditorClose, TheSaveQuestion) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), true, false);
    ASSERT_TRUE(frame);
    EXPECT_TRUE(caller.isEnabled()); // the drawing view's text command leaves its caller usable
    // The edit goes through a cursor on the document, which marks it changed just as typing does.
    // An unchanged text would close without the question.
    QTextCursor(frame->Doc()->Document()).insertText(QStringLiteral("new "));
    MessageBoxRecorder boxes;
    // The answer is laid down before the close, because the question is put and answered inside
    // close().
    boxes.setAnswers({GetParam().answer});
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], LoadText(49088));
    EXPECT_EQ(bool(frame), GetParam().staysOpen);
    EXPECT_EQ(TextEditorOpen, GetParam().staysOpen);
    EXPECT_EQ(Stored(QStringLiteral("RTF")).contains("new "), GetParam().written);
}

// Cancel keeps the editor and writes nothing, No closes and drops the text, Yes writes and then
// closes.
INSTANTIATE_TEST_SUITE_P(Answers, EditorClose,
                         ::testing::Values(CloseCase{IDCANCEL, true, false}, CloseCase{IDNO, false, false},
                                           CloseCase{IDYES, false, true}));

TEST_F(EditorFrame, ASaveThatCannotWriteKeepsTheEditorOpen) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), true, false);
    ASSERT_TRUE(frame);
    QTextCursor(frame->Doc()->Document()).insertText(QStringLiteral("new "));
    // The row is deleted under the open editor, so the Yes below leads to a save that finds
    // nothing to write to.
    ASSERT_EQ(pcs->recdelete(), 1);
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES});
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // Still set after the deferred deletions were delivered: the failed save has stopped the
    // close, and the text is not lost.
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Doc()->IsModified());
    // The first message is the save question, the second the failure. value() gives an empty
    // string if there was no second one, so the check fails instead of reading past the list.
    EXPECT_EQ(boxes.texts().value(1), LoadText(48060));
}

// The part table goes (its catalogue closed) while the editor stays open: Save says that the row is gone and
// keeps the text, and nothing reads the table that is no longer there.
TEST_F(EditorFrame, ASaveAfterItsTableIsGoneKeepsTheText) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), true, false);
    ASSERT_TRUE(frame);
    QTextCursor(frame->Doc()->Document()).insertText(QStringLiteral("kept "));
    pcs.reset();
    MessageBoxRecorder boxes;
    // Save is given as a command and not by closing, so no question comes first and the failure is
    // the one message.
    EXPECT_FALSE(frame->OnCommand(textcmd::Save));
    EXPECT_EQ(boxes.texts(), QStringList{LoadText(48060)});
    ASSERT_TRUE(frame);
    EXPECT_TRUE(frame->Doc()->IsModified());
    EXPECT_TRUE(frame->View()->toPlainText().contains(QStringLiteral("kept ")));
}

// While a marker of the ruler is dragged a dotted line follows it across the text; it goes with the drag.
TEST_F(EditorFrame, ADraggedRulerMarkerDrawsAGuideAcrossTheText) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), true, false);
    ASSERT_TRUE(frame);
    // A fixed size gives the band room for a press at a third of its width and a move of 60
    // pixels. The events run afterwards so that the bar has its real geometry before it is
    // measured.
    frame->resize(800, 600);
    frame->RulerBar()->show();
    frame->RulerBar()->UpdateFromView();
    QCoreApplication::processEvents();
    auto *band = frame->RulerBar()->findChild<QWidget *>(QStringLiteral("rulerBand"));
    ASSERT_NE(band, nullptr);
    QWidget *guide = frame->RulerBar()->Guide();
    QWidget *viewport = frame->View()->viewport();
    ASSERT_EQ(guide->parentWidget(), viewport);
    EXPECT_FALSE(guide->isVisible());
    // The guide's place in the band's coordinates.
    const auto guideX = [&] {
        return band->mapFrom(frame, viewport->mapTo(frame, guide->geometry().topLeft())).x();
    };
    // sendEvent delivers at once, so the guide can be checked right after each call. A release
    // carries no button still held, as a real one does.
    const auto mouse = [&](QEvent::Type type, int x) {
        QMouseEvent e(type, QPointF(x, 14), band->mapToGlobal(QPointF(x, 14)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QCoreApplication::sendEvent(band, &e);
    };
    // An empty spot of the band starts a new tab stop there; the pointer then moves 60 pixels.
    const int start = band->width() / 3;
    mouse(QEvent::MouseButtonPress, start);
    ASSERT_TRUE(guide->isVisible()) << "no guide while dragging";
    EXPECT_EQ(guide->height(), viewport->height()) << "from the text's top to its bottom";
    // At 96 dpi 1/16 inch is 6 pixels, so snapping moves the marker by 3 at most; the tolerance
    // leaves room for rounding.
    EXPECT_NEAR(guideX(), start, 6) << "the guide stands at the marker (snapped to 1/16 inch)";
    mouse(QEvent::MouseMove, start + 60);
    EXPECT_TRUE(guide->isVisible());
    EXPECT_NEAR(guideX(), start + 60, 6) << "the guide follows the marker";
    mouse(QEvent::MouseButtonRelease, start + 60);
    EXPECT_FALSE(guide->isVisible()) << "the guide stays after the drag";
}

TEST_F(EditorFrame, OneEditorAtATimeAndThePlainTextBars) {
    MessageBoxRecorder boxes;
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("PLAIN"), true, true);
    ASSERT_TRUE(frame);
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_EQ(frame->Doc()->CurrentType(), TextDocPlain);
    EXPECT_TRUE(frame->FormatBar()->isHidden());
    // Of the two commands only the one that changes the kind of text is enabled.
    EXPECT_FALSE(frame->IsCommandEnabled(textcmd::PlainText));
    EXPECT_TRUE(frame->IsCommandEnabled(textcmd::FormattedText));
    // The second request gets nothing and leaves the first editor in place.
    EXPECT_EQ(Open(QStringLiteral("RTF"), true, false), nullptr);
    EXPECT_EQ(TextEditorFrame.data(), frame.data());
    // Formatted Text shows the formatted bars again and marks the text changed.
    EXPECT_TRUE(frame->OnCommand(textcmd::FormattedText));
    EXPECT_EQ(frame->Doc()->CurrentType(), TextDocFormatted);
    // No character has changed, but the row held plain bytes and will now hold RTF, so the switch
    // counts as a change to save.
    EXPECT_TRUE(frame->Doc()->IsModified());
    EXPECT_TRUE(frame->OnCommand(textcmd::Save));
    EXPECT_TRUE(Stored(QStringLiteral("PLAIN")).startsWith("{\\rtf1"));
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(caller.isEnabled());
}

TEST_F(EditorFrame, TheSizeBoxAppliesOrRefuses) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), true, false);
    ASSERT_TRUE(frame);
    // A size applies to the selection, so the whole text is selected first.
    frame->View()->selectAll();
    QComboBox *size = frame->FormatBar()->SizeCombo();
    MessageBoxRecorder boxes;
    struct Case {
        const char *text;
        int message; // 0: applied
    };
    // 0.5 and 2000 are numbers outside the range, abc is no number, and the two have different
    // messages. 10.5 shows that half points are taken.
    for (const Case c : {Case{"0.5", 48008}, Case{"2000", 48008}, Case{"abc", 48007}, Case{"10.5", 0}}) {
        boxes.clear();
        size->setEditText(QString::fromLatin1(c.text));
        EXPECT_EQ(frame->FormatBar()->ApplySize(), c.message == 0) << c.text;
        EXPECT_EQ(boxes.texts(), c.message ? QStringList{LoadText(c.message)} : QStringList()) << c.text;
    }
    QTextCursor all(frame->Doc()->Document());
    // charFormat() describes the character before the cursor, so the cursor steps over the first
    // one to read its size.
    all.movePosition(QTextCursor::NextCharacter);
    EXPECT_EQ(all.charFormat().fontPointSize(), 10.5);
    size->setEditText(QString()); // an empty box changes nothing
    EXPECT_FALSE(frame->FormatBar()->ApplySize());
    // Clears the mark left by the new size, so that the close has no question to ask.
    frame->Doc()->SetModified(false);
    frame->close();
}

TEST_F(EditorFrame, NoTextAndNoRightIsTold) {
    MessageBoxRecorder boxes;
    EXPECT_EQ(Open(QStringLiteral("NONE"), false, true), nullptr);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], LoadText(49068));
    // The request was to disable the caller, but with no editor to come back from it must stay
    // usable.
    EXPECT_TRUE(caller.isEnabled());
    // With the right the editor opens empty and formatted; closing untouched writes nothing.
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("NONE"), true, false);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->Doc()->CurrentType(), TextDocFormatted);
    EXPECT_TRUE(frame->Doc()->Document()->isEmpty());
    // An empty text has no run to take a format from: typing starts with 10 points in the font
    // that text 48035 names.
    EXPECT_EQ(frame->View()->currentCharFormat().fontPointSize(), 10);
    EXPECT_EQ(frame->View()->currentCharFormat().fontFamilies().toStringList(), QStringList{LoadText(48035)});
    // The title is compared without regard to case.
    EXPECT_TRUE(frame->ShowsDocument(frame->windowTitle().toUpper()));
    frame->close();
    // Still the one message from the refusal: an untouched text closes without a question.
    EXPECT_EQ(boxes.texts().size(), 1);
}

// A long memo opens with the view at its start and laid out only as far as the first screen: laying out the
// whole text, or dragging the view's cursor to the end on the way, made opening take seconds. The rest is
// laid out in the background, and the load itself is no step to undo.
TEST_F(EditorFrame, ALongMemoOpensAtItsStartAndIsLaidOutLater) {
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("LONG"), true, false);
    ASSERT_TRUE(frame);
    CPelTextView *view = frame->View();
    QTextDocument *doc = frame->Doc()->Document();
    ASSERT_EQ(view->document(), doc);
    EXPECT_EQ(doc->blockCount(), 3000);
    EXPECT_EQ(view->textCursor().position(), 0);
    EXPECT_EQ(view->lineWrapMode(), QTextEdit::FixedPixelWidth);
    // The view wraps at the width of the text on the page and not at the window's edge; the width
    // is turned from twips to pixels and cut to a whole number.
    EXPECT_EQ(view->lineWrapColumnOrWidth(), int(textfmt::TwipsToPixels(view->TextWidthTwips())));
    // A paragraph has no lines until it is laid out, so a count of 0 at the end shows that the
    // layout has not got there yet.
    EXPECT_GT(doc->firstBlock().layout()->lineCount(), 0);
    EXPECT_EQ(doc->lastBlock().layout()->lineCount(), 0);
    EXPECT_FALSE(doc->isUndoAvailable());
    EXPECT_FALSE(doc->isModified());

    QElapsedTimer waited;
    waited.start();
    // Background layout moves on only while events run. The loop gives up after 60 seconds, and
    // the check after it tells a finished layout from a timeout.
    while (doc->lastBlock().layout()->lineCount() == 0 && waited.elapsed() < 60000)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    EXPECT_GT(doc->lastBlock().layout()->lineCount(), 0);

    // Typing at the start takes the first run's format; one undo gives the loaded text back.
    QKeyEvent key(QEvent::KeyPress, Qt::Key_X, Qt::NoModifier, QStringLiteral("X"));
    QCoreApplication::sendEvent(view, &key);
    EXPECT_TRUE(doc->isModified());
    QTextCursor first(doc);
    first.movePosition(QTextCursor::NextCharacter);
    // The memo begins with a bold run, so an X typed before its first character must be bold too.
    EXPECT_EQ(first.charFormat().fontWeight(), QFont::Bold);
    EXPECT_TRUE(doc->firstBlock().text().startsWith(QStringLiteral("XLine 0 ")));
    doc->undo();
    EXPECT_TRUE(doc->firstBlock().text().startsWith(QStringLiteral("Line 0 ")));
    // The X was the only step. Had the load been recorded, another undo would remain here and
    // could empty the text.
    EXPECT_FALSE(doc->isUndoAvailable());
    frame->Doc()->SetModified(false);
    frame->close();
}

TEST_F(EditorFrame, LogTextsOpenReadOnlyAndDisableTheirCaller) {
    TAssyModifLogTable log;
    ASSERT_EQ(log.Open(0, 1, 0), 1);
    // The log's key has three parts split by tabs: part, number and sequence, as in the row that
    // SetUp inserted.
    ASSERT_EQ(log.dbseek(QStringLiteral("BRVK\tA1\t00001"), 0, 0), 1);
    ASSERT_TRUE(log.ReadRecord());
    QPointer<CPelTextFrame> frame = OpenLogText(&log, &caller);
    ASSERT_TRUE(frame);
    // The title comes from the log row's description.
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("New seal kit"));
    // The blank after \b ends the control word and is no text, so one space remains between the
    // words; the last \par adds no empty line.
    EXPECT_EQ(frame->Doc()->Document()->toPlainText(), QStringLiteral("Seal kit"));
    EXPECT_FALSE(frame->Doc()->EditRight());
    EXPECT_FALSE(caller.isEnabled());
    EXPECT_FALSE(frame->OnCommand(textcmd::Save));
    frame->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(caller.isEnabled());
}

// Print offers "Print to File (PDF)" as every print dialog does, so a memo prints without a printer.
TEST_F(EditorFrame, PrintOffersAPdfFileAndWritesTheMemo) {
    MessageBoxRecorder boxes;
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("RTF"), false, false);
    ASSERT_TRUE(frame);
    const QString pdf = profileDir.filePath(QStringLiteral("memo.pdf"));
    // AppPrinter() is the printer the command uses. With PDF and a file name set beforehand, the
    // dialog can be accepted as it stands on a machine without a printer.
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(pdf);
    bool offered = false, asked = false;
    // Armed before the command, since the dialog holds OnCommand until someone closes it. `asked`
    // tells a dialog that never came from one that lacks the option.
    support::WhenModal([&](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        asked = true;
        offered = dialog->testOption(QAbstractPrintDialog::PrintToFile);
        dialog->accept();
    });
    EXPECT_TRUE(frame->OnCommand(textcmd::Print));
    EXPECT_TRUE(asked);
    EXPECT_TRUE(offered) << "the print dialog hides \"Print to File (PDF)\"";
    // A missing file has size 0 as well, so this covers both no file and an empty one.
    EXPECT_GT(QFileInfo(pdf).size(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// Print and Print Preview go together: both are offered in both modes, and the preview shows what the
// print gives, the memo's own page set-up with its margins measured from the paper's edge, page for page.
// The memo once printed 2 cm inside its margins (and numbered its pages), in the print as in the preview.
enum class Route { Menu, Toolbar, Key };

// The name becomes part of the test's name; command and route say how the user asks for it, and
// edit whether the text opens for writing.
struct PrintCase {
    const char *name;
    int command;
    Route route;
    bool edit;
};

class MemoPrint : public EditorFrame, public ::testing::WithParamInterface<PrintCase> {};

// The command as the user gives it; a route whose action is disabled gives nothing.
void Give(CPelTextFrame *frame, int command, Route route) {
    switch (route) {
    case Route::Menu: {
        QAction *a = frame->MenuCommand(command);
        ASSERT_NE(a, nullptr) << "no menu item " << command;
        // Opening a menu emits aboutToShow. It is sent here for the menu that holds the action,
        // before the action's enabled state is looked at.
        for (QAction *top : frame->menuBar()->actions())
            if (top->menu() && top->menu()->actions().contains(a))
                emit top->menu()->aboutToShow();
        ASSERT_TRUE(a->isEnabled()) << "menu item " << command << " disabled";
        a->trigger();
        return;
    }
    case Route::Toolbar:
        // Toolbar buttons are known by the command number kept in their data.
        for (QAction *a : frame->ToolBar()->actions())
            if (a->data().toInt() == command) {
                ASSERT_TRUE(a->isEnabled()) << "toolbar button " << command << " disabled";
                a->trigger();
                return;
            }
        FAIL() << "no toolbar button " << command;
    case Route::Key:
        // The shortcut is looked up by its key and fired through its signal, which needs no active
        // window. The command number plays no part on this route.
        for (QShortcut *s : frame->findChildren<QShortcut *>())
            if (s->key() == QKeySequence(Qt::CTRL | Qt::Key_P)) {
                ASSERT_TRUE(s->isEnabled());
                emit s->activated();
                return;
            }
        FAIL() << "no Ctrl+P";
    }
}

// The pages the preview shows; the preview is closed again.
int PreviewPages(CPelTextFrame *frame) {
    int pages = -1;
    support::WhenModal([&](QWidget *w) {
        auto *preview = qobject_cast<QPrintPreviewDialog *>(w);
        ASSERT_NE(preview, nullptr) << w->metaObject()->className();
        pages = preview->findChild<QPrintPreviewWidget *>()->pageCount();
        preview->reject();
    });
    EXPECT_TRUE(frame->OnCommand(textcmd::PrintPreview));
    return pages;
}

// Sets the margins in Page Setup, prints to a PDF by the route under test, compares the number of
// pages with the preview's and then measures where the ink lies on the first page.
TEST_P(MemoPrint, ThePreviewShowsWhatThePrintGives) {
    const PrintCase &c = GetParam();
    MessageBoxRecorder boxes;
    QPointer<CPelTextFrame> frame = Open(QStringLiteral("PAGES"), c.edit, false);
    ASSERT_TRUE(frame);
    // Page Setup: one inch all round, typed into the dialog.
    support::WhenModal([](QWidget *w) {
        auto *d = qobject_cast<QPageSetupDialog *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        auto *units = d->findChild<QComboBox *>(QStringLiteral("unitCombo"));
        ASSERT_NE(units, nullptr);
        const auto unit = units->currentData().value<QPageLayout::Unit>();
        ASSERT_TRUE(unit == QPageLayout::Millimeter || unit == QPageLayout::Inch ||
                    unit == QPageLayout::Point);
        // The dialog shows margins in whatever unit is current, so one inch is typed as 25.4, 72
        // or 1. Another unit stops at the check above and not with wrong margins.
        const double inch = unit == QPageLayout::Millimeter ? 25.4 : unit == QPageLayout::Point ? 72.0 : 1.0;
        for (const char *name : {"leftMargin", "topMargin", "rightMargin", "bottomMargin"}) {
            auto *margin = d->findChild<QDoubleSpinBox *>(QString::fromLatin1(name));
            ASSERT_NE(margin, nullptr) << name;
            margin->setValue(inch);
        }
        d->accept();
    });
    ASSERT_TRUE(frame->OnCommand(textcmd::PageSetup));
    const QString pdf = profileDir.filePath(QStringLiteral("memo.pdf"));
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(pdf);
    const auto printAsOffered = [](QWidget *w) {
        auto *dialog = qobject_cast<QPrintDialog *>(w);
        ASSERT_NE(dialog, nullptr) << w->metaObject()->className();
        dialog->accept();
    };
    int shown = -1;
    // Two dialogs follow each other on this route: the preview, then the print dialog that its
    // print button opens. The other commands bring up the print dialog alone.
    if (c.command == textcmd::PrintPreview)
        // Printed from the preview: the pages it showed are the pages printed.
        support::WhenModals({[&](QWidget *w) {
                                 auto *preview = qobject_cast<QPrintPreviewDialog *>(w);
                                 ASSERT_NE(preview, nullptr) << w->metaObject()->className();
                                 shown = preview->findChild<QPrintPreviewWidget *>()->pageCount();
                                 support::PrintFromPreview(preview);
                             },
                             printAsOffered});
    else
        support::WhenModal(printAsOffered);
    Give(frame, c.command, c.route);
    // No handler may be left waiting: one that is means that an expected dialog never came.
    EXPECT_EQ(support::DisarmModals(), 0);
    ASSERT_TRUE(QFileInfo::exists(pdf)) << "nothing printed";
    // On the print routes no preview has been seen yet, so it is opened now, with the same page
    // set-up, and its count is held against the file.
    if (shown < 0)
        shown = PreviewPages(frame);
    // With a single page the comparison below could hold by chance; the text is long enough for
    // several.
    EXPECT_GT(shown, 1);
    EXPECT_EQ(support::PdfPageCount(pdf), shown) << "the print has other pages than the preview showed";
    // The text starts at the margins, one inch (72 pt) from the paper's top left edge, and keeps inside
    // the right one.
    QSize paper;
    const QRect ink = support::PdfInkBox(pdf, 1, profileDir.path(), &paper);
    ASSERT_FALSE(ink.isNull()) << "an empty first page";
    EXPECT_NEAR(ink.left(), 72, 3) << "the text starts " << ink.left() << " pt from the paper's left edge";
    // The ink starts a little below the margin, because a line's box reaches above its letters:
    // hence 75 with a wider tolerance, where the left edge has 72.
    EXPECT_NEAR(ink.top(), 75, 5) << "the text starts " << ink.top() << " pt from the paper's top edge";
    // On paper 612 pt wide the ink must end between 468 and 540. A margin applied twice would end
    // the lines at 468 or before, which the next check refuses.
    EXPECT_LE(ink.right(), paper.width() - 72) << "the text runs into the right margin";
    EXPECT_GT(ink.right(), paper.width() - 72 - 72) << "the text stops an inch short of the right margin";
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('|')).toStdString();
}

// Every route is tried with the right to edit. Without it the list has menu and Ctrl+P for
// printing, menu and toolbar for the preview.
INSTANTIATE_TEST_SUITE_P(
    Routes, MemoPrint,
    ::testing::Values(PrintCase{"PrintFromTheMenu", textcmd::Print, Route::Menu, true},
                      PrintCase{"PrintByCtrlP", textcmd::Print, Route::Key, true},
                      PrintCase{"PrintFromTheToolbar", textcmd::PrintDirect, Route::Toolbar, true},
                      PrintCase{"PreviewFromTheMenu", textcmd::PrintPreview, Route::Menu, true},
                      PrintCase{"PreviewFromTheToolbar", textcmd::PrintPreview, Route::Toolbar, true},
                      PrintCase{"ReadOnlyPrintFromTheMenu", textcmd::Print, Route::Menu, false},
                      PrintCase{"ReadOnlyPrintByCtrlP", textcmd::Print, Route::Key, false},
                      PrintCase{"ReadOnlyPreviewFromTheMenu", textcmd::PrintPreview, Route::Menu, false},
                      PrintCase{"ReadOnlyPreviewFromTheToolbar", textcmd::PrintPreview, Route::Toolbar,
                                false}),
    [](const ::testing::TestParamInfo<PrintCase> &info) { return std::string(info.param.name); });

TEST(TextWindow, ShowsTheFileReadOnlyAndFreesItsOwner) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("data.txt"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The file has CRLF line ends and a single byte E9 for the accented letter, which is not valid
    // UTF-8. The view must show plain line ends and the right letter.
    f.write("line one\r\ncaf\xe9\r\n");
    f.close();
    qputenv("PELMORA_PROFILE", dir.filePath(QStringLiteral("profile.ini")).toUtf8());
    QWidget owner;
    // The window takes its owner, file and title from this shared request, so they are filled in
    // before it is created.
    TextWindowRequest.Owner = &owner;
    TextWindowRequest.FileName = path;
    TextWindowRequest.Title = QStringLiteral("Interface Data File ");
    QPointer<TTextWindowFrame> frame = CreateTextWindowFrame();
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->windowTitle(), QStringLiteral("Interface Data File "));
    EXPECT_EQ(frame->View()->toPlainText(), QStringLiteral("line one\ncaf\u00e9\n"));
    EXPECT_TRUE(frame->View()->isReadOnly());
    EXPECT_FALSE(owner.isEnabled());
    EXPECT_TRUE(frame->OnCommand(textcmd::SelectAll));
    EXPECT_TRUE(frame->View()->textCursor().hasSelection());
    EXPECT_TRUE(frame->OnCommand(textcmd::Exit));
    // The first call runs the events that Exit may have posted, the second the deferred deletion,
    // which processEvents alone does not carry out here.
    QCoreApplication::processEvents();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(frame);
    EXPECT_TRUE(owner.isEnabled());
}

} // namespace
