// The memo document on a catalogue of both back ends: which format a memo opens in, what a save writes
// (the exact bytes and the ISTEXT flag), and that a save never writes into another row.
#include "textedit/pel_text_doc.h"
#include "textedit/rtf_codec.h"

#include "data/tables/part_table.h"
#include "platform/message_box.h"
#include "tests/data/tables1_catalogue.h"
#define PELMORA_QSTRING_PRINTTO // tables1_catalogue.h has it
#include "tests/textedit/test_app.h"
#include "util/load_text.h"

#include <QTextCursor>
#include <QTextDocument>

namespace {

// Runs each test against a catalogue built for it. MakeParts fills the rows and opens the shared
// part table, Seek moves that table to a part, and OpenDoc opens the memo of the part it stands
// on, so the calls must come in this order. Stored reads the row back with its own query,
// independent of where the part table stands.
class MemoDocument : public T1BackendTest {
protected:
    // A catalogue with one language and the parts given as (number, ISTEXT, memo; a null memo for NULL).
    void MakeParts(const QList<std::tuple<QString, QString, QVariant>> &parts) {
        // A skip or a failed assertion leaves only this helper, not the calling test. So each test
        // checks HasFatalFailure() and IsSkipped() right after the call; without that it would go
        // on with a null pcs.
        if (GetParam() == T1Backend::Postgres && T1PgConnInfo().isEmpty())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        CatalogueShape shape;
        shape.dict = false;
        ASSERT_TRUE(Prepare(shape));
        for (const auto &[number, flag, memo] : parts) {
            QVariantList row = {QStringLiteral("BRVK"), number, QStringLiteral("00001")};
            // Pads the row with null strings to 13 values, so that the flag and the memo become
            // the fourteenth and fifteenth.
            while (row.size() < 13)
                row << QString();
            row << flag << memo;
            ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), row));
        }
        ASSERT_TRUE(cat->Open());
        SetDataLanguages({});
        pcs = std::make_unique<TPartTable>();
        ASSERT_EQ(pcs->Open(0, 0, 0), 1);
    }

    void Seek(const QString &number) {
        // The key is the first two values of the row joined by a tab, so the prefix must match the
        // one MakeParts inserts.
        ASSERT_EQ(pcs->dbseek(QStringLiteral("BRVK\t") + number, 0, 0), 1);
        ASSERT_TRUE(pcs->ReadRecord());
    }

    std::unique_ptr<CPelTextDoc> OpenDoc(bool editRight) {
        // The document takes its arguments from this global. It is reset first so that nothing set
        // for an earlier document carries over. The part table goes in as a plain pointer and
        // stays owned by the fixture.
        TextEditRequest = {};
        TextEditRequest.EditRight = editRight;
        TextEditRequest.PartTable = pcs.get();
        auto doc = std::make_unique<CPelTextDoc>();
        doc->OnOpenDocument(QStringLiteral("title"));
        return doc;
    }

    // The stored flag and memo of a part, read on the setup connection.
    std::pair<QString, QByteArray> Stored(const QString &number) {
        QSqlQuery q(cat->Db());
        q.prepare(QStringLiteral("SELECT ISTEXT, BTEXT FROM %1 WHERE PCS_NO = ?").arg(cat->Qualified("PCS")));
        q.addBindValue(number);
        // A missing row gives an empty flag, which differs from the "T" or "F" of a row that
        // exists.
        if (!q.exec() || !q.next())
            return {};
        // A NULL memo and an empty one both become an empty byte array here, so comparisons with
        // QByteArray() do not tell them apart.
        return {q.value(0).toString(), q.value(1).toByteArray()};
    }

    std::unique_ptr<TPartTable> pcs;
};

struct FormatCase {
    const char *flag;
    QVariant memo;
    int type;
    const char *text;
};

// The load-format rule: no text or an empty memo opens formatted and empty; one byte opens as plain text;
// "{\" opens as RTF, anything else as plain text.
TEST_P(MemoDocument, LoadFormatRule) {
    // The flag is looked at before the bytes: with "F" even a valid RTF memo opens empty. Two
    // bytes "{\" are enough for RTF, while "{x}" and "\{" fail that test and stay plain text. The
    // byte 0xE9 is read through the Windows code page as é.
    const QList<FormatCase> cases = {
        {"F", QByteArray("{\\rtf1 ignored}"), TextDocFormatted, ""},
        {"T", QVariant(QMetaType(QMetaType::QByteArray)), TextDocFormatted, ""},
        {"T", QByteArray(""), TextDocFormatted, ""},
        {"T", QByteArray("x"), TextDocPlain, "x"},
        {"T", QByteArray("{\\rtf1\\ansi caf\\'e9\\par}"), TextDocFormatted, "caf\u00e9"},
        {"T", QByteArray("{\\"), TextDocFormatted, ""},
        {"T", QByteArray("{x} caf\xe9"), TextDocPlain, "{x} caf\u00e9"},
        {"T", QByteArray("\\{rtf"), TextDocPlain, "\\{rtf"},
    };
    QList<std::tuple<QString, QString, QVariant>> parts;
    for (int i = 0; i < cases.size(); ++i)
        parts.append({QStringLiteral("P%1").arg(i), QString::fromLatin1(cases[i].flag), cases[i].memo});
    MakeParts(parts);
    if (HasFatalFailure() || IsSkipped())
        return;
    for (int i = 0; i < cases.size(); ++i) {
        Seek(QStringLiteral("P%1").arg(i));
        auto doc = OpenDoc(true);
        EXPECT_EQ(doc->CurrentType(), cases[i].type) << "case " << i;
        EXPECT_EQ(doc->LoadedType(), cases[i].type) << "case " << i;
        EXPECT_EQ(doc->Document()->toPlainText(), QString::fromUtf8(cases[i].text)) << "case " << i;
        // Loading fills the document, which must not count as a change by the user.
        EXPECT_FALSE(doc->IsModified());
    }
}

TEST_P(MemoDocument, SaveWritesTheExactBytesAndTheFlag) {
    MakeParts({{QStringLiteral("A"), QStringLiteral("F"), QVariant()},
               {QStringLiteral("B"), QStringLiteral("F"), QVariant()}});
    if (HasFatalFailure() || IsSkipped())
        return;
    Seek(QStringLiteral("A"));
    auto doc = OpenDoc(true);
    QTextCursor c(doc->Document());
    QTextCharFormat bold = CPelTextDoc::DefaultCharFormat(false);
    bold.setFontWeight(QFont::Bold);
    c.insertText(QStringLiteral("Fit \u00e9"), bold);
    c.insertText(QStringLiteral(" \u0416"), CPelTextDoc::DefaultCharFormat(false));
    ASSERT_TRUE(doc->IsModified());
    Seek(QStringLiteral("B")); // the shared table moved on meanwhile
    MessageBoxRecorder boxes;
    ASSERT_TRUE(doc->DoSave()) << boxes.texts().join('\n').toStdString();
    EXPECT_FALSE(doc->IsModified());
    const QByteArray expected = WriteRtf(*doc->Document()).bytes;
    // Pins the bytes themselves, since the comparison with WriteRtf below would also pass if both
    // were wrong. Of the two blanks after \b0 the first ends the control word and the second is
    // text. U+0416 is 1046 in decimal, followed by its fallback "?".
    EXPECT_TRUE(expected.contains("\\b Fit \\'e9\\b0  \\u1046?")) << expected.toStdString();
    EXPECT_EQ(Stored(QStringLiteral("A")), std::make_pair(QStringLiteral("T"), expected));
    // Part B was the current record during the save, so a write to the current record would show
    // up here.
    EXPECT_EQ(Stored(QStringLiteral("B")), std::make_pair(QStringLiteral("F"), QByteArray()));

    // As plain text: characters outside the code page become "?" and the user is told.
    doc->OnPlainText();
    EXPECT_EQ(doc->CurrentType(), TextDocPlain);
    ASSERT_TRUE(doc->DoSave());
    // é has a byte in the code page and stays; only the Cyrillic letter is replaced.
    EXPECT_EQ(Stored(QStringLiteral("A")).second, QByteArray("Fit \xe9 ?"));
    // The recorder has been running since before the first save, so a count of one also shows that
    // the RTF save raised no message.
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], LoadText(48062).arg(1));
    Seek(QStringLiteral("A"));
    EXPECT_EQ(OpenDoc(true)->CurrentType(), TextDocPlain);

    // Everything deleted: an empty memo and "F".
    doc->Document()->clear();
    // Set by hand, so that the save does not depend on clear() raising the flag.
    doc->SetModified(true);
    ASSERT_TRUE(doc->DoSave());
    EXPECT_EQ(Stored(QStringLiteral("A")), std::make_pair(QStringLiteral("F"), QByteArray()));
}

TEST_P(MemoDocument, SaveStopsWhenTheRowIsGone) {
    MakeParts({{QStringLiteral("A"), QStringLiteral("T"), QByteArray("old")},
               {QStringLiteral("B"), QStringLiteral("T"), QByteArray("keep")}});
    if (HasFatalFailure() || IsSkipped())
        return;
    Seek(QStringLiteral("A"));
    auto doc = OpenDoc(true);
    QTextCursor(doc->Document()).insertText(QStringLiteral("new "));
    Seek(QStringLiteral("A"));
    ASSERT_EQ(pcs->recdelete(), 1); // another program removed the part meanwhile
    // Leaves the table on a part that still exists. A save that wrote to the current record would
    // overwrite "keep".
    Seek(QStringLiteral("B"));
    MessageBoxRecorder boxes;
    EXPECT_FALSE(doc->DoSave());
    // The document stays modified after a failed save, so the user's text still counts as unsaved.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0], LoadText(48060));
    EXPECT_EQ(Stored(QStringLiteral("B")), std::make_pair(QStringLiteral("T"), QByteArray("keep")));
}

TEST_P(MemoDocument, PicturesAreDroppedOnlyWhenTheUserAgrees) {
    const QByteArray memo("{\\rtf1 before{\\pict\\wmetafile8 0102}after\\par}");
    MakeParts({{QStringLiteral("A"), QStringLiteral("T"), memo}});
    if (HasFatalFailure() || IsSkipped())
        return;
    Seek(QStringLiteral("A"));
    auto doc = OpenDoc(true);
    QTextCursor(doc->Document()).insertText(QStringLiteral("new "));
    MessageBoxRecorder boxes;
    // One answer for each of the two saves: the first is refused, the second goes ahead.
    boxes.setAnswers({IDNO, IDYES});
    EXPECT_FALSE(doc->DoSave());
    EXPECT_TRUE(doc->IsModified());
    // After "no" the row still holds the old bytes, picture included.
    EXPECT_EQ(Stored(QStringLiteral("A")).second, memo);
    EXPECT_TRUE(doc->DoSave());
    // Both saves ask the same question with a count of 1, so the refused save left the placeholder
    // in the document.
    EXPECT_EQ(boxes.texts(), QStringList(2, LoadText(48061).arg(1)));
    Seek(QStringLiteral("A"));
    EXPECT_EQ(OpenDoc(true)->Document()->toPlainText(), QStringLiteral("new beforeafter"));
}

TEST_P(MemoDocument, WithoutTheEditRightNothingIsWritten) {
    MakeParts({{QStringLiteral("A"), QStringLiteral("T"), QByteArray("old")}});
    if (HasFatalFailure() || IsSkipped())
        return;
    Seek(QStringLiteral("A"));
    auto doc = OpenDoc(false);
    QTextCursor(doc->Document()).insertText(QStringLiteral("changed "));
    doc->OnPlainText();
    EXPECT_EQ(doc->CurrentType(), TextDocPlain); // it was plain already
    // The save reports success although it wrote nothing; only the stored bytes below show that
    // the change was held back.
    EXPECT_TRUE(doc->DoSave());
    EXPECT_EQ(Stored(QStringLiteral("A")).second, QByteArray("old"));
}

INSTANTIATE_TEST_SUITE_P(Backends, MemoDocument, ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                         T1Name);

} // namespace
