// The memo editor lives no longer than what it edits: closing the viewer and closing the program each ask
// the editor's save question, and what was typed is saved or kept; an editor the user keeps open while the
// working folder changes writes nothing anywhere (and reads no table of the closed catalogue).
#include "tests/support/journey.h"

#include "shell/directories_dlg.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "textedit/pel_text_doc.h"
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_messages.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QComboBox>
#include <QDialog>
#include <QFile>
#include <QPointer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using journey::Journey;
using journey::Key;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));
const QString kTyped = QStringLiteral("Checked by the journey");

QString AssemblyWithOneDrawing(Program &) {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                             "HAVING COUNT(DISTINCT ITEM_NO) = 1 ORDER BY FACTNO, ASSY_NO")));
}

// The assembly shown when the memo was opened (its own part row holds the memo).
QString memoKey;

// The catalogue opened for writing by a user with the text-editing right, then the assembly shown.
const Step WithTheEditRight = {0, {}, [](Program &p) {
                                   OpenMode = 0;
                                   HomeTextRight = 1;
                                   ASSERT_TRUE(p.Home()->ReopenDatabase());
                                   OpenMode = 1;
                                   HomeTextRight = 0;
                                   ASSERT_NE(Options, nullptr);
                                   ASSERT_EQ(Options->TextEditRight, 1);
                                   const QString assembly = AssemblyWithOneDrawing(p);
                                   ASSERT_FALSE(assembly.isEmpty());
                                   ASSERT_TRUE(p.OpenItem(assembly));
                               }};

// Drawing/Text: the editor opens on the assembly's memo; a line is typed.
const Step OpenMemoAndType = {0, {}, [](Program &p) {
                                  memoKey = p.View()->CurrentItemKey.section(kTab, 0, 1);
                                  ASSERT_TRUE(p.Command(16067)) << "Drawing/Text refused";
                                  ASSERT_TRUE(TextEditorOpen && TextEditorFrame) << "no editor";
                                  ASSERT_TRUE(TextEditorFrame->Doc()->EditRight());
                                  TextEditorFrame->View()->moveCursor(QTextCursor::End);
                                  TextEditorFrame->View()->insertPlainText(kTyped);
                                  ASSERT_TRUE(TextEditorFrame->Doc()->IsModified());
                              }};

// The stored memo of the first language, as bytes.
QByteArray StoredMemo() {
    const CatalogueRows r =
        Program::Query(QStringLiteral("SELECT BTEXT0 FROM %SPCS WHERE FACTNO = ? AND PCS_NO = ?"),
                       {memoKey.section(kTab, 0, 0), memoKey.section(kTab, 1, 1)});
    return r.ok && !r.rows.empty() ? r.rows.front().value(0).toByteArray() : QByteArray();
}

int Questions(Program &p) {
    return int(p.Boxes().count(LoadText(49088)));
}

void CloseViewer(Program &p) {
    ASSERT_NE(p.Frame(), nullptr);
    p.Frame()->close();
    Program::Settle(200);
}

// A second catalogue, the working folder the user changes to.
std::unique_ptr<support::CatalogueCopy> otherCatalogue;

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Closing the viewer asks; Yes saves what was typed.
        {"ClosingTheViewerAsksAndSaves",
         {},
         {},
         {WithTheEditRight,
          OpenMemoAndType,
          {0,
           {},
           [](Program &p) {
               p.AnswerBoxes({IDYES});
               CloseViewer(p);
           }}},
         [](Program &p) {
             EXPECT_EQ(Questions(p), 1) << p.Boxes().join(QLatin1Char('|')).toStdString();
             EXPECT_FALSE(TextEditorOpen);
             EXPECT_TRUE(StoredMemo().contains(kTyped.toLatin1())) << StoredMemo().left(300).toStdString();
         }},
        // The viewer's question is answered Cancel: the editor stays with its text; closing the program
        // asks again, and Yes saves it before the catalogue closes.
        {"ClosingTheProgramAsksAgain",
         {},
         {},
         {WithTheEditRight,
          OpenMemoAndType,
          {0,
           {},
           [](Program &p) {
               p.AnswerBoxes({IDCANCEL, IDYES});
               CloseViewer(p);
               ASSERT_TRUE(TextEditorOpen)
                   << "the editor went without its text: " << p.Boxes().join(QLatin1Char('|')).toStdString();
               EXPECT_EQ(Questions(p), 1);
               p.Home()->close();
               Program::Settle(100);
           }}},
         [](Program &p) {
             EXPECT_EQ(Questions(p), 2) << p.Boxes().join(QLatin1Char('|')).toStdString();
             EXPECT_FALSE(TextEditorOpen);
             std::string why;
             ASSERT_TRUE(support::OpenCatalogueFolder(p.CatalogueFolder(), &why)) << why;
             EXPECT_TRUE(StoredMemo().contains(kTyped.toLatin1())) << StoredMemo().left(300).toStdString();
         }},
        // The editor is kept open through the viewer's close and the change of working folder; its Save
        // then says the row is gone, keeps the text, and neither catalogue gets it.
        {"AnEditorKeptAcrossAChangeOfFolderWritesNothing",
         {},
         {},
         {WithTheEditRight,
          OpenMemoAndType,
          {0,
           {},
           [](Program &p) {
               p.AnswerBoxes({IDCANCEL});
               CloseViewer(p);
               ASSERT_TRUE(TextEditorOpen);
               otherCatalogue = std::make_unique<support::CatalogueCopy>(
                   QFile::exists(p.CatalogueFolder() + QStringLiteral("/PELMORA.CNK"))
                       ? journey::Backend::Postgres
                       : journey::Backend::Sqlite);
           }},
          {0,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TDirectoriesDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the Directories dialog: " << w->metaObject()->className();
               auto *working = FindControl<QComboBox>(dlg, 1233);
               ASSERT_NE(working, nullptr);
               working->setEditText(otherCatalogue->Folder());
               dlg->accept();
           }},
           [](Program &p) {
               p.AnswerBoxes({IDCANCEL}); // the catalogue's close asks: the user keeps the editor
               p.Home()->OnCommand(16082);
               Program::Settle(100);
               ASSERT_NE(Options, nullptr);
               ASSERT_EQ(Options->DD, otherCatalogue->Folder()) << "the working folder did not change";
               ASSERT_TRUE(TextEditorOpen && TextEditorFrame);
               EXPECT_EQ(Questions(p), 2);
               EXPECT_FALSE(TextEditorFrame->OnCommand(textcmd::Save));
               EXPECT_TRUE(p.Boxes().contains(LoadText(48060)))
                   << p.Boxes().join(QLatin1Char('|')).toStdString();
               ASSERT_TRUE(TextEditorFrame);
               EXPECT_TRUE(TextEditorFrame->View()->toPlainText().contains(kTyped));
               EXPECT_TRUE(TextEditorFrame->Doc()->IsModified());
               // The new catalogue's row of the same part is untouched.
               EXPECT_FALSE(StoredMemo().contains(kTyped.toLatin1()));
               p.AnswerBoxes({IDNO});
               TextEditorFrame->close();
               Program::Settle(50);
           }}},
         [](Program &) {
             EXPECT_FALSE(TextEditorOpen);
             otherCatalogue.reset();
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(MemoEditorJourney, Table());

} // namespace
