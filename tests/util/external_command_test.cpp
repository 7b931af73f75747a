/*
 * Checks how a command text from a catalogue becomes a started program or an opened document. The
 * text is split into a program and its arguments, where an empty program means that the arguments
 * hold the path of a document. Further tests cover the cutting of arguments into words, the start
 * without a shell, the refusal of command interpreters and the test that a file lies inside given
 * folders. The last ones check when the user is asked first, with a recorder answering the message
 * boxes. Tests that need files create them in a temporary folder of their own, so they share no
 * state and can run in any order.
 */
#include "util/external_command.h"

#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QThread>

namespace {

TEST(SplitProgramCommand, PosixForm) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString app = root.filePath("APP");
    const QString data = app + "/DATA";
    ASSERT_TRUE(QDir().mkpath(data + "/tools"));
    QFile script(data + "/tools/run.sh");
    ASSERT_TRUE(script.open(QIODevice::WriteOnly));
    script.write("#!/bin/true\n");
    script.close();
    // Only the script gets the execute bit; the cases below expect it as a program and Manual.pdf
    // as a document.
    script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    ASSERT_TRUE(QDir().mkpath(data + "/docs"));
    QFile manual(data + "/docs/Manual.pdf");
    ASSERT_TRUE(manual.open(QIODevice::WriteOnly));
    manual.close();

    struct Case {
        QString command;
        QString program;
        QString arguments;
        int result;
    };
    // A program named with a relative folder is joined to the data folder, while a bare VIEWER.EXE
    // stays as it is. Backslashes turn into slashes in paths, and blanks between program and
    // arguments are dropped. A name with blanks such as "manual with blanks.pdf" is kept whole as
    // a document, whereas "sh -c 'echo hi'" is cut after sh. Only the document on a network share
    // gives 0.
    const Case cases[] = {
        {"BIN\\VIEWER.EXE /P MANUAL.PDF", data + "/BIN/VIEWER.EXE", "/P MANUAL.PDF", 1},
        {"VIEWER.EXE", "VIEWER.EXE", "", 1},
        {"  VIEWER.EXE   -x", "VIEWER.EXE", "-x", 1},
        {"MANUAL.PDF", "", data + "/MANUAL.PDF", 1},
        {"", "", "", 1},
        {"..\\BIN\\X.EXE  -a", app + "/BIN/X.EXE", "-a", 1},
        {".\\X.exe -b", data + "/X.exe", "-b", 1},
        {"\"C:\\Program Files\\App\\X.EXE\" /q", "C:/Program Files/App/X.EXE", "/q", 1},
        {"\\\\SRV\\SHARE\\X.EXE /q", "//SRV/SHARE/X.EXE", "/q", 1},
        {"\\\\SRV\\SHARE\\DOC.PDF", "", "//SRV/SHARE/DOC.PDF", 0},
        {"/usr/share/doc/manual.pdf", "", "/usr/share/doc/manual.pdf", 1},
        {"manual with blanks.pdf", "", data + "/manual with blanks.pdf", 1},
        {"sh -c 'echo hi'", "sh", "-c 'echo hi'", 1},
        {"tools/run.sh --page 3", data + "/tools/run.sh", "--page 3", 1},
        {"./tools/run.sh", data + "/tools/run.sh", "", 1},
        {"NOTES\\PAGE1.HTM", "", data + "/NOTES/PAGE1.HTM", 1},
        // A catalogue names its files in any case: the file that exists is given.
        {"DOCS\\MANUAL.PDF", "", data + "/docs/Manual.pdf", 1},
        {"TOOLS\\RUN.SH -x", data + "/tools/run.sh", "-x", 1},
    };
    for (const Case &c : cases) {
        // The old contents prove that both outputs are overwritten, even for an empty command.
        QString program = "stale", arguments = "stale";
        EXPECT_EQ(SplitProgramCommand(c.command, data, program, arguments), c.result)
            << c.command.toStdString();
        EXPECT_EQ(program, c.program) << c.command.toStdString();
        EXPECT_EQ(arguments, c.arguments) << c.command.toStdString();
    }

    QString program, arguments;
    // The limit applies to the command before the folder is put in front, so the resulting path
    // may be longer than 511 characters.
    SplitProgramCommand(QString(600, 'x'), data, program, arguments);
    EXPECT_EQ(arguments, data + "/" + QString(511, 'x')) << "a command holds at most 511 characters";
}

TEST(SplitCommandArguments, Table) {
    struct Case {
        QString text;
        QStringList arguments;
    };
    // Quotes group and are removed, and touching pieces join: 'it''s' gives its, not an escaped
    // quote. An empty pair still counts as an argument, and an unclosed quote runs to the end.
    // Backslash, $, backtick and semicolon are ordinary characters, which keeps Windows paths
    // whole.
    const Case cases[] = {
        {"", {}},
        {"   ", {}},
        {"/P MANUAL.PDF", {"/P", "MANUAL.PDF"}},
        {"  -a   -b  ", {"-a", "-b"}},
        {"\"two words\" 'it''s' x", {"two words", "its", "x"}},
        {"'say \"hi\"' \"\"", {"say \"hi\"", ""}},
        {"C:\\DIR\\FILE.PDF $HOME `id` a;b", {"C:\\DIR\\FILE.PDF", "$HOME", "`id`", "a;b"}},
        {"pre\"fix mid\"post", {"prefix midpost"}},
        {"'unclosed quote", {"unclosed quote"}},
    };
    for (const Case &c : cases)
        EXPECT_EQ(SplitCommandArguments(c.text), c.arguments) << c.text.toStdString();
}

// Shell syntax in the arguments must reach the program as plain text, never be run.
TEST(RunProgramCommand, ArgumentsAreNotInterpretedByAShell) {
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    // touch creates one file per argument, so the file names show exactly what arguments the
    // program received.
    ASSERT_TRUE(RunProgramCommand("touch", "\"a;touch b\" '$(touch c)' d", dir.path()));
    QElapsedTimer timer;
    timer.start();
    // The program may still be running when the call returns. The file of the last argument is
    // awaited, for 10 seconds at most.
    while (!QFileInfo::exists(dir.filePath("d")) && timer.elapsed() < 10000)
        QThread::msleep(20);
    // Gives a wrongly started second command time to leave its file before the folder is listed.
    QThread::msleep(100);
    QStringList names = QDir(dir.path()).entryList(QDir::Files);
    // Plain character order puts $ before the letters, so the comparison does not hang on the
    // order of the listing.
    names.sort();
    EXPECT_EQ(names, (QStringList{"$(touch c)", "a;touch b", "d"}));

    // An empty name and a program that cannot be started are both reported through the return
    // value.
    EXPECT_FALSE(RunProgramCommand("", ""));
    EXPECT_FALSE(RunProgramCommand(dir.filePath("no-such-program"), ""));
}

// Command interpreters and starters of other programs never start from catalogue data, whatever their
// spelling; ordinary programs are left to the user's yes.
TEST(IsShellProgram, Table) {
    // Folder, case and an .EXE ending do not matter, but the rest of the name must match as a
    // whole: shx is not sh.
    const struct {
        const char *program;
        bool shell;
    } cases[] = {{"sh", true},          {"/bin/sh", true}, {"/usr/bin/bash", true},
                 {"dash", true},        {"SH.EXE", true},  {"env", true},
                 {"busybox", true},     {"xterm", true},   {"touch", false},
                 {"viewer.exe", false}, {"", false},       {"shx", false}};
    for (const auto &c : cases)
        EXPECT_EQ(IsShellProgram(QString::fromUtf8(c.program)), c.shell) << c.program;
    // The start itself refuses a shell, so a caller that never asked IsShellProgram is covered
    // too.
    EXPECT_FALSE(RunProgramCommand("sh", "-c true"));
}

// Only files inside the folders count, links followed to where they really are.
TEST(LiesInsideFolders, LinksAndParents) {
    QTemporaryDir root;
    ASSERT_TRUE(root.isValid());
    const QString cat = root.filePath("cat");
    ASSERT_TRUE(QDir().mkpath(cat + "/sub"));
    for (const QString &name : {cat + "/sub/a.pdf", root.filePath("outside.pdf")}) {
        QFile f(name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    // The link lies inside the folder but its target does not, so comparing the paths as written
    // would accept it.
    ASSERT_TRUE(QFile::link(root.filePath("outside.pdf"), cat + "/link.pdf"));
    EXPECT_TRUE(LiesInsideFolders(cat + "/sub/a.pdf", {cat}));
    // A path with .. counts by where it ends up, and an empty entry in the list does not keep the
    // next folder from matching.
    EXPECT_TRUE(LiesInsideFolders(cat + "/sub/../sub/a.pdf", {QString(), cat}));
    EXPECT_FALSE(LiesInsideFolders(cat + "/../outside.pdf", {cat}));
    EXPECT_FALSE(LiesInsideFolders(cat + "/link.pdf", {cat}));
    EXPECT_FALSE(LiesInsideFolders(cat + "/sub", {cat})); // a folder is no document
    EXPECT_FALSE(LiesInsideFolders(root.filePath("cat2/x.pdf"), {cat}));
    // With no folders given, nothing is inside.
    EXPECT_FALSE(LiesInsideFolders(cat + "/sub/a.pdf", {}));
}

// A file of the catalogue that the desktop would run when opened (an executable, a launcher, a script)
// goes to the opener only after the user's yes, as a program does; a plain document goes at once.
TEST(CheckCatalogueCommand, FilesThatRunWhenOpenedAreAskedFor) {
    QTemporaryDir cat;
    ASSERT_TRUE(cat.isValid());
    // Either sign is enough to ask: notes.txt has only the execute bit, setup.desktop and tool.py
    // only their names.
    const struct {
        const char *name;
        bool executable;
        bool asks;
    } cases[] = {{"manual.pdf", false, false}, {"run.sh", true, true},   {"setup.desktop", false, true},
                 {"notes.txt", true, true},    {"tool.py", false, true}, {"page.html", false, false}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        const QString path = cat.filePath(QString::fromUtf8(c.name));
        {
            QFile f(path);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            // Every file gets the same script text, even manual.pdf, which must pass without a
            // question; the contents alone do not make a file count as a script.
            f.write("#!/bin/sh\necho\n");
        }
        if (c.executable)
            QFile::setPermissions(path, QFile::permissions(path) | QFile::ExeOwner);
        for (const int answer : {IDNO, IDYES}) {
            // A new recorder for each answer, so the count of boxes starts at zero.
            MessageBoxRecorder boxes;
            boxes.setAnswers({answer});
            // The empty program marks the path as a document to open.
            const CatalogueCommand check = CheckCatalogueCommand({}, path, {cat.path()});
            EXPECT_EQ(boxes.texts().size(), c.asks ? 1 : 0);
            if (c.asks) {
                // value(0) gives an empty text if no box was shown; the count check above does not
                // end the test, so indexing could run past the end.
                EXPECT_TRUE(boxes.texts().value(0).contains(path)) << boxes.texts().value(0).toStdString();
                EXPECT_EQ(check, answer == IDYES ? CatalogueCommand::Allowed : CatalogueCommand::Declined);
            } else {
                EXPECT_EQ(check, CatalogueCommand::Allowed);
            }
        }
    }
}

// What the catalogue asks to run is run only by the user's own choice: No is the default answer of both
// questions (Enter started the program before).
TEST(CheckCatalogueCommand, NoIsTheDefaultAnswer) {
    QTemporaryDir cat;
    ASSERT_TRUE(cat.isValid());
    const QString script = cat.filePath(QStringLiteral("run.sh"));
    {
        QFile f(script);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho\n");
    }
    QFile::setPermissions(script, QFile::permissions(script) | QFile::ExeOwner);
    // A given program leads to the first question, an empty one with an executable file as its
    // document to the second.
    const struct {
        const char *question;
        QString program, arguments;
    } cases[] = {{"Start it?", QStringLiteral("/usr/bin/true"), QStringLiteral("--version")},
                 {"Open it?", QString(), script}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.question);
        MessageBoxRecorder boxes;
        boxes.setAnswers({IDNO});
        EXPECT_EQ(CheckCatalogueCommand(c.program, c.arguments, {cat.path()}), CatalogueCommand::Declined);
        // Ends the test if no box was shown, since the lines below index the first one.
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].endsWith(QLatin1String(c.question))) << boxes.texts()[0].toStdString();
        // No is the second button of a Yes/No box. Masking with both flags also fails a type that
        // has the two set together, which a test for MB_DEFBUTTON2 alone would accept.
        EXPECT_EQ(boxes.types()[0] & (MB_DEFBUTTON2 | MB_DEFBUTTON3), MB_DEFBUTTON2);
    }
}

} // namespace
