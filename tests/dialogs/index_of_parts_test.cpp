// The index of parts: its ASCII files in the three forms against golden files, the dialog's rows (kept
// sorted, each key once), a run shown on screen then closed with its widths stored, and the mail of
// the file through the recording fakes ("EMAIL3.TXT" missing sends nothing).
#include "data/catalogue.h"
#include "data/dao_engine.h"
#include "data/working_db.h"
#include "dialogs/index_of_parts.h"
#include "dialogs/index_of_parts_dlg.h"
#include "dialogs/top_level_select_dlg.h"
#include "tests/dialogs/report_doubles.h"

#include "tests/dialogs/index_of_parts_fixture.h"
#include "tests/util/mail_fakes.h"

#include "dialogs/report_services.h"
#include "platform/app_globals.h"
#include "platform/profile.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/status_window.h"

#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QPushButton>
#include <QTimer>
#include <sqlite3.h>

namespace {

// The data folder macro is a string literal, joined to the rest at compile time; the path then
// steps from the data folder to its sibling, dialogs.
const char *const kGoldenFolder = PELMORA_TEST_DATA "/../dialogs/index_of_parts_golden";

class IndexOfParts : public index_fixture::Explosion {
protected:
    void SetUp() override {
        // The base goes first because it opens the catalogue. The profile, the program folder and
        // the list folder are then pointed at the test's temporary folder, so stored widths and
        // written files stay out of the user's own settings.
        Explosion::SetUp();
        qputenv("PELMORA_PROFILE", work.filePath("profile.ini").toLocal8Bit());
        ProgramFolder = work.path();
        report.program.listFolder = work.path();
    }
    void TearDown() override {
        qunsetenv("PELMORA_PROFILE");
        Explosion::TearDown();
    }
    // A dialog whose export options are the given ones, without dialog 950.
    std::unique_ptr<TPartsIndexDlg> Dialog(const AsciiExportSettings &s) {
        auto d = std::make_unique<TPartsIndexDlg>(nullptr);
        // Called by the dialog after this function has returned, so the settings are captured by
        // value. Returning true stands for OK, and the counter lets a test check how often the
        // options were asked for.
        d->exportOptions = [this, s](QWidget *, AsciiExportSettings &out) {
            ++exportAsked;
            out = s;
            return true;
        };
        return d;
    }
    // With both modes at 1 the fields are separated by tabs and carry no quotes, which is what the
    // tests below expect in the file.
    AsciiExportSettings Delimited(const QString &name) {
        AsciiExportSettings s;
        s.fileName = work.filePath(name);
        s.separatorMode = 1;
        s.delimiterMode = 1;
        return s;
    }
    static QByteArray Read(const QString &path) {
        QFile f(path);
        // A missing file reads as empty, so the content checks that follow fail instead of the
        // helper.
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QTemporaryDir work;
    ReportDouble report;
    int exportAsked = 0;
};

// Compares with tests/dialogs/index_of_parts_golden/<name>; PELMORA_UPDATE_GOLDEN=1 rewrites it.
void ExpectGolden(const QByteArray &text, const char *name) {
    const QString path = QString::fromLatin1(kGoldenFolder) + QLatin1Char('/') + QLatin1String(name);
    if (qEnvironmentVariableIntValue("PELMORA_UPDATE_GOLDEN") == 1) {
        QDir().mkpath(QString::fromLatin1(kGoldenFolder));
        // This file object ends with the block, which flushes and closes it before the same path
        // is read back below. A rewriting run therefore still compares, and passes if the write
        // worked.
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly)) << path.toStdString();
    EXPECT_EQ(f.readAll(), text) << name;
}

TEST_F(IndexOfParts, AsciiFormsMatchTheGoldenFiles) {
    PartPropTable t;
    t.selection = 1;
    // The key is FACTNO and number, each followed by a tab. "SN-7" is carried into the rows and
    // comes out near the end of each line, as the check on the untyped line shows.
    ASSERT_TRUE(t.ExplodeAssembly(QStringLiteral("A\tT1\t"), "A", "T1", "SN-7", "", 1, 1));
    // One object serves all the rows and all three forms, so they take their descriptions from the
    // same source.
    IndexDescriptions d;
    QByteArray delimited, fixed;
    std::vector<QStringList> cells;
    for (const PartPropRow &r : t.Rows()) {
        delimited += IndexDelimitedLine(r, d, true, QStringLiteral("\t"), QString());
        fixed += IndexFixedLine(r, d, true, PartPropTable::PartNumberWidth());
        cells.push_back(IndexResultCells(r, d));
    }
    ExpectGolden(delimited, "typed-tabs.txt");
    ExpectGolden(fixed, "typed-fixed.txt");
    ExpectGolden(IndexTrimmedText(cells, 2), "typed-trimmed.txt");
    // Untyped: no type field; quotes around every field, commas between.
    const QByteArray line =
        IndexDelimitedLine(t.Rows().front(), d, false, QStringLiteral(","), QStringLiteral("\""));
    EXPECT_TRUE(line.startsWith("\"A\",\"P1\",")) << line.constData();
    EXPECT_TRUE(line.endsWith("\"SN-7\",\"\"\r\n")) << line.constData();
}

TEST(IndexTrimmedText, ColumnsAsWideAsTheirLongestTextPlusTheGap) {
    const std::vector<QStringList> cells = {{"1", "P1", "Bolt", "12", "", "", "T", "Top", "", ""},
                                            {"2", "P22", "Nut M8", "3", "", "", "T", "Top", "S", "M"}};
    // With a gap of 2 the second column is 5 wide, from "P22", so "P1" gets three spaces. The two
    // columns empty in both rows still take the gap, which puts six spaces after "12". The last
    // column is padded too: the first line ends in eight spaces, 2 after "Top" and 3 for each of
    // the two empty cells.
    EXPECT_EQ(IndexTrimmedText(cells, 2), QByteArray("1  P1   Bolt    12      T  Top        \r\n"
                                                     "2  P22  Nut M8  3       T  Top  S  M  \r\n"));
    EXPECT_EQ(IndexTrimmedText({{"a", "b"}}, 0), QByteArray("ab\r\n"));
}

TEST_F(IndexOfParts, RowsStaySortedAndUnique) {
    auto d = Dialog({});
    d->AddRow(QStringLiteral("B\tT2"));
    d->AddRow(QStringLiteral("A\tT1"));
    d->AddRow(QStringLiteral("A\tT1"));
    d->AddRow(QStringLiteral("A\tS1")); // not a top level
    // S1 is turned down by AddRow but accepted here, so the two ways in differ in the check on top
    // levels. Of five calls three rows remain: the second A T1 is dropped as well.
    d->AddAssemblyRow(QStringLiteral("A\tS1"));
    ASSERT_EQ(d->RowCount(), 3);
    QStringList keys;
    // Grid rows count from 1, because row 0 holds the headings.
    for (int r = 1; r <= 3; ++r)
        keys << d->Grid()->GetData(1, r) + ' ' + d->Grid()->GetData(2, r);
    EXPECT_EQ(keys, (QStringList{"A S1", "A T1", "B T2"}));
    // Column 4 takes the serial typed by the user and is open for editing; the number in column 2
    // identifies the row and is locked.
    EXPECT_FALSE(d->Grid()->GetLock(4, 1));
    EXPECT_TRUE(d->Grid()->GetLock(2, 1));
}

TEST_F(IndexOfParts, TopLevelListAddsTheMarkedEntries) {
    auto d = Dialog({});
    ASSERT_TRUE(TabProduct1->recfirst());
    TSelectTopLevelsDlg pick(d.get());
    // Queued before DoModal, which fills the list and blocks until the dialog is accepted.
    QTimer::singleShot(0, [&pick] {
        QListWidget *list = pick.List();
        ASSERT_EQ(list->count(), 2);
        // Six characters are one letter, three spaces of padding, the tab and the T of the number.
        EXPECT_EQ(list->item(0)->text().left(6), QStringLiteral("A   \tT")) << "code padded to four";
        // The second entry is B T2. The first stays unmarked, so a single row in the index dialog
        // shows that unmarked entries are left out.
        list->item(1)->setSelected(true);
        pick.accept();
    });
    pick.DoModal();
    ASSERT_EQ(d->RowCount(), 1);
    EXPECT_EQ(d->Grid()->GetData(2, 1), QStringLiteral("T2"));
}

TEST_F(IndexOfParts, DisplayedRunBecomesTheResultScreenAndOkStoresTheLayout) {
    auto d = Dialog(Delimited("INDEX.TXT"));
    d->show();
    // OK without rows reports the lack of parts and leaves the dialog usable, so the same object
    // goes on to the real run.
    d->accept();
    EXPECT_EQ(boxes.texts(), QStringList{"No parts selected"});
    d->AddRow(QStringLiteral("A\tT1"));
    // The serial is typed into column 4 of the selection grid and is found again in column 9 of
    // the result grid, which reuses the same widget with other columns.
    d->Grid()->SetData(4, 1, QStringLiteral("SN-1"));
    FindControl<QCheckBox>(d.get(), TPartsIndexDlg::kAsciiId)->setChecked(true);
    d->accept();
    ASSERT_TRUE(d->ResultsShown());
    // The rows are K1, P1, P2, P5, P6, R1 and S1. The two uses of P1 in T1 share one row, and the
    // P2 x9 marked as not in the tree adds none, so row 3 is the P2 whose parent is S1.
    EXPECT_EQ(d->RowCount(), 7);
    EXPECT_TRUE(d->Grid()->IsColHidden(1)) << "no type column for all parts";
    EXPECT_EQ(d->Grid()->GetData(2, 0), QStringLiteral("Part Number"));
    EXPECT_EQ(d->Grid()->GetData(2, 3), QStringLiteral("P2"));
    EXPECT_EQ(d->Grid()->GetData(5, 3), QStringLiteral("S1"));
    EXPECT_EQ(d->Grid()->GetData(9, 3), QStringLiteral("SN-1"));
    EXPECT_FALSE(FindControl<QPushButton>(d.get(), IDCANCEL)->isEnabled());
    EXPECT_FALSE(FindControl<QWidget>(d.get(), TPartsIndexDlg::kTopLevelId)->isVisible());
    // Read while the result screen is still up: the file is complete before the second OK. It has
    // one line for each row and no heading line.
    const QByteArray file = Read(work.filePath("INDEX.TXT"));
    EXPECT_EQ(file.count("\r\n"), 7);
    EXPECT_TRUE(file.startsWith("A\tK1\t")) << file.left(40).constData();

    // The first OK ran the report; this one closes the dialog and stores the layout.
    d->accept();
    EXPECT_EQ(d->result(), int(IDOK));
    EXPECT_GT(ProfileGetInt("TC1", "2", 0), 0);
    // The default of -1 comes back, so nothing was written for column 1. Storing the width of a
    // hidden column would lose the width it has when shown.
    EXPECT_EQ(ProfileGetInt("TC1", "1", -1), -1) << "the hidden type column keeps its width";
    // The default is -1 again, so reading 0 proves that the key was written.
    EXPECT_EQ(ProfileGetInt("TD1", "Q", -1), 0);
}

TEST_F(IndexOfParts, MailNeedsItsSetupFileAndImpliesTheFile) {
    MailFakes fakes;
    auto d = Dialog(Delimited("MAILED.TXT"));
    // With the display off and mail on, the ASCII box is left alone, and yet the options are asked
    // for and the file is written, since the mail has to carry it.
    d->display = false;
    d->eMail = true;
    d->AddRow(QStringLiteral("B\tT2"));
    d->show();
    d->accept();
    EXPECT_EQ(exportAsked, 1);
    EXPECT_TRUE(QFile::exists(work.filePath("MAILED.TXT")));
    EXPECT_FALSE(fakes.DialogRan()) << "no EMAIL3.TXT: nothing is sent";
    EXPECT_FALSE(d->ResultsShown());

    // Found whatever the case of its name.
    QFile setup(work.filePath("Email3.txt"));
    ASSERT_TRUE(setup.open(QIODevice::WriteOnly));
    setup.write("Parts desk\r\n\r\nStores\r\nstores@example.com\r\nIndex of parts\r\nSee the file.\r\n");
    // Closed before the next run so that the text has left the buffer when the dialog reads the
    // file.
    setup.close();
    // The dialog stayed usable after the run that sent nothing, so the same rows are run again,
    // now with the setup file in place.
    d->accept();
    ASSERT_TRUE(fakes.DialogRan());
    // The fifth line of the setup file arrives as an argument of its own, as does the path of the
    // written file; the address on the fourth line is looked for anywhere in the joined arguments.
    const QStringList args = fakes.DialogArgs();
    EXPECT_TRUE(args.contains(QStringLiteral("Index of parts"))) << args.join('|').toStdString();
    EXPECT_TRUE(args.contains(work.filePath("MAILED.TXT"))) << args.join('|').toStdString();
    EXPECT_TRUE(args.join('|').contains(QStringLiteral("stores@example.com")));
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join('|').toStdString();
}

// The same runs on either back end, the report's files written to a folder of the test's own.
template <class Base> class IndexRun : public Base {
protected:
    // When the base skips for want of a server, its return ends Base::SetUp alone and the lines
    // below still run. TearDown is called in that case too and takes the variable back.
    void SetUp() override {
        Base::SetUp();
        qputenv("PELMORA_PROFILE", work.filePath("profile.ini").toLocal8Bit());
        ProgramFolder = work.path();
    }
    void TearDown() override {
        qunsetenv("PELMORA_PROFILE");
        Base::TearDown();
    }
    QTemporaryDir work;
};
using IndexRunFile = IndexRun<index_fixture::Explosion>;
using IndexRunServer = IndexRun<index_fixture::ExplosionPg>;

// Paints of the status window seen while the report runs.
class StatusPaints : public QObject {
public:
    int count = 0;

protected:
    // Installed on the application, so it sees the events of every widget. A paint counts when the
    // widget's top-level window is a StatusWindow, which includes the controls inside it.
    // Returning false lets the event go on to its receiver.
    bool eventFilter(QObject *watched, QEvent *event) override {
        if (event->type() == QEvent::Paint)
            if (auto *w = qobject_cast<QWidget *>(watched); w && qobject_cast<StatusWindow *>(w->window()))
                ++count;
        return false;
    }
};

// Without a serial or model the structure, the sets' members and the descriptions are read at once: each
// file line (part, parent and top level with their descriptions) is the one the parts table gives key by
// key, and the status window was painted while the report ran.
void ExpectRowsAsReadKeyByKey(const QString &folder) {
    TPartsIndexDlg d(nullptr);
    AsciiExportSettings settings;
    settings.fileName = folder + QStringLiteral("/INDEX.TXT");
    settings.separatorMode = 1;
    settings.delimiterMode = 1;
    d.exportOptions = [&](QWidget *, AsciiExportSettings &out) {
        out = settings;
        return true;
    };
    d.show();
    d.AddRow(QStringLiteral("A\tT1"));
    d.AddRow(QStringLiteral("B\tT2"));
    FindControl<QCheckBox>(&d, TPartsIndexDlg::kAsciiId)->setChecked(true);
    StatusPaints paints;
    // Installed after the dialog is shown and removed straight after the run, so the count covers
    // accept alone.
    qApp->installEventFilter(&paints);
    d.accept();
    qApp->removeEventFilter(&paints);
    ASSERT_TRUE(d.ResultsShown());
    EXPECT_GT(paints.count, 0) << "the status window is painted while the report runs";

    // Both top levels are exploded into one table, in the order the rows were added to the dialog,
    // so its rows can be compared with the file as a whole.
    PartPropTable walked;
    for (const auto &[fact, number] : {std::pair{"A", "T1"}, std::pair{"B", "T2"}})
        ASSERT_TRUE(
            walked.ExplodeAssembly(QStringLiteral("%1\t%2\t").arg(fact, number), fact, number, {}, {}, 1, 1));
    // A fresh object without descriptions read ahead, so each text is looked up by its key. This
    // is the slow reading that the report's combined one has to match.
    IndexDescriptions keyByKey;
    QByteArray expected;
    for (const PartPropRow &r : walked.Rows())
        expected += IndexDelimitedLine(r, keyByKey, false, QStringLiteral("\t"), QString());
    QFile f(settings.fileName);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_EQ(QString::fromLatin1(f.readAll()), QString::fromLatin1(expected));
    EXPECT_EQ(d.RowCount(), int(walked.Rows().size()));
    // P5 comes from the set K1, used once with four members, hence the 4. Its parent is T1 and not
    // the set. The file equals this text, so the check holds for the report too.
    EXPECT_TRUE(expected.contains("A\tP5\tBOLT \t4\tA\tT1\tBOLT \tA\tT1\tBOLT \t")) << "the set's member";
}

// PARTPROP's rows when the result grid was first painted with rows.
class ResultPaint : public QObject {
public:
    explicit ResultPaint(TPartsIndexDlg *dialog) : d(dialog) {}
    // Stays -1 until the result grid has been painted with rows, which tells a paint that never
    // came from a table that was empty.
    qint64 written = -1;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        // The grid paints on its viewport, so that is the widget to watch. Once a count of zero or
        // more is stored, later paints are ignored and the first one decides.
        if (event->type() == QEvent::Paint && written < 0 && watched == d->Grid()->viewport() &&
            d->ResultsShown() && d->Grid()->GetMaxRows() > 0)
            written = Count(DbHandle(TempDbNumber) ? DbHandle(TempDbNumber)->Handle() : nullptr);
        return false;
    }

public:
    static qint64 Count(sqlite3 *h) {
        sqlite3_stmt *st = nullptr;
        // -2 means that the count could not be taken: no handle, no such table or a failed step.
        // It differs from both -1 and a true zero.
        qint64 n = -2;
        if (h && sqlite3_prepare_v2(h, "SELECT COUNT(*) FROM PARTPROP", -1, &st, nullptr) == SQLITE_OK &&
            sqlite3_step(st) == SQLITE_ROW)
            n = sqlite3_column_int64(st, 0);
        // Also reached when prepare failed and st is null, which sqlite3_finalize accepts as a
        // no-op.
        sqlite3_finalize(st);
        return n;
    }

private:
    TPartsIndexDlg *d;
};

// The rows are shown from memory: the result screen is painted before PARTPROP is written, and PARTPROP
// then holds every row shown.
void ExpectShownBeforeWritten() {
    TPartsIndexDlg d(nullptr);
    d.show();
    d.AddRow(QStringLiteral("A\tT1"));
    d.AddRow(QStringLiteral("B\tT2"));
    ResultPaint paint(&d);
    qApp->installEventFilter(&paint);
    d.accept();
    qApp->removeEventFilter(&paint);
    ASSERT_TRUE(d.ResultsShown());
    ASSERT_GT(d.RowCount(), 0);
    // Zero says that the table was there and still empty at the first paint; -1 or -2 would fail
    // here as well.
    EXPECT_EQ(paint.written, 0) << "the result screen is painted before PARTPROP is written";
    sqlite3 *h = nullptr;
    // A second, read-only connection sees just what has been committed, so the count shows that
    // the rows have reached the database file by the time accept returns.
    ASSERT_EQ(sqlite3_open_v2((TempDbFolder() + QStringLiteral("/DBTEMP.MDB")).toUtf8().constData(), &h,
                              SQLITE_OPEN_READONLY, nullptr),
              SQLITE_OK);
    EXPECT_EQ(ResultPaint::Count(h), d.RowCount());
    sqlite3_close(h);
}

TEST_F(IndexRunFile, ResultScreenIsPaintedBeforeTheTableIsWritten) {
    ExpectShownBeforeWritten();
}

// The catalogue is on the server here, but PARTPROP is still looked for in the local SQLite file,
// so the same check serves both back ends.
TEST_F(IndexRunServer, ResultScreenIsPaintedBeforeTheTableIsWritten) {
    ExpectShownBeforeWritten();
}

TEST_F(IndexRunFile, RowsReadAtOnceAreThoseReadKeyByKey) {
    ExpectRowsAsReadKeyByKey(work.path());
}

TEST_F(IndexRunServer, RowsReadAtOnceAreThoseReadKeyByKey) {
    ExpectRowsAsReadKeyByKey(work.path());
}

} // namespace
