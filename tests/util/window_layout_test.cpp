#include "util/screen_size.h"
#include "util/window_layout.h"

#include "platform/profile.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QUuid>

namespace {

// A profile file of this process alone (tests run in parallel), removed at exit.
struct ProfileFile {
    QString path =
        QDir::temp().filePath("pelmora-layout-" + QUuid::createUuid().toString(QUuid::Id128) + ".ini");
    // Runs while globals are initialised, so the variable is set before a test body touches the
    // profile; path is ready because members are initialised before the constructor body.
    ProfileFile() { qputenv("PELMORA_PROFILE", path.toLocal8Bit()); }
    ~ProfileFile() { QFile::remove(path); }
} kProfile;

QString UniqueCode() {
    return "T" + QUuid::createUuid().toString(QUuid::Id128).left(8).toUpper();
}

TEST(WindowLayout, DefaultsWhenNothingStored) {
    ScreenSize = QSize(1280, 1024);
    struct Case {
        QString code;
        QRect geometry;
    };
    const Case cases[] = {
        {"KEYP", QRect(0, 0, 100, 100)},
        {UniqueCode(), QRect(0, 0, 1280, 1024)},
        {"keyp", QRect(0, 0, 1280, 1024)}, // the code is compared exactly
    };
    for (const Case &c : cases) {
        // Starts from values that differ from the expected defaults, so a restore that returns
        // false without filling the layout would fail.
        WindowLayout layout{QRect(5, 5, 5, 5), true};
        EXPECT_FALSE(RestoreWindowLayout(layout, c.code));
        EXPECT_EQ(layout.geometry, c.geometry) << c.code.toStdString();
        EXPECT_FALSE(layout.maximized);
    }
}

// Stored values no screen has (an edited or damaged profile) fall back to the default instead of
// overflowing the rectangle they are summed into.
TEST(WindowLayout, FarValuesCountAsNotStored) {
    ScreenSize = QSize(1280, 1024);
    // Rows one and three overflow when position and size are added: 2147483000 + 2000 is past
    // 2147483647, though each value fits an int. The sums in the other two rows fit, so there the
    // single huge value must be refused.
    const int values[][4] = {{2147483647, 0, 100, 100},
                             {0, 0, 2147483647, 100},
                             {2147483000, 2147483000, 2000, 2000},
                             {-2147483647, 0, 100, 100}};
    for (const auto &v : values) {
        const QString code = UniqueCode();
        const QString section = "LAY\\" + code;
        ProfileWriteInt(section, "LF", v[0]);
        ProfileWriteInt(section, "TO", v[1]);
        ProfileWriteInt(section, "WH", v[2]);
        ProfileWriteInt(section, "HI", v[3]);
        WindowLayout layout;
        EXPECT_FALSE(RestoreWindowLayout(layout, code)) << v[0] << " " << v[2];
        EXPECT_EQ(layout.geometry, QRect(0, 0, 1280, 1024));
    }
}

TEST(WindowLayout, SaveRestoreRoundTrip) {
    const QString code = UniqueCode();
    // The second pass reuses the code, so saving false must replace the stored true.
    for (const bool maximized : {true, false}) {
        SaveWindowLayout({QRect(-8, 20, 640, 480), maximized}, code);
        WindowLayout layout;
        EXPECT_TRUE(RestoreWindowLayout(layout, code));
        EXPECT_EQ(layout.geometry, QRect(-8, 20, 640, 480));
        EXPECT_EQ(layout.maximized, maximized);
    }
    const QString section = "LAY\\" + code;
    // WH and HI hold the size, not the far edges: with left -8 and top 20, edges would give 632
    // and 500.
    EXPECT_EQ(ProfileGetInt(section, "WH", 0), 640);
    EXPECT_EQ(ProfileGetInt(section, "HI", 0), 480);

    // A placement that cannot be read writes nothing.
    SaveWindowLayout({QRect(), false}, code);
    WindowLayout layout;
    EXPECT_TRUE(RestoreWindowLayout(layout, code));
    EXPECT_EQ(layout.geometry, QRect(-8, 20, 640, 480));
}

TEST(WindowLayout, IncompleteOrBrokenValuesAreNotAPlacement) {
    ScreenSize = QSize(800, 600);
    struct Case {
        QList<std::pair<const char *, int>> values;
        bool restored;
        bool maximized;
    };
    // In order: no height, a zero height, a maximized flag without a rectangle, and the smallest
    // size accepted. The third shows that the flag is still delivered when the restore returns
    // false.
    const Case cases[] = {
        {{{"LF", 1}, {"TO", 2}, {"WH", 300}}, false, false},
        {{{"LF", 1}, {"TO", 2}, {"WH", 300}, {"HI", 0}}, false, false},
        {{{"MX", 1}}, false, true},
        {{{"LF", 0}, {"TO", 0}, {"WH", 1}, {"HI", 1}, {"MX", 0}}, true, false},
    };
    for (const Case &c : cases) {
        const QString code = UniqueCode();
        for (const auto &[key, value] : c.values)
            ProfileWriteInt("LAY\\" + code, key, value);
        WindowLayout layout;
        EXPECT_EQ(RestoreWindowLayout(layout, code), c.restored);
        EXPECT_EQ(layout.maximized, c.maximized);
        if (!c.restored) {
            EXPECT_EQ(layout.geometry, QRect(0, 0, 800, 600));
        }
    }
}

} // namespace
