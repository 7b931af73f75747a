/*
 * Checks the string table from three sides: looking a text up with or without a translator, the
 * compiler that builds the table from text files, and the numbers that the program's sources ask
 * for. For the last, StringNumbers scans source text with regular expressions, using CallArguments
 * and Body to cut out argument lists and function bodies. The scan is first tried on a small
 * made-up set of sources and then run over the real folders, where each number found must have a
 * non-empty text.
 */
#include "util/load_text.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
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
    // The first number of the two-argument form makes no difference to the text: 0 and 1 give the
    // same.
    EXPECT_EQ(LoadText(0, 45156), QStringLiteral("Select Folder"));
    EXPECT_EQ(LoadText(1, 45156), LoadText(45156));
    // An unknown number gives an empty string, which the scan of the sources below takes as the
    // sign of a missing text.
    EXPECT_TRUE(LoadText(1).isEmpty());
    EXPECT_TRUE(LoadText(-5).isEmpty());
}

TEST(LoadText, TranslatorReplacesOnlyWhenItSucceeds) {
    OneTextTranslator translator;
    {
        // The inner block ends the translator's installation, so the lookup after it must give the
        // untranslated text again.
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
    // Uses EXPECT because a fatal assertion can't stand in a lambda that returns a value. The file
    // is closed on return, before the compiler is started on it.
    auto write = [&](const QString &name, const QByteArray &bytes) {
        QFile f(dir.filePath(name));
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
        return f.fileName();
    };
    // Everything allowed in one file: a comment, a blank line, the escapes for tab, backslash and
    // newline, a CRLF line end and UTF-8 letters.
    const QString good =
        write("a.txt", "# comment\n\n10\tTen\\tand\\\\ten\\n\n11\t\xC3\x89l\xC3\xA9ment\r\n");
    // Number 10 is already in a.txt, and the two files are passed together, so the clash is across
    // files.
    const QString dup = write("b.txt", "12\tTwelve\n10\tTen again\n");
    const QString bad = write("c.txt", "13 no tab\n");
    const QString badEscape = write("d.txt", "14\tLAY\\%s\n");
    // The byte C9 opens a two-byte UTF-8 sequence, but 'l' can't continue it, so the line is not
    // valid UTF-8.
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
        // Also false when the program could not be started, in which case the exit code below
        // would mean nothing.
        ASSERT_TRUE(p.waitForFinished(30000));
        EXPECT_EQ(p.exitCode() == 0, c.ok) << c.inputs.join(' ').toStdString() << "\n"
                                           << p.readAllStandardError().toStdString();
    }
}

// The string numbers a set of sources hands to the string table, each with the file it stands in: the
// literal arguments of LoadText and LoadTextLine, and those of the helpers that pass an int parameter on
// to them (ViewText(n), Warn(n) ...). A helper's calls are looked for in its own file and, when the
// header of the same name declares it, in the files that include that header.
struct StringNumber {
    int id;
    QString file;
};

// The arguments of a call whose opening parenthesis ends at `from`, split at its top-level commas.
QStringList CallArguments(const QString &text, qsizetype from) {
    QStringList out;
    QString current;
    // Starts at 1 for the parenthesis already passed; the bracket that brings it to 0 ends the
    // call.
    int depth = 1;
    for (qsizetype i = from; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('(') || c == QLatin1Char('[') || c == QLatin1Char('{'))
            ++depth;
        else if ((c == QLatin1Char(')') || c == QLatin1Char(']') || c == QLatin1Char('}')) && --depth == 0)
            break;
        // Only commas at depth 1 split, so "a(1, 2), 3)" gives "a(1, 2)" and "3".
        if (c == QLatin1Char(',') && depth == 1) {
            out << current.trimmed();
            current.clear();
        } else {
            current += c;
        }
    }
    // The last argument has no comma after it. A call without arguments gives one empty string,
    // which is never taken for a number.
    out << current.trimmed();
    return out;
}

// The body of a function whose opening brace ends at `from`.
QString Body(const QString &text, qsizetype from) {
    int depth = 1;
    qsizetype i = from;
    for (; i < text.size() && depth > 0; ++i) {
        if (text[i] == QLatin1Char('{'))
            ++depth;
        else if (text[i] == QLatin1Char('}'))
            --depth;
    }
    // The loop has stepped past the closing brace, so the brace is part of the result; without one
    // the body runs to the end of the text.
    return text.mid(from, i - from);
}

std::vector<StringNumber> StringNumbers(const QMap<QString, QString> &sources) {
    // The optional first argument must be an identifier, and the number must be written in decimal
    // digits.
    static const QRegularExpression literal(
        QStringLiteral("\\bLoadText(?:Line)?\\(\\s*(?:[A-Za-z_]\\w*\\s*,\\s*)?(\\d+)\\s*\\)"));
    // The opening brace at the end tells a definition from a declaration or a plain call, and it
    // is where Body starts reading.
    static const QRegularExpression definition(
        QStringLiteral("\\b([A-Za-z_]\\w*)\\s*\\(([^(){};]*)\\)\\s*(?:const\\s*)?(?:override\\s*)?\\{"));
    static const QRegularExpression intParameter(
        QRegularExpression::anchoredPattern(QStringLiteral("(?:const\\s+)?int\\s+(\\w+)(?:\\s*=.*)?")));
    static const QRegularExpression number(QRegularExpression::anchoredPattern(QStringLiteral("\\d+")));
    std::vector<StringNumber> out;
    for (auto it = sources.cbegin(); it != sources.cend(); ++it) {
        for (auto m = literal.globalMatch(it.value()); m.hasNext();)
            out.push_back({m.next().captured(1).toInt(), it.key()});
        for (auto m = definition.globalMatch(it.value()); m.hasNext();) {
            const QRegularExpressionMatch d = m.next();
            const QString name = d.captured(1);
            // "if (x) {" has the same shape as a function definition, so control statements are
            // sorted out by name.
            if (name == QLatin1String("if") || name == QLatin1String("for") ||
                name == QLatin1String("while") || name == QLatin1String("switch") ||
                name == QLatin1String("catch"))
                continue;
            const QStringList parameters = d.captured(2).split(QLatin1Char(','));
            const QString body = Body(it.value(), d.capturedEnd());
            for (int k = 0; k < parameters.size(); ++k) {
                const QRegularExpressionMatch p = intParameter.match(parameters[k].trimmed());
                if (!p.hasMatch())
                    continue;
                // The parameter must be passed on unchanged: LoadText(id) makes the function a
                // helper, LoadText(id + 1) does not.
                const QRegularExpression passed(
                    QStringLiteral("\\bLoadText(?:Line)?\\(\\s*(?:\\w+\\s*,\\s*)?%1\\s*\\)")
                        .arg(QRegularExpression::escape(p.captured(1))));
                if (!passed.match(body).hasMatch())
                    continue;
                QStringList scope{it.key()};
                // Cuts off the extension: "viewer/view_texts.cpp" leads to "viewer/view_texts.h".
                // A header that isn't among the sources reads as empty text, so nothing is
                // declared there and the scope stays at the helper's own file.
                const QString header = it.key().section(QLatin1Char('.'), 0, -2) + QStringLiteral(".h");
                const QRegularExpression declared(QStringLiteral("\\b%1\\s*\\(").arg(name));
                if (header != it.key() && declared.match(sources.value(header)).hasMatch())
                    for (auto f = sources.cbegin(); f != sources.cend(); ++f)
                        if (f.value().contains(QStringLiteral("#include \"%1\"").arg(header)))
                            scope << f.key();
                // This also matches the helper's own definition, but its argument there reads like
                // "int id" and fails the number test.
                const QRegularExpression call(QStringLiteral("\\b%1\\(").arg(name));
                for (const QString &file : scope)
                    for (auto c = call.globalMatch(sources.value(file)); c.hasNext();) {
                        const QStringList arguments =
                            CallArguments(sources.value(file), c.next().capturedEnd());
                        // The argument at the parameter's own position counts. A call that leaves
                        // out a defaulted parameter has fewer arguments, hence the size check.
                        if (k < arguments.size() && number.match(arguments[k]).hasMatch())
                            out.push_back({arguments[k].toInt(), file});
                    }
            }
        }
    }
    return out;
}

// The scan itself: what it must see and what it must leave alone.
TEST(StringTable, NumbersPassedThroughHelpersAreSeen) {
    // 91002 goes to a function with no definition here, and 91004 to Column, which loads no text.
    // 91006 and 91007 stand in a file that neither includes view_texts.h nor can see the Warn of
    // print/job.cpp. The other three must be found.
    const QMap<QString, QString> sources = {
        {QStringLiteral("viewer/view_texts.h"), QStringLiteral("QString ViewText(int id);\n")},
        {QStringLiteral("viewer/view_texts.cpp"),
         QStringLiteral("QString ViewText(int id) { return LoadText(id); }\n")},
        {QStringLiteral("viewer/nav.cpp"),
         QStringLiteral(
             "#include \"viewer/view_texts.h\"\nvoid F() { Box(ViewText(91001), 2); Other(91002); }\n")},
        {QStringLiteral("print/job.cpp"),
         QStringLiteral("namespace { void Warn(QWidget *w, int id) { Box(w, LoadText(id)); }\n"
                        "int Column(int n) { return n + 1; } }\n"
                        "void G() { Warn(this, 91003); Column(91004); LoadTextLine(91005); }\n")},
        {QStringLiteral("shell/other.cpp"),
         QStringLiteral("void H() { ViewText(91006); Warn(nullptr, 91007); }\n")},
    };
    QStringList seen;
    for (const StringNumber &n : StringNumbers(sources))
        seen << QStringLiteral("%1 %2").arg(n.id).arg(n.file);
    // The scan lists numbers by file and by pass, so they are sorted before the comparison.
    seen.sort();
    EXPECT_EQ(seen.join(QStringLiteral(", ")).toStdString(),
              "91001 viewer/nav.cpp, 91003 print/job.cpp, 91005 print/job.cpp");
}

// Every number the program's sources pass to the string table, directly or through a helper, has a text.
TEST(StringTable, EveryNumberTheSourcesLoadHasAText) {
    const QDir root(QStringLiteral(PELMORA_TEST_DATA "/../.."));
    QMap<QString, QString> sources;
    for (const char *folder : {"data", "dgn", "dialogs", "drawing", "platform", "print", "shell", "shopping",
                               "textedit", "tools", "util", "viewer"}) {
        QDirIterator it(root.filePath(QString::fromLatin1(folder)),
                        {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
            // Keys are relative to the root because StringNumbers compares them with the paths
            // written in #include lines.
            sources.insert(root.relativeFilePath(path), QString::fromUtf8(f.readAll()));
        }
    }
    const std::vector<StringNumber> numbers = StringNumbers(sources);
    // With no sources found, the list of missing texts would be empty and the test would pass
    // without checking a single number.
    EXPECT_GT(numbers.size(), 250u) << "the sources were not found under "
                                    << root.absolutePath().toStdString();
    QStringList missing;
    for (const StringNumber &n : numbers)
        if (LoadText(n.id).isEmpty())
            missing << QStringLiteral("%1 (%2)").arg(n.id).arg(n.file);
    // A number used several times in one file is reported once.
    missing.removeDuplicates();
    EXPECT_TRUE(missing.isEmpty()) << "no text for " << missing.join(QStringLiteral(", ")).toStdString();
}

} // namespace
