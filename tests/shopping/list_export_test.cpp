/*
 * Checks the two exports of a shopping list: the XML file filled from a site template, and the
 * workbook. One test calls the template filler directly on bytes, while the others build a list
 * and a catalogue through the fixture, open the dialog on them and compare what lands on disk. The
 * dialog's lines feed the XML export, so edits in the grid count even before a save. Folder choice
 * and message boxes are intercepted, which lets a test steer the export and read what it reported.
 * The workbook is read back by a separate Python process, so the check does not depend on the code
 * that wrote it.
 */
#include "platform/message_box.h"
#include "platform/profile.h"
#include "shopping/list_export.h"
#include "shopping/shopping_list_dlg.h"
#include "tests/shopping/shop_fixture.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>

#include <QProcess>

namespace {

// The template line holding %%SHOPLINE is a pattern: the text after the marker is repeated once
// for each list line, and the other lines are copied once with their own fields filled in. Blanks
// at both ends of a line are dropped, so "   <USER>" comes out as "<USER>". The stray "%x" in the
// pattern is expected to come out as "x".
TEST(ShopListXml, RowsHeadersAndEscaping) {
    const QByteArray tmpl = "<?xml version=\"1.0\"?>\r\n"
                            "<ORDER>\r\n"
                            "   <USER>%%USERID</USER>\r\n"
                            "  <LIST>%%SHOPNAME</LIST>\r\n"
                            "  %%SHOPLINE<ITEM><P>%%PARTNO</P><Q>%%QUANTITY</Q><D>%%DESCRIPTION</D>"
                            "<A>%%MANUFALIAS</A><C>%%COMMENT</C>%x</ITEM>  \r\n"
                            "</ORDER>\r\n";
    QList<XmlListLine> lines(2);
    // Between them the values hold all five characters that XML reserves, and the description
    // tries to close its own element. If a value were inserted before escaping, the evil element
    // would become real markup in the output.
    lines[0].PartNo = QStringLiteral("A<1>&\"");
    lines[0].Quantity = 2;
    lines[0].Description = QStringLiteral("</P><evil/>");
    lines[0].Comment = QStringLiteral("it's");
    lines[1].PartNo = QStringLiteral("B2");
    // A fraction is kept as it is, while the whole quantity 2 of the first line is written with
    // one decimal, as "2.0".
    lines[1].Quantity = 2.5;
    lines[1].ManufAlias = QStringLiteral("Acme");
    bool found = false;
    const QByteArray out =
        FillShopListXml(tmpl, QStringLiteral("JO&ANNE"), QStringLiteral("L1"), lines, found);
    EXPECT_TRUE(found);
    EXPECT_EQ(out.toStdString(), "<?xml version=\"1.0\"?>\r\n"
                                 "<ORDER>\r\n"
                                 "<USER>JO&amp;ANNE</USER>\r\n"
                                 "<LIST>L1</LIST>\r\n"
                                 "<ITEM><P>A&lt;1&gt;&amp;&quot;</P><Q>2.0</Q><D>&lt;/P&gt;&lt;evil/&gt;</"
                                 "D><A></A><C>it&apos;s</C>x</ITEM>\r\n"
                                 "<ITEM><P>B2</P><Q>2.5</Q><D></D><A>Acme</A><C></C>x</ITEM>\r\n"
                                 "</ORDER>\r\n");
    // No lines: header and closing lines only.
    EXPECT_EQ(FillShopListXml(tmpl, {}, QStringLiteral("L1"), {}, found).count("<ITEM>"), 0);
    // No row line.
    EXPECT_EQ(FillShopListXml("<A>\n<B/>\n", {}, {}, lines, found), QByteArray("<A>\n<B/>\n"));
    // The first call left the flag true, so this also proves that the function clears it when the
    // template has no row line, rather than only ever setting it.
    EXPECT_FALSE(found);
}

class ListExportTest : public ShopListTest {};

TEST_F(ListExportTest, XmlButtonWritesToTheChosenFolderAndRemembersIt) {
    QFile t(folder + QStringLiteral("/SHOPLIST.XML"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    // The template needs its exact name in the list folder, and must be in place before the export
    // runs. The blank after %%SHOPLINE is not part of the row: the expected line starts directly
    // with "<I".
    t.write("<L n=\"%%SHOPNAME\">\n%%SHOPLINE <I p=\"%%PARTNO\" m=\"%%MANUFCODE\"/>\n</L>\n");
    t.close();
    MakeList(QStringLiteral("XL"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    QStringList starts;
    // Records the folder each request starts from and answers with the same target each time, so
    // the two exports below differ only in what the program remembered in between.
    program->chooseFolder = [&](QWidget *, const QString &, const QString &start) {
        starts << start;
        return out;
    };
    MessageBoxRecorder boxes;
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    ExportListToXml(nullptr, dlg.XmlLines());
    ExportListToXml(nullptr, dlg.XmlLines());
    // The first request starts in the list folder, the second in the folder chosen the first time.
    EXPECT_EQ(starts, (QStringList{folder, out}));
    EXPECT_EQ(ReadAll(out + QStringLiteral("/XL.XML")),
              QByteArray("<L n=\"XL\">\n<I p=\"P1\" m=\"ABCD\"/>\n</L>\n"));
    // One box for each export. The size is asserted first because indexing a shorter list would be
    // out of range.
    ASSERT_EQ(boxes.texts().size(), 2);
    EXPECT_TRUE(boxes.texts()[0].endsWith(out + QStringLiteral("/XL.XML")));
}

// The XML button writes the list as the dialog shows it: a quantity typed and not yet saved, with its
// decimals (it once wrote the stored 1 as "1.0", and after Save "1.3"), the internal number the
// line shows (INTERNO was empty on every line), and a line added and not saved (it was left out).
TEST_F(ListExportTest, XmlButtonWritesTheQuantityShownAndTheInternalNumber) {
    QFile t(folder + QStringLiteral("/SHOPLIST.XML"));
    ASSERT_TRUE(t.open(QIODevice::WriteOnly));
    t.write("<L>\n%%SHOPLINE <I p=\"%%PARTNO\" q=\"%%QUANTITY\" i=\"%%INTERNO\"/>\n</L>\n");
    t.close();
    MakeList(QStringLiteral("XQ"));
    // Add returns a reference to the catalogue entry, so the internal number can be set in place.
    // P2 gets none, which is why its row is expected with i="".
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1")).Interno = QStringLiteral("INT-77");
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P2"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P2"), 2);
    const QString out = dir.filePath(QStringLiteral("out"));
    QDir().mkpath(out);
    program->chooseFolder = [&](QWidget *, const QString &, const QString &) { return out; };
    MessageBoxRecorder boxes;
    TShoppingListDlg dlg(nullptr);
    dlg.show();
    // A column of 0 would become -1 in the model index below, so the test stops here instead of
    // editing an invalid cell.
    ASSERT_GT(dlg.QuantityColumn(), 0);
    // Typed, as the cell's editor gives it.
    QAbstractItemModel *model = dlg.Grid()->model();
    // The grid counts columns from 1 and the model from 0, hence the subtraction. Row 0 is the P1
    // line, stored with quantity 1, so "1.25" in the file can only come from the edited cell.
    ASSERT_TRUE(
        model->setData(model->index(0, dlg.QuantityColumn() - 1), QStringLiteral("1.25"), Qt::EditRole));
    // Added here and not saved: exported as well, with its own internal number.
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P3")).Interno = QStringLiteral("INT-3");
    ASSERT_TRUE(dlg.AddKey(QStringLiteral("ABCD\tP3")));
    // Clicking the real button also covers the way from the dialog to the export, which the
    // previous test skips by calling the export itself.
    FindControl<QAbstractButton>(&dlg, TShoppingListDlg::kXmlId)->click();
    EXPECT_EQ(ReadAll(out + QStringLiteral("/XQ.XML")).toStdString(),
              "<L>\n<I p=\"P1\" q=\"1.25\" i=\"INT-77\"/>\n<I p=\"P2\" q=\"2.0\" i=\"\"/>\n"
              "<I p=\"P3\" q=\"1.0\" i=\"INT-3\"/>\n</L>\n");
    dlg.done(IDCANCEL);
}

// Without the site's template the button says so, asks for no folder and writes nothing.
TEST_F(ListExportTest, XmlButtonWithoutTheTemplateSaysWhy) {
    MakeList(QStringLiteral("XN"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 1);
    bool asked = false;
    // The flag is what proves the order of checks: the missing template has to be noticed before a
    // folder is requested.
    program->chooseFolder = [&](QWidget *, const QString &, const QString &) {
        asked = true;
        return QString();
    };
    MessageBoxRecorder boxes;
    TShoppingListDlg dlg(nullptr);
    dlg.show();
    FindControl<QAbstractButton>(&dlg, TShoppingListDlg::kXmlId)->click();
    EXPECT_FALSE(asked);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("SHOPLIST.XML"))) << boxes.texts()[0].toStdString();
    // The message shows the folder with the platform's own separators, so the expected text is
    // converted the same way.
    EXPECT_TRUE(boxes.texts()[0].contains(QDir::toNativeSeparators(folder)))
        << boxes.texts()[0].toStdString();
    dlg.done(IDCANCEL);
}

TEST_F(ListExportTest, WorkbookHoldsHeadingsAndNumbersAndLeavesTheGridAlone) {
    MakeList(QStringLiteral("XLS"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"), QStringLiteral("Nut"));
    catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P2"), QStringLiteral("Bolt"));
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 3);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P2"), 5);
    TShoppingListDlg dlg(nullptr);
    dlg.Fill();
    // Taken before the export, to show afterwards that the export neither added nor removed grid
    // rows.
    const int rows = dlg.Grid()->GetMaxRows();
    MessageBoxRecorder boxes;
    dlg.ExportListToExcel();
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("The Shopping List was saved to")));
    EXPECT_EQ(dlg.Grid()->GetMaxRows(), rows);
    // A pyenv shim on PATH may lack openpyxl; the system's python has it.
    QString python = QStringLiteral("python3");
    // execute gives the exit code, or a negative number if the program could not be started or
    // crashed, so both a missing python3 and a failed import lead to the fallback.
    if (QProcess::execute(python, {QStringLiteral("-c"), QStringLiteral("import openpyxl")}) != 0)
        python = QStringLiteral("/usr/bin/python3");
    QProcess py;
    // The script prints the sheet title, then one line per row with the cells joined by "|". Using
    // repr keeps types visible: a number 3 prints as |3, whereas a text cell would print as |'3'
    // and fail the check below.
    py.start(python,
             {QStringLiteral("-c"),
              QStringLiteral("import openpyxl,sys\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb.active\n"
                             "print(ws.title)\nfor r in ws.iter_rows(values_only=True):print('|'.join("
                             "'' if v is None else repr(v) for v in r))"),
              folder + QStringLiteral("/XLS.xlsx")});
    ASSERT_TRUE(py.waitForFinished(30000));
    const QStringList out = QString::fromUtf8(py.readAllStandardOutput()).split(QLatin1Char('\n'));
    // Title, headings and two list lines need indexes 0 to 3. The Python error text is shown if
    // there are fewer.
    ASSERT_GE(out.size(), 4) << py.readAllStandardError().toStdString();
    EXPECT_EQ(out[0], QStringLiteral("Exported-from-Pelmora"));
    EXPECT_TRUE(out[1].contains(QStringLiteral("'Qty'")) || out[1].contains(QStringLiteral("'Quantity'")))
        << out[1].toStdString();
    // The closing quote is left out, so a cell that only begins with Nut is accepted too.
    EXPECT_TRUE(out[2].contains(QStringLiteral("'Nut")));
    EXPECT_TRUE(out[2].contains(QStringLiteral("|3")) || out[2].contains(QStringLiteral("|3.0")))
        << out[2].toStdString();
    EXPECT_TRUE(out[3].contains(QStringLiteral("|5")));
}

} // namespace
