// On a full disk the files the program writes keep their old contents whole, and the user is told which
// file could not be written and why. The disk is made full by a preloaded library that fails the writes
// to the paths a test names (tests/support/full_disk).
#include "tests/support/journey.h"
#include "tests/support/program_start.h"

#include "platform/message_box.h"
#include "platform/profile.h"

#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <dlfcn.h>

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

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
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
