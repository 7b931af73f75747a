// The readers of outside bytes (the ".HEA" file, CSV imports) on a mutated corpus: nothing crashes
// or reads out of bounds, and what comes back stays within its limits.
#include "tests/shopping/shop_fixture.h"

#include "platform/message_box.h"
#include "shopping/csv_import.h"
#include "shopping/header_fields.h"
#include "shopping/list_export.h"
#include "shopping/list_files.h"
#include "shopping/list_mail.h"
#include "shopping/order_form.h"
#include "shopping/request_form.h"

#include <QPrinter>

#include <random>

namespace {

// Works on its own copy and makes one to eight random edits: overwrite a byte, remove a few,
// insert a run, or cut the tail off.
QByteArray Mutate(QByteArray bytes, std::mt19937 &rng) {
    std::uniform_int_distribution<int> byte(0, 255);
    const int edits = 1 + int(rng() % 8);
    // The empty check protects the modulo below, which would divide by zero once a removal or a
    // cut has left no bytes.
    for (int i = 0; i < edits && !bytes.isEmpty(); ++i) {
        const qsizetype at = qsizetype(rng() % quint32(bytes.size()));
        switch (rng() % 4) {
        case 0:
            bytes[at] = char(byte(rng));
            break;
        case 1:
            // Removes 0 to 15 bytes; QByteArray clips a count that runs past the end.
            bytes.remove(at, qsizetype(rng() % 16));
            break;
        case 2:
            // A run of up to 299 equal bytes is long enough to exceed the 30, 80 and 255 limits
            // the tests check.
            bytes.insert(at, QByteArray(int(rng() % 300), char(byte(rng))));
            break;
        default:
            bytes.truncate(at);
            break;
        }
    }
    return bytes;
}

class MutatedFiles : public ShopListTest {};

TEST_F(MutatedFiles, HeaderReaderAndCsvParserSurvive) {
    MakeList(QStringLiteral("fuzz"));
    const QByteArray hea =
        "REPAIR\r\nASSEMBLIES\r\nABCD\tA7\tM2\t\r\nHEADER\r\nOrder\tL1\r\nWhen\t2020/01/01\r\n"
        "Currency\tUSD\r\n";
    const QByteArray csv = "P1,2\r\nP2,,7\rP3\n\n x.y , 3.5 ,z\r\n";
    // A fixed seed makes a failure repeatable. The generator runs on from round to round, so
    // reaching round 200 means going through the rounds before it.
    std::mt19937 rng(35);
    for (int round = 0; round < 400; ++round) {
        // Fresh fields each round, so damage read in one round does not carry into the next. Form
        // and header file are both mutated and need not agree.
        HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields(
            Mutate("FIELD 0 0 0 12 1 \"Order|REQNO\" FIELD 0 0 0 10 0 \"When|DATE\" OFFSET 1 2 "
                   "FIELD 0 0 0 3 0 \"Currency|USD\"",
                   rng)));
        // The name must match the open list, fuzz, for ReadHeaderFile to pick it up; opening for
        // writing drops the previous round's bytes.
        QFile f(folder + QStringLiteral("/fuzz.HEA"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Mutate(hea, rng));
        f.close();
        ReadHeaderFile();
        // Checked after the header file was read as well, so neither the form nor the file may
        // push a field over its limits.
        for (const auto &h : *HeaderFields) {
            ASSERT_LE(h->MaxLen, 80);
            ASSERT_LE(h->Label.size(), 30);
        }
        // The 10 passed in is the longest part number allowed back. Lines without a part must have
        // been dropped, and quantities must be finite and not negative.
        for (const CsvImportLine &l : ParseCsvImport(Mutate(csv, rng), 10)) {
            ASSERT_FALSE(l.Part.isEmpty());
            ASSERT_LE(l.Part.size(), 10);
            ASSERT_GE(l.Quantity, 0.0);
            ASSERT_TRUE(std::isfinite(l.Quantity));
        }
    }
    // HeaderFields is a global that outlives the test, and this fixture has no TearDown of its own
    // to release it.
    FreeHeaderFields();
}

// The site's templates: the form layout, the HTML and XML templates and the mail set-up.
TEST_F(MutatedFiles, TemplateReadersSurvive) {
    MakeList(QStringLiteral("tmpl"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"), QStringLiteral("Bolt \"x\""));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 2, QStringLiteral("c"));
    const QByteArray layout = "OFFSET 1 2 LINEHOR 1 2 3 4 TEXT 1 2 9 \"Hi\" LOGO 1 2 3 4 \"l.png\" "
                              "STARTLINE 5 INTERLINE 4 MAXLINES 9 ITEM 1 2 3 PARTNOANDDESC 1 2 3 User1 1 2 3";
    const QByteArray htm = "<script>\r\nfunction Init()\r\n{\r\n}\r\n<td id=PMR_PARTNO>pmrhead01 "
                           "PMR_TOTALCOST PMR_TOTALPRICE User1\r\n";
    const QByteArray xml = "<a>%%USERID %%SHOPNAME\n %%SHOPLINE<r>%%PARTNO%%QUANTITY%x%%COMMENT%</r>\n</a>\n";
    const QByteArray mail = "a\r\nb\r\nc\r\nd\r\n%s %n\r\n%%1 %%00002 %%123456 %%\r\n";
    // One field, left unmutated, gives %%1 something to refer to while the larger numbers have no
    // field.
    HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields("FIELD 0 0 9 9 0 \"A\""));
    MessageBoxRecorder boxes;
    std::mt19937 rng(36);
    for (int round = 0; round < 300; ++round) {
        // A new, reset layout each round keeps the texts of earlier rounds out of the length
        // check.
        OrderFormLayout l;
        l.Reset();
        ParseOrderFormLayout(Mutate(layout, rng), {QStringLiteral("User1")}, l);
        for (const TOrderFormText &t : l.Texts)
            ASSERT_LE(t.Text.size(), 255);
        QFile f(folder + QStringLiteral("/REQFORM.HTM"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(Mutate(htm, rng));
        f.close();
        int pages = 0;
        WriteRequestForm(pages);
        // Even a template cut down to nothing must yield at least one page.
        ASSERT_GE(pages, 1);
        bool found = false;
        // The result and `found` are not checked; the call just has to return on damaged input.
        FillShopListXml(Mutate(xml, rng), QStringLiteral("U"), QStringLiteral("N"), {XmlListLine{}}, found);
        const QByteArray text = Mutate(mail, rng);
        qsizetype cursor = 0;
        QByteArray line;
        // The cursor may reach the end but not pass it. It must also move on with each call, or
        // this loop would not finish.
        while (NextTextLine(text, cursor, line))
            ASSERT_LE(cursor, text.size());
        // Latin-1 turns each byte into one character, so no mutated byte is lost on the way in.
        ReplaceHeaderReferences(QString::fromLatin1(text));
    }
    FreeHeaderFields();
}

TEST_F(MutatedFiles, MutatedFormLayoutsPrint) {
    MakeList(QStringLiteral("prn"));
    // Four lines against MAXLINES 2 make an undamaged layout run over more than one page, and the
    // long texts have narrow columns to wrap in.
    for (int i = 0; i < 4; ++i) {
        catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i),
                       QStringLiteral("Long bolt with a nut"));
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P%1").arg(i), 2,
                QStringLiteral("a long comment here"));
    }
    const QByteArray layout = "STARTLINE 5 INTERLINE 4 MAXLINES 2 ITEM 1 9 9 DESC 10 15 9 COMMENT 30 9 8 "
                              "TOTAL 40 9 9 LINEHOR 1 2 3 4 TEXT 1 2 9 \"Hi\"";
    QPrinter printer(QPrinter::HighResolution);
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setResolution(150);
    printer.setOutputFileName(dir.filePath(QStringLiteral("fuzz.pdf")));
    std::mt19937 rng(37);
    for (int round = 0; round < 40; ++round) {
        OrderFormLayout l;
        l.Reset();
        // Set by hand because the layout comes from memory here, not from a form file in the
        // folder.
        l.HasTemplate = true;
        ParseOrderFormLayout(Mutate(layout, rng), {}, l);
        // Printing has to report success whatever the mutation left of the layout. Each round
        // writes to the same PDF.
        ASSERT_TRUE(PrintOrderForm(printer, l, QStringLiteral("prn")));
    }
}

} // namespace
