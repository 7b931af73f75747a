// Journeys through commands that used to end in silence or in the wrong words: List Revisions, the startup
// default, the serial filter, the databases root of File > Directories and the search in all databases,
// the catalogue's own DGN font on a design-file page, and a catalogue lost or overwritten while open.
#include "tests/support/journey.h"

#include "data/catalogue.h"
#include "data/read_failure.h"
#include "dgn/design_file.h"
#include "dgn/font_object.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "drawing/drawing_reader.h"
#include "platform/paths.h"
#include "platform/profile.h"
#include "shell/directories_dlg.h"
#include "shell/main_frame.h"
#include "shell/options_record.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QCheckBox>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QThread>

#include <gtest/gtest.h>

namespace {

using journey::Key;

using journey::Answer;
using journey::Journey;
using journey::Program;
using journey::Step;

const QChar kTab(QLatin1Char('\t'));

bool OnServer() {
    return !CatalogueSession.SchemaPrefix.isEmpty();
}

QString AnyAssembly(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO ORDER BY FACTNO, ASSY_NO")));
}

// The stored file name of the first design-file page, and an assembly that shows it.
QString LongDirText() {
    return OnServer() ? QStringLiteral("convert_from(d.LONGDIR, 'LATIN1')")
                      : QStringLiteral("CAST(d.LONGDIR AS TEXT)");
}
CatalogueRows DgnPages() {
    return Program::Query(
        QStringLiteral("SELECT sd.FACTNO, sd.ASSY_NO, %1 FROM %SSSEDRAW sd JOIN %SDRAWING d ON "
                       "d.FACTNO = sd.FACTNO AND d.DRAW_NO = sd.DRAW_NO WHERE %1 LIKE '%.DGN' "
                       "ORDER BY sd.FACTNO, sd.ASSY_NO, sd.PAGE")
            .arg(LongDirText()));
}

QString PlainPart() {
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, PCS_NO FROM %SPCS WHERE ISASSY <> 'A' AND "
                                             "ISASSY <> 'T' AND SERIAL <> 'T' ORDER BY FACTNO, PCS_NO")));
}

const Answer AcceptRevision = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TRevisionsDlg *>(w), nullptr)
        << "not the Revisions dialog: " << w->metaObject()->className();
    static_cast<QDialog *>(w)->accept();
};

// The databases root the Directories dialog is given: an empty folder of the journey.
QString EmptyRoot(Program &p) {
    return QDir::cleanPath(p.Folder() + QStringLiteral("/roots/empty"));
}

bool AllCataloguesOffered = false;

// The catalogue goes away under the running program: the server ends the session, or the file is copied
// over in place with bytes that are no catalogue.
void LoseTheCatalogue(Program &p) {
    if (OnServer()) {
        QSqlQuery pid(CatalogueSession.Database());
        ASSERT_TRUE(pid.exec(QStringLiteral("SELECT pg_backend_pid()")) && pid.next());
        const int backend = pid.value(0).toInt();
        pid.finish();
        ASSERT_TRUE(support::EndServerSession(backend));
        QThread::msleep(100);
        return;
    }
    QFile file(FindFileNoCase(p.CatalogueFolder() + QStringLiteral("/PELMORA.MDB")));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite)) << file.fileName().toStdString();
    const QByteArray noise(int(file.size()), '\x5a');
    ASSERT_EQ(file.write(noise), noise.size());
}

// The first box of the loss says what happened and names the file or the server; no item is said to be
// missing.
void ExpectTheLossTold(Program &p) {
    const QStringList boxes = p.Boxes();
    ASSERT_FALSE(boxes.isEmpty()) << "nothing was said";
    for (const QString &box : boxes)
        EXPECT_FALSE(box.contains(QStringLiteral("not found"))) << box.toStdString();
    if (OnServer()) {
        EXPECT_TRUE(
            boxes.front().startsWith(QStringLiteral("The connection to the catalogue server was lost")))
            << boxes.front().toStdString();
        EXPECT_TRUE(boxes.front().contains(QStringLiteral("Server: ")));
    } else {
        const QString path =
            QDir::toNativeSeparators(FindFileNoCase(p.CatalogueFolder() + QStringLiteral("/PELMORA.MDB")));
        EXPECT_TRUE(boxes.front().startsWith(QStringLiteral("The catalogue could not be read: table ")))
            << boxes.front().toStdString();
        EXPECT_TRUE(boxes.front().contains(path)) << boxes.front().toStdString();
    }
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        // Move > List Revisions lists the assembly's revisions and shows the one chosen.
        {"ListRevisionsShowsTheChosenRevision",
         journey::OneDrawingAssemblyWithRevisions,
         {},
         {{16194,
           {journey::ChooseRevisionLine(
               1, [](const QString &text) { qApp->setProperty("journeyChosenRevision", text); })},
           {}}},
         [](Program &p) {
             const QString chosen = qApp->property("journeyChosenRevision").toString();
             ASSERT_FALSE(chosen.isEmpty()) << "the Revisions dialog did not open";
             // The item key carries the revision (its key); the caption names it by its text.
             EXPECT_FALSE(p.View()->CurrentItemKey.section(kTab, 2).isEmpty())
                 << p.View()->CurrentItemKey.toStdString();
             EXPECT_TRUE(p.Frame()->windowTitle().contains(chosen))
                 << p.Frame()->windowTitle().toStdString() << " does not name " << chosen.toStdString();
         },
         false,
         {AcceptRevision}},
        // Set and Reset startup default say on the status bar what they did, and the profile holds it.
        {"StartupDefaultIsConfirmed",
         AnyAssembly,
         {},
         {{16198,
           {},
           [](Program &p) {
               EXPECT_EQ(p.Frame()->StatusText(),
                         QStringLiteral("The current assembly is the startup default"));
               EXPECT_EQ(ProfileGetString(QStringLiteral("UD"), QStringLiteral("CURA")).section(kTab, 0, 1),
                         AnyAssembly(p));
           }},
          {16186,
           {},
           [](Program &p) {
               EXPECT_EQ(p.Frame()->StatusText(), QStringLiteral("The startup default assembly is reset"));
               EXPECT_TRUE(ProfileGetString(QStringLiteral("UD"), QStringLiteral("CURA")).isEmpty());
           }}},
         {}},
        // The serial filter shows on the status bar while it is on, and goes with it.
        {"SerialFilterShowsOnTheStatusBar",
         AnyAssembly,
         {},
         {{16201,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TSerialRangeDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the serial dialog: " << w->metaObject()->className();
               FindControl<QLineEdit>(dlg, TSerialRangeDlg::kSerialId)->setText(QStringLiteral("10001000"));
               dlg->accept();
           }},
           [](Program &p) { EXPECT_EQ(p.Frame()->FilterStateText(), QStringLiteral("SN 10001000")); }},
          {16201,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TSerialRangeDlg *>(w);
               ASSERT_NE(dlg, nullptr);
               FindControl<QLineEdit>(dlg, TSerialRangeDlg::kSerialId)->clear();
               dlg->accept();
           }},
           {}}},
         [](Program &p) { EXPECT_TRUE(p.Frame()->FilterStateText().isEmpty()) << "the filter is off"; }},
        // File > Directories writes the databases root into the profile, and Search in all databases
        // looks there, saying so when it finds no catalogue.
        {"DirectoriesRootIsWhereSearchAllLooks",
         {},
         {},
         {{0,
           {[](QWidget *w) {
               auto *dlg = qobject_cast<TDirectoriesDlg *>(w);
               ASSERT_NE(dlg, nullptr) << "not the Directories dialog: " << w->metaObject()->className();
               auto *root = FindControl<QLineEdit>(dlg, 2101);
               ASSERT_NE(root, nullptr);
               root->setText(qApp->property("journeyRoot").toString());
               dlg->accept();
           }},
           [](Program &p) {
               AllCataloguesOffered = false;
               ASSERT_TRUE(QDir().mkpath(EmptyRoot(p)));
               qApp->setProperty("journeyRoot", EmptyRoot(p));
               p.Home()->OnCommand(16082);
               Program::Settle(50);
               ASSERT_NE(Options, nullptr);
               EXPECT_EQ(QDir::cleanPath(Options->BD), EmptyRoot(p));
               EXPECT_EQ(QDir::cleanPath(ProfileGetString(QStringLiteral("UD"), QStringLiteral("BD"))),
                         EmptyRoot(p));
               ASSERT_TRUE(p.OpenItem(AnyAssembly(p)));
           }},
          {16191,
           {[](QWidget *w) {
               auto *search = qobject_cast<TSearchDlg *>(w);
               ASSERT_NE(search, nullptr) << "not the Search dialog: " << w->metaObject()->className();
               auto *all = FindControl<QCheckBox>(search, TSearchDlg::kAllCataloguesId);
               AllCataloguesOffered = all && all->isVisible();
               const QString part = PlainPart();
               search->ShowItem(part.section(kTab, 0, 0), part.section(kTab, 1, 1));
               search->SetAllCatalogues(true);
               search->accept();
               if (search->isVisible())
                   search->reject();
           }},
           {}}},
         [](Program &p) {
             // The box is offered on a file catalogue only.
             EXPECT_EQ(AllCataloguesOffered, !OnServer());
             if (AllCataloguesOffered) {
                 EXPECT_TRUE(p.Boxes().contains(
                     QStringLiteral("No catalogue found under the databases root \"%1\"").arg(EmptyRoot(p))))
                     << p.Boxes().join(QStringLiteral(" | ")).toStdString();
             }
         }},
        // A design-file page draws its balloon numbers in the catalogue's own DGN font: the program
        // loaded the font resource file of the catalogue's DGNFONTS folder.
        {"DgnPageUsesTheCataloguesFont",
         [](Program &) { return Key(DgnPages()); },
         {},
         {},
         [](Program &p) {
             EXPECT_EQ(p.View()->DrawingType, DrawingDgn);
             const CatalogueRows pages = DgnPages();
             ASSERT_TRUE(pages.ok && !pages.rows.empty());
             const QString stored =
                 pages.rows.front().value(2).toString().replace(QLatin1Char('\\'), QLatin1Char('/'));
             const QString path = FindFileNoCase(p.CatalogueFolder() + QLatin1Char('/') + stored);
             dgn::IDgnFile *file = dgn::IDgnFile::Make();
             ASSERT_NE(file, nullptr);
             ASSERT_TRUE(file->Open(path)) << path.toStdString();
             // Font 1 comes from the resource file; without it the cache answers with its default, font 0.
             dgn::CDgnFont *font = file->GetFont(1);
             ASSERT_NE(font, nullptr);
             EXPECT_EQ(font->Number(), 1);
             font->Release();
             file->Release();
         }},
        // An item asked for after the catalogue was lost or overwritten: the user hears what happened.
        {"ACatalogueLostWhileOpenIsToldAsSuch",
         AnyAssembly,
         {},
         {{0,
           {},
           [](Program &p) {
               // An assembly without revisions and with one drawing (no chooser opens, even when the
               // program has connected again), far from the one shown.
               const QString other = Key(Program::Query(QStringLiteral(
                   "SELECT s.FACTNO, s.ASSY_NO FROM %SSSE s JOIN %SSSEDRAW d ON d.FACTNO = s.FACTNO AND "
                   "d.ASSY_NO = s.ASSY_NO WHERE s.HASSER <> 'T' GROUP BY s.FACTNO, s.ASSY_NO "
                   "HAVING COUNT(*) = 1 ORDER BY s.FACTNO DESC, s.ASSY_NO DESC")));
               ASSERT_FALSE(other.isEmpty());
               LoseTheCatalogue(p);
               const quint64 failures = CatalogueReadFailures();
               p.Request(QStringLiteral("1") + QString(other).replace(kTab, QLatin1Char(',')));
               Program::Settle(100);
               EXPECT_GT(CatalogueReadFailures(), failures) << "the failed read was not counted";
           }}},
         ExpectTheLossTold},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(ViewerFeedbackJourney, Table());

} // namespace
