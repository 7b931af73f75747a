// The Parts Selection report on a small catalogue: the criteria dialog's checks and language question,
// columns per include and per language, top-level rows (two parents, two paths, a loop, a set), the
// sort keys, Select, and the outputs read back: ASCII file, workbook (python3 with openpyxl) and mail
// (recording fakes of the mail programs).
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "dialogs/report_services.h"
#include "tests/dialogs/report_doubles.h"
#include <gtest/gtest.h>

#include "tests/dialogs/catalogue_fixture.h"
#include "tests/dialogs/relation_list_fixture.h"
#include "tests/util/mail_fakes.h"

#include "data/tables/user_field_table.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "platform/messages.h"
#include "platform/profile.h"
#include "platform/widgets/print_setup.h"
#include "tests/support/dialog_doubles.h"
#include "tests/support/modal_driver.h"
#include "util/load_text.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>
#include <QTimer>

namespace {

// Parts: P1..P4 plain parts, HID a part with a hidden number, assemblies S1 (under T1 twice and
// T2), T1 and T2 (top levels), loop L1 <-> L2, set K1 (holding P5) used in S1.
const QStringList kRows = {
    "DELETE FROM PCS",
    "DELETE FROM PCSSSE",
    "DELETE FROM SSE",
    "DELETE FROM SETS",
    "DELETE FROM SPECIAL",
    "DELETE FROM RECOMPARTS",
    "INSERT INTO PCS "
    "(FACTNO,PCS_NO,DESCR,SPEC,INTERNO,ISSET,ISASSY,HIDEPARTNO,TYPE,MTYPE,ISTEXT0,ISTEXT1,ISTEXT2) "
    "VALUES ('A','P1','00001','60','I1','F','F','F','X','M','T','F','F'),"
    "('A','P2','00002','5','I2','R','F','F','Y','M','F','T','F'),"
    "('A','P3','00001','40','','F','F','F','X','N','F','F','F'),"
    "('A','P4','00002','','','F','F','F','X','N','F','F','F'),"
    "('A','P5','00001','','','F','F','F','Z','N','F','F','F'),"
    "('A','HID','00001','7','','F','F','T','X','N','F','F','F'),"
    "('A','K1','00002','','','T','F','F','K','N','F','F','F'),"
    "('A','S1','00002','','','F','T','F','S','N','F','F','F'),"
    "('A','T1','00001','','','F','T','F','S','N','F','F','F'),"
    "('B','T2','00002','','','F','T','F','S','N','F','F','F'),"
    "('A','L1','00001','','','F','T','F','L','N','F','F','F'),"
    "('A','L2','00001','','','F','T','F','L','N','F','F','F')",
    "INSERT INTO SSE (FACTNO,ASSY_NO,DESCR,ISPROD,HASSER) VALUES ('A','S1','00002','L','F'),"
    "('A','T1','00001','T','F'),('B','T2','00002','T','F'),('A','L1','00001','L','F'),('A','L2','00001','L','"
    "F')",
    "INSERT INTO PCSSSE "
    "(FACTNO,ASSY_NO,DPAGE,ITEM_NO,POS_NO,POS2,SN_NO,FACTNOCHIL,PCS_NO,SN_NO_CHIL,NOTINTREE) "
    "VALUES ('A','S1','01','01','','','','A','P3','','F'),"
    "('A','T1','01','01','','','','A','S1','','F'),('A','T1','01','02','','','','A','S1','','F'),"
    "('B','T2','01','01','','','','A','S1','','F'),"
    "('A','L1','01','01','','','','A','P4','','F'),('A','L2','01','01','','','','A','L1','','F'),"
    "('A','L1','01','02','','','','A','L2','','F'),"
    "('A','S1','01','03','','','','A','K1','','F'),"
    "('A','T1','01','03','','','','A','P1','','T')",
    "INSERT INTO SETS (FACTNO,PCS_NO,ITEM_SET,FCHIL,PCS_LINK) VALUES ('A','K1','1','A','P5')",
    "INSERT INTO SPECIAL (FACTNO,PCS_NO,PRICE,COST) VALUES ('A','P1','12.50','9'),('A','P2','3','1')",
    "INSERT INTO RECOMPARTS (FACT_NO,PCS_NO,SEQ_NO,FCHIL,PCS_LINK) VALUES ('A','P2','001','A','P3')",
};

class PartSelection : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        error = test_catalogue::Make(dir->path(), kRows);
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        qputenv("PELMORA_PROFILE", work.filePath("profile.ini").toLocal8Bit());
        ProgramFolder = work.path();
        int mode = 0;
        ASSERT_EQ(OpenCatalogue(dir->path(), mode), 1);
        SetDataLanguages({0, 1, 2});
        ASSERT_TRUE(tables.Open());
        support::InstalledDialogDoubles().program.dataFolder = work.path();
        report.program.listFolder = work.path();
        DescriptionLanguages() = {};
    }
    void TearDown() override {
        tables.Close();
        CloseCatalogue();
        SetDataLanguages({0});
        qunsetenv("PELMORA_PROFILE");
    }
    // Runs the report of the criteria without showing it.
    std::unique_ptr<TPartSelectionDlg> Report(PartCriteria &c) {
        c.UpdateFlags();
        auto report = std::make_unique<TPartSelectionDlg>(nullptr, c);
        EXPECT_TRUE(report->Prepare());
        return report;
    }
    static QStringList Column(TPartSelectionDlg &r, int col) {
        QStringList out;
        for (int row = 1; row <= r.RowCount(); ++row)
            out << r.Grid()->GetData(col, row);
        return out;
    }
    static QStringList Headers(TPartSelectionDlg &r) {
        QStringList out;
        for (int c = 2; c <= r.ColumnCount(); ++c)
            out << r.Grid()->GetData(c, 0);
        return out;
    }

    static QTemporaryDir *dir;
    static QString error;
    QTemporaryDir work;
    ReportDouble report;
    test_catalogue::Tables tables;
    MessageBoxRecorder boxes;
};
QTemporaryDir *PartSelection::dir = nullptr;
QString PartSelection::error;

PartCriteria Only(std::initializer_list<int> included) {
    PartCriteria c;
    for (auto &r : c.partRows)
        r.include = false;
    for (int p : included)
        c.partRows[size_t(p)].include = true;
    return c;
}

TEST_F(PartSelection, CriteriaPickPartsAndColumnsFollowTheIncludes) {
    PartCriteria c = Only({PropPartNo, PropSpecification, PropIsSet, PropHasRecommended, PropIsRecommended});
    c.partRows[PropSpecification] = {QStringLiteral("5"), OpGreater,
                                     true}; // text: "60" and "7" pass, "40" fails
    c.partRows[PropType] = {QStringLiteral("x"), OpIsEqual, false};
    auto r = Report(c);
    EXPECT_EQ(Headers(*r), (QStringList{"Part No", "Specification", "Set", "Has Recommended Parts",
                                        "Is a Recommended Part"}));
    EXPECT_TRUE(r->Grid()->IsColHidden(1));
    EXPECT_EQ(Column(*r, 1), (QStringList{"A\tHID", "A\tP1"}));
    EXPECT_EQ(Column(*r, 2), (QStringList{"", "P1"})); // hidden number: empty cell, key kept
    EXPECT_EQ(Column(*r, 3), (QStringList{"7", "60"}));

    PartCriteria flags = Only({PropPartNo, PropHasRecommended, PropIsRecommended, PropIsSet});
    flags.partRows[PropHasRecommended].op = 2; // No
    flags.partRows[PropType] = {QStringLiteral("Y"), OpLessOrEqual, false};
    flags.partRows[PropManufType] = {QStringLiteral("M"), OpIsEqual, false};
    auto f = Report(flags);
    EXPECT_EQ(Column(*f, 2), (QStringList{"P1"})); // P2 has recommended parts
    PartCriteria recom = Only({PropPartNo, PropIsRecommended});
    recom.partRows[PropIsRecommended].op = 1;
    auto rr = Report(recom);
    EXPECT_EQ(Column(*rr, 2), (QStringList{"P3"}));
    EXPECT_EQ(Column(*rr, 3), (QStringList{"Y"}));
}

TEST_F(PartSelection, UserFieldsAndTopLevelFlag) {
    PartCriteria c = Only({PropPartNo, PropIsTopLevel});
    c.userFieldCount = tables.Get<TUserFieldTable>("TabUserFields")->FieldCount();
    ASSERT_GE(c.userFieldCount, 2);
    c.userRows[0] = {QStringLiteral("10"), OpGreater, true}; // PRICE as text: "12.50" > "10", "3" > "10"
    c.userRows[1].include = true;
    auto r = Report(c);
    EXPECT_EQ(Headers(*r), (QStringList{"Part No", "Toplevel", "PRICE", "COST"}));
    EXPECT_EQ(Column(*r, 2), (QStringList{"P1", "P2"}));
    EXPECT_EQ(Column(*r, 5), (QStringList{"9", "1"}));

    PartCriteria tops = Only({PropManuf, PropPartNo, PropIsTopLevel});
    tops.partRows[PropIsTopLevel].op = 1;
    auto t = Report(tops);
    EXPECT_EQ(Column(*t, 3), (QStringList{"T1", "T2"}));
}

TEST_F(PartSelection, DescriptionColumnPerChosenLanguage) {
    report.program.selectLanguages = [](QWidget *, std::array<int, 16> &flags, int *count) {
        EXPECT_EQ(flags[1], 1); // the text language starts ticked
        flags = {1, 1, 1};
        *count = 3;
        return true;
    };
    PartCriteria c = Only({PropPartNo, PropDescription});
    c.textLanguage = 1;
    c.partRows[PropPartNo] = {QStringLiteral("P1"), OpIsEqual, true};
    auto r = Report(c);
    EXPECT_EQ(Headers(*r),
              (QStringList{"Part No", ReportLanguageName(0), ReportLanguageName(1), ReportLanguageName(2)}));
    EXPECT_EQ(r->Grid()->GetData(3, 1), QStringLiteral("BOLT"));
    EXPECT_EQ(r->Grid()->GetData(4, 1), QStringLiteral("VIS"));
    EXPECT_EQ(r->Grid()->GetData(5, 1), QStringLiteral("SCHRAUBE"));
    // Fixed-length widths from the data: the language columns share the longest.
    EXPECT_EQ(r->ExportWidths(true), (std::vector<int>{2, 8, 8, 8}));

    // Leaving the language choice other than with OK runs nothing.
    report.program.selectLanguages = [](QWidget *, std::array<int, 16> &, int *) { return false; };
    TPartSelectionDlg refused(nullptr, c);
    EXPECT_FALSE(refused.Prepare());
    EXPECT_EQ(refused.RowCount(), 0);
}

TEST_F(PartSelection, TopLevelParentsPerPathAndLoop) {
    PartCriteria c = Only({PropPartNo});
    c.includeParents = true;
    c.partRows[PropPartNo] = {QStringLiteral("P"), OpStartWith, true};
    auto r = Report(c);
    EXPECT_EQ(Headers(*r),
              (QStringList{"Part No", "Top Level Manuf.", "Top Level Part No", "Top Level Description"}));
    // P1's only line is not in the tree; P3 sits under T1 by two paths and under T2; P4 is in a loop;
    // P5 is in set K1, which S1 holds: the top levels above S1 are listed.
    EXPECT_EQ(Column(*r, 2), (QStringList{"P1", "P2", "P3", "P3", "P4", "P5", "P5"}));
    EXPECT_EQ(Column(*r, 4), (QStringList{"", "", "T1", "T2", PartSelectionScan::kCyclic, "T1", "T2"}));
    EXPECT_EQ(Column(*r, 3), (QStringList{"", "", "A", "B", "", "A", "B"}));
    EXPECT_EQ(Column(*r, 5).mid(2, 2), (QStringList{"BOLT", "BOLT, HEX"}));
}

// Rows found by a text criterion show their own values in every column, the hidden number blanked
// (only the shown columns of a passing row are read).
TEST_F(PartSelection, TextCriterionRowsShowTheirOwnCells) {
    PartCriteria c = Only({PropManuf, PropPartNo, PropInternal, PropType});
    c.partRows[PropSpecification] = {QString(), OpNotEmpty, false};
    c.UpdateFlags();
    PartSelectionScan scan(c, {});
    scan.SetupColumns();
    ASSERT_TRUE(scan.Run({}));
    QList<QStringList> rows;
    for (size_t i = 0; i < scan.Rows().Size(); ++i)
        rows << scan.Rows().Row(i).mid(1);
    EXPECT_EQ(rows,
              (QList<QStringList>{
                  {"", "", "", "X"}, {"A", "P1", "I1", "X"}, {"A", "P2", "I2", "Y"}, {"A", "P3", "", "X"}}));
}

TEST_F(PartSelection, CancelKeepsTheRowsFound) {
    PartCriteria c = Only({PropPartNo});
    c.UpdateFlags();
    PartSelectionScan scan(c, {});
    scan.SetupColumns();
    ASSERT_TRUE(scan.Run([](qint64 done) { return done == 3; }));
    ASSERT_EQ(scan.Rows().Size(), 3u);
    EXPECT_EQ(scan.Rows().Cell(2, 1), QStringLiteral("L1"));
}

// The report's compact rows give back every cell as it was given: empty ones, long ones (lengths of
// more than one byte), other scripts, cells added one by one, rows over several blocks; cells beyond the
// row's count are left out and missing ones are empty.
TEST(SelectionRowsStore, GivesBackEveryCellAsGiven) {
    const QString longCell(300, QLatin1Char('x')), huge(70000, QChar(0x00e9));
    const QList<QStringList> given = {
        {"A\tP1", "", "BOLT"},
        {"A\tP2", longCell, QString::fromUtf8("\xce\xb2\xe2\x82\xac\xf0\x9f\x94\xa7")},
        {"A\tP3", huge, "x"},
        {"A\tP4", "only two"},
        {"A\tP5", "1", "2", "beyond"},
    };
    SelectionRows rows(3);
    for (const QStringList &row : given)
        rows.Add(row);
    rows.AddCell("B\tQ");
    rows.AddCell(QByteArrayView());
    rows.EndRow();
    // Enough rows to fill several blocks.
    for (int i = 0; i < 40000; ++i)
        rows.Add({QStringLiteral("C\t%1").arg(i), longCell.left(i % 200), QString::number(i)});
    ASSERT_EQ(rows.Size(), size_t(given.size() + 1 + 40000));
    for (int r = 0; r < 3; ++r)
        EXPECT_EQ(rows.Row(size_t(r)), given[r]) << "row " << r;
    EXPECT_EQ(rows.Row(3), (QStringList{"A\tP4", "only two", ""}));
    EXPECT_EQ(rows.Row(4), (QStringList{"A\tP5", "1", "2"}));
    EXPECT_EQ(rows.Row(5), (QStringList{"B\tQ", "", ""}));
    for (int i : {0, 199, 23456, 39999}) {
        const size_t r = size_t(given.size() + 1 + i);
        EXPECT_EQ(rows.Cell(r, 0), QStringLiteral("C\t%1").arg(i));
        EXPECT_EQ(rows.Cell(r, 1), longCell.left(i % 200));
        EXPECT_EQ(rows.Cell(r, 2), QString::number(i));
    }
    EXPECT_EQ(rows.Cell(2, 1), huge);
    EXPECT_TRUE(rows.Cell(rows.Size(), 0).isEmpty());
    EXPECT_TRUE(rows.Cell(0, 3).isEmpty());
    rows.Clear();
    EXPECT_EQ(rows.Size(), 0u);
}

// A click on a column's heading as the mouse gives it (the grid once reported only cells, and the
// headings sorted nothing).
void ClickHeading(TPartSelectionDlg &r, int col) {
    QHeaderView *header = r.Grid()->horizontalHeader();
    const QPoint at(header->sectionViewportPosition(col - 1) + header->sectionSize(col - 1) / 2,
                    header->height() / 2);
    for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent event(type, at, header->viewport()->mapToGlobal(at), Qt::LeftButton,
                          type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(header->viewport(), &event);
    }
}

TEST_F(PartSelection, HeaderClicksShiftTheSortKeysAndRowsSelect) {
    PartCriteria c = Only({PropPartNo, PropSpecification, PropType, PropManufType});
    c.partRows[PropPartNo] = {QStringLiteral("P"), OpStartWith, true};
    auto r = Report(c);
    r->show();
    QApplication::processEvents();
    ClickHeading(*r, 3); // Specification
    ClickHeading(*r, 4); // Type
    ClickHeading(*r, 5); // Manuf Type
    EXPECT_EQ(r->SortKeys(), (std::array<int, 3>{{5, 4, 3}}));
    // Manuf Type, then Type, then Specification.
    EXPECT_EQ(Column(*r, 2), (QStringList{"P1", "P2", "P4", "P3", "P5"}));
    ClickHeading(*r, 2);
    const std::array<int, 3> shifted{2, 5, 4};
    EXPECT_EQ(r->SortKeys(), shifted);
    EXPECT_EQ(Column(*r, 2), (QStringList{"P1", "P2", "P3", "P4", "P5"}));

    ChosenPartKey() = QStringLiteral("old");
    r->OnClick(2, r->RowCount() + 1); // below the last row: nothing
    EXPECT_EQ(ChosenPartKey(), QStringLiteral("old"));
    r->OnClick(3, 2);
    EXPECT_EQ(ChosenPartKey(), QStringLiteral("A\tP2"));
}

TEST_F(PartSelection, AsciiFileThroughTheDialog) {
    ProfileWriteString("F", "FL", "REPORT.TXT");
    ProfileWriteInt("F", "FO", 0);
    PartCriteria c = Only({PropPartNo, PropSpecification});
    c.partRows[PropSpecification] = {QStringLiteral("5"), OpGreaterOrEqual, true};
    auto r = Report(c);
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    QString path;
    ASSERT_TRUE(r->WriteAsciiFile(&path));
    EXPECT_EQ(path, work.filePath("REPORT.TXT"));
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(f.readAll(), QByteArray("\"\",\"7\",\r\n\"P1\",\"60\",\r\n\"P2\",\"5\",\r\n"));

    // A missing folder is created when the user agrees.
    ProfileWriteString("F", "FL", work.filePath("a/b/R.TXT"));
    boxes.setAnswers({IDYES});
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    ASSERT_TRUE(r->WriteAsciiFile(&path));
    EXPECT_TRUE(QFile::exists(work.filePath("a/b/R.TXT")));
    EXPECT_TRUE(boxes.texts().last().startsWith("Directory ")) << boxes.texts().join('|').toStdString();
}

// Fixed length without trimming still puts the gap between fields, so the gap's edit is open in that
// mode whether the file type was stored or clicked. A missing folder is asked about under "Error", and
// when it cannot be made the box names the folder that failed, not the whole path.
TEST_F(PartSelection, AsciiDialogGapEditAndMissingFolders) {
    ProfileWriteString("F", "FL", work.filePath("GAP.TXT"));
    ProfileWriteInt("F", "FO", 1);
    ProfileWriteInt("F", "TR", 0);
    ProfileWriteString("F", "PF", "");
    PartCriteria c = Only({PropPartNo, PropSpecification});
    c.partRows[PropPartNo] = {QStringLiteral("P1"), OpIsEqual, true};
    auto r = Report(c);
    ASSERT_EQ(r->RowCount(), 1);
    bool openWhenStored = false, openWhenClicked = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        auto *gap = FindControl<QLineEdit>(dlg, TAsciiExportDlg::kSpacesId);
        openWhenStored = gap->isEnabled();
        FindControl<QAbstractButton>(dlg, TAsciiExportDlg::kDelimitedId)->click();
        FindControl<QAbstractButton>(dlg, TAsciiExportDlg::kFixedId)->click();
        openWhenClicked = gap->isEnabled();
        gap->setText("2");
        dlg->accept();
    });
    FindControl<QAbstractButton>(r.get(), TPartSelectionDlg::kAsciiId)->click();
    EXPECT_TRUE(openWhenStored) << "the gap's edit is greyed in fixed-length mode";
    EXPECT_TRUE(openWhenClicked) << "the gap's edit is greyed after Fixed Length Text";
    QFile gapFile(work.filePath("GAP.TXT"));
    ASSERT_TRUE(gapFile.open(QIODevice::ReadOnly));
    const int partNo = TPartCriteriaDlg::RowLimit(PropPartNo);
    EXPECT_EQ(QString::fromLatin1(gapFile.readAll()), QStringLiteral("P1").leftJustified(partNo + 2) +
                                                          QStringLiteral("60").leftJustified(30) + "\r\n");

    // A file stands where a folder is to be made.
    QFile blocker(work.filePath("blocker"));
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    ProfileWriteString("F", "FL", work.filePath("blocker/sub/deeper/R.TXT"));
    boxes.clear();
    boxes.setAnswers({IDYES});
    bool stayedOpen = false;
    QTimer::singleShot(0, [&] {
        auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget());
        if (!dlg)
            return;
        dlg->accept();
        stayedOpen = dlg->isVisible();
        dlg->reject();
    });
    QString path = QStringLiteral("untouched");
    EXPECT_FALSE(r->WriteAsciiFile(&path));
    EXPECT_EQ(path, QStringLiteral("untouched"));
    EXPECT_TRUE(stayedOpen);
    const QStringList expected = {LoadText(45030).replace("%s", work.filePath("blocker/sub/deeper")),
                                  LoadText(49054).replace("%s", work.filePath("blocker/sub"))};
    EXPECT_EQ(boxes.texts().join('|').toStdString(), expected.join('|').toStdString());
    EXPECT_EQ(boxes.captions().join('|').toStdString(), "Error|Error");
}

// The workbook read back by openpyxl: the sheet's name, its rows.
// The first python3 with openpyxl: the one on PATH, else the system's (a pyenv shim may lack it).
QString PythonWithOpenpyxl() {
    for (const QString &python : {QStringLiteral("python3"), QStringLiteral("/usr/bin/python3")})
        if (QProcess::execute(python, {"-c", "import openpyxl"}) == 0)
            return python;
    return QStringLiteral("python3");
}

QString ReadWorkbook(const QString &path) {
    static const QString python = PythonWithOpenpyxl();
    QProcess p;
    p.start(python, {"-c",
                     "import sys,openpyxl\nwb=openpyxl.load_workbook(sys.argv[1])\nws=wb.active\n"
                     "print(ws.title)\nprint(ws.max_row)\n"
                     "for r in ws.iter_rows(max_row=min(3,ws.max_row),values_only=True): "
                     "print('|'.join(str(v or '') for v in r))",
                     path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()) + QString::fromUtf8(p.readAllStandardError());
}

TEST_F(PartSelection, WorkbookWithHeadersAndItsRowLimit) {
    PartCriteria c = Only({PropPartNo, PropDescription});
    c.partRows[PropPartNo] = {QStringLiteral("P1"), OpIsEqual, true};
    auto r = Report(c);
    r->OnSendToXls();
    const QStringList books = QDir(work.path()).entryList({"*.xlsx"});
    ASSERT_EQ(books.size(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(books[0].endsWith(" Parts Filter Report.xlsx"));
    EXPECT_EQ(ReadWorkbook(work.filePath(books[0])).toStdString(),
              "Exported-from-Pelmora\n2\nPart No|" + ReportLanguageName(0).toStdString() + "\nP1|BOLT\n");
    EXPECT_TRUE(boxes.texts().last().startsWith("The report")) << boxes.texts().join('|').toStdString();
    QFile::remove(work.filePath(books[0]));

    for (const int rows : {TPartSelectionDlg::kMaxWorkbookRows, TPartSelectionDlg::kMaxWorkbookRows + 1}) {
        auto &scanRows = r->Scan().Rows();
        scanRows = SelectionRows(scanRows.Cells());
        for (int i = 0; i < rows; ++i)
            scanRows.Add({QStringLiteral("A\tX"), QString::number(i), QStringLiteral("d")});
        r->ShowRows();
        boxes.clear();
        r->OnSendToXls();
        const QStringList made = QDir(work.path()).entryList({"*.xlsx"});
        if (rows == TPartSelectionDlg::kMaxWorkbookRows) {
            ASSERT_EQ(made.size(), 1);
            const QString text = ReadWorkbook(work.filePath(made[0]));
            EXPECT_TRUE(text.startsWith("Exported-from-Pelmora\n65501\n")) << text.left(300).toStdString();
            QFile::remove(work.filePath(made[0]));
        } else {
            EXPECT_TRUE(made.isEmpty());
            ASSERT_EQ(boxes.texts().size(), 1);
            EXPECT_TRUE(boxes.texts()[0].startsWith("The spreadsheet contains ( 65501 ) rows"));
        }
    }
}

struct MailCase {
    const char *name;
    QByteArray setup;                // empty: no EMAIL2.TXT
    QStringList before, after;       // the arguments around the attachment
    const char *file = "EMAIL2.TXT"; // found whatever the case of its name
};

class PartSelectionMail : public PartSelection, public testing::WithParamInterface<MailCase> {};

TEST_P(PartSelectionMail, AsciiFileGoesToTheMailProgram) {
    const MailCase &m = GetParam();
    MailFakes fakes;
    if (!m.setup.isEmpty()) {
        QFile f(work.filePath(QString::fromLatin1(m.file)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(m.setup);
    }
    ProfileWriteString("F", "FL", work.filePath("MAIL.TXT"));
    PartCriteria c = Only({PropPartNo});
    auto r = Report(c);
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    r->OnSendMail();
    const QStringList expected = m.before + QStringList{"--attach", work.filePath("MAIL.TXT")} + m.after;
    EXPECT_EQ(fakes.DialogArgs(), expected);
    EXPECT_FALSE(fakes.SendmailRan());
}

const MailCase kMails[] = {
    {"NoSetupFile", {}, {"--utf8"}, {}},
    {"RecipientOnly", "\r\n\r\n\r\nbuyer@example.com\r\n", {"--utf8"}, {"buyer@example.com"}},
    {"Full",
     "Desk\r\ndesk@example.com\r\nBuyer\r\nbuyer@example.com\r\nWeekly parts\r\nHello,\r\nsee attached.\r\n",
     {"--utf8", "--subject", "Weekly parts", "--body", "Hello,\r\nsee attached.\r\n"},
     {"buyer@example.com"}},
    {"SetupFileInLowerCase",
     "\r\n\r\n\r\nbuyer@example.com\r\n",
     {"--utf8"},
     {"buyer@example.com"},
     "email2.txt"},
};

INSTANTIATE_TEST_SUITE_P(Setups, PartSelectionMail, testing::ValuesIn(kMails),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PartSelection, CancelledAsciiDialogSendsNothingAndMailErrorsAreShown) {
    PartCriteria c = Only({PropPartNo});
    auto r = Report(c);
    {
        MailFakes fakes;
        QTimer::singleShot(0, [] {
            if (auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget()))
                dlg->reject();
        });
        r->OnSendMail();
        EXPECT_FALSE(fakes.DialogRan());
    }
    MailFakes failing(4);
    ProfileWriteString("F", "FL", work.filePath("MAIL.TXT"));
    QTimer::singleShot(0, [] {
        if (auto *dlg = qobject_cast<TAsciiExportDlg *>(QApplication::activeModalWidget()))
            dlg->accept();
    });
    boxes.clear();
    boxes.setAnswers({IDOK, IDYES, IDOK});
    r->OnSendMail();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_EQ(boxes.texts().last(), LoadText(13002) + "\n" + work.filePath("MAIL.TXT") + "\n");
}

// The workbook's cells read back with their Python types and number formats, row 2 (the first part).
QString WorkbookRowTypes(const QString &path) {
    static const QString python = PythonWithOpenpyxl();
    QProcess p;
    p.start(python, {"-c",
                     "import sys,openpyxl\nws=openpyxl.load_workbook(sys.argv[1]).active\n"
                     "print('|'.join('%s %s %s' % (type(c.value).__name__, c.value, c.number_format) "
                     "for c in ws[2]))",
                     path});
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput()).trimmed() +
           QString::fromUtf8(p.readAllStandardError());
}

// Prices went to the workbook as text; a code with a leading zero must stay text.
TEST_F(PartSelection, WorkbookWritesAmountsAsNumbersAndCodesAsText) {
    PartCriteria c = Only({PropPartNo});
    c.partRows[PropPartNo] = {QStringLiteral("P1"), OpIsEqual, true};
    c.userFieldCount = tables.Get<TUserFieldTable>("TabUserFields")->FieldCount();
    c.userRows[0].include = true;
    c.userRows[1].include = true;
    auto r = Report(c);
    ASSERT_EQ(Headers(*r), (QStringList{"Part No", "PRICE", "COST"}));
    r->Grid()->SetData(2, 1, QStringLiteral("00600")); // a part number that looks like a number
    r->OnSendToXls();
    const QStringList books = QDir(work.path()).entryList({"*.xlsx"});
    ASSERT_EQ(books.size(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(WorkbookRowTypes(work.filePath(books[0])).toStdString(),
              "str 00600 General|float 12.5 0.00|int 9 0");
}

// A data folder that cannot be written (here its parent is a plain file, which holds for root too):
// the user is told and the report goes into the folder chosen instead.
TEST_F(PartSelection, WorkbookInAnUnwritableDataFolderGoesToAChosenFolder) {
    QFile plain(work.filePath("plain"));
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString unwritable = work.filePath("plain/data");
    support::InstalledDialogDoubles().program.dataFolder = unwritable;
    const QString chosen = work.filePath("chosen");
    ASSERT_TRUE(QDir().mkpath(chosen));
    PartCriteria c = Only({PropPartNo});
    auto r = Report(c);
    support::WhenModal([chosen](QWidget *w) {
        auto *d = qobject_cast<QFileDialog *>(w);
        ASSERT_NE(d, nullptr) << w->metaObject()->className();
        d->setDirectory(chosen);
        d->selectFile(chosen);
        static_cast<QDialog *>(d)->accept();
    });
    r->OnSendToXls();
    ASSERT_FALSE(boxes.texts().isEmpty());
    EXPECT_TRUE(boxes.texts()[0].startsWith("The data folder " + unwritable + " cannot be written"))
        << boxes.texts()[0].toStdString();
    EXPECT_EQ(QDir(chosen).entryList({"*.xlsx"}).size(), 1) << boxes.texts().join('|').toStdString();
    EXPECT_TRUE(boxes.texts().last().contains(chosen)) << boxes.texts().last().toStdString();

    // Cancel at the question writes nothing.
    boxes.clear();
    boxes.setAnswers({IDCANCEL});
    QFile::remove(QDir(chosen).filePath(QDir(chosen).entryList({"*.xlsx"}).value(0)));
    r->OnSendToXls();
    EXPECT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(QDir(chosen).entryList({"*.xlsx"}).isEmpty());
}

// The printed report cut its values to the screen's column widths while half the page was unused.
struct PrintFitCase {
    const char *name;
    int columns;     // shown columns after the key
    QString value;   // every cell's text
    int screenWidth; // the grid's column width on the screen, pixels
};

class PrintedReportFits : public PartSelection, public testing::WithParamInterface<PrintFitCase> {};

TEST_P(PrintedReportFits, ColumnsKeepWholeValuesWithinThePage) {
    const PrintFitCase &k = GetParam();
    PartCriteria c = Only({PropPartNo});
    auto r = Report(c);
    auto &rows = r->Scan().Rows();
    rows = SelectionRows(k.columns + 1);
    for (int i = 0; i < 3; ++i) {
        QStringList row{QStringLiteral("A\tX%1").arg(i)};
        for (int col = 0; col < k.columns; ++col)
            row << k.value;
        rows.Add(row);
    }
    r->Grid()->SetMaxCols(k.columns + 1);
    r->ShowRows();
    for (int col = 2; col <= k.columns + 1; ++col) {
        r->Grid()->SetData(col, 0, QStringLiteral("Column %1").arg(col));
        r->Grid()->SetColWidthInPixels(col, k.screenWidth);
    }
    const QString pdf = work.filePath("report.pdf");
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(pdf);
    r->OnPrint();
    AppPrinter().setOutputFileName(QString());
    ASSERT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();

    QProcess layout;
    layout.start("pdftotext", {"-layout", pdf, "-"});
    layout.waitForFinished(30000);
    const QString text = QString::fromUtf8(layout.readAllStandardOutput());
    const QStringList lines = text.split('\n');
    int whole = 0;
    for (const QString &line : lines)
        whole += int(line.simplified().count(k.value));
    EXPECT_EQ(whole, 3 * k.columns) << text.toStdString();

    // Every word ends within the page.
    QProcess boxes;
    boxes.start("pdftotext", {"-bbox", pdf, "-"});
    boxes.waitForFinished(30000);
    const QString html = QString::fromUtf8(boxes.readAllStandardOutput());
    const QRegularExpressionMatch page = QRegularExpression("<page width=\"([0-9.]+)\"").match(html);
    ASSERT_TRUE(page.hasMatch()) << html.left(300).toStdString();
    const double pageWidth = page.captured(1).toDouble();
    double right = 0;
    for (auto it = QRegularExpression("xMax=\"([0-9.]+)\"").globalMatch(html); it.hasNext();)
        right = std::max(right, it.next().captured(1).toDouble());
    EXPECT_GT(right, 0.0);
    EXPECT_LE(right, pageWidth);
}

const PrintFitCase kFits[] = {
    {"NarrowScreenColumns", 2, QStringLiteral("899.15"), 20},
    {"WordsWiderThanTheirColumn", 3, QStringLiteral("SEAL, SELF-LOCKING"), 40},
    {"WiderThanThePageAtTheScreenFont", 8, QStringLiteral("GASKET-RING-LONG"), 300},
    {"WiderThanTheUprightPageAtTheSmallestFont", 12, QStringLiteral("GASKET-RING-LONG"), 300},
};
INSTANTIATE_TEST_SUITE_P(Cases, PrintedReportFits, testing::ValuesIn(kFits),
                         [](const auto &info) { return std::string(info.param.name); });

TEST(PrintMargins, QuarterInchFromThePaperEdge) {
    const QMarginsF m = InsetFromPaperEdge({0.25, 0.25, 0.25, 0.25}, {0.2, 0.25, 0.3, 0.0});
    EXPECT_NEAR(m.left(), 0.05, 1e-9);
    EXPECT_EQ(m.top(), 0.0);
    EXPECT_EQ(m.right(), 0.0);
    EXPECT_NEAR(m.bottom(), 0.25, 1e-9);
}

// The criteria dialog's OK: the first offending row is reported, and the report runs only when the
// rows are complete.
struct OkCase {
    const char *name;
    std::function<void(TPartCriteriaDlg &)> fill;
    QList<int> answers;
    int expectedText; // 0: no box
    bool runs;
};

class CriteriaOk : public PartSelection, public testing::WithParamInterface<OkCase> {};

void Set(TPartCriteriaDlg &d, int row, int op, const QString &value = {}) {
    FindControl<QComboBox>(&d, TPartCriteriaDlg::kOperatorId + row)->setCurrentIndex(op);
    if (auto *e = FindControl<QLineEdit>(&d, TPartCriteriaDlg::kValueId + row); e && e->isEnabled())
        e->setText(value);
}

TEST_P(CriteriaOk, ChecksBeforeTheReport) {
    const OkCase &c = GetParam();
    TPartCriteriaDlg dlg(nullptr);
    dlg.show();
    c.fill(dlg);
    boxes.setAnswers(c.answers);
    bool ran = false;
    dlg.runReport = [&](TPartSelectionDlg &) { ran = true; };
    dlg.accept();
    if (c.expectedText)
        EXPECT_EQ(boxes.texts().value(0), LoadText(c.expectedText));
    else
        EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
    EXPECT_EQ(ran, c.runs);
}

const OkCase kOkCases[] = {
    {"ValueMissing", [](TPartCriteriaDlg &d) { Set(d, PropSpecification, OpStartWith); }, {}, 45085, false},
    {"EmptyNeedsNoValue", [](TPartCriteriaDlg &d) { Set(d, PropSpecification, OpIsEmpty); }, {}, 0, true},
    {"FlagNeedsNoValue", [](TPartCriteriaDlg &d) { Set(d, PropIsSet, 1); }, {}, 0, true},
    {"NoBar", [](TPartCriteriaDlg &d) { Set(d, PropPartNo, OpFromTo, "A"); }, {}, 45084, false},
    {"BarAtEnd", [](TPartCriteriaDlg &d) { Set(d, PropPartNo, OpFromTo, "A|"); }, {}, 0, true},
    {"FirstRowReported",
     [](TPartCriteriaDlg &d) {
         Set(d, PropPartNo, OpFromTo, "A");
         Set(d, PropSpecification, OpIsEqual);
     },
     {},
     45084,
     false},
    {"NothingIncluded",
     [](TPartCriteriaDlg &d) {
         for (int row = 0; row < 4; ++row)
             FindControl<QCheckBox>(&d, TPartCriteriaDlg::kIncludeId + row)->setChecked(false);
         Set(d, PropType, OpIsEqual, "X");
     },
     {},
     45097,
     false},
    {"AllPartsNo", [](TPartCriteriaDlg &) {}, {IDNO}, 45095, false},
    {"AllPartsYes", [](TPartCriteriaDlg &) {}, {IDYES}, 45095, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, CriteriaOk, testing::ValuesIn(kOkCases),
                         [](const auto &info) { return std::string(info.param.name); });

TEST_F(PartSelection, LanguageQuestionAndThePickedPart) {
    TPartCriteriaDlg dlg(nullptr);
    dlg.show();
    Set(dlg, PropDescription, OpContains, "VIS");
    QString caption;
    bool refuse = true;
    report.program.chooseLanguage = [&](QWidget *, const QString &text, int *language) {
        caption = text;
        *language = 1;
        return !refuse;
    };
    bool ran = false;
    QStringList parts;
    dlg.runReport = [&](TPartSelectionDlg &r) {
        ran = true;
        ASSERT_TRUE(r.Prepare());
        parts = Column(r, 3);
        r.OnClick(2, 1);
    };
    dlg.accept();
    EXPECT_EQ(caption, LoadText(45299));
    EXPECT_FALSE(ran);
    refuse = false;
    dlg.accept();
    EXPECT_TRUE(ran);
    // "VIS" is the French text of code 00001; the criteria were read in language 1.
    EXPECT_EQ(parts.mid(0, 3), (QStringList{"", "K1", "L1"}));
    EXPECT_EQ(ChosenPartKey(), QStringLiteral("A\tHID"));
    EXPECT_EQ(dlg.result(), QDialog::Accepted);
}

TEST_F(PartSelection, FromToDoublesTheLimitAndIsEqualCutsBack) {
    TPartCriteriaDlg dlg(nullptr);
    dlg.show();
    const int limit = TPartCriteriaDlg::RowLimit(PropPartNo);
    auto *combo = FindControl<QComboBox>(&dlg, TPartCriteriaDlg::kOperatorId + PropPartNo);
    auto *edit = FindControl<QLineEdit>(&dlg, TPartCriteriaDlg::kValueId + PropPartNo);
    EXPECT_EQ(edit->maxLength(), limit);
    combo->setCurrentIndex(OpFromTo);
    emit combo->activated(OpFromTo);
    EXPECT_EQ(edit->maxLength(), 2 * limit + 1);
    edit->setText(QString(2 * limit + 1, 'A'));
    combo->setCurrentIndex(OpIsEqual);
    emit combo->activated(OpIsEqual);
    EXPECT_EQ(edit->text().size(), limit);
    // The Manuf Code's fixed limit 4 gives 9.
    auto *manuf = FindControl<QComboBox>(&dlg, TPartCriteriaDlg::kOperatorId + PropManuf);
    manuf->setCurrentIndex(OpFromTo);
    emit manuf->activated(OpFromTo);
    EXPECT_EQ(FindControl<QLineEdit>(&dlg, TPartCriteriaDlg::kValueId + PropManuf)->maxLength(), 9);
}

// Parts enough for a server's reads to go on from a key more than once: a coded description, a
// specification now and then NULL, every 97th number hidden, numbers apart only in case or in a
// trailing mark; on the file also a specification longer than its column, which is read cut.
struct ScanCatalogue {
    static constexpr const char *kTag = "part_selection_test";
    static QStringList Rows(support::Backend backend);
};

QStringList ScanCatalogue::Rows(support::Backend backend) {
    const QString columns =
        QStringLiteral("INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, ISSET, ISASSY, "
                       "HIDEPARTNO, TYPE, MTYPE, VARIOUS) ");
    QStringList rows{
        "INSERT INTO DICT (CODE, DESC0) VALUES ('SC001', 'Scan word')",
        columns + "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 20000) "
                  "SELECT 'SC', 'N' || i, 'SC001', CASE WHEN i % 4 = 0 THEN NULL ELSE 'S' || (i % 13) END, "
                  "'I' || (i % 5), '', 'F', CASE WHEN i % 97 = 0 THEN 'T' ELSE 'F' END, 'X', '', '' FROM n",
        columns + "VALUES ('SC', 'n5', 'SC001', 'S5', '', '', 'F', 'F', 'X', '', ''), "
                  "('SC', 'N5-', 'SC001', 'S55', '', '', 'F', 'F', 'X', '', ''), "
                  "('sc', 'Z1', 'SC001', 'S5', '', '', 'F', 'F', 'X', '', '')"};
    if (backend == support::Backend::Sqlite)
        rows << columns + "VALUES ('SC', 'N50LONG', 'SC001', '" + QString(40, QLatin1Char('5')) +
                    "', '', '', 'F', 'F', 'X', '', '')";
    return rows;
}

class PartSelectionScanRead : public relation_fixture::BothBackends<ScanCatalogue> {
protected:
    // The rows found, stopped after `stopAt` parts when given; with `walk` a criterion every part
    // passes but sets (the maker's parts are none) makes the scan walk the parts table row by row.
    static std::vector<QStringList> Found(PartCriteria c, bool walk, qint64 stopAt = -1) {
        if (walk)
            c.partRows[PropIsSet].op = 2;
        c.UpdateFlags();
        PartSelectionScan scan(c, {});
        scan.SetupColumns();
        EXPECT_TRUE(scan.Run([&](qint64 done) { return done == stopAt; }));
        std::vector<QStringList> rows;
        for (size_t i = 0; i < scan.Rows().Size(); ++i)
            rows.push_back(scan.Rows().Row(i));
        return rows;
    }
};

// The read of only the columns a text criterion tests and the report shows gives what the walk of
// whole rows gives: same rows, same order, same cells; and a Cancel keeps the same rows.
TEST_P(PartSelectionScanRead, ColumnsReadAgreeWithTheWholeRowWalk) {
    struct Case {
        const char *name;
        std::vector<int> shown;
        int property, op;
        QString value;
        qint64 stopAt;
    };
    const Case cases[] = {
        {"contains",
         {PropManuf, PropPartNo, PropDescription, PropSpecification},
         PropSpecification,
         OpContains,
         "5",
         -1},
        {"from on", {PropPartNo, PropInternal, PropType}, PropPartNo, OpGreaterOrEqual, "n4", -1},
        {"ends with", {PropManuf, PropPartNo, PropSpecification}, PropDescription, OpEndWith, "WORD", -1},
        {"cancelled", {PropPartNo, PropSpecification}, PropSpecification, OpNotEmpty, "", 17000},
    };
    for (const Case &k : cases) {
        PartCriteria c;
        for (auto &r : c.partRows)
            r.include = false;
        for (int p : k.shown)
            c.partRows[size_t(p)].include = true;
        // The maker's parts alone: those of the catalogue's own sets, which the walk's criterion drops.
        c.partRows[PropManuf].op = OpIsEqual;
        c.partRows[PropManuf].value = QStringLiteral("SC");
        c.partRows[size_t(k.property)].op = k.op;
        c.partRows[size_t(k.property)].value = k.value;
        const std::vector<QStringList> read = Found(c, false, k.stopAt), walked = Found(c, true, k.stopAt);
        EXPECT_GT(read.size(), 100u) << k.name;
        EXPECT_TRUE(read == walked) << k.name << ": " << read.size() << " rows read, " << walked.size()
                                    << " walked";
    }
    // Spot checks: the hidden number's cells are blank, its key kept; the coded description in words.
    PartCriteria c;
    for (auto &r : c.partRows)
        r.include = false;
    c.partRows[PropPartNo] = {QStringLiteral("N97"), OpIsEqual, true};
    c.partRows[PropDescription].include = true;
    const std::vector<QStringList> hidden = Found(c, false);
    ASSERT_EQ(hidden.size(), 1u);
    EXPECT_EQ(hidden[0], (QStringList{"SC\tN97", "", "Scan word"}));
}

INSTANTIATE_TEST_SUITE_P(Backends, PartSelectionScanRead, support::BothBackends, support::BackendName);

} // namespace
