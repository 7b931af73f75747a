#include "tests/explorer/child.h"

#include "tests/explorer/oracles.h"
#include "tests/explorer/walker.h"
#include "tests/support/desktop_opens.h"
#include "tests/support/fake_opener.h"
#include "tests/support/program_start.h"
#include "tests/util/mail_fakes.h"

#include "data/catalogue.h"
#include "data/catalogue_rows.h"
#include "platform/app_setup.h"
#include "platform/messages.h"
#include "platform/paths.h"
#include "shell/dde_server.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "shell/subsystem_hooks.h"
#include "shell/viewer_app.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMessageBox>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>

#include <fcntl.h>
#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <mutex>
#include <thread>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/common_interface_defs.h>
#endif

// The web engine of the HTML pane frees some of its own objects with a size other than the one it
// allocated them with: a report from inside the engine, none of ours (our code is held to the same rule
// at compile time by -Wdelete-non-virtual-dtor).
#if defined(__SANITIZE_ADDRESS__)
extern "C" const char *__asan_default_options() {
    return "new_delete_type_mismatch=0";
}
#endif

namespace explorer {

namespace {

int g_logFd = -1;

void PrintStack() {
#if defined(__SANITIZE_ADDRESS__)
    __sanitizer_print_stack_trace();
#endif
}

// Ends the process at once with the failure on the standard error and at the end of the log.
[[noreturn]] void Fail(const char *kind, const QString &text, bool stack, const QString &detail = {}) {
    const QByteArray line =
        QByteArray(kFailureMarker) + ' ' + kind + ": " + text.simplified().toUtf8() + '\n';
    [[maybe_unused]] auto n = ::write(2, line.constData(), size_t(line.size()));
    if (g_logFd >= 0)
        n = ::write(g_logFd, ("# " + line).constData(), size_t(line.size() + 2));
    if (!detail.isEmpty()) {
        const QByteArray more = detail.toUtf8() + '\n';
        n = ::write(2, more.constData(), size_t(more.size()));
    }
    if (stack)
        PrintStack();
    ::_exit(3);
}

// Qt's own warnings that mean the program used Qt wrongly: an internal failure, not a user's mistake.
bool InternalWarning(const QString &text) {
    static const char *const kinds[] = {
        "QObject::connect",
        "QObject::disconnect",
        "QObject::setParent: Cannot set parent, new parent is in a different thread",
        "QObject::startTimer: Timers cannot be started from another thread",
        "QObject::killTimer",
        "QBasicTimer::start",
        "Cannot send events to objects owned by a different thread",
        "QWidget::repaint: Recursive repaint detected",
        "QPainter::begin: A paint device can only be painted by one painter at a time",
        "QSqlQuery::",
        "QSqlDatabasePrivate::removeDatabase",
        "QSqlDatabasePrivate::addDatabase: duplicate connection name",
        "QLayout::addChildLayout",
        "QLayout: Attempting to add QLayout",
        "QAbstractItemModel::endInsertRows",
        "QAbstractItemModel::endRemoveRows",
        "QSortFilterProxyModel",
        "ASSERT",
        "index out of range",
    };
    for (const char *k : kinds)
        if (text.contains(QLatin1String(k)))
            return true;
    return false;
}

void OnMessage(QtMsgType type, const QMessageLogContext &, const QString &text) {
    const QByteArray line = text.toLocal8Bit() + '\n';
    [[maybe_unused]] const auto n = ::write(2, line.constData(), size_t(line.size()));
    if (type == QtFatalMsg || type == QtCriticalMsg || (type == QtWarningMsg && InternalWarning(text)))
        Fail("internal", text, true);
}

// A box that shows a statement the database refused (the support user sees them): the program built a
// statement that does not fit the catalogue.
class BoxWatch : public QObject {
public:
    bool eventFilter(QObject *o, QEvent *e) override {
        if (e->type() == QEvent::Show)
            if (auto *box = qobject_cast<QMessageBox *>(o)) {
                const QString text = box->text();
                static const QRegularExpression statement(
                    QStringLiteral("Row #: +0 Source: .*Description: "));
                if (statement.match(text).hasMatch())
                    Fail("internal", QStringLiteral("a statement failed: ") + text, false);
            }
        return false;
    }
};

// No event handled for kHangSeconds: the main thread's stack is printed and the process ends.
class HangWatch {
public:
    HangWatch() : main(pthread_self()) {
        beat = Now();
        tick.setInterval(200);
        QObject::connect(&tick, &QTimer::timeout, [this] { beat = Now(); });
        tick.start();
        struct sigaction sa = {};
        sa.sa_handler = [](int) {
            PrintStack();
            ::_exit(4);
        };
        sigemptyset(&sa.sa_mask);
        sigaction(SIGUSR2, &sa, nullptr);
        thread = std::thread([this] { Watch(); });
    }
    ~HangWatch() {
        {
            std::lock_guard lock(mutex);
            stop = true;
        }
        wake.notify_all();
        thread.join();
    }

private:
    static qint64 Now() {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    void Watch() {
        std::unique_lock lock(mutex);
        while (!stop) {
            wake.wait_for(lock, std::chrono::milliseconds(500));
            if (stop || Now() - beat < kHangSeconds * 1000)
                continue;
            const QByteArray line = QByteArray(kFailureMarker) + " hang: no event handled for " +
                                    QByteArray::number(kHangSeconds) + " s\n";
            [[maybe_unused]] auto n = ::write(2, line.constData(), size_t(line.size()));
            if (g_logFd >= 0)
                n = ::write(g_logFd, ("# " + line).constData(), size_t(line.size() + 2));
            pthread_kill(main, SIGUSR2);
            std::this_thread::sleep_for(std::chrono::seconds(5));
            ::_exit(4);
        }
    }

    pthread_t main;
    std::atomic<qint64> beat{0};
    QTimer tick;
    std::mutex mutex;
    std::condition_variable wake;
    bool stop = false;
    std::thread thread;
};

QStringList Column(const QString &sql, int columns, int limit) {
    const CatalogueRows r =
        QueryCatalogue(QString(sql).replace(QLatin1String("%S"), CatalogueSession.SchemaPrefix), {});
    QStringList out;
    for (const QVariantList &row : r.rows) {
        QStringList cells;
        for (int c = 0; c < columns; ++c)
            cells << row.value(c).toString().trimmed();
        out << cells.join(QLatin1Char(','));
        if (out.size() >= limit)
            break;
    }
    return out;
}

Vocabulary Words() {
    Vocabulary v;
    v.assemblies =
        Column(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE ORDER BY FACTNO, ASSY_NO"), 2, 400);
    v.parts = Column(QStringLiteral("SELECT FACTNO, PCS_NO FROM %SPCS ORDER BY FACTNO, PCS_NO"), 2, 400);
    for (const QString &d : Column(QStringLiteral("SELECT DESCR FROM %SPCS ORDER BY FACTNO, PCS_NO"), 1, 200))
        for (const QString &word : d.split(QLatin1Char(' '), Qt::SkipEmptyParts))
            if (!v.texts.contains(word))
                v.texts << word;
    for (const QString &a : v.assemblies.mid(0, 50))
        v.texts << a.section(QLatin1Char(','), 1);
    return v;
}

// The item the program shows first: a page of each drawing kind, a top level in the top-levels viewer,
// an assembly of serial variants, or none (the home window alone).
QStringList StartRequests(quint64 seed) {
    std::mt19937_64 rng(seed ^ 0x5eedULL);
    const QString longDir = CatalogueSession.SchemaPrefix.isEmpty()
                                ? QStringLiteral("CAST(D.LONGDIR AS TEXT)")
                                : QStringLiteral("convert_from(D.LONGDIR, 'LATIN1')");
    static const char *const kinds[] = {"STORED", "PP",  "TIF", "WMF", "DXF",
                                        "DGN",    "BMP", "PNG", "JPG", "PCX"};
    QStringList requests = {QStringLiteral("5EXPLORE")};
    const int choice = int(rng() % 14);
    QStringList items;
    if (choice < 10) {
        const QString kind = QString::fromLatin1(kinds[choice]);
        const QString test = kind == QLatin1String("STORED")
                                 ? QStringLiteral("D.ISDIR = 'F' AND D.DRAWBLOB IS NOT NULL")
                                 : longDir + QStringLiteral(" LIKE '%.") + kind + QLatin1Char('\'');
        items =
            Column(QStringLiteral(
                       "SELECT S.FACTNO, S.ASSY_NO FROM %SSSEDRAW S, %SDRAWING D WHERE D.FACTNO = S.FACTNO "
                       "AND D.DRAW_NO = S.DRAW_NO AND ") +
                       test + QStringLiteral(" ORDER BY S.FACTNO, S.ASSY_NO"),
                   2, 50);
        if (!items.isEmpty())
            requests << QStringLiteral("1") + items[int(rng() % quint64(items.size()))];
    } else if (choice < 12) {
        items = Column(
            QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSE WHERE ISPROD = 'T' ORDER BY FACTNO, ASSY_NO"),
            2, 50);
        if (!items.isEmpty())
            requests << QStringLiteral("1TOP,") + items[int(rng() % quint64(items.size()))];
    } else if (choice < 13) {
        items =
            Column(QStringLiteral(
                       "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO HAVING COUNT(*) > 1 "
                       "ORDER BY FACTNO, ASSY_NO"),
                   2, 50);
        if (!items.isEmpty())
            requests << QStringLiteral("1") + items[int(rng() % quint64(items.size()))];
    }
    return requests;
}

// A request as the command line gives it, handled by the home window as the start's own are.
void Request(CMainFrame *home, const QString &request) {
    if (request.isEmpty() || !home)
        return;
    const QChar code = request[0];
    QString text = request.mid(1);
    if (code == QLatin1Char('1') || code == QLatin1Char('3')) {
        text.replace(QLatin1Char(','), QLatin1Char('\t'));
        PostAppMessage(home, UM_DDEPUBLISH, code == QLatin1Char('1') ? 10 : 15, 0, text);
    } else if (code == QLatin1Char('5')) {
        PostAppMessage(home, UM_DDEPUBLISH, 12, 0, text);
    }
}

bool WriteFile(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

} // namespace

void ReportFailure(const char *kind, const QString &text) {
    Fail(kind, text.section(QLatin1Char('\n'), 0, 0), false, text.section(QLatin1Char('\n'), 1));
}

int RunChild(int argc, char **argv, const ChildArgs &args) {
    g_logFd = ::open(args.log.toLocal8Bit().constData(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0600);
    Replay replay;
    if (!args.replay.isEmpty()) {
        QFile f(args.replay);
        QString why;
        if (!f.open(QIODevice::ReadOnly) || !FromText(QString::fromUtf8(f.readAll()), &replay, &why)) {
            std::fprintf(stderr, "explorer: cannot read %s: %s\n", qPrintable(args.replay), qPrintable(why));
            return kNoStartExit;
        }
    }

    // The program's folder: statement failures are shown (the support user), PDF files go to the run's
    // own folder.
    const QDir home(args.home);
    home.mkpath(QStringLiteral("pdf"));
    WriteFile(home.filePath(QStringLiteral("PELMORA.INI")), "[UserOptions]\r\nSupportUserName=VIEWER\r\n");
    WriteFile(home.filePath(QStringLiteral("profile.ini")),
              "[VPP]\nPDFDIR=" + home.filePath(QStringLiteral("pdf")).toUtf8() + "\n");

    // The walk's user may edit part texts (a replay says whether).
    const QStringList rights = args.replay.isEmpty() ? QStringList{QStringLiteral("text")} : replay.rights;
    if (args.replay.isEmpty() && !rights.isEmpty()) {
        const QByteArray line = "rights\t" + rights.join(QLatin1Char(',')).toUtf8() + '\n';
        [[maybe_unused]] const auto n = ::write(g_logFd, line.constData(), size_t(line.size()));
    }

    PrepareApplication();
    CViewerApp app(argc, argv);
    app.setOrganizationName(QStringLiteral("Pelmora-Quelmar Inc."));
    app.setApplicationName(QStringLiteral("Mirelta"));
    qInstallMessageHandler(OnMessage);
    BoxWatch boxes;
    app.installEventFilter(&boxes);
    int given = 0, absent = 0;
    {
        HangWatch hangs;
        // The program's end asks what it asks (save the text?) after the walk: answered as the walk's own
        // end answers, so that the end goes on.
        QTimer endQuestions;
        endQuestions.setInterval(100);
        QObject::connect(&endQuestions, &QTimer::timeout, [] {
            if (QWidget *modal = QApplication::activeModalWidget())
                CloseAtEnd(modal);
        });
        MailFakes mail;
        support::FakeOpener opener;
        support::DesktopOpens desktop;
        support::ProgramStart start(args.home, args.catalogue);
        if (!support::ProgramStart::CatalogueOpen()) {
            std::fprintf(stderr, "explorer: the catalogue did not open\n");
            return kNoStartExit;
        }
        // As a user given the right at the start: the catalogue opened again for writing (the start's own
        // load of the options takes the right away).
        if (rights.contains(QLatin1String("text"))) {
            OpenMode = 0;
            HomeTextRight = 1;
            if (!start.Home()->ReopenDatabase() || !Options || Options->TextEditRight != 1) {
                std::fprintf(stderr, "explorer: the catalogue did not open for writing\n");
                return kNoStartExit;
            }
        }
        // The list folder's XML template, for the XML export and the round trip that reads it back.
        if (Options) {
            const QDir lists(ListFolderOf(*Options));
            if (lists.exists() &&
                !QFileInfo::exists(FindFileNoCase(lists.filePath(QStringLiteral("SHOPLIST.XML")))))
                WriteFile(lists.filePath(QStringLiteral("SHOPLIST.XML")),
                          "<L n=\"%%SHOPNAME\">\r\n%%SHOPLINE <I p=\"%%PARTNO\" q=\"%%QUANTITY\" "
                          "c=\"%%COMMENT\" f=\"%%MANUFCODE\"/>\r\n</L>\r\n");
        }
        Walker::Setup setup;
        setup.seed = args.seed;
        setup.maxSteps = args.steps;
        setup.maxMs = qint64(args.seconds) * 1000;
        setup.logFd = g_logFd;
        setup.words = Words();
        setup.socketPath = start.Home()->DdeServer()->SocketPath();
        // A long walk may pass over the broken rules of faults known to be in mending (EXPLORER_KNOWN, a
        // pattern of their titles), saying each once, to look further.
        const QRegularExpression known(qEnvironmentVariable("EXPLORER_KNOWN"));
        QSet<QString> passed;
        Oracles oracles(args.oracles, [&](const char *name, const QString &text) {
            const QString title =
                QString::fromLatin1(name) + QStringLiteral(": ") + text.section(QLatin1Char('\n'), 0, 0);
            if (known.pattern().isEmpty() || !known.isValid() || !known.match(title).hasMatch())
                ReportFailure(name, text);
            if (!passed.contains(title)) {
                passed.insert(title);
                std::fprintf(stderr, "explorer: a known fault passed over: %s\n", qPrintable(title));
            }
        });
        setup.oracles = &oracles;
        QStringList requests;
        if (!args.replay.isEmpty()) {
            setup.replay = true;
            setup.steps = replay.steps;
            requests = replay.requests;
        } else {
            requests = StartRequests(args.seed);
            for (const QString &r : requests) {
                const QByteArray line = "request\t" + r.toUtf8() + '\n';
                [[maybe_unused]] const auto n = ::write(g_logFd, line.constData(), size_t(line.size()));
            }
        }
        // The requests are taken by the loop below: a window they open (the choice of a page) is answered
        // by the walk like any other.
        for (const QString &r : requests)
            Request(start.Home(), r);

        Walker walker(setup);
        QObject::connect(&walker, &Walker::Finished, &app, &QCoreApplication::quit, Qt::QueuedConnection);
        QObject::connect(&walker, &Walker::Finished, &endQuestions, qOverload<>(&QTimer::start));
        walker.Start();
        app.exec();
        given = walker.Given();
        absent = walker.Absent();
    }
    std::printf("explorer: %d steps given, %d not there\n", given, absent);
    std::fflush(stdout);
    return 0;
}

} // namespace explorer
