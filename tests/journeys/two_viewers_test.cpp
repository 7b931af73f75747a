// Two programs on one catalogue folder: a note added in one while the other (a second process of the
// real program, its viewer open) reads the catalogue is stored, and is still there after a jump away and
// back; a catalogue folder that takes no new file is said when the note is added, before any text is
// written, and no note is drawn that is lost later.
#include "tests/support/journey.h"
#include "tests/support/modal_driver.h"
#include "tests/support/read_only_folder.h"
#include "tests/support/request_client.h"

#include "dialogs/annotation_text_dlg.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_wnd.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <unistd.h>

namespace {

using journey::Click;
using journey::Program;

const QString kNote = QStringLiteral("check the seal");

// The Annotations text dialog: the note's text, then OK.
const journey::Answer WriteNote = [](QWidget *w) {
    auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the annotation dialog: " << w->metaObject()->className();
    auto *edit = FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId);
    ASSERT_NE(edit, nullptr);
    edit->setPlainText(kNote);
    dlg->accept();
};

// Annotations > Add (which reads the drawing's notes first) and a click on the drawing, as the user adds a
// note; the number of notes the drawing had before the click, and whether the text dialog opened.
int AddNote(Program &p, bool *asked = nullptr) {
    if (!p.Command(16003))
        return -1;
    Program::Settle(50);
    const int before = p.View()->AnnotationCount;
    journey::WhenDialogs({WriteNote});
    Click(p.View(), p.View()->DrawingExtentRect.center());
    Program::Settle(50);
    const bool unused = support::DisarmModals() > 0;
    if (asked)
        *asked = !unused;
    return before;
}

// Two assemblies of one drawing each: the one to note, the one to jump to.
QStringList TwoAssemblies() {
    const CatalogueRows r = journey::OneDrawingAssemblies();
    if (!r.ok || r.rows.size() < 2)
        return {};
    return {journey::Key(r, 0), journey::Key(r, 1)};
}

int StoredNotes(const QString &assembly) {
    const CatalogueRows r = Program::Query(
        QStringLiteral("SELECT COUNT(*) FROM %SANNOT WHERE FACTNO = ? AND "
                       "ASSY_NO = ?"),
        {assembly.section(QLatin1Char('\t'), 0, 0), assembly.section(QLatin1Char('\t'), 1, 1)});
    return r.ok && !r.rows.empty() ? r.rows.front().value(0).toInt() : -1;
}

// The real program in a process of its own on the catalogue folder, showing an assembly in its viewer,
// with a home, profile and request socket of its own.
class SecondProgram {
public:
    SecondProgram(const QString &catalogueFolder, const QString &assembly) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"home", "config", "data", "cache", "run"})
            QDir(home.path()).mkpath(QLatin1String(name));
        QFile::setPermissions(home.filePath(QStringLiteral("run")),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        env.insert(QStringLiteral("HOME"), home.filePath(QStringLiteral("home")));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home.filePath(QStringLiteral("config")));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home.filePath(QStringLiteral("data")));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home.filePath(QStringLiteral("cache")));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), home.filePath(QStringLiteral("run")));
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        env.remove(QStringLiteral("PELMORA_PROFILE"));
        // It is ended from here: what it would say of leaks at its end is not this test's.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(
            QStringLiteral(PELMORA_BINARY_DIR "/pelmora"),
            {QStringLiteral("-B"), QStringLiteral("-D") + catalogueFolder,
             QStringLiteral("-G1") + QString(assembly).replace(QLatin1Char('\t'), QLatin1Char(','))});
        // Up when its request server says its viewer shows the assembly.
        const QString socket = home.filePath(QStringLiteral("run/PELMORA"));
        for (int i = 0; i < 300 && !up; ++i) {
            Program::Settle(100);
            if (process.state() != QProcess::Running)
                break;
            if (!QFile::exists(socket))
                continue;
            support::RequestClient client(socket);
            if (client.Connected() && client.Ask(QStringLiteral("CONNECT PMR_ASSY")) == QStringLiteral("OK"))
                up = client.Ask(QStringLiteral("REQUEST PARTNO")) ==
                     QStringLiteral("DATA ") + assembly.section(QLatin1Char('\t'), 1, 1);
        }
    }
    ~SecondProgram() {
        process.kill();
        process.waitForFinished(10000);
    }
    bool Up() const { return up; }

private:
    QTemporaryDir home;
    QProcess process;
    bool up = false;
};

class TwoViewersJourney : public ::testing::TestWithParam<support::Backend> {};

TEST_P(TwoViewersJourney, ANoteAddedWhileAnotherProgramReadsIsKept) {
    SUPPORT_REQUIRE_BACKEND(GetParam());
    Program p(GetParam());
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QStringList assemblies = TwoAssemblies();
    ASSERT_EQ(assemblies.size(), 2);
    const QString noted = assemblies[0], other = assemblies[1];

    SecondProgram second(p.CatalogueFolder(), other);
    ASSERT_TRUE(second.Up()) << "the second program did not show " << other.toStdString();

    ASSERT_TRUE(p.OpenItem(noted));
    const int storedBefore = StoredNotes(noted);
    const int before = AddNote(p);
    ASSERT_GE(before, 0);
    EXPECT_EQ(p.View()->AnnotationCount, before + 1);
    EXPECT_EQ(p.Boxes(), QStringList{}) << "a write was refused";
    EXPECT_EQ(StoredNotes(noted), storedBefore == 0 ? 1 : storedBefore) << "no row holds the note";

    ASSERT_TRUE(p.OpenItem(other));
    ASSERT_TRUE(p.OpenItem(noted));
    ASSERT_TRUE(p.Command(16003));
    Program::Settle(50);
    EXPECT_EQ(p.View()->AnnotationCount, before + 1) << "the note is gone after a jump away and back";
}

TEST(TwoViewersJourneyFile, AReadOnlyFolderIsSaidWhenTheNoteIsAdded) {
    SUPPORT_REQUIRE_BACKEND(support::Backend::Sqlite);
    Program p(support::Backend::Sqlite);
    ASSERT_TRUE(p.Ok()) << p.Why();
    const QStringList assemblies = TwoAssemblies();
    ASSERT_EQ(assemblies.size(), 2);
    ASSERT_TRUE(p.OpenItem(assemblies[0]));
    const QString folder = p.CatalogueFolder();
    if (!support::MakeFolderReadOnly(folder, true))
        GTEST_SKIP() << "the folder cannot be made read-only here";
    const auto restore = qScopeGuard([&] { support::MakeFolderReadOnly(folder, false); });
    bool asked = true;
    const int before = AddNote(p, &asked);
    ASSERT_GE(before, 0);
    EXPECT_FALSE(asked) << "the text was asked for, to be lost";
    const QString boxes = p.Boxes().join(QStringLiteral(" | "));
    EXPECT_TRUE(boxes.contains(QStringLiteral("read-only")) &&
                boxes.contains(QDir::toNativeSeparators(QDir(folder).absolutePath())))
        << "not said: " << boxes.toStdString();
    // Nothing drawn that would be gone after the jump.
    EXPECT_EQ(p.View()->AnnotationCount, before);
    ASSERT_TRUE(p.OpenItem(assemblies[1]));
    ASSERT_TRUE(p.OpenItem(assemblies[0]));
    ASSERT_TRUE(p.Command(16003));
    Program::Settle(50);
    EXPECT_EQ(p.View()->AnnotationCount, before);
}

INSTANTIATE_TEST_SUITE_P(Backends, TwoViewersJourney, support::BothBackends, support::BackendName);

} // namespace
