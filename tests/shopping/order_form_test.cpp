/*
 * Prints shopping lists to PDF files and reads them back with the Poppler command line tools to
 * check rows, page breaks, totals and status. The fixture replaces the program's print question
 * and printer with hooks that record the mode asked for and number the output files. A test writes
 * a form, makes a list, adds priced lines and calls PrintOpenList or BatchPrintLists; Pages,
 * PageText and Items then turn the PDF into values to compare. The layout parser is also tested
 * alone, without printing.
 */
#include "platform/message_box.h"
#include "shopping/header_fields.h"
#include "shopping/list_files.h"
#include "shopping/order_form.h"
#include "tests/shopping/shop_fixture.h"
#include "tools/mkcatalogue/demo_list_folder.h"

#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

namespace {

// A form of 10 rows: item, part number, a narrow description, quantity, price and total, and a
// STATUS header field.
const char *const kForm = "FIELD 10 10 10 20 0 \"Status\"\r\n"
                          "TEXT 10 20 12 \"ORDER FORM\"\r\n"
                          "LINEHOR 10 30 180 2\r\n"
                          "STARTLINE 40 INTERLINE 6 MAXLINES 10\r\n"
                          "ITEM 5 10 9\r\nPARTNO 20 30 9\r\nDESC 55 45 9\r\nQTY 105 15 9\r\n"
                          "PRICE 125 25 9\r\nTOTAL 155 30 9\r\nCOMMENT 190 20 9\r\n";

// Waits up to 30 seconds and returns standard output alone. A tool that cannot be started gives an
// empty string, which shows up as a failed check in the caller.
QString RunTool(const QString &program, const QStringList &args) {
    QProcess p;
    p.start(program, args);
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

int Pages(const QString &pdf) {
    const QRegularExpressionMatch m = QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)"))
                                          .match(RunTool(QStringLiteral("pdfinfo"), {pdf}));
    // -1 cannot be mistaken for a page count, so a missing PDF or tool fails the comparison.
    return m.hasMatch() ? m.captured(1).toInt() : -1;
}

// -f and -l name the same page, and the final dash sends the text to standard output. -layout
// keeps a printed row on one text line, which Items depends on.
QString PageText(const QString &pdf, int page) {
    return RunTool(QStringLiteral("pdftotext"),
                   {QStringLiteral("-layout"), QStringLiteral("-f"), QString::number(page),
                    QStringLiteral("-l"), QString::number(page), pdf, QStringLiteral("-")});
}

// The item numbers printed on a page (first column of each row).
QList<int> Items(const QString &text) {
    QList<int> items;
    // A row is a number, perhaps ABCD, then P and digits: "12 P012" gives 12. The optional part
    // lets one pattern read rows with or without the ABCD column. Continuation lines of a wrapped
    // text have no such start and are passed over.
    const QRegularExpression row(QStringLiteral("^\\s*(\\d+)\\s+(?:ABCD\\s+)?P\\d+"),
                                 QRegularExpression::MultilineOption);
    for (auto it = row.globalMatch(text); it.hasNext();)
        items << it.next().captured(1).toInt();
    return items;
}

// Both ends are included; a `from` above `to` gives an empty list.
QList<int> Range(int from, int to) {
    QList<int> out;
    for (int i = from; i <= to; ++i)
        out << i;
    return out;
}

class OrderFormTest : public ShopListTest {
protected:
    void SetUp() override {
        ShopListTest::SetUp();
        // Answers the print question with `confirm` and notes the mode. The two bool references
        // are left as the caller set them.
        program->confirmPrint = [this](QWidget *, int mode, bool &, bool &) {
            modes << mode;
            return confirm;
        };
        // Each request for the printer starts a new file, job1.pdf, then job2.pdf, so `jobs` tells
        // how many print runs got as far as asking for it.
        program->printer = [this]() -> QPrinter & {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setResolution(300);
            printer.setOutputFileName(Pdf(++jobs));
            return printer;
        };
    }
    void TearDown() override {
        FreeHeaderFields();
        ShopListTest::TearDown();
    }
    QString Pdf(int job) { return dir.filePath(QStringLiteral("job%1.pdf").arg(job)); }
    void WriteForm(const QByteArray &text) {
        QFile f(folder + QStringLiteral("/REQFORM.TXT"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
        // Closed before loading, so that the whole form is on disk when LoadHeaderFields reads the
        // folder.
        f.close();
        LoadHeaderFields(folder);
    }
    // Puts the part in the catalogue as well as on the list, so printing can find its description.
    // An empty `descr` stands for Bolt.
    void AddPriced(const QString &number, double qty, double price, const QString &descr = {},
                   const QString &comment = {}) {
        catalogue->Add(QStringLiteral("ABCD"), number, descr.isEmpty() ? QStringLiteral("Bolt") : descr);
        TShopListTable &l = *TabShopList;
        // Opened before the append and committed after it; the append belongs to this transaction.
        ShopListTransaction written;
        // The table has one shared record buffer. Clearing it keeps values of the previous line
        // out of fields not set below.
        l.ClearRecord();
        l.FACTNO.SetText(QStringLiteral("ABCD"));
        l.PCS_NO.SetText(number);
        l.QTY.value = qty;
        l.UPRICE.value = price;
        l.TODEL.SetText(QStringLiteral("F"));
        l.COMMENT.SetText(comment);
        ASSERT_EQ(l.put_recappend(), 1);
        ASSERT_TRUE(written.Commit()) << written.Why().toStdString();
    }
    QByteArray Header(const QString &list) { return ReadAll(folder + QLatin1Char('/') + list + ".HEA"); }

    QPrinter printer{QPrinter::HighResolution};
    QList<int> modes;
    // Set to false, it plays a user who cancels the print question.
    bool confirm = true;
    int jobs = 0;
};

TEST_F(OrderFormTest, LayoutRecordsTakeTheOffsetAndSwallowMissingNumbers) {
    OrderFormLayout l;
    l.Reset();
    // OFFSET shifts positions but not sizes: QTY at 5 moves to 15 and keeps its width of 15,
    // STARTLINE 30 becomes 50, and INTERLINE stays 4.
    ParseOrderFormLayout("OFFSET 10 20 QTY 5 15 9 STARTLINE 30 INTERLINE 4 LINEVER 1 2 3 4 "
                         "TEXT 1 1 8 \"Hello, world\" LOGO 0 0 30 12.7 \"logo.png\" MyCol 7 8 9 "
                         "PARTNOANDDESC 1 2 3 MAXLINES",
                         {QStringLiteral("Other"), QStringLiteral("MYCOL")}, l);
    EXPECT_EQ(l.Columns[SlotQty].X, 15);
    EXPECT_EQ(l.Columns[SlotQty].Width, 15);
    EXPECT_EQ(l.StartLine, 50);
    EXPECT_EQ(l.Interline, 4);
    ASSERT_EQ(l.Lines.size(), 1u);
    EXPECT_EQ(l.Lines[0].X2, 11);
    // LINEVER takes a start and a length: 2 plus 3, plus the offset of 20, is 25. X2 stays at 1
    // plus 10.
    EXPECT_EQ(l.Lines[0].Y2, 25);
    ASSERT_EQ(l.Texts.size(), 1u);
    EXPECT_EQ(l.Texts[0].Text, QStringLiteral("Hello, world"));
    ASSERT_EQ(l.Logos.size(), 1u);
    // The fraction is dropped, not rounded: 12.7 gives 12.
    EXPECT_EQ(l.Logos[0].Height, 12);
    EXPECT_EQ(l.Logos[0].File, QStringLiteral("logo.png"));
    // MyCol matches MYCOL in spite of its case. That is the second name passed in, hence slot
    // SlotFirstUser + 1, at 7 plus 10.
    EXPECT_EQ(l.Columns[SlotFirstUser + 1].X, 17);
    EXPECT_TRUE(l.PartNoAndDesc);
    // PARTNOANDDESC has no slot of its own: it sets the flag and puts its numbers into the
    // description's.
    EXPECT_EQ(l.Columns[SlotDesc].Width, 2);
    EXPECT_EQ(l.MaxLines, 0); // cut short by the end of the text
}

TEST_F(OrderFormTest, TwentyFiveLinesPrintOnThreePagesWithTheTotalsOnTheLast) {
    WriteForm(kForm);
    MakeList(QStringLiteral("ORDER1"));
    for (int i = 1; i <= 25; ++i)
        AddPriced(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 2, 1.5);
    // Reset after the lines are added, so the check below counts lookups made by printing alone.
    catalogue->partLookups = 0;
    PrintOpenList(nullptr);
    EXPECT_EQ(modes, QList<int>{3});
    // The lines' parts are asked for at once, not page by page and line by line.
    EXPECT_EQ(catalogue->batchLookups, 1);
    EXPECT_EQ(catalogue->partLookups, 0);
    ASSERT_EQ(jobs, 1);
    ASSERT_EQ(Pages(Pdf(1)), 3);
    const QString p1 = PageText(Pdf(1), 1), p3 = PageText(Pdf(1), 3);
    // MAXLINES 10 splits the 25 lines into 10, 10 and 5.
    EXPECT_EQ(Items(p1), Range(1, 10));
    EXPECT_EQ(Items(PageText(Pdf(1), 2)), Range(11, 20));
    EXPECT_EQ(Items(p3), Range(21, 25));
    EXPECT_TRUE(p1.contains(QStringLiteral("ORDER FORM")));
    EXPECT_FALSE(p1.contains(QStringLiteral("75.00")));
    // 25 lines of 2 pieces at 1.50 make 75.00, expected on the last page and not on the first.
    EXPECT_TRUE(p3.contains(QStringLiteral("75.00"))) << p3.toStdString();
    // The status field reads CLOSED from the second page on and in the header file.
    EXPECT_FALSE(p1.contains(QStringLiteral("CLOSED")));
    EXPECT_TRUE(p3.contains(QStringLiteral("CLOSED")));
    EXPECT_TRUE(Header(QStringLiteral("ORDER1")).contains("Status\tCLOSED"));
}

TEST_F(OrderFormTest, LongDescriptionWrapsAndMovesToTheNextPageFromTheLastRow) {
    WriteForm(kForm);
    MakeList(QStringLiteral("WRAP"));
    for (int i = 1; i <= 9; ++i)
        AddPriced(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 1, 1);
    // Nine short lines leave one row free. This description needs more than one row in its column
    // of 45, so the whole item moves to page 2 instead of being split.
    AddPriced(QStringLiteral("P010"), 1, 1,
              QStringLiteral("Hexagon head bolt with flange and serrated washer face"));
    PrintOpenList(nullptr);
    ASSERT_EQ(Pages(Pdf(1)), 2);
    EXPECT_EQ(Items(PageText(Pdf(1), 1)), Range(1, 9));
    const QString p2 = PageText(Pdf(1), 2);
    EXPECT_EQ(Items(p2), QList<int>{10});
    const QStringList lines = p2.split(QLatin1Char('\n'));
    // QStringList::indexOf matches a pattern against the whole string, so the .* on both sides is
    // needed to find a word within the row.
    const qsizetype first = lines.indexOf(QRegularExpression(QStringLiteral(".*Hexagon.*")));
    ASSERT_GE(first, 0) << p2.toStdString();
    EXPECT_FALSE(lines[first].contains(QStringLiteral("washer")));
    EXPECT_TRUE(p2.contains(QStringLiteral("washer face")));
}

TEST_F(OrderFormTest, EmptyListAndCancelPrintNothing) {
    WriteForm(kForm);
    MakeList(QStringLiteral("EMPTY"));
    MessageBoxRecorder boxes;
    PrintOpenList(nullptr);
    EXPECT_EQ(boxes.texts(), QStringList{QStringLiteral("The List is empty")});
    // An empty list is turned away before the print question is asked.
    EXPECT_TRUE(modes.isEmpty());
    AddPriced(QStringLiteral("P1"), 1, 1);
    confirm = false;
    PrintOpenList(nullptr);
    // Covers both attempts: neither the empty list nor the cancelled one asked for a printer.
    EXPECT_EQ(jobs, 0);
}

TEST_F(OrderFormTest, BatchPrintNumbersEachListAndSkipsClosedOnes) {
    WriteForm(kForm);
    // A dot in a list name stays; only the final extension goes.
    const QStringList names{QStringLiteral("A.1"), QStringLiteral("B"), QStringLiteral("C")};
    // Different counts tell the lists apart in the PDFs: at 10 each, A.1 totals 40.00 and C 60.00,
    // while B with its five lines must not appear.
    const int counts[] = {4, 5, 6};
    for (int n = 0; n < 3; ++n) {
        MakeList(names[n]);
        for (int i = 1; i <= counts[n]; ++i)
            AddPriced(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 1, 10);
    }
    CloseShoppingList();
    QFile closed(folder + QStringLiteral("/B.HEA"));
    ASSERT_TRUE(closed.open(QIODevice::WriteOnly));
    // Field name and value differ in case from the form's Status and the printed CLOSED, and the
    // list must still count as closed.
    closed.write("ASSEMBLIES\r\nHEADER\r\nSTATUS\tclosed\r\n");
    closed.close();
    MessageBoxRecorder boxes;
    BatchPrintLists(nullptr);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    ASSERT_EQ(jobs, 2);
    EXPECT_EQ(Items(PageText(Pdf(1), 1)), Range(1, 4));
    EXPECT_TRUE(PageText(Pdf(1), 1).contains(QStringLiteral("40.00")));
    // Item numbers start again at 1 for each list.
    EXPECT_EQ(Items(PageText(Pdf(2), 1)), Range(1, 6));
    EXPECT_TRUE(PageText(Pdf(2), 1).contains(QStringLiteral("60.00")));
    EXPECT_TRUE(Header(QStringLiteral("A.1")).contains("Status\tCLOSED"));
    // Printed lists are closed now: a second run prints nothing.
    BatchPrintLists(nullptr);
    EXPECT_EQ(jobs, 2);
}

TEST_F(OrderFormTest, PlainListWithoutTemplate) {
    // No form is written, so the list prints in the built-in layout.
    MakeList(QStringLiteral("PLAIN"));
    for (int i = 1; i <= 120; ++i)
        AddPriced(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), 3, 1, {},
                  i == 2 ? QStringLiteral("Deliver to gate 4") : QString());
    ShopSettings().PrintInterno = true;
    catalogue->partLookups = 0;
    PrintOpenList(nullptr);
    EXPECT_EQ(modes, QList<int>{2});
    EXPECT_EQ(catalogue->batchLookups, 1);
    EXPECT_EQ(catalogue->partLookups, 0);
    const int pages = Pages(Pdf(1));
    // The exact page count is left open. Collecting the items of all pages below proves that none
    // of the 120 is lost, repeated or out of order.
    ASSERT_GE(pages, 2);
    const QString p1 = PageText(Pdf(1), 1);
    EXPECT_TRUE(p1.contains(QStringLiteral("List No : PLAIN")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Deliver to gate 4")));
    EXPECT_TRUE(p1.contains(QStringLiteral("Description")));
    QList<int> all;
    for (int p = 1; p <= pages; ++p)
        all += Items(PageText(Pdf(1), p));
    EXPECT_EQ(all, Range(1, 120));
}

// The sample catalogue's form: it parses, draws its logo and prints every line with the total.
TEST_F(OrderFormTest, SampleFolderFormPrints) {
    QString error;
    ASSERT_TRUE(WriteDemoListFolder(folder, &error)) << error.toStdString();
    LoadHeaderFields(folder);
    MakeList(QStringLiteral("DEMO1"));
    ReadHeaderFile();
    // Quantities run 2, 3, 4, 1 and repeat: eight rounds of 10 plus 2, 3 and 4 make 89 pieces, and
    // 89 times 2.50 is the 222.50 expected on page 2.
    for (int i = 1; i <= 35; ++i)
        AddPriced(QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0')), i % 4 + 1, 2.5, {},
                  i == 3 ? QStringLiteral("Urgent, needed for the overhaul next week") : QString());
    PrintOpenList(nullptr);
    ASSERT_EQ(Pages(Pdf(1)), 2);
    const QString p1 = PageText(Pdf(1), 1), p2 = PageText(Pdf(1), 2);
    EXPECT_TRUE(p1.contains(QStringLiteral("SPARE PARTS ORDER")));
    EXPECT_TRUE(p1.contains(QStringLiteral("DEMO1")));
    EXPECT_TRUE(p2.contains(QStringLiteral("CLOSED")));
    EXPECT_TRUE(p2.contains(QStringLiteral("222.50"))) << p2.toStdString();
    QList<int> all = Items(p1) + Items(p2);
    EXPECT_EQ(all, Range(1, 35));
    // pdfimages lists each embedded picture with its type, so the word "image" shows that the logo
    // was drawn.
    EXPECT_TRUE(RunTool(QStringLiteral("pdfimages"), {QStringLiteral("-list"), Pdf(1)})
                    .contains(QStringLiteral("image")));
}

} // namespace
