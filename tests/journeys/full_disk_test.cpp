// On a full disk the files the program writes keep their old contents whole, and the user is told which
// file could not be written and why. A PDF printed over an earlier one replaces it by a rename only. The disk
// is made full by a preloaded library that fails the writes to the paths a test names
// (tests/support/full_disk).
#include "tests/support/journey.h"
#include "tests/support/program_start.h"

#include "platform/message_box.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

namespace {

using journey::Journey;
using journey::Key;
using journey::Program;

bool FullDiskLoaded() {
    return ::dlsym(RTLD_DEFAULT, "pelmora_full_disk_loaded") != nullptr;
}

// While alive, every write to a file whose path starts with the prefix fails with ENOSPC.
class FullDisk {
public:
    explicit FullDisk(const QString &prefix) { ::setenv("PELMORA_FULL_DISK", QFile::encodeName(prefix), 1); }
    ~FullDisk() { ::unsetenv("PELMORA_FULL_DISK"); }
    FullDisk(const FullDisk &) = delete;
    FullDisk &operator=(const FullDisk &) = delete;
};

QString AssemblyWithDrawing(Program &) {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO ORDER BY FACTNO, ASSY_NO")));
}

QString ListFolderPrefix(Program &p) {
    return QDir(p.ListFolder()).canonicalPath() + QLatin1Char('/');
}

// What a row saw before the disk filled up, and the full disk itself.
struct Before {
    QByteArray hea, asc;
    std::unique_ptr<FullDisk> disk;
};
Before before;

constexpr int kReplace = 16183; // adds the shown item to the list and writes the header and the list file

// The list files are written once on a disk with room, then again with no room left for the files
// named by `full` ("" for every file of the list folder, else the start of a file's name).
Journey WriteListFiles(const char *name, QString full, std::function<void(Program &)> check) {
    return {name,
            AssemblyWithDrawing,
            {QStringLiteral("5JOURNEY")},
            {{kReplace,
              {},
              [full](Program &p) {
                  before.hea = p.ListFile(QStringLiteral("JOURNEY.HEA"));
                  before.asc = p.ListFile(QStringLiteral("JOURNEY.ASC"));
                  ASSERT_FALSE(before.hea.isEmpty());
                  ASSERT_FALSE(before.asc.isEmpty());
                  before.disk = std::make_unique<FullDisk>(ListFolderPrefix(p) + full);
              }},
             {kReplace, {}, [](Program &) { before.disk.reset(); }}},
            std::move(check)};
}

bool SaysNoSpace(const QStringList &boxes, const QString &file) {
    for (const QString &b : boxes)
        if (b.contains(file) && b.contains(QStringLiteral("No space left on device")))
            return true;
    return false;
}

// ---- printing into a PDF file that exists already

// The folder the PDF files go to, and the earlier file a print replaces.
QString PdfFolder(Program &p) {
    return p.Folder() + QStringLiteral("/pdfs");
}
QString EarlierPdf(Program &p) {
    return PdfFolder(p) + QStringLiteral("/Assembly 9000004.pdf");
}
const QByteArray kEarlierPdf = "%PDF-1.4\n% the earlier print, whole\n%%EOF\n";

// Records what happens to the files of a folder while a print runs: a file written in place (opened for
// writing under its own name) is half a file to whoever reads it, or after a kill, until the job ends.
class FolderWatch {
public:
    explicit FolderWatch(const QString &folder) {
        fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (fd >= 0)
            ::inotify_add_watch(fd, QFile::encodeName(folder).constData(), IN_MODIFY | IN_MOVED_TO);
    }
    ~FolderWatch() {
        if (fd >= 0)
            ::close(fd);
    }
    // The events so far, "MODIFY name" or "MOVED_TO name".
    QStringList Events() {
        alignas(inotify_event) char buffer[8192];
        for (ssize_t n; fd >= 0 && (n = ::read(fd, buffer, sizeof buffer)) > 0;)
            for (char *at = buffer; at < buffer + n;) {
                const auto *e = reinterpret_cast<const inotify_event *>(at);
                const QString name = e->len ? QFile::decodeName(e->name) : QString();
                events << ((e->mask & IN_MODIFY) ? QStringLiteral("MODIFY ") : QStringLiteral("MOVED_TO ")) +
                              name;
                at += sizeof(inotify_event) + e->len;
            }
        return events;
    }

private:
    int fd = -1;
    QStringList events;
};
std::unique_ptr<FolderWatch> watch;

// No printer installed, and an earlier PDF in the folder the file is chosen in; the folder is full when
// `full`.
void EarlierPdfAndNoPrinter(Program &p, bool full) {
    ASSERT_TRUE(QDir().mkpath(PdfFolder(p)));
    AppPrinter().setOutputFileName(QString());
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    ProfileWriteString(QStringLiteral("VPP"), QStringLiteral("PDFDIR"), PdfFolder(p));
    QFile earlier(EarlierPdf(p));
    ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
    ASSERT_EQ(earlier.write(kEarlierPdf), kEarlierPdf.size());
    earlier.close();
    watch = std::make_unique<FolderWatch>(PdfFolder(p));
    if (full)
        before.disk = std::make_unique<FullDisk>(QDir(PdfFolder(p)).canonicalPath() + QLatin1Char('/'));
}

// The print dialog's confirmation as it comes ("Print to File (PDF)" ticked without a printer).
const journey::Answer ConfirmPrint = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    qobject_cast<QDialog *>(w)->accept();
};

// The file dialog given the earlier PDF, its replacing confirmed.
QString chosenPdf;
const journey::Answer ReplaceEarlierPdf = [](QWidget *w) {
    auto *d = qobject_cast<QFileDialog *>(w);
    ASSERT_NE(d, nullptr) << "not a file dialog: " << w->metaObject()->className();
    d->setOption(QFileDialog::DontConfirmOverwrite);
    d->selectFile(chosenPdf);
    static_cast<QDialog *>(d)->accept();
};

// A print into the earlier PDF's name by `command`, with `answers` to its dialogs.
Journey PrintOverEarlierPdf(const char *name, int command, std::vector<journey::Answer> answers, bool full) {
    return {
        name,
        AssemblyWithDrawing,
        {},
        {{0,
          {},
          [full](Program &p) {
              chosenPdf = EarlierPdf(p);
              EarlierPdfAndNoPrinter(p, full);
          }},
         {command, std::move(answers), [](Program &) { before.disk.reset(); }}},
        [full](Program &p) {
            QFile file(EarlierPdf(p));
            ASSERT_TRUE(file.open(QIODevice::ReadOnly));
            const QByteArray now = file.readAll();
            const QStringList events = watch->Events();
            watch.reset();
            const QString name = QFileInfo(EarlierPdf(p)).fileName();
            // Never written under its own name: it is replaced whole by a rename, or not at all.
            EXPECT_FALSE(events.contains(QStringLiteral("MODIFY ") + name)) << events.join(' ').toStdString();
            // The job leaves no file of its own behind.
            EXPECT_EQ(QDir(PdfFolder(p)).entryList(QDir::Files | QDir::Hidden), QStringList{name});
            if (full) {
                EXPECT_TRUE(now == kEarlierPdf) << "the earlier PDF is not kept: " << now.size() << " B";
                ASSERT_EQ(p.Boxes().size(), 1) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(p.Boxes()[0].contains(QDir::toNativeSeparators(EarlierPdf(p))))
                    << p.Boxes()[0].toStdString();
                EXPECT_TRUE(p.Boxes()[0].contains(QStringLiteral("as it was before is kept")))
                    << p.Boxes()[0].toStdString();
            } else {
                EXPECT_TRUE(p.Boxes().isEmpty()) << p.Boxes().join(QStringLiteral(" | ")).toStdString();
                EXPECT_TRUE(now.startsWith("%PDF") && now.trimmed().endsWith("%%EOF") && now != kEarlierPdf);
                EXPECT_TRUE(events.contains(QStringLiteral("MOVED_TO ") + name))
                    << events.join(' ').toStdString();
            }
        }};
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        PrintOverEarlierPdf("DrawingPrintOnAFullDiskKeepsTheEarlierPdfAndNamesIt", 16059,
                            {ConfirmPrint, ReplaceEarlierPdf}, true),
        PrintOverEarlierPdf("DrawingPrintReplacesTheEarlierPdfWhole", 16059,
                            {ConfirmPrint, ReplaceEarlierPdf}, false),
        PrintOverEarlierPdf("PrintScreenOnAFullDiskKeepsTheEarlierPdfAndNamesIt", 16162, {ReplaceEarlierPdf},
                            true),
        PrintOverEarlierPdf("PrintScreenReplacesTheEarlierPdfWhole", 16162, {ReplaceEarlierPdf}, false),
        WriteListFiles("NoRoomForAnyListFileKeepsBothAndNamesTheHeader", QString(),
                       [](Program &p) {
                           EXPECT_EQ(p.ListFile(QStringLiteral("JOURNEY.HEA")), before.hea);
                           EXPECT_EQ(p.ListFile(QStringLiteral("JOURNEY.ASC")), before.asc);
                           EXPECT_TRUE(SaysNoSpace(p.Boxes(), QStringLiteral("JOURNEY.HEA")))
                               << p.Boxes().join(QStringLiteral(" | ")).toStdString();
                       }),
        WriteListFiles("NoRoomForTheListFileKeepsItAndNamesIt", QStringLiteral(".JOURNEY.ASC"),
                       [](Program &p) {
                           EXPECT_EQ(p.ListFile(QStringLiteral("JOURNEY.ASC")), before.asc);
                           EXPECT_TRUE(SaysNoSpace(p.Boxes(), QStringLiteral("JOURNEY.ASC")))
                               << p.Boxes().join(QStringLiteral(" | ")).toStdString();
                       }),
    };
    return table;
}

class FullDiskJourney : public ::testing::TestWithParam<journey::Case> {
protected:
    void SetUp() override {
        if (!FullDiskLoaded())
            GTEST_SKIP() << "the full-disk library is not preloaded (run through ctest)";
    }
};

TEST_P(FullDiskJourney, Runs) {
    journey::Run(*GetParam().journey, GetParam().backend);
    before = Before();
    watch.reset();
}

INSTANTIATE_TEST_SUITE_P(Rows, FullDiskJourney, ::testing::ValuesIn(journey::Cases(Table())),
                         journey::CaseName);

// The settings file the program writes as it starts ("PELMORA.INI" in the configuration folder) keeps the
// user's sections when there is no room for it, and the user is told which file and why.
TEST(FullDisk, SettingsFileKeepsItsSectionsAndIsNamed) {
    if (!FullDiskLoaded())
        GTEST_SKIP() << "the full-disk library is not preloaded (run through ctest)";
    support::CatalogueCopy catalogue(support::Backend::Sqlite);
    ASSERT_FALSE(catalogue.Folder().isEmpty()) << catalogue.Why();
    QTemporaryDir home;
    const QString config = home.filePath(QStringLiteral("config"));
    ASSERT_TRUE(QDir().mkpath(config));
    const QString path = QDir(config).filePath(QStringLiteral("PELMORA.INI"));
    const QByteArray mine = "[Location]\r\nStartup=/nowhere\r\n[Mine]\r\nKept=yes\r\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    MessageBoxRecorder boxes;
    {
        const FullDisk disk(QDir(config).canonicalPath() + QStringLiteral("/.PELMORA.INI"));
        const support::ProgramStart start(home.path(), catalogue.Folder());
        ASSERT_TRUE(support::ProgramStart::CatalogueOpen())
            << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), mine);
    EXPECT_TRUE(SaysNoSpace(boxes.texts(), QDir::toNativeSeparators(path)))
        << boxes.texts().join(QStringLiteral(" | ")).toStdString();
}

// The profile (the settings Qt keeps for the program) is written by Qt's own writer, which on a full disk
// can put an empty file in place of the old one and call it done: the program reads the file back, puts
// the old one back whole and says which file could not be written.
TEST(FullDisk, ProfileKeepsTheUsersValuesAndIsNamed) {
    if (!FullDiskLoaded())
        GTEST_SKIP() << "the full-disk library is not preloaded (run through ctest)";
    support::CatalogueCopy catalogue(support::Backend::Sqlite);
    ASSERT_FALSE(catalogue.Folder().isEmpty()) << catalogue.Why();
    QTemporaryDir home;
    const QString path = home.filePath(QStringLiteral("profile.ini"));
    const QByteArray mine = "[MINE]\nKEPT=yes\nFOLDERS=/data/a\n";
    {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(mine);
    }
    MessageBoxRecorder boxes;
    {
        // Only Qt's temporary file finds the disk full (an unnamed file of the folder, "#<number>" to the
        // system, or "profile.ini.XXXXXX" where the system makes none), and only when its bytes should reach
        // the disk: its writes seem to succeed.
        const FullDisk disk(QDir(home.path()).canonicalPath() + QStringLiteral("/#"));
        ::setenv("PELMORA_FULL_DISK_LATE", "1", 1);
        const auto late = qScopeGuard([] { ::unsetenv("PELMORA_FULL_DISK_LATE"); });
        const support::ProgramStart start(home.path(), catalogue.Folder());
        ASSERT_TRUE(support::ProgramStart::CatalogueOpen())
            << boxes.texts().join(QStringLiteral(" | ")).toStdString();
        ProfileWriteString(QStringLiteral("MINE"), QStringLiteral("NEW"), QStringLiteral("value"));
        ProfileFlush();
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray now = f.readAll();
    EXPECT_TRUE(now.contains("KEPT=yes") && now.contains("FOLDERS=/data/a")) << now.toStdString();
    // Told once, naming the file.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(QStringLiteral(" | ")).toStdString();
    EXPECT_TRUE(boxes.texts().front().contains(QDir::toNativeSeparators(path)))
        << boxes.texts().front().toStdString();
}

} // namespace
