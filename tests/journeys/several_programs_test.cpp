// Several programs on one catalogue folder, as a dealership's desks share it: each program (a process of
// its own running the real program) adds, moves and deletes its notes on one drawing and adds parts to one
// shopping list through the hotspot menu, all at once, while yet another process holds a write lock on the
// notes' store and on the list past the time a write waits. Every change a program did not refuse is stored
// and no program's change undoes another's; a refused change says so, naming what was not stored.
//
// This executable is the test and, started again by it, each of the programs (a worker, told so by its
// environment): the worker runs the program as its own start makes it and takes its orders on stdin.
#include "tests/support/copy_database.h"
#include "tests/support/journey.h"
#include "tests/support/modal_driver.h"
#include "tests/support/test_app.h"

#include "dialogs/annotation_text_dlg.h"
#include "drawing/overlays/annotations.h"
#include "drawing/pel_draw_doc.h"
#include "platform/app_globals.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "shell/main_frame.h"
#include "shopping/position_dlgs.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlError>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <sqlite3.h>

#include <algorithm>
#include <iostream>
#include <map>
#include <memory>
#include <string>

namespace {

using journey::Mouse;
using journey::Program;
using support::Backend;

const QString kList = QStringLiteral("L1");
constexpr int kNotesPerProgram = 4;
// The most the other process holds the stores while the programs' first changes wait on them: far longer
// than a program waits (three seconds) before it refuses a write, on a machine however loaded.
constexpr int kLockHeldAtMostMs = 120000;
const char kWorkerVariable[] = "PELMORA_SEVERAL_PROGRAMS_WORKER";

// ---- the worker: one program, driven by the user's routes

struct WorkerOrders {
    int index = 0;
    QString catalogue, lists, annotations, assembly;
};

WorkerOrders OrdersFromEnvironment() {
    const QStringList f = qEnvironmentVariable(kWorkerVariable).split(QLatin1Char('\n'));
    WorkerOrders o;
    if (f.size() < 5)
        return o;
    o.index = f[0].toInt();
    o.catalogue = f[1];
    o.lists = f[2];
    o.annotations = f[3];
    o.assembly = f[4];
    return o;
}

void Say(const QString &line) {
    std::cout << "WORKER " << line.toStdString() << std::endl;
}

QString OneLine(QString text) {
    return text.replace(QLatin1Char('\n'), QLatin1Char(' '));
}

// Waits for the test's next order, with no read of any file left open meanwhile.
std::string NextOrder() {
    Program::Settle(10);
    std::string line;
    if (!std::getline(std::cin, line))
        return "QUIT";
    return line;
}

class Worker {
public:
    explicit Worker(const WorkerOrders &o) : orders(o) {}

    // The boxes shown since the last call, each said to the test.
    QStringList NewBoxes() {
        const QStringList all = boxes.texts();
        const QStringList fresh = all.mid(seenBoxes);
        seenBoxes = int(all.size());
        for (const QString &b : fresh)
            Say(QStringLiteral("BOX ") + OneLine(b));
        return fresh;
    }
    static bool Refusal(const QStringList &fresh) {
        for (const QString &b : fresh)
            if (b.contains(QLatin1String("could not be stored")) || b.contains(QLatin1String("not stored")))
                return true;
        return false;
    }

    TDrawViewWnd *View() const { return support::ProgramStart::View(); }

    bool Start() {
        // The program's settings: notes shown, the quantity asked at each add, the shared list folder and,
        // when the notes are kept apart, their folder.
        const QString profile = QDir(home.path()).filePath(QStringLiteral("profile.ini"));
        qputenv("PELMORA_PROFILE", profile.toLocal8Bit());
        const QString ud = QStringLiteral("UD");
        ProfileWriteInt(ud, QStringLiteral("AO"), 1);
        ProfileWriteInt(ud, QStringLiteral("QR"), 1);
        ProfileWriteString(ud, QStringLiteral("RQD"), orders.lists);
        if (!orders.annotations.isEmpty()) {
            ProfileWriteInt(ud, QStringLiteral("AF"), 1);
            ProfileWriteString(ud, QStringLiteral("AD"), orders.annotations);
        }
        ProfileFlush();
        start = std::make_unique<support::ProgramStart>(home.path(), orders.catalogue);
        if (!support::ProgramStart::CatalogueOpen())
            return false;
        CurrentUser = QStringLiteral("DESK%1").arg(orders.index);
        // The request of another program shows the assembly, as the command line's does.
        PostAppMessage(start->Home(), UM_DDEPUBLISH, 10, 0, orders.assembly);
        Program::Settle(200);
        if (!View() || View()->CurrentItemKey.section(QLatin1Char('\t'), 0, 1) != orders.assembly)
            return false;
        support::ProgramStart::Frame()->resize(1400, 1000);
        Program::Settle(100);
        // The first program makes the list; the others open it.
        PostAppMessage(start->Home(), UM_DDEPUBLISH, 12, 0,
                       orders.index == 1 ? kList : kList + QStringLiteral("\tL"));
        Program::Settle(100);
        NewBoxes();
        return true;
    }

    bool Command(int id) {
        const bool ran = support::ProgramStart::Frame()->OnCommand(id);
        Program::Settle(20);
        return ran;
    }

    void Escape() {
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
        QApplication::sendEvent(View(), &press);
        Program::Settle(10);
    }

    // Where note k of this program goes: a row of its own, under the rows of the programs before it.
    QPoint NoteSpot(int k) const {
        const QRect r = View()->DrawingExtentRect.intersected(View()->rect());
        const int row = (orders.index - 1) * kNotesPerProgram + (k - 1);
        return {r.left() + r.width() / 10, r.top() + r.height() * (2 + 8 * row) / 100};
    }

    // A point of the note that finds it (not another note over or under it), as the user clicks it.
    QPoint On(const AnnotationRecord &a) const {
        const int index = int(&a - View()->Annotations().data()) + 1;
        const QRect box = View()->AnnotationBox(a);
        for (int y = box.top() + 2; y < box.bottom(); y += 3)
            for (int x = box.left() + 2; x < box.right(); x += 5)
                if (View()->HitTestAnnotation(x, y) == index)
                    return {x, y};
        return box.topLeft() + QPoint(2, 2);
    }

    QString Body(int k) const { return QStringLiteral("desk %1 note %2").arg(orders.index).arg(k); }

    const AnnotationRecord *Shown(const QString &body) const {
        for (const AnnotationRecord &a : View()->Annotations())
            if (a.Body() == body)
                return &a;
        return nullptr;
    }

    QString Place(const AnnotationRecord *a) const {
        return a ? QStringLiteral("%1 %2").arg(a->x).arg(a->y) : QStringLiteral("none");
    }

    // Annotations > Add, a click on the drawing, the text typed and OK.
    void AddNote(int k) {
        const QString body = Body(k);
        Command(DrawCmd::AnnotationAdd);
        support::WhenModals({[body](QWidget *w) {
            auto *dlg = qobject_cast<TAnnotationTextDlg *>(w);
            ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
            FindControl<QPlainTextEdit>(dlg, TAnnotationTextDlg::kEditId)->setPlainText(body);
            dlg->accept();
        }});
        journey::Click(View(), NoteSpot(k));
        Program::Settle(20);
        support::DisarmModals();
        Escape();
        Report(QStringLiteral("ADD"), k);
    }

    // Annotations > Move, the note dragged right.
    void MoveNote(int k) {
        const QString body = Body(k);
        const AnnotationRecord *a = Shown(body);
        if (!a) {
            Say(QStringLiteral("MISSING to move: ") + body);
            return;
        }
        Command(DrawCmd::AnnotationMove);
        const QPoint from = On(*a);
        const QPoint to = from + QPoint(60, 0);
        Mouse(View(), QEvent::MouseButtonPress, from);
        Mouse(View(), QEvent::MouseMove, from + QPoint(30, 0));
        Mouse(View(), QEvent::MouseMove, to);
        Mouse(View(), QEvent::MouseButtonRelease, to);
        Program::Settle(20);
        Escape();
        Report(QStringLiteral("MOVE"), k);
    }

    // Annotations > Delete, a click on the note.
    void DeleteNote(int k) {
        const QString body = Body(k);
        const AnnotationRecord *a = Shown(body);
        if (!a) {
            Say(QStringLiteral("MISSING to delete: ") + body);
            return;
        }
        Command(DrawCmd::AnnotationDelete);
        journey::Click(View(), On(*a));
        Program::Settle(20);
        Escape();
        Report(QStringLiteral("DELETE"), k);
    }

    // "NOTE <what> OK|REFUSED <desk> <note> <x> <y>": the note as the program shows it after the change.
    void Report(const QString &what, int k) {
        const bool refused = Refusal(NewBoxes());
        Say(QStringLiteral("NOTE %1 %2 %3 %4 %5")
                .arg(what, refused ? QStringLiteral("REFUSED") : QStringLiteral("OK"))
                .arg(orders.index)
                .arg(k)
                .arg(Place(Shown(Body(k)))));
    }

    // The hotspots of the drawing whose part the hotspot menu adds to the list.
    QList<int> AddableHotspots() {
        QList<int> out;
        TDrawViewWnd &v = *View();
        for (int i = 1; i <= int(v.Hotspots().size()); ++i) {
            QPoint centre;
            if (v.ResolveHotspotLink(i, nullptr, 0) == 1 && !v.Link.LinkIsAssembly && v.Link.LinkCanAdd &&
                journey::HotspotCentre(v, i, &centre))
                out << i;
        }
        return out;
    }

    // A click on the hotspot, "Add to" in its menu, the quantity taken as the box proposes it (one more).
    void AddPart(int hotspot) {
        TDrawViewWnd &v = *View();
        QPoint centre;
        journey::HotspotCentre(v, hotspot, &centre);
        support::WhenModals({[](QWidget *w) {
            auto *dlg = qobject_cast<TShoppingListItemDlg *>(w);
            ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
            dlg->accept();
        }});
        journey::WhenPopupChoose(16002); // Add to
        journey::Click(&v, centre);
        Program::Settle(30);
        support::DisarmModals();
        const bool refused = Refusal(NewBoxes());
        Say(QStringLiteral("PART %1").arg(refused ? QStringLiteral("REFUSED") : QStringLiteral("OK")));
    }

    void Run() {
        const QList<int> parts = AddableHotspots();
        if (parts.isEmpty()) {
            Say(QStringLiteral("NO PARTS"));
            return;
        }
        for (int k = 1; k <= kNotesPerProgram; ++k) {
            AddNote(k);
            AddPart(parts[(k + orders.index) % parts.size()]);
        }
        MoveNote(1);
        DeleteNote(2);
        AddPart(parts[0]);
    }

    WorkerOrders orders;
    QTemporaryDir home;
    MessageBoxRecorder boxes;
    int seenBoxes = 0;
    std::unique_ptr<support::ProgramStart> start;
};

// Run by the test in a process of its own, never by itself.
TEST(SeveralProgramsWorker, Program) {
    if (!qEnvironmentVariableIsSet(kWorkerVariable))
        GTEST_SKIP() << "started by the several-programs journey";
    Worker w(OrdersFromEnvironment());
    ASSERT_TRUE(w.Start()) << w.boxes.texts().join(QStringLiteral(" | ")).toStdString();
    Say(QStringLiteral("READY"));
    for (std::string order = NextOrder(); order != "QUIT"; order = NextOrder()) {
        if (order == "GO") {
            w.Run();
            Say(QStringLiteral("DONE"));
        } else if (order == "SAVE") {
            // Annotations > Save: what a refusal kept on the drawing is stored now.
            w.Command(DrawCmd::AnnotationsSave);
            w.NewBoxes();
            Say(QStringLiteral("SAVED"));
        }
    }
}

// ---- the test

// A write transaction of another program on an SQLite file, held until released.
class HeldFile {
public:
    explicit HeldFile(const QString &path) {
        if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READWRITE, nullptr) == SQLITE_OK) {
            sqlite3_busy_timeout(db, 10000);
            held = sqlite3_exec(db, "BEGIN IMMEDIATE", nullptr, nullptr, nullptr) == SQLITE_OK;
        }
    }
    ~HeldFile() { Release(); }
    void Release() {
        if (db) {
            sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
            sqlite3_close_v2(db);
            db = nullptr;
        }
    }
    bool Held() const { return held; }

private:
    sqlite3 *db = nullptr;
    bool held = false;
};

// One of the programs, in a process of its own.
class Desk {
public:
    Desk(const WorkerOrders &o) {
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(
            QLatin1String(kWorkerVariable),
            QStringList{QString::number(o.index), o.catalogue, o.lists, o.annotations, o.assembly}.join(
                QLatin1Char('\n')));
        // What a program would say of leaks at its end is not this test's (its own tests say it).
        env.insert(QStringLiteral("ASAN_OPTIONS"), QStringLiteral("detect_leaks=0"));
        process.setProcessEnvironment(env);
        process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        process.start(QCoreApplication::applicationFilePath(),
                      {QStringLiteral("--gtest_filter=SeveralProgramsWorker.Program")});
    }
    ~Desk() {
        if (process.state() != QProcess::NotRunning) {
            process.write("QUIT\n");
            if (!process.waitForFinished(20000))
                process.kill();
        }
    }

    // Reads what the program said until a line `until` (false when it ended first or took too long).
    bool ReadUntil(const QString &until, int ms = 60000) {
        return ReadUntilSaid([&] { return said.contains(until); }, ms);
    }
    // Reads until a line matching `pattern` was said.
    bool ReadUntilMatch(const QRegularExpression &pattern, int ms) {
        return ReadUntilSaid([&] { return !said.filter(pattern).isEmpty(); }, ms);
    }
    template <typename Done> bool ReadUntilSaid(Done done, int ms) {
        if (done())
            return true;
        QElapsedTimer clock;
        clock.start();
        for (;;) {
            while (process.canReadLine()) {
                const QString line = QString::fromUtf8(process.readLine()).trimmed();
                if (!line.startsWith(QLatin1String("WORKER ")))
                    continue;
                said << line.mid(7);
                if (done())
                    return true;
            }
            if (process.state() == QProcess::NotRunning || clock.elapsed() > ms)
                return false;
            support::WaitUntil(
                [&] { return process.canReadLine() || process.state() == QProcess::NotRunning; }, 200);
            process.waitForReadyRead(0);
        }
    }
    void Order(const char *order) {
        process.write(order);
        process.write("\n");
        process.waitForBytesWritten(1000);
    }
    bool Finish() {
        Order("QUIT");
        return process.waitForFinished(30000) && process.exitStatus() == QProcess::NormalExit &&
               process.exitCode() == 0;
    }

    QStringList said;
    QProcess process;
};

struct Case {
    const char *name;
    Backend backend;
    bool notesApart; // AF=1: the notes in "ANNOT.MDB" of a folder of their own
    int programs;
};

class SeveralPrograms : public ::testing::TestWithParam<Case> {};

// An assembly of one drawing page with several parts on its hotspots: BRVK 9000004 when there is one.
QString DrawingToShare(support::CopyDatabase &db) {
    if (!db.Run(QStringLiteral(
            "SELECT D.FACTNO, D.ASSY_NO FROM %SSSEDRAW D WHERE (SELECT COUNT(*) FROM %SPCSSSE L "
            "WHERE L.FACTNO = D.FACTNO AND L.ASSY_NO = D.ASSY_NO AND L.PCS_NO <> '') >= 4 GROUP "
            "BY D.FACTNO, D.ASSY_NO HAVING COUNT(*) = 1 ORDER BY D.FACTNO, D.ASSY_NO")))
        return {};
    QString first;
    while (db.Query().next()) {
        const QString key = db.Query().value(0).toString().trimmed() + QLatin1Char('\t') +
                            db.Query().value(1).toString().trimmed();
        if (first.isEmpty())
            first = key;
        if (key == QStringLiteral("BRVK\t9000004"))
            return key;
    }
    return first;
}

// The notes stored for the assembly's drawing: body -> position.
std::map<QString, QString> StoredNotes(const QByteArray &value) {
    std::map<QString, QString> out;
    for (const AnnotationRecord &a : ParseAnnotations(value).records)
        out[a.Body()] = QStringLiteral("%1 %2").arg(a.x).arg(a.y);
    return out;
}

QByteArray NotesValue(support::CopyDatabase &db, const QString &assembly) {
    if (!db.Run(QStringLiteral("SELECT FANNOT FROM %SANNOT WHERE FACTNO = ? AND ASSY_NO = ?"),
                {assembly.section(QLatin1Char('\t'), 0, 0), assembly.section(QLatin1Char('\t'), 1, 1)}) ||
        !db.Query().next())
        return {};
    const QByteArray v = db.Query().value(0).toByteArray();
    db.Query().finish();
    return v;
}

QByteArray NotesValueInFile(const QString &path, const QString &assembly) {
    QByteArray v;
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT FANNOT FROM ANNOT WHERE FACTNO = ? AND ASSY_NO = ?", -1, &s,
                           nullptr) == SQLITE_OK) {
        const QByteArray f = assembly.section(QLatin1Char('\t'), 0, 0).toUtf8();
        const QByteArray n = assembly.section(QLatin1Char('\t'), 1, 1).toUtf8();
        sqlite3_bind_text(s, 1, f.constData(), int(f.size()), SQLITE_TRANSIENT);
        sqlite3_bind_text(s, 2, n.constData(), int(n.size()), SQLITE_TRANSIENT);
        if (sqlite3_step(s) == SQLITE_ROW)
            v = QByteArray(static_cast<const char *>(sqlite3_column_blob(s, 0)), sqlite3_column_bytes(s, 0));
    }
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return v;
}

// The list's quantities: "FACTNO|PCS_NO" -> QTY.
std::map<QString, double> ListQuantities(const QString &path) {
    std::map<QString, double> out;
    sqlite3 *db = nullptr;
    sqlite3_stmt *s = nullptr;
    if (sqlite3_open_v2(path.toUtf8().constData(), &db, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK &&
        sqlite3_prepare_v2(db, "SELECT FACTNO, PCS_NO, QTY FROM L1", -1, &s, nullptr) == SQLITE_OK)
        while (sqlite3_step(s) == SQLITE_ROW)
            out[QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 0))).trimmed() +
                QLatin1Char('|') +
                QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(s, 1))).trimmed()] +=
                sqlite3_column_double(s, 2);
    sqlite3_finalize(s);
    sqlite3_close_v2(db);
    return out;
}

TEST_P(SeveralPrograms, EveryChangeNotRefusedIsStored) {
    const Case &c = GetParam();
    SUPPORT_REQUIRE_BACKEND(c.backend);
    support::CatalogueCopy copy(c.backend);
    ASSERT_FALSE(copy.Folder().isEmpty()) << copy.Why();
    QTemporaryDir shared;
    ASSERT_TRUE(shared.isValid());
    const QString lists = shared.filePath(QStringLiteral("lists"));
    const QString annotations = c.notesApart ? shared.filePath(QStringLiteral("notes")) : QString();
    ASSERT_TRUE(QDir().mkpath(lists));
    if (c.notesApart) {
        ASSERT_TRUE(QDir().mkpath(annotations));
    }
    QString assembly;
    {
        support::CopyDatabase db(copy);
        assembly = DrawingToShare(db);
        ASSERT_TRUE(db.Why().empty()) << db.Why();
    }
    ASSERT_FALSE(assembly.isEmpty()) << "no assembly of one drawing with parts";

    // The first program makes the list (and the notes' file when they are apart), then the others start.
    std::vector<std::unique_ptr<Desk>> desks;
    for (int i = 1; i <= c.programs; ++i) {
        desks.push_back(std::make_unique<Desk>(WorkerOrders{i, copy.Folder(), lists, annotations, assembly}));
        if (i == 1) {
            ASSERT_TRUE(desks[0]->ReadUntil(QStringLiteral("READY")))
                << desks[0]->said.join('\n').toStdString();
        }
    }
    for (auto &d : desks)
        ASSERT_TRUE(d->ReadUntil(QStringLiteral("READY"))) << d->said.join('\n').toStdString();

    // Another process writes to the notes' store and to the list, longer than a program waits.
    const QString listFile = lists + QLatin1Char('/') + kList + QStringLiteral(".MDB");
    HeldFile heldList(listFile);
    ASSERT_TRUE(heldList.Held());
    std::unique_ptr<HeldFile> heldNotes;
    std::unique_ptr<support::CopyDatabase> server;
    if (c.notesApart || c.backend == Backend::Sqlite) {
        heldNotes = std::make_unique<HeldFile>(c.notesApart ? annotations + QStringLiteral("/ANNOT.MDB")
                                                            : copy.Folder() + QStringLiteral("/PELMORA.MDB"));
        ASSERT_TRUE(heldNotes->Held());
    } else {
        server = std::make_unique<support::CopyDatabase>(copy);
        ASSERT_TRUE(server->Run(QStringLiteral("BEGIN")));
        ASSERT_TRUE(server->Run(QStringLiteral("LOCK TABLE %SANNOT IN EXCLUSIVE MODE"))) << server->Why();
    }
    for (auto &d : desks)
        d->Order("GO");
    // Every program's first note change and first add meet the held stores: they are let go only once each
    // program has said how both ended, however long the programs take to get there.
    QElapsedTimer holding;
    holding.start();
    for (auto &d : desks)
        EXPECT_TRUE(d->ReadUntilMatch(QRegularExpression(QStringLiteral("^(PART |DONE$)")),
                                      std::max<int>(1, kLockHeldAtMostMs - int(holding.elapsed()))))
            << d->said.join('\n').toStdString();
    heldList.Release();
    if (heldNotes)
        heldNotes->Release();
    if (server)
        server->Run(QStringLiteral("ROLLBACK"));
    for (auto &d : desks)
        ASSERT_TRUE(d->ReadUntil(QStringLiteral("DONE"))) << d->said.join('\n').toStdString();
    // What a refusal kept on a drawing is stored by Annotations > Save, now that no one holds the notes.
    for (auto &d : desks) {
        d->Order("SAVE");
        ASSERT_TRUE(d->ReadUntil(QStringLiteral("SAVED"))) << d->said.join('\n').toStdString();
    }
    for (auto &d : desks)
        EXPECT_TRUE(d->Finish()) << "a program did not end well";

    // What the programs did: the notes as each left them, and the adds each did not refuse.
    std::map<QString, QString> notes; // body -> position
    int added = 0, refusedNotes = 0, refusedParts = 0;
    for (auto &d : desks) {
        const QString boxes = d->said.filter(QRegularExpression(QStringLiteral("^BOX "))).join('\n');
        for (const QString &line : d->said) {
            const QStringList w = line.split(QLatin1Char(' '));
            if (w.value(0) == QLatin1String("NOTE") && w.size() >= 6) {
                const QString body = QStringLiteral("desk %1 note %2").arg(w[3], w[4]);
                if (w[2] == QLatin1String("REFUSED")) {
                    ++refusedNotes;
                    EXPECT_TRUE(boxes.contains(body))
                        << "a refused note change does not say which: " << line.toStdString();
                }
                if (w[1] == QLatin1String("DELETE"))
                    notes.erase(body);
                else
                    notes[body] = w.mid(5).join(' ');
            } else if (line == QLatin1String("PART OK")) {
                ++added;
            } else if (line == QLatin1String("PART REFUSED")) {
                ++refusedParts;
                EXPECT_TRUE(boxes.contains(kList) && boxes.contains(QLatin1String("part")))
                    << "a refused add does not name the list and the part: " << boxes.toStdString();
            }
        }
        EXPECT_FALSE(d->said.contains(QStringLiteral("NO PARTS")));
        EXPECT_FALSE(boxes.contains(QStringLiteral("only by their creator")))
            << "a click found another's note";
        EXPECT_FALSE(d->said.filter(QStringLiteral("MISSING")).size()) << d->said.join('\n').toStdString();
    }
    // The lock outlasted the wait: some changes were refused, and said so.
    EXPECT_GT(refusedNotes, 0);
    EXPECT_GT(refusedParts, 0);

    QByteArray stored;
    if (c.notesApart) {
        stored = NotesValueInFile(annotations + QStringLiteral("/ANNOT.MDB"), assembly);
    } else {
        support::CopyDatabase db(copy);
        stored = NotesValue(db, assembly);
    }
    EXPECT_EQ(ParseAnnotations(stored).status, AnnotationRead::Ok);
    const std::map<QString, QString> kept = StoredNotes(stored);
    for (const auto &[body, place] : kept)
        EXPECT_TRUE(notes.count(body)) << "the note \"" << body.toStdString() << "\" is stored, deleted";
    for (const auto &[body, place] : notes) {
        const auto it = kept.find(body);
        if (it == kept.end())
            ADD_FAILURE() << "the note \"" << body.toStdString() << "\" is not stored";
        else
            EXPECT_EQ(it->second, place) << body.toStdString();
    }
    if (HasFailure())
        for (auto &d : desks)
            std::cerr << "a program said:\n  " << d->said.join(QStringLiteral("\n  ")).toStdString() << "\n";
    // Each add not refused is one more on the list (the quantity box proposes one more), none lost to
    // another program's add of the same part, none refused and stored.
    double listed = 0;
    for (const auto &[part, quantity] : ListQuantities(listFile))
        listed += quantity;
    EXPECT_EQ(listed, added);
}

INSTANTIATE_TEST_SUITE_P(Stores, SeveralPrograms,
                         ::testing::Values(Case{"NotesInTheCatalogueFile", Backend::Sqlite, false, 3},
                                           Case{"NotesInTheirOwnFile", Backend::Sqlite, true, 2},
                                           Case{"NotesOnTheServer", Backend::Postgres, false, 2}),
                         [](const ::testing::TestParamInfo<Case> &info) {
                             return std::string(info.param.name);
                         });

} // namespace
