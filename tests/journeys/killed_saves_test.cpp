// The real program killed in the middle of saving a note and in the middle of saving shopping-list lines:
// held there on purpose (the flush of the database file to the disk never returns, the file's journal
// beside it) and killed outright, then started again. Every note and line saved before the kill is read
// again by the program, which goes on adding to them, and the files are sound. A start after such a kill
// took "ANNOT.MDB" for an unreadable file for good ("attempt to write a readonly database"), and notes went
// elsewhere. The program is driven as a user drives it, on a display of its own under a window manager:
// Annotations > Add and a click on the drawing, Shopping List > Import from ASCII.
#include "tests/support/generated_catalogue.h"
#include "tests/support/request_client.h"

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <functional>
#include <memory>

namespace {

using support::Backend;

constexpr int kStartMs = 120000; // a start under the sanitizers, on a busy machine
constexpr int kStepMs = 30000;

// Lets the test's own events run (the request client) while it waits for the program.
bool WaitFor(const std::function<bool()> &done, int ms) {
    const QDeadlineTimer deadline(ms);
    while (!done()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
        QThread::msleep(50);
    }
    return true;
}

// One value read from a database the program may be writing at the moment; "(...)" with the engine's
// words when it cannot be read.
QByteArray ReadValue(const QString &path, const QString &sql, const QStringList &values = {}) {
    sqlite3 *db = nullptr;
    QByteArray value;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        sqlite3_busy_timeout(db, 5000);
        sqlite3_stmt *st = nullptr;
        const QByteArray text = sql.toUtf8();
        if (sqlite3_prepare_v2(db, text.constData(), -1, &st, nullptr) == SQLITE_OK) {
            for (int i = 0; i < values.size(); ++i)
                sqlite3_bind_text(st, i + 1, values[i].toUtf8().constData(), -1, SQLITE_TRANSIENT);
            const int rc = sqlite3_step(st);
            if (rc == SQLITE_ROW)
                value = QByteArray(static_cast<const char *>(sqlite3_column_blob(st, 0)),
                                   sqlite3_column_bytes(st, 0));
            else if (rc != SQLITE_DONE)
                value = QByteArray("(") + sqlite3_errmsg(db) + ")";
        } else {
            value = QByteArray("(") + sqlite3_errmsg(db) + ")";
        }
        sqlite3_finalize(st);
    } else {
        value = "(cannot open)";
    }
    sqlite3_close_v2(db);
    return value;
}

// The bodies of a drawing's notes as stored: count, length, then records of a length word, four
// coordinates and a text whose first line is its author and date.
QStringList NoteBodies(const QByteArray &value) {
    QStringList bodies;
    if (value.size() < 4)
        return bodies;
    const auto word = [&](qsizetype at) {
        return at + 1 < value.size() ? int(quint8(value[at])) | int(quint8(value[at + 1])) << 8 : 0;
    };
    const int count = word(0);
    qsizetype at = 4;
    for (int i = 0; i < count && at + 10 < value.size(); ++i) {
        const int length = word(at);
        if (length < 11 || at + length > value.size())
            break;
        const QByteArray text = value.mid(at + 10, length - 11);
        bodies << QString::fromLatin1(text.mid(text.indexOf('\n') + 1));
        at += length;
    }
    return bodies;
}

// The real program, as a second process on the test's display, with the library that holds a flush of
// one file (tests/support/held_sync) preloaded.
class RealProgram {
public:
    RealProgram(const QString &home, const QString &profile, const QStringList &args, const QString &heldFile,
                const QString &arm, const QString &held) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        for (const char *name : {"home", "config", "data", "cache", "run"})
            QDir(home).mkpath(QLatin1String(name));
        QFile::setPermissions(home + QStringLiteral("/run"),
                              QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        runtime = home + QStringLiteral("/run");
        env.insert(QStringLiteral("HOME"), home + QStringLiteral("/home"));
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), home + QStringLiteral("/config"));
        env.insert(QStringLiteral("XDG_DATA_HOME"), home + QStringLiteral("/data"));
        env.insert(QStringLiteral("XDG_CACHE_HOME"), home + QStringLiteral("/cache"));
        env.insert(QStringLiteral("XDG_RUNTIME_DIR"), runtime);
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("xcb"));
        env.insert(QStringLiteral("PELMORA_PROFILE"), profile);
        env.insert(QStringLiteral("LD_PRELOAD"), QStringLiteral(PELMORA_HELD_SYNC_LIBRARY));
        env.insert(QStringLiteral("PELMORA_HOLD_SYNC"), heldFile);
        env.insert(QStringLiteral("PELMORA_HOLD_SYNC_ARM"), arm);
        env.insert(QStringLiteral("PELMORA_HOLD_SYNC_HELD"), held);
        // It is killed from here: what it would say of leaks at its end is not this test's. The preloaded
        // library comes before the sanitizer's runtime, which it is told to accept.
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0:verify_asan_link_order=0"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedChannels);
        process.start(QStringLiteral(PELMORA_BINARY_DIR "/pelmora"), args);
    }
    ~RealProgram() {
        if (process.state() != QProcess::NotRunning) {
            process.kill();
            process.waitForFinished(10000);
        }
    }

    // Up when its request server says that its viewer shows the assembly.
    bool WaitShowing(const QString &number) {
        const QString socket = runtime + QStringLiteral("/PELMORA");
        return WaitFor(
            [&] {
                if (process.state() != QProcess::Running || !QFile::exists(socket))
                    return false;
                support::RequestClient client(socket);
                return client.Connected() &&
                       client.Ask(QStringLiteral("CONNECT PMR_ASSY")) == QLatin1String("OK") &&
                       client.Ask(QStringLiteral("REQUEST PARTNO")) == QStringLiteral("DATA ") + number;
            },
            kStartMs);
    }
    bool Running() const { return process.state() == QProcess::Running; }
    void Kill() {
        process.kill();
        process.waitForFinished(20000);
    }
    // As the user leaves: the program closes its windows and files.
    bool Terminate() {
        process.terminate();
        return process.waitForFinished(60000);
    }

private:
    QProcess process;
    QString runtime;
};

// xdotool on the test's display; its output, or null when it failed or took too long.
QString Xdo(const QStringList &args, int ms = kStepMs) {
    QProcess xdo;
    xdo.start(QStringLiteral("xdotool"), args);
    if (!xdo.waitForFinished(ms)) {
        xdo.kill();
        xdo.waitForFinished();
        return {};
    }
    if (xdo.exitStatus() != QProcess::NormalExit || xdo.exitCode() != 0)
        return {};
    return QString::fromUtf8(xdo.readAllStandardOutput()).trimmed() + QStringLiteral(" ");
}

// Waits until the window that has the focus (a dialog that opened) has a title that matches `pattern`.
bool Active(const QString &pattern) {
    const QRegularExpression title(pattern);
    return WaitFor(
        [&] {
            return title
                .match(Xdo({QStringLiteral("getactivewindow"), QStringLiteral("getwindowname")}).trimmed())
                .hasMatch();
        },
        kStepMs);
}

// The first visible window whose title matches `pattern`, waited for.
QString Window(const QString &pattern) {
    QString id;
    WaitFor(
        [&] {
            id = Xdo({QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--name"),
                      pattern})
                     .section(QLatin1Char('\n'), 0, 0)
                     .trimmed();
            return !id.isEmpty();
        },
        kStepMs);
    return id;
}

// The user at the keyboard and the mouse of the program's viewer.
class User {
public:
    explicit User(const QString &viewerTitle) : title(viewerTitle) {}

    bool ActivateViewer() {
        viewer = Window(title);
        return !viewer.isEmpty() &&
               !Xdo({QStringLiteral("windowactivate"), QStringLiteral("--sync"), viewer}).isNull();
    }
    bool Keys(const QStringList &keys) {
        for (const QString &k : keys) {
            if (Xdo({QStringLiteral("key"), k}).isNull())
                return false;
            QThread::msleep(300);
        }
        return true;
    }
    // Toggles > View Drawing Only: the drawing takes the viewer's whole pane.
    bool DrawingOnly() { return ActivateViewer() && Keys({QStringLiteral("alt+t"), QStringLiteral("d")}); }
    // Annotations > Add, a click on the middle of the drawing, the note's text, Enter.
    bool AddNote(const QString &text) {
        if (!ActivateViewer() || !Keys({QStringLiteral("alt+a"), QStringLiteral("a")}))
            return false;
        const QString geometry =
            Xdo({QStringLiteral("getwindowgeometry"), QStringLiteral("--shell"), viewer});
        int x = 0, y = 0, w = 0, h = 0;
        for (const QString &line : geometry.split(QLatin1Char('\n'))) {
            const QString value = line.section(QLatin1Char('='), 1).trimmed();
            if (line.startsWith(QLatin1String("X=")))
                x = value.toInt();
            else if (line.startsWith(QLatin1String("Y=")))
                y = value.toInt();
            else if (line.startsWith(QLatin1String("WIDTH=")))
                w = value.toInt();
            else if (line.startsWith(QLatin1String("HEIGHT=")))
                h = value.toInt();
        }
        if (w <= 0 || h <= 0)
            return false;
        if (Xdo({QStringLiteral("mousemove"), QString::number(x + w / 2), QString::number(y + h / 2),
                 QStringLiteral("click"), QStringLiteral("1")})
                .isNull())
            return false;
        return Active(QStringLiteral("^Annotations$")) && TypeAndEnter(text);
    }
    // Shopping List > Import from ASCII, the file, Enter at the proposed manufacturer.
    bool ImportList(const QString &file) {
        if (!ActivateViewer() || !Keys({QStringLiteral("alt+a"), QStringLiteral("Right"), QStringLiteral("i"),
                                        QStringLiteral("Return")}))
            return false;
        if (!Active(QStringLiteral("^Select List Import File$")) || !TypeAndEnter(file))
            return false;
        return Active(QStringLiteral("^Mirelta$")) && Keys({QStringLiteral("Return")});
    }
    // OK on the box that says the import is complete.
    bool ImportCompleted() { return Active(QStringLiteral("^Mirelta$")) && Keys({QStringLiteral("Return")}); }

private:
    bool TypeAndEnter(const QString &text) {
        return !Xdo({QStringLiteral("type"), QStringLiteral("--delay"), QStringLiteral("30"), text})
                    .isNull() &&
               Keys({QStringLiteral("Return")});
    }
    QString title;
    QString viewer;
};

class KilledSaves : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        if (QGuiApplication::platformName() == QLatin1String("offscreen") ||
            qEnvironmentVariableIsEmpty("DISPLAY")) {
            const QString why = qEnvironmentVariable("PELMORA_NO_WINDOW_MANAGER");
            GTEST_SKIP() << "needs a display and a window manager: "
                         << (why.isEmpty() ? "runs in journeys_killed_saves_test.window_manager"
                                           : why.toStdString());
        }
        if (QStandardPaths::findExecutable(QStringLiteral("xdotool")).isEmpty())
            GTEST_SKIP() << "xdotool is not installed";
        SUPPORT_REQUIRE_BACKEND(GetParam());
        ASSERT_TRUE(work.isValid());
        catalogue = std::make_unique<support::CatalogueCopy>(GetParam());
        ASSERT_FALSE(catalogue->Folder().isEmpty()) << catalogue->Why();
        // The generator writes the same catalogue on both back ends: what to note and to order is read from
        // its file.
        std::string why;
        const QString file =
            support::GeneratedCatalogue(Backend::Sqlite, &why) + QStringLiteral("/PELMORA.MDB");
        ASSERT_TRUE(why.empty()) << why;
        const QByteArray assembly = ReadValue(
            file, QStringLiteral("SELECT FACTNO || char(9) || ASSY_NO FROM SSEDRAW GROUP BY FACTNO, ASSY_NO "
                                 "HAVING COUNT(*) = 1 ORDER BY FACTNO, ASSY_NO LIMIT 1"));
        factNo = QString::fromLatin1(assembly.split('\t').value(0));
        number = QString::fromLatin1(assembly.split('\t').value(1));
        ASSERT_FALSE(number.isEmpty()) << assembly.toStdString();
        // Parts of the first maker, the one the import proposes.
        const QByteArray maker =
            ReadValue(file, QStringLiteral("SELECT FACTNO FROM FACT ORDER BY FACTNO LIMIT 1"));
        for (int i = 0; i < 12; ++i)
            parts << QString::fromLatin1(ReadValue(
                file,
                QStringLiteral("SELECT PCS_NO FROM PCS WHERE FACTNO = ? AND ISASSY <> 'A' AND ISASSY <> 'T' "
                               "ORDER BY PCS_NO LIMIT 1 OFFSET %1")
                    .arg(i * 3),
                {QString::fromLatin1(maker)}));
        ASSERT_FALSE(parts.contains(QString())) << "too few parts of " << maker.toStdString();

        QDir root(Canonical(work.path()));
        for (const char *f : {"ANNOTS", "REQ"})
            ASSERT_TRUE(root.mkpath(QLatin1String(f)));
        annots = root.filePath(QStringLiteral("ANNOTS"));
        lists = root.filePath(QStringLiteral("REQ"));
        profile = root.filePath(QStringLiteral("profile.ini"));
        QFile p(profile);
        ASSERT_TRUE(p.open(QIODevice::WriteOnly));
        p.write(QStringLiteral("[UD]\nAF=1\nAD=%1\nRQD=%2\n").arg(annots, lists).toUtf8());
        p.close();
        csv = root.filePath(QStringLiteral("ORDER.CSV"));
        QFile c(csv);
        ASSERT_TRUE(c.open(QIODevice::WriteOnly));
        for (int i = 0; i < parts.size(); ++i)
            c.write(QStringLiteral("%1,%2\r\n").arg(parts[i]).arg(i + 1).toLatin1());
    }

    static QString Canonical(const QString &path) { return QFileInfo(path).canonicalFilePath(); }

    // The program started on the catalogue with the assembly in its viewer, the flush of `heldFile`
    // held once the arm file exists.
    std::unique_ptr<RealProgram> Start(const QString &run, const QString &heldFile,
                                       const QStringList &more = {}) {
        QStringList args = {QStringLiteral("-B"), QStringLiteral("-D") + catalogue->Folder(),
                            QStringLiteral("-G1") + factNo + QLatin1Char(',') + number};
        args += more;
        args << QStringLiteral("-V0,0,1280,900");
        return std::make_unique<RealProgram>(work.filePath(run), profile, args, heldFile, Arm(), Held());
    }
    QString Arm() const { return work.filePath(QStringLiteral("arm")); }
    QString Held() const { return work.filePath(QStringLiteral("held")); }
    bool SetArmed(bool on) {
        QFile::remove(Held());
        if (!on)
            return QFile::remove(Arm()) || !QFile::exists(Arm());
        QFile a(Arm());
        return a.open(QIODevice::WriteOnly);
    }

    QString AnnotFile() const { return annots + QStringLiteral("/ANNOT.MDB"); }
    QString ListFile() const { return lists + QStringLiteral("/KILLED.MDB"); }
    QStringList Notes() const {
        return NoteBodies(ReadValue(
            AnnotFile(), QStringLiteral("SELECT FANNOT FROM ANNOT WHERE FACTNO = ? AND ASSY_NO = ?"),
            {factNo, number}));
    }
    // The list's quantity of each part, in the order of `parts`; -1 for a part it does not hold.
    QList<int> Quantities() const {
        QList<int> q;
        for (const QString &part : parts) {
            const QByteArray v =
                ReadValue(ListFile(), QStringLiteral("SELECT QTY FROM KILLED WHERE PCS_NO = ?"), {part});
            q << (v.isEmpty() || v.startsWith('(') ? -1 : int(v.toDouble()));
        }
        return q;
    }
    static QList<int> Ordered(int times) {
        QList<int> q;
        for (int i = 0; i < 12; ++i)
            q << (i + 1) * times;
        return q;
    }

    QTemporaryDir work;
    std::unique_ptr<support::CatalogueCopy> catalogue;
    QString factNo, number, annots, lists, profile, csv;
    QStringList parts;
};

TEST_P(KilledSaves, EveryEarlierNoteAndLineIsReadAgain) {
    const QString viewerTitle = QStringLiteral("^") + factNo + QLatin1Char(' ');

    // Two notes saved, the third held in its save and killed there.
    {
        ASSERT_TRUE(SetArmed(false));
        auto program = Start(QStringLiteral("notes"), AnnotFile());
        ASSERT_TRUE(program->WaitShowing(number)) << "the program did not show " << number.toStdString();
        User user(viewerTitle);
        ASSERT_TRUE(user.DrawingOnly());
        for (const char *note : {"first note", "second note"}) {
            ASSERT_TRUE(user.AddNote(QLatin1String(note))) << note;
            ASSERT_TRUE(WaitFor([&] { return Notes().contains(QLatin1String(note)); }, kStepMs))
                << note << " not stored: " << Notes().join(QStringLiteral(" | ")).toStdString();
        }
        ASSERT_TRUE(SetArmed(true));
        ASSERT_TRUE(user.AddNote(QStringLiteral("third note")));
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(Held()); }, kStepMs))
            << "the note's save never flushed";
        EXPECT_TRUE(QFile::exists(AnnotFile() + QStringLiteral("-journal"))) << "no write was under way";
        program->Kill();
    }

    // The list's lines imported once, the second import held in its save and killed there.
    {
        ASSERT_TRUE(SetArmed(false));
        auto program = Start(QStringLiteral("list"), ListFile(), {QStringLiteral("-G5KILLED")});
        ASSERT_TRUE(program->WaitShowing(number)) << "the program did not show " << number.toStdString();
        User user(viewerTitle);
        ASSERT_TRUE(user.ImportList(csv));
        ASSERT_TRUE(WaitFor([&] { return Quantities() == Ordered(1); }, kStepMs))
            << "the import was not stored";
        ASSERT_TRUE(user.ImportCompleted());
        ASSERT_TRUE(SetArmed(true));
        ASSERT_TRUE(user.ImportList(csv));
        ASSERT_TRUE(WaitFor([&] { return QFile::exists(Held()); }, kStepMs))
            << "the list's save never flushed";
        EXPECT_TRUE(QFile::exists(ListFile() + QStringLiteral("-journal"))) << "no write was under way";
        program->Kill();
    }

    // Started again: the program reads the notes and the lines saved before the kills and adds to them.
    {
        ASSERT_TRUE(SetArmed(false));
        auto program = Start(QStringLiteral("again"), AnnotFile(), {QStringLiteral("-G5KILLED\tL")});
        ASSERT_TRUE(program->WaitShowing(number)) << "the program did not start again";
        User user(viewerTitle);
        ASSERT_TRUE(user.DrawingOnly());
        ASSERT_TRUE(user.AddNote(QStringLiteral("fourth note")));
        ASSERT_TRUE(WaitFor([&] { return Notes().contains(QLatin1String("fourth note")); }, kStepMs))
            << "the note added after the start went elsewhere: "
            << Notes().join(QStringLiteral(" | ")).toStdString();
        ASSERT_TRUE(user.ImportList(csv));
        WaitFor([&] { return Quantities() == Ordered(2); }, kStepMs);
        EXPECT_TRUE(user.ImportCompleted());
        ASSERT_TRUE(program->Terminate());
    }

    const QStringList notes = Notes();
    for (const char *note : {"first note", "second note", "fourth note"})
        EXPECT_TRUE(notes.contains(QLatin1String(note)))
            << note << " is lost: " << notes.join(QStringLiteral(" | ")).toStdString();
    // The import the kill ended is not half in the list: every line counts the two whole imports.
    EXPECT_EQ(Quantities(), Ordered(2));
    for (const QString &file : {AnnotFile(), ListFile()}) {
        EXPECT_EQ(ReadValue(file, QStringLiteral("PRAGMA integrity_check")), "ok") << file.toStdString();
        EXPECT_FALSE(QFile::exists(file + QStringLiteral("-journal"))) << file.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backends, KilledSaves, support::BothBackends, support::BackendName);

} // namespace
