/*
 * Checks the HTML order pages that WriteRequestForm makes from the template REQFORM.HTM and the
 * open shopping list. A test writes the template into the list folder, makes a list, adds parts
 * and lines, calls WriteRequestForm, then reads the pages back as raw bytes. The list has to be
 * open before lines are added, and header fields have to be loaded before a value is put in them.
 * The tests cover the escaping of values, the split of lines over pages, and the messages shown
 * when the template is absent or unusable.
 */
#include "platform/message_box.h"
#include "shopping/header_fields.h"
#include "shopping/request_form.h"
#include "tests/shopping/shop_fixture.h"

namespace {

// The number of table rows decides how many list lines fit on one page. Init() and its opening
// brace each stand on a line of their own, the form that FailuresAreReported breaks on purpose.
QByteArray Template(int rows) {
    QByteArray t = "<html><head><script>\r\nfunction Init()\r\n{\r\n}\r\n</script></head>\r\n"
                   "<body onload=\"Init()\"><span id=pmrhead01></span>\r\n<table id=REQTABLE>\r\n";
    for (int i = 0; i < rows; ++i)
        t += "<tr><td id=PMR_LINENO></td><td id=PMR_PARTNO></td><td id=PMR_DESC></td></tr>\r\n";
    return t + "</table><span id=PMR_TOTALPRICE></span></body></html>"; // no final line end
}

class RequestFormTest : public ShopListTest {
protected:
    // The header fields are global and the base fixture does not free them, so they are released
    // here to keep one test's values out of the next.
    void TearDown() override {
        FreeHeaderFields();
        ShopListTest::TearDown();
    }
    // The file is closed when `f` goes out of scope, so the bytes are on disk before
    // WriteRequestForm reads them. A failed ASSERT leaves only this helper; the calling test goes
    // on.
    void Write(const QString &name, const QByteArray &bytes) {
        QFile f(folder + QLatin1Char('/') + name);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // Needs MakeList first, since AddLine writes to the open list. Numbers are padded to three
    // digits, P001 to P025 for n = 25. This overload hides the base fixture's Lines(), which reads
    // the list back.
    void Lines(int n) {
        for (int i = 1; i <= n; ++i) {
            const QString number = QStringLiteral("P%1").arg(i, 3, 10, QLatin1Char('0'));
            catalogue->Add(QStringLiteral("ABCD"), number, QStringLiteral("Bolt"));
            AddLine(QStringLiteral("ABCD"), number, 2);
        }
    }
    // A page that was not written comes back as an empty array, which is how the paging test
    // notices it.
    QByteArray Page(const QString &name) { return ReadAll(folder + QLatin1Char('/') + name); }
};

// A description that tries to end the string and the script, and a header value with markup.
TEST_F(RequestFormTest, HostileValuesStayInsideTheirLiterals) {
    Write(QStringLiteral("REQFORM.HTM"), Template(10));
    Write(QStringLiteral("REQFORM.TXT"), "FIELD 1 1 10 40 0 \"Ref\"");
    LoadHeaderFields(folder);
    MakeList(QStringLiteral("HTML1"));
    // The reference stays valid because a std::map does not move its elements, so Spec can still
    // be set through it.
    ShopPart &p = catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("X1"),
                                 QStringLiteral("Say \"hi\" \\ </script><script>alert(1)</script>"));
    // The description and Spec share one cell, joined by a space, and the line break has to come
    // out as the two characters \n, because a raw one would end the script string.
    p.Spec = QStringLiteral("two\nlines");
    AddLine(QStringLiteral("ABCD"), QStringLiteral("X1"), 3);
    (*HeaderFields)[0]->Value = QStringLiteral("<b>R&D</b>");
    int pages = 0;
    ASSERT_EQ(WriteRequestForm(pages), 1);
    EXPECT_EQ(pages, 1);
    // Two escapings are expected. The header value is assigned to innerHTML, so its markup becomes
    // entities: <b> turns into &lt;b&gt;. Column values are assigned to innerText from script
    // strings, so a quote gets a backslash, a backslash is doubled and < becomes \x3C, which keeps
    // </script> from closing the script block. The total is padded on the left to eight
    // characters.
    const QByteArray expected =
        "<html><head><script>\r\nfunction Init()\r\n{\r\n"
        "  pmrhead01.innerHTML=\"&lt;b&gt;R&amp;D&lt;/b&gt;\"\r\n"
        "  var cell;\r\n  var nbRows;\r\n  var nbCells;\r\n"
        "  var reqlineno = new Array(\"1\");\r\n"
        "  var manuf = new Array(\"ABCD\");\r\n"
        "  var partnos = new Array(\"X1\");\r\n"
        "  var qtyorder = new Array(\"3\");\r\n"
        "  var unitprice = new Array(\"0.00\");\r\n"
        "  var interno = new Array(\"\");\r\n"
        "  var comment = new Array(\"\");\r\n"
        "  var unitcost = new Array(\"0.00\");\r\n"
        "  var descspec = new Array(\"Say \\\"hi\\\" \\\\ \\x3C/script>\\x3Cscript>alert(1)\\x3C/script> "
        "two\\nlines\");\r\n"
        "  var ReqTable =document.getElementById('REQTABLE');\r\n\r\n"
        "  nbRows=1;\r\n"
        "  for(var i=0;i<nbRows; i++)\r\n  {\r\n    nbCells=reqtable.rows[i+1].cells.length;\r\n"
        "    for(var j=0; j < nbCells; j++)\r\n    {\r\n      cell=reqtable.rows[i+1].cells[j];\r\n"
        "      if ( cell.id == 'PMR_LINENO' )\r\n      {\r\n        cell.innerText=reqlineno[i];\r\n      "
        "}\r\n"
        "      if ( cell.id == 'PMR_MANUF' )\r\n      {\r\n        cell.innerText=manuf[i];\r\n      }\r\n"
        "      if ( cell.id == 'PMR_PARTNO' )\r\n      {\r\n        cell.innerText=partnos[i];\r\n      }\r\n"
        "      if ( cell.id == 'PMR_QTYORDER' )\r\n      {\r\n        cell.innerText=qtyorder[i];\r\n      "
        "}\r\n"
        "      if ( cell.id == 'PMR_UNITPRICE' )\r\n      {\r\n        cell.innerText=unitprice[i];\r\n      "
        "}\r\n"
        "      if ( cell.id == 'PMR_INTERNO' )\r\n      {\r\n        cell.innerText=interno[i];\r\n      "
        "}\r\n"
        "      if ( cell.id == 'PMR_COMMENT' )\r\n      {\r\n        cell.innerText=comment[i];\r\n      "
        "}\r\n"
        "      if ( cell.id == 'PMR_UNITCOST' )\r\n      {\r\n        cell.innerText=unitcost[i];\r\n      "
        "}\r\n"
        "      if ( cell.id == 'PMR_DESC' )\r\n      {\r\n        cell.innerText=descspec[i];\r\n      }\r\n"
        "     }\r\n   }\r\n"
        "  pmrtotalprice.innerHTML=\"    0.00\"\r\n"
        "}\r\n</script></head>\r\n";
    const QByteArray page = Page(QStringLiteral("HTML1.HTM"));
    // Only the start is compared, up to the end of the head; the body is the template's own text.
    EXPECT_EQ(page.left(expected.size()).toStdString(), expected.toStdString());
    // The template ends without a line end, so the final CR LF must have been added by the writer.
    EXPECT_TRUE(page.endsWith("</table><span id=PMR_TOTALPRICE></span></body></html>\r\n"));
}

// `rows` is the template's table size and `lines` the length of the list. `names` and `perPage`
// run in parallel, one entry per page, and `perPage` adds up to `lines`: 10 + 10 + 5 = 25.
struct PagingCase {
    int rows, lines;
    QStringList names;
    QList<int> perPage;
};

class RequestFormPaging : public RequestFormTest, public ::testing::WithParamInterface<PagingCase> {};

TEST_P(RequestFormPaging, PagesHoldRowsOfTheTemplate) {
    const PagingCase &c = GetParam();
    Write(QStringLiteral("REQFORM.HTM"), Template(c.rows));
    MakeList(QStringLiteral("ORD"));
    Lines(c.lines);
    int pages = 0;
    ASSERT_EQ(WriteRequestForm(pages), 1);
    // Fatal, because the loop below reads one file for each expected name.
    ASSERT_EQ(pages, c.names.size());
    // Number of the page's first line. Numbering runs on across pages, so with ten rows the second
    // page starts at 11.
    int first = 1;
    for (qsizetype k = 0; k < c.names.size(); ++k) {
        const QByteArray page = Page(c.names[k]);
        ASSERT_FALSE(page.isEmpty()) << c.names[k].toStdString();
        EXPECT_TRUE(page.contains("  nbRows=" + QByteArray::number(c.perPage[k]) + ";\r\n"));
        QByteArray numbers;
        // Builds the quoted list as the script holds it, with a comma before each number but the
        // first: "11","12" and so on to "20" for the second page.
        for (int i = first; i < first + c.perPage[k]; ++i)
            numbers += (i > first ? ",\"" : "\"") + QByteArray::number(i) + '"';
        EXPECT_TRUE(page.contains("  var reqlineno = new Array(" + numbers + ");")) << page.toStdString();
        // Totals run up to the page's last line: 2 x 0.00 each here, so check the label only.
        EXPECT_TRUE(page.contains("pmrtotalprice.innerHTML="));
        first += c.perPage[k];
    }
}

// 25 lines on 10 rows need three pages, named with -A, -B and -C. Exactly 10 lines fill one page
// without starting an empty second one, and a single page has no letter. Two lines on three rows
// give nbRows=2, not the template's 3.
INSTANTIATE_TEST_SUITE_P(
    Cases, RequestFormPaging,
    ::testing::Values(PagingCase{10, 25, {"ORD-A.HTM", "ORD-B.HTM", "ORD-C.HTM"}, {10, 10, 5}},
                      PagingCase{10, 10, {"ORD.HTM"}, {10}}, PagingCase{3, 2, {"ORD.HTM"}, {2}}));

TEST_F(RequestFormTest, FailuresAreReported) {
    MakeList(QStringLiteral("BAD"));
    Lines(1);
    MessageBoxRecorder boxes;
    int pages = 0;
    EXPECT_EQ(WriteRequestForm(pages), 0); // no template
    // The brace follows Init() on the same line, so no line consists of the function header alone
    // and the writer has no place to insert its code.
    Write(QStringLiteral("REQFORM.HTM"), "<script>\r\nfunction Init() {\r\n}\r\n");
    EXPECT_EQ(WriteRequestForm(pages), 0); // no Init() line of its own
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Can't open the file REQFORM.HTM")));
    EXPECT_TRUE(boxes.texts()[1].startsWith(QStringLiteral("Can not find the Init()")));
    // The count is 1 even though both calls failed, so success has to be read from the return
    // value.
    EXPECT_EQ(pages, 1);
}

} // namespace
