// The registry profile on an INI file named by PELMORA_PROFILE.
#include "platform/profile.h"

#include "platform/message_box.h"

#include <QCoreApplication>
#include <QFile>
#include <QSettings>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <optional>

#include <fcntl.h>
#include <sys/stat.h>

namespace {

class Profile : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        file = tmp.filePath("profile.ini");
        qputenv("PELMORA_PROFILE", file.toLocal8Bit());
    }
    void TearDown() override { qunsetenv("PELMORA_PROFILE"); }

    QTemporaryDir tmp;
    QString file;
};

TEST_F(Profile, ValuesComeBackByTypeAndDefaultsWhenMissing) {
    EXPECT_EQ(ProfileGetInt("UD", "IIR", 1), 1);
    EXPECT_EQ(ProfileGetString("Location", "UI_Lang", "none"), "none");
    EXPECT_TRUE(ProfileGetBinary("LAY\\TF", "WP").isNull());

    const QByteArray placement("\x2c\x00\x00\x00\xff\x01", 6);
    ASSERT_TRUE(ProfileWriteInt("UD", "IIR", 0));
    ASSERT_TRUE(ProfileWriteInt("UD", "NEG", -7));
    ASSERT_TRUE(ProfileWriteString("Location", "UI_Lang", "Deutsch, Sch\u00e4fer\\x %s"));
    ASSERT_TRUE(ProfileWriteBinary("LAY\\TF", "WP", placement));

    EXPECT_EQ(ProfileGetInt("UD", "IIR", 1), 0);
    EXPECT_EQ(ProfileGetInt("UD", "NEG", 0), -7);
    EXPECT_EQ(ProfileGetString("Location", "UI_Lang", {}), "Deutsch, Sch\u00e4fer\\x %s");
    EXPECT_EQ(ProfileGetBinary("LAY\\TF", "WP"), placement);
    // A text that is no number reads as the default, as a missing registry integer does.
    EXPECT_EQ(ProfileGetInt("Location", "UI_Lang", 42), 42);
}

// A value set reaches the file once the work at hand is over, without a read or a flush; the next
// dialog's first read then has nothing to write (a write waits for the disk).
TEST_F(Profile, ValuesSetAreWrittenWhenTheWorkAtHandIsOver) {
    int argc = 1;
    char name[] = "profile_test";
    char *argv[] = {name, nullptr};
    std::optional<QCoreApplication> app;
    if (!QCoreApplication::instance())
        app.emplace(argc, argv);
    ASSERT_TRUE(ProfileWriteInt("54c", "CX", 640));
    ASSERT_TRUE(ProfileWriteInt("54c", "CY", 480));
    QCoreApplication::processEvents();
    QFile f(file);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray text = f.readAll();
    EXPECT_TRUE(text.contains("CX=640") && text.contains("CY=480")) << text.toStdString();
    struct stat before {
    }, after{};
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &before), 0);
    EXPECT_EQ(ProfileGetInt("54c", "CX", 0), 640);
    ASSERT_EQ(::stat(QFile::encodeName(file).constData(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino);
}

TEST_F(Profile, NumbersOutsideTheirRangeReadAsTheDefault) {
    const struct {
        const char *text;
        int expected;
    } cases[] = {{"-2147483648", 9}, {"2147483647", 9},        {"99999999999", 9},
                 {"16777217", 9},    {"-16777216", -16777216}, {"640", 640}};
    for (const auto &c : cases) {
        ASSERT_TRUE(ProfileWriteString("3e8", "CX", QString::fromLatin1(c.text)));
        EXPECT_EQ(ProfileGetInt("3e8", "CX", 9), c.expected) << c.text;
    }
    EXPECT_EQ(ProfileGetInt("3e8", "CX", 9, 1, 600), 9);
    EXPECT_EQ(ProfileGetInt("3e8", "CX", 9, 1, 640), 640);
}

TEST_F(Profile, NamesIgnoreCaseAndSectionsNest) {
    ASSERT_TRUE(ProfileWriteString("lay\\tf", "wp", "a"));
    EXPECT_EQ(ProfileGetString("LAY\\TF", "WP", {}), "a");
    ASSERT_TRUE(ProfileWriteString("LAY\\TF", "Wp", "b"));
    EXPECT_EQ(ProfileGetString("Lay\\Tf", "wP", {}), "b");

    // "LAY\TF" and "LAY\SD" are groups under one "LAY" group, not flat names.
    ASSERT_TRUE(ProfileWriteInt("LAY\\SD", "X", 5));
    QSettings raw(file, QSettings::IniFormat);
    raw.beginGroup("LAY");
    EXPECT_EQ(raw.childGroups(), QStringList({"SD", "TF"}));
}

TEST_F(Profile, WriteFailsWhenTheFileCannotBeWritten) {
    // A plain file where the folder should be.
    QFile blocker(tmp.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    qputenv("PELMORA_PROFILE", tmp.filePath("blocker/profile.ini").toLocal8Bit());
    MessageBoxRecorder boxes;
    EXPECT_FALSE(ProfileWriteInt("UD", "IIR", 0));
    EXPECT_FALSE(ProfileWriteString("UD", "NAME", "x"));
    EXPECT_FALSE(ProfileFlush());
    // The user hears it once, with the file named.
    ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
    EXPECT_TRUE(boxes.texts()[0].startsWith("Your settings cannot be saved"));
    EXPECT_TRUE(boxes.texts()[0].contains("blocker/profile.ini")) << boxes.texts()[0].toStdString();
}

// A value Qt would turn back into a type named by its bytes (a list or region with a count of thousands of
// millions) is left out of the profile before Qt reads it, however it is spelt; the other values stay, the
// file as it was is kept beside it and the user is told once.
TEST_F(Profile, SerialisedValuesAreLeftOutBeforeQtReadsThem) {
    const char *const lines[] = {
        "WS=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)",
        "WS=\"@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)\"",
        "WS=\\x40Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)",
        "WS=\\100Vari\"\"ant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)",
        "WS=a, @Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)",
        "WS=@Vari\\\nant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)",
    };
    int n = 0;
    for (const char *line : lines) {
        const QString path = tmp.filePath(QStringLiteral("damaged%1.ini").arg(n++));
        const QByteArray bytes = QByteArray("[OP511-04]\nUT=2\n") + line + "\nMX=1\n[UD]\nIIR=0\n";
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        f.close();
        qputenv("PELMORA_PROFILE", path.toLocal8Bit());
        MessageBoxRecorder boxes;
        EXPECT_EQ(ProfileGetString("OP511-04", "WS", "none"), "none") << line;
        EXPECT_EQ(ProfileGetInt("OP511-04", "UT", 0), 2) << line;
        EXPECT_EQ(ProfileGetInt("OP511-04", "MX", 0), 1) << line;
        EXPECT_EQ(ProfileGetInt("UD", "IIR", 1), 0) << line;
        ASSERT_EQ(boxes.texts().size(), 1) << line;
        EXPECT_TRUE(boxes.texts()[0].contains(path)) << boxes.texts()[0].toStdString();
        QFile aside(path + ".damaged");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly)) << line;
        EXPECT_EQ(aside.readAll(), bytes);
    }
    // What the program writes, and a plain text that only looks like one, are read as they are.
    ASSERT_TRUE(ProfileWriteBinary("OP511-04", "FrameRect", QByteArray("\0\x40Variant(\xff)", 12)));
    ASSERT_TRUE(ProfileWriteString("OP511-04", "Name", "@Variant(x)"));
    ASSERT_TRUE(ProfileFlush());
    // Read again from the file, by a settings object of its own.
    qputenv("PELMORA_PROFILE", tmp.filePath("other.ini").toLocal8Bit());
    ProfileGetInt("UD", "IIR", 0);
    qputenv("PELMORA_PROFILE", tmp.filePath("damaged5.ini").toLocal8Bit());
    MessageBoxRecorder boxes;
    EXPECT_EQ(ProfileGetBinary("OP511-04", "FrameRect"), QByteArray("\0\x40Variant(\xff)", 12));
    EXPECT_EQ(ProfileGetString("OP511-04", "Name"), "@Variant(x)");
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(" | ").toStdString();
}

// A profile no version of the program wrote is set aside as "<file>.damaged", said once naming both files,
// and the program goes on with the rest or with new settings, which are then saved: bytes that are no text
// after the settings (Qt read the file with a format error, refused every save as "cannot be written" and
// kept the junk), and a file of thousands of keys past any profile's size.
TEST_F(Profile, FilesOfForeignBytesOrKeysAreSetAside) {
    QByteArray junk;
    quint32 seed = 84;
    for (int i = 0; i < 20 * 1024; ++i) {
        seed = seed * 1103515245u + 12345u;
        junk += char(seed >> 24);
    }
    QByteArray keys = "[UD]\nIIR=0\n";
    for (int i = 0; keys.size() < 3800 * 1024; ++i)
        keys += QByteArray("[J") + QByteArray::number(i) + "]\nk" + QByteArray::number(i * 7) + "=v\n";
    const struct {
        const char *what;
        QByteArray bytes;
        int iir; // read back: 0 from the text kept, 7 (the default) from new settings
    } cases[] = {
        {"foreign bytes after the text", QByteArray("[UD]\nIIR=0\n[LAY]\nX=5\n") + junk, 0},
        {"thousands of junk keys", keys, 7},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.filePath(QStringLiteral("profile%1.ini").arg(n++));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(c.bytes), c.bytes.size());
        }
        qputenv("PELMORA_PROFILE", path.toLocal8Bit());
        MessageBoxRecorder boxes;
        EXPECT_EQ(ProfileGetInt("UD", "IIR", 7), c.iir);
        ASSERT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
        EXPECT_TRUE(boxes.texts()[0].contains(path + ".damaged")) << boxes.texts()[0].toStdString();
        QFile aside(path + ".damaged");
        ASSERT_TRUE(aside.open(QIODevice::ReadOnly));
        EXPECT_TRUE(aside.readAll() == c.bytes) << "the file as it was is not kept";

        // The settings are saved, without a word, and the junk is gone from the file.
        ASSERT_TRUE(ProfileWriteInt("UD", "NB", 3));
        EXPECT_TRUE(ProfileFlush());
        EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
        QFile saved(path);
        ASSERT_TRUE(saved.open(QIODevice::ReadOnly));
        const QByteArray now = saved.readAll();
        EXPECT_TRUE(now.contains("NB=3")) << now.left(200).toStdString();
        EXPECT_LT(now.size(), 4096);
        for (const char ch : now)
            ASSERT_FALSE(static_cast<unsigned char>(ch) < 0x20 && ch != '\n' && ch != '\r' && ch != '\t');
    }
}

// What another program writes to the file between two reads is what the next read gives, however little
// the file shows of it: the same size with only a new time, a longer file, the file removed, and a line
// Qt must not read, which is still left out and told.
TEST_F(Profile, AnotherProgramsChangeIsReadNext) {
    const struct {
        const char *what;
        QByteArray text; // written over the file; empty: the file removed
        int iir, nb;     // read back afterwards
        int told;
    } cases[] = {
        {"same size, new time", "[UD]\nIIR=5\nNB=9\n", 5, 9, 0},
        {"longer", "[UD]\nIIR=5\nNB=1234\n", 5, 1234, 0},
        {"removed", {}, -1, -1, 0},
        {"a line Qt must not read", "[UD]\nIIR=5\nWS=@Variant(\\0\\0\\0\\v\\xff)\nNB=9\n", 5, 9, 1},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        const QString path = tmp.filePath(QStringLiteral("shared%1.ini").arg(n++));
        qputenv("PELMORA_PROFILE", path.toLocal8Bit());
        ASSERT_TRUE(ProfileWriteInt("UD", "IIR", 4));
        ASSERT_TRUE(ProfileWriteInt("UD", "NB", 8));
        ASSERT_TRUE(ProfileFlush());
        EXPECT_EQ(ProfileGetInt("UD", "IIR", -1), 4);
        EXPECT_EQ(ProfileGetInt("UD", "NB", -1), 8);

        const QByteArray name = QFile::encodeName(path);
        struct stat before {};
        ASSERT_EQ(::stat(name.constData(), &before), 0);
        if (n == 1) { // the first case changes only what the file holds and its time
            ASSERT_EQ(before.st_size, c.text.size());
        }
        if (c.text.isEmpty()) {
            ASSERT_TRUE(QFile::remove(path));
        } else {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            ASSERT_EQ(f.write(c.text), c.text.size());
            f.close();
            // A later time than the file had, whatever the clock's steps.
            const struct timespec times[2] = {{before.st_mtim.tv_sec + 5, 0}, {before.st_mtim.tv_sec + 5, 0}};
            ASSERT_EQ(::utimensat(AT_FDCWD, name.constData(), times, 0), 0);
        }
        MessageBoxRecorder boxes;
        EXPECT_EQ(ProfileGetInt("UD", "IIR", -1), c.iir);
        EXPECT_EQ(ProfileGetInt("UD", "NB", -1), c.nb);
        EXPECT_EQ(ProfileGetString("UD", "WS", "none"), "none");
        EXPECT_EQ(boxes.texts().size(), c.told) << boxes.texts().join(" | ").toStdString();
    }
}

} // namespace

namespace {

// A settings file of random bytes is told once (the lines left out); the settings written over it read
// back whole and are told about no more.
TEST_F(Profile, RandomBytesAreToldOnce) {
    for (quint32 start = 1; start <= 24; ++start) {
        SCOPED_TRACE(start);
        QByteArray bytes;
        quint32 seed = start;
        for (int i = 0; i < 200 * 1024; ++i) {
            seed = seed * 1103515245u + 12345u;
            bytes += char(seed >> 24);
        }
        const QString path = tmp.filePath(QStringLiteral("random%1.ini").arg(start));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            ASSERT_EQ(f.write(bytes), bytes.size());
        }
        qputenv("PELMORA_PROFILE", path.toLocal8Bit());
        MessageBoxRecorder boxes;
        ProfileGetInt("UD", "IIR", 7);
        ASSERT_TRUE(ProfileWriteInt("UD", "NB", 3));
        EXPECT_TRUE(ProfileFlush());
        EXPECT_EQ(ProfileGetInt("UD", "NB", 0), 3);
        EXPECT_EQ(boxes.texts().size(), 1) << boxes.texts().join(" | ").toStdString();
    }
}

} // namespace
