#include "util/load_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>

namespace {

// Translates one text; mangles its argument while failing on the others, which must not leak.
class OneTextTranslator : public TextTranslator {
public:
    bool Translate(QString &text) override {
        if (text == QStringLiteral("Select Folder")) {
            text = QStringLiteral("Choisir un dossier");
            return true;
        }
        text = QStringLiteral("garbage");
        return false;
    }
};

TEST(LoadText, KnownAndUnknownNumbers) {
    EXPECT_EQ(LoadText(5601), QStringLiteral("ImageGear Error"));
    EXPECT_EQ(LoadText(0, 45156), QStringLiteral("Select Folder"));
    EXPECT_EQ(LoadText(1, 45156), LoadText(45156));
    EXPECT_TRUE(LoadText(1).isEmpty());
    EXPECT_TRUE(LoadText(-5).isEmpty());
}

TEST(LoadText, TranslatorReplacesOnlyWhenItSucceeds) {
    OneTextTranslator translator;
    {
        ScopedService<TextTranslator> installed(&translator);
        EXPECT_EQ(LoadText(45156), QStringLiteral("Choisir un dossier"));
        EXPECT_EQ(LoadText(5601), QStringLiteral("ImageGear Error"));
        EXPECT_EQ(LoadTextLine(45156), QStringLiteral("Select Folder")) << "LoadTextLine is never translated";
    }
    EXPECT_EQ(LoadText(45156), QStringLiteral("Select Folder"));
}

TEST(LoadText, LineStopsAtFirstNewline) {
    // 45245 holds no newline: the whole text comes back.
    EXPECT_EQ(LoadTextLine(45245), LoadText(45245));
}

// The compiler must refuse a number given twice, even across files, and malformed lines.
TEST(StringCompiler, RefusesDuplicatesAndMalformedLines) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    const QString good =
        write("a.txt", "# comment\n\n10\tTen\\tand\\\\ten\\n\n11\t\xC3\x89l\xC3\xA9ment\r\n");
    const QString dup = write("b.txt", "12\tTwelve\n10\tTen again\n");
    const QString bad = write("c.txt", "13 no tab\n");
    const QString badEscape = write("d.txt", "14\tLAY\\%s\n");
    const QString latin1 = write("e.txt", "15\t\xC9l\xE9ment\n");

    struct Case {
        QStringList inputs;
        bool ok;
    };
    const Case cases[] = {
        {{good}, true}, {{good, dup}, false}, {{bad}, false}, {{badEscape}, false}, {{latin1}, false},
    };
    for (const Case &c : cases) {
        QProcess p;
        p.start(QStringLiteral(PELMORA_STRING_COMPILER), QStringList{dir.filePath("out.cpp")} + c.inputs);
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode() == 0, c.ok) << c.inputs.join(' ').toStdString() << "\n"
                                           << p.readAllStandardError().toStdString();
    }
}

// Every number the program's sources pass to LoadText or LoadTextLine has a text in the string table.
TEST(StringTable, EveryNumberTheSourcesLoadHasAText) {
    const QDir root(QStringLiteral(PELMORA_TEST_DATA "/../.."));
    static const QRegularExpression call(
        QStringLiteral("\\bLoadText(?:Line)?\\(\\s*(?:[A-Za-z_]\\w*\\s*,\\s*)?(\\d+)\\s*\\)"));
    QStringList missing;
    int calls = 0;
    for (const char *folder : {"data", "dgn", "dialogs", "drawing", "platform", "print", "shell", "shopping",
                               "textedit", "tools", "util", "viewer"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            const QString text = QString::fromUtf8(f.readAll());
            for (auto m = call.globalMatch(text); m.hasNext();) {
                const int id = m.next().captured(1).toInt();
                ++calls;
                if (LoadText(id).isEmpty())
                    missing << QStringLiteral("%1 (%2)").arg(id).arg(root.relativeFilePath(path));
            }
        }
    }
    EXPECT_GT(calls, 200) << "the sources were not found under " << root.absolutePath().toStdString();
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "no text for " << missing.join(QStringLiteral(", ")).toStdString();
}

} // namespace
