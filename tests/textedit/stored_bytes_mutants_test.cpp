// The editor's settings in the profile, its stored bar layouts and the text files the text window shows,
// on mutated and crafted files, each opened through the window that reads it: read cleanly or refused,
// within the readers' budget, and what is read stays within its range.
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_messages.h"
#include "textedit/text_settings.h"
#include "textedit/text_window.h"

#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "tests/support/mutated_corpus.h"
#include "tests/textedit/test_app.h"

#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QTemporaryDir>
#include <QTextDocument>

namespace {

bool WriteBytes(const QString &path, const QByteArray &bytes) {
    QFile f(path);
    return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
}

QByteArray ReadBytes(const QString &path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The editor opened on an empty text, as a caller with the right to edit opens it.
CPelTextFrame *OpenEditor() {
    TextEditRequest = {};
    TextEditRequest.EditRight = 1;
    return OpenTextEditor(QString());
}

// What is read from the profile is what the editor can use.
void ExpectSettingsInRange(CPelTextFrame *frame) {
    ASSERT_TRUE(frame);
    const TextEditorSettings &s = frame->Settings();
    ASSERT_GE(s.units, 0);
    ASSERT_LE(s.units, 3);
    for (const TextDocOptions &o : s.sets) {
        ASSERT_GE(o.wordWrap, 0);
        ASSERT_LE(o.wordWrap, 2);
    }
    const QMargins m = s.pageMargins;
    for (int v : {m.left(), m.top(), m.right(), m.bottom()}) {
        ASSERT_GE(v, 0);
        ASSERT_LE(v, MaxPageMargin);
    }
    if (!s.frameRect.isNull()) {
        ASSERT_TRUE(s.frameRect.isValid());
        ASSERT_LE(std::abs(qint64(s.frameRect.left())), ProfileNumberLimit);
        ASSERT_LE(std::abs(qint64(s.frameRect.bottom())), ProfileNumberLimit);
    }
}

void CloseEditor(CPelTextFrame *frame) {
    delete frame;
    TextEditorOpen = false;
}

// The profile as the editor leaves it: its options, a frame placement and a bar layout for each set.
QByteArray EditorProfile(const QString &file) {
    qputenv("PELMORA_PROFILE", file.toLocal8Bit());
    CPelTextFrame *frame = OpenEditor();
    if (!frame)
        return {};
    frame->Settings().frameRect = QRect(20, 30, 600, 400);
    for (int type : {5, 4, 1, 3, 9})
        SendAppMessage(frame, UM_BARLAYOUT, 0, type);
    CloseEditor(frame);
    return ReadBytes(file);
}

void ReadEditorProfileMutants(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    const QByteArray seed = EditorProfile(dir.filePath(QStringLiteral("seed.ini")));
    ASSERT_TRUE(seed.contains("LAYOUT2"));
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray mutant = run.Mutate()(seed);
        const QString file = dir.filePath(QStringLiteral("profile%1.ini").arg(i));
        ASSERT_TRUE(WriteBytes(file, mutant));
        qputenv("PELMORA_PROFILE", file.toLocal8Bit());
        run.Read(mutant, [&] {
            CPelTextFrame *frame = OpenEditor();
            ExpectSettingsInRange(frame);
            CloseEditor(frame);
        });
        QFile::remove(file);
    }
}

// The stored bar layout itself (its bars and the frame's dock state) mutated as bytes.
void ReadBarLayoutMutants(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    const QByteArray profile = EditorProfile(dir.filePath(QStringLiteral("seed.ini")));
    const QByteArray layout = ProfileGetBinary(QStringLiteral("W6511-04"), QStringLiteral("Layout2"));
    ASSERT_FALSE(BarLayout::Parse(layout).IsEmpty());
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray mutant = run.Mutate()(layout);
        const QString file = dir.filePath(QStringLiteral("layout%1.ini").arg(i));
        ASSERT_TRUE(WriteBytes(file, profile));
        qputenv("PELMORA_PROFILE", file.toLocal8Bit());
        ASSERT_TRUE(ProfileWriteBinary(QStringLiteral("W6511-04"), QStringLiteral("Layout2"), mutant));
        ASSERT_TRUE(ProfileFlush());
        run.Read(mutant, [&] {
            const BarLayout parsed = BarLayout::Parse(mutant);
            ASSERT_LE(parsed.bars.size(), 16);
            ASSERT_LE(parsed.dockState.size(), mutant.size());
            CPelTextFrame *frame = OpenEditor();
            ExpectSettingsInRange(frame);
            CloseEditor(frame);
        });
        QFile::remove(file);
    }
}

// Values a hand or another program may put in a profile: Qt's serialised types with counts far beyond
// their bytes, numbers at the ends of int, and damaged binary values.
const char *const kCraftedProfiles[] = {
    "[OP511-04]\nWS=@Variant(\\0\\0\\0H\\0\\0\\0\\b\\0\\0\\0\\n\\x7f\\xff\\xff\\xff)\n",
    "[OP511-04]\nWS=@Variant(\\0\\0\\0\\v\\xff\\xff\\xff\\xff)\n",
    "[OP511-04]\nWS=@Variant(\\0\\0\\0\\t\\xff\\xff\\xff\\xf0)\nUT=@Variant(\\0\\0\\0\\b\\x7f\\xff\\xff\\xff)"
    "\n",
    "[OP511-04]\nFrameRect=@ByteArray(\\0\\0\\0\\x80\\0\\0\\0\\x80\\0\\0\\0\\x80\\0\\0\\0\\x80)\n"
    "PageMargin=@ByteArray(\\xff\\xff\\xff\\x7f\\0\\0\\0\\x80\\xff\\xff\\xff\\xff\\0\\0\\0\\x80)\n",
    "[OP511-04]\nFrameRect=@ByteArray(\\xff\\xff\\xff\\x7f\\xff\\xff\\xff\\x7f\\0\\0\\0\\x80\\0\\0\\0\\x80)\n"
    "UT=2147483648\nWS=-2147483649\nMX=99999999999999999999\n[W6511-04]\nWP=-1\n"
    "Layout2=@ByteArray(PBL1\\0\\0\\0\\x10)\n",
    "[W6511-04]\nLayout2=@ByteArray(PBL1\\0\\0\\0\\x1\\0\\0\\xbb\\xee\\0\\0\\0\\x1\\x7f\\xff\\xff\\xff)\n",
};

void ReadCraftedProfiles(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray bytes = kCraftedProfiles[i];
        const QString file = dir.filePath(QStringLiteral("crafted%1.ini").arg(i));
        ASSERT_TRUE(WriteBytes(file, bytes));
        qputenv("PELMORA_PROFILE", file.toLocal8Bit());
        boxes.clear();
        run.Read(bytes, [&] {
            CPelTextFrame *frame = OpenEditor();
            ExpectSettingsInRange(frame);
            CloseEditor(frame);
        });
        // Serialised values are left out and the user told once, naming the file.
        if (bytes.contains("@Variant(")) {
            ASSERT_EQ(boxes.texts().size(), 1) << i;
            EXPECT_TRUE(boxes.texts()[0].contains(file)) << boxes.texts()[0].toStdString();
        }
    }
}

// The text window on a file: opened, shown, closed.
void ShowTextFile(const QString &path, const QString &profile) {
    qputenv("PELMORA_PROFILE", profile.toLocal8Bit());
    QWidget owner;
    TextWindowRequest.Owner = &owner;
    TextWindowRequest.FileName = path;
    TextWindowRequest.Title = QStringLiteral("Interface Data File ");
    QPointer<TTextWindowFrame> frame = CreateTextWindowFrame();
    ASSERT_TRUE(frame);
    // The window's work: at most its lines, and what it reads with one line end more for each piece of a
    // long line.
    const qint64 read = std::min(QFileInfo(path).size(), TextWindowMaxBytes);
    ASSERT_LE(frame->View()->document()->blockCount(), TextWindowMaxLines);
    ASSERT_LE(frame->View()->toPlainText().size(), read + read / TextWindowMaxLineLength + 1);
    delete frame.data();
}

void ReadTextFileMutants(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    QByteArray tabbed;
    for (int i = 0; i < 40; ++i)
        tabbed += "BRVK\tP" + QByteArray::number(i) + "\t" + QByteArray::number(i * 3) + "\tNut M" +
                  QByteArray::number(i % 12) + "\xe9\r\n";
    const QList<QByteArray> seeds = {"line one\r\ncaf\xe9\r\n", tabbed, "a\nb\n\nc",
                                     QByteArray(2000, 'x') + "\r\n"};
    const QString file = dir.filePath(QStringLiteral("data.txt"));
    const QString profile = dir.filePath(QStringLiteral("profile.ini"));
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray mutant = run.Mutate()(seeds[i % seeds.size()]);
        ASSERT_TRUE(WriteBytes(file, mutant));
        run.Read(mutant, [&] { ShowTextFile(file, profile); });
    }
}

// Files as large as the window reads, of one line and of nothing but line ends.
QByteArray WriteLargeTextFile(const QString &path, int kind) {
    const QByteArray name = path.toLocal8Bit();
    static const char *const units[] = {"\n", "W", "W\t", "\r\n"};
    return testfiles::WriteLargeFile(name.constData(), {}, units[kind % 4], 64 << 20, {});
}

void ReadLargeTextFiles(testfiles::MutantRun &run) {
    QTemporaryDir dir;
    MessageBoxRecorder boxes;
    const QString file = dir.filePath(QStringLiteral("large.txt"));
    for (int i = 0; i < run.Count(); ++i) {
        const QByteArray head = WriteLargeTextFile(file, i);
        ASSERT_FALSE(head.isEmpty());
        boxes.clear();
        run.Read(head, [&] { ShowTextFile(file, dir.filePath(QStringLiteral("profile.ini"))); });
        // Shown in part, and said so once, naming the file.
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].contains(file)) << boxes.texts()[0].toStdString();
    }
}

const QList<QByteArray> kProfileTokens = {
    "[",          "]",           "=",          ";",          ",",     "\n", "\"",
    "\\",         "\\x",         "\\0",        "\\xff",      "\\x7f", "%",  "@",
    "@@",         "@ByteArray(", "@Variant(",  "@Rect(",     ")",     "/",  "[OP511-04]",
    "[W6511-04]", "Layout2=",    "FrameRect=", "PageMargin="};
const QList<QByteArray> kLayoutTokens = {QByteArray("\xff\xff\xff\xff", 4), QByteArray("\0\0\0\0", 4),
                                         QByteArray("\x7f\xff\xff\xff", 4), QByteArray("\0\0\xbb\xee", 4),
                                         QByteArray("\0\0\0\x10", 4)};
const QList<QByteArray> kTextTokens = {"\r\n",
                                       "\n",
                                       "\r",
                                       "\t",
                                       QByteArray(1, '\0'),
                                       "\xff",
                                       "\xe9",
                                       QByteArray(5000, 'W'),
                                       QByteArray(300, '\n')};

const testfiles::MutantReader kReaders[] = {
    {"editorProfile", 300, ReadEditorProfileMutants, kProfileTokens},
    {"barLayout", 300, ReadBarLayoutMutants, kLayoutTokens},
    {"craftedProfiles", int(std::size(kCraftedProfiles)), ReadCraftedProfiles, {}},
    {"textWindowFile", 600, ReadTextFileMutants, kTextTokens},
    {"textWindowLargeFiles", 4, ReadLargeTextFiles, {}},
};

TEST(EditorMutantChild, ReadsEachMutant) {
    testfiles::RunChildReader(kReaders);
}

class EditorMutants : public testing::TestWithParam<testfiles::MutantReader> {};

TEST_P(EditorMutants, EachReadWithinTheBudget) {
    testfiles::ExpectMutantsWithinBudget("EditorMutantChild.ReadsEachMutant", GetParam());
}

INSTANTIATE_TEST_SUITE_P(Readers, EditorMutants, testing::ValuesIn(kReaders),
                         [](const auto &info) { return std::string(info.param.name); });

} // namespace
