// Parts Selection over every part: the report is on the screen with its first rows while the run still
// goes (its progress window open), and, once the run has ended, each row shows its own part, the first
// ones as a row scrolled to far down.
#include "tests/support/journey.h"

#include "data/lookups.h"
#include "data/shared_tables.h"
#include "data/tables/dict_table.h"
#include "data/tables/part_table.h"
#include "dialogs/ascii_export_dlg.h"
#include "dialogs/dialog_services.h"
#include "dialogs/part_criteria_dlg.h"
#include "dialogs/part_selection_dlg.h"
#include "platform/app_globals.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/progress_dlg.h"

#include <QAbstractButton>
#include <QApplication>
#include <QEvent>
#include <QFile>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

using journey::Answer;
using journey::Journey;
using journey::Key;
using journey::Program;

const QChar kTab = QLatin1Char('\t');

QString AnyAssembly(Program &) {
    return Key(journey::OneDrawingAssemblies());
}

// What the screen showed when the report's grid was first painted with rows.
struct FirstPaint {
    bool seen = false;
    bool whileRunning = false; // a progress window was on the screen
    QStringList keys;          // the keys of the rows the grid had then (at most a screenful)
};

// Watches the paints of the report's grid.
class PaintWatch : public QObject {
public:
    FirstPaint first;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override {
        TSpread *grid = first.seen ? nullptr : journey::ReportGridPaintedWithRows(watched, event);
        if (!grid)
            return false;
        first.seen = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (qobject_cast<TProgressDlg *>(w) && w->isVisible())
                first.whileRunning = true;
        for (int row = 1; row <= grid->GetMaxRows() && row <= grid->VisibleRows(); ++row)
            first.keys << grid->GetData(1, row);
        return false;
    }
};

PaintWatch *Watch() {
    static std::unique_ptr<PaintWatch> watch;
    if (!watch)
        watch = std::make_unique<PaintWatch>();
    return watch.get();
}

// The criteria: Manufacturer not empty, the columns as they come; the watch starts.
const Answer EveryPartWithAMaker = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << "not the criteria: " << w->metaObject()->className();
    ASSERT_TRUE(journey::ChooseCriteriaOperator(criteria, PropManuf, OpNotEmpty));
    Watch()->first = {};
    qApp->installEventFilter(Watch());
    journey::AcceptAndClose(criteria);
};

// After the run: the rows seen first were the report's first parts, and were seen while the run went on;
// every part is listed, and a row far down, scrolled to, shows its own part.
const Answer FirstRowsWhileRunningAndAFarRow = [](QWidget *w) {
    qApp->removeEventFilter(Watch());
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << "not the report: " << w->metaObject()->className();
    // Closed however the checks end.
    const std::unique_ptr<TPartSelectionDlg, void (*)(TPartSelectionDlg *)> closing(
        report, [](TPartSelectionDlg *r) { r->done(IDOK); });
    const QStringList expected = journey::PartKeysWithMaker();
    ASSERT_GT(expected.size(), 100);
    const FirstPaint first = Watch()->first;
    EXPECT_TRUE(first.seen) << "the report's grid was never painted with rows";
    EXPECT_TRUE(first.whileRunning) << "the first rows showed only once the run had ended";
    EXPECT_FALSE(first.keys.isEmpty());
    EXPECT_EQ(first.keys.join(QLatin1Char('|')).toStdString(),
              expected.mid(0, first.keys.size()).join(QLatin1Char('|')).toStdString());

    TSpread *grid = report->Grid();
    ASSERT_EQ(report->RowCount(), int(expected.size()));
    int partNo = -1;
    for (int c = 2; c <= report->ColumnCount(); ++c)
        if (grid->GetData(c, 0) == QStringLiteral("Part No"))
            partNo = c;
    ASSERT_GT(partNo, 0) << "no Part No column";
    // The last rows, scrolled to: the row at the top of the grid and the last one show their parts.
    grid->scrollToBottom();
    QApplication::processEvents();
    const int top = grid->rowAt(0) + 1;
    EXPECT_GT(top, report->RowCount() - grid->VisibleRows() - 1) << "not scrolled down";
    for (const int row : {top, report->RowCount()}) {
        ASSERT_GE(row, 1);
        const QString key = expected[row - 1];
        EXPECT_EQ(grid->GetData(1, row).toStdString(), key.toStdString()) << "row " << row;
        const QString shown = grid->model()->index(row - 1, partNo - 1).data(Qt::DisplayRole).toString();
        EXPECT_TRUE(shown.isEmpty() || shown == key.section(kTab, 1))
            << "row " << row << " shows " << shown.toStdString() << " for " << key.toStdString();
    }
};

// A description criterion as the user types it: longer than the dictionary codes of the parts table.
const QString kTypedDescription = QStringLiteral("HYDRAULIC PUMP");
QString typedShown;

const Answer TypeALongDescription = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << "not the criteria: " << w->metaObject()->className();
    const std::unique_ptr<QWidget, void (*)(QWidget *)> closing(criteria, [](QWidget *c) {
        if (auto *d = qobject_cast<QDialog *>(c))
            d->reject();
    });
    auto *edit = FindControl<QLineEdit>(criteria, TPartCriteriaDlg::kValueId + PropDescription);
    ASSERT_NE(edit, nullptr) << "no Description value";
    edit->setFocus();
    for (const QChar c : kTypedDescription) {
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(c));
        QApplication::sendEvent(edit, &press);
    }
    typedShown = edit->text();
};

// ---- the report's fixed-length file

// The first part with a specification; the criteria pick it by its number.
QString PartWithSpecification() {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACTNO, PCS_NO FROM %SPCS WHERE SPEC <> '' AND HIDEPARTNO <> 'T' ORDER BY FACTNO, PCS_NO")));
}

QString ExportPath() {
    static QTemporaryDir folder;
    return folder.filePath(QStringLiteral("REPORT.TXT"));
}

const Answer ThatPartByItsNumber = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << "not the criteria: " << w->metaObject()->className();
    ASSERT_TRUE(journey::ChooseCriteriaOperator(criteria, PropPartNo, OpIsEqual));
    auto *value = FindControl<QLineEdit>(criteria, TPartCriteriaDlg::kValueId + PropPartNo);
    ASSERT_NE(value, nullptr);
    value->setText(PartWithSpecification().section(kTab, 1, 1));
    journey::AcceptAndClose(criteria);
};

// Fixed-length text, no trimming, no gap, into the test's file.
const Answer FixedLengthFile = [](QWidget *w) {
    auto *dlg = qobject_cast<TAsciiExportDlg *>(w);
    ASSERT_NE(dlg, nullptr) << "not the ASCII export: " << w->metaObject()->className();
    FindControl<QLineEdit>(dlg, TAsciiExportDlg::kFileId)->setText(ExportPath());
    FindControl<QAbstractButton>(dlg, TAsciiExportDlg::kFixedId)->click();
    FindControl<QAbstractButton>(dlg, TAsciiExportDlg::kTrimId)->setChecked(false);
    FindControl<QLineEdit>(dlg, TAsciiExportDlg::kSpacesId)->clear();
    dlg->accept();
};

// Send to ASCII file, then the file's first line against the report's first row in the columns' widths.
QString exportedLine, expectedLine;
const Answer SendToFixedLengthFile = [](QWidget *w) {
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << "not the report: " << w->metaObject()->className();
    const std::unique_ptr<TPartSelectionDlg, void (*)(TPartSelectionDlg *)> closing(
        report, [](TPartSelectionDlg *r) { r->done(IDOK); });
    ASSERT_GE(report->RowCount(), 1);
    ASSERT_EQ(report->ColumnCount(), 5) << "not the four columns the criteria start with";
    QFile::remove(ExportPath()); // an earlier row's file would ask to be replaced
    journey::WhenDialogs({FixedLengthFile});
    FindControl<QAbstractButton>(report, TPartSelectionDlg::kAsciiId)->click();
    QFile file(ExportPath());
    ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << "no file written";
    exportedLine = QString::fromLatin1(file.readLine()).remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
    // Manufacturer 4, the number as wide as PCS_NO, the description as the dictionary's, the
    // specification 30.
    const int widths[] = {4, TabPcs1->partNoSize - 1, TabDict1->DescriptionSize() - 1, 30};
    expectedLine.clear();
    for (int c = 2; c <= 5; ++c)
        expectedLine += report->Grid()->GetData(c, 1).leftJustified(widths[c - 2], QLatin1Char(' '));
};

// ---- the specification criterion

// With a dictionary the report shows a specification in words: the criterion typed as shown finds the
// part, and every row found shows those words.
QString specKey, specWords;

const Answer ThatSpecificationInWords = [](QWidget *w) {
    auto *criteria = qobject_cast<TPartCriteriaDlg *>(w);
    ASSERT_NE(criteria, nullptr) << "not the criteria: " << w->metaObject()->className();
    const CatalogueRows rows =
        Program::Query(QStringLiteral("SELECT FACTNO, PCS_NO, SPEC FROM %SPCS WHERE SPEC <> '' AND "
                                      "HIDEPARTNO <> 'T' ORDER BY FACTNO, PCS_NO"));
    specKey = Key(rows);
    ASSERT_FALSE(specKey.isEmpty()) << "no part with a specification";
    const QString code = rows.rows[0].value(2).toString();
    specWords = CatalogueWords(code, TextLanguage());
    ASSERT_NE(specWords, code) << "the specification is not a dictionary code";
    ASSERT_TRUE(journey::ChooseCriteriaOperator(criteria, PropSpecification, OpIsEqual));
    auto *value = FindControl<QLineEdit>(criteria, TPartCriteriaDlg::kValueId + PropSpecification);
    ASSERT_NE(value, nullptr);
    value->setText(specWords);
    journey::AcceptAndClose(criteria);
};

QStringList specKeysFound, specCellsFound;
const Answer RowsOfThoseWords = [](QWidget *w) {
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << "not the report: " << w->metaObject()->className();
    const std::unique_ptr<TPartSelectionDlg, void (*)(TPartSelectionDlg *)> closing(
        report, [](TPartSelectionDlg *r) { r->done(IDOK); });
    int spec = -1;
    for (int c = 2; c <= report->ColumnCount(); ++c)
        if (report->Grid()->GetData(c, 0) == QStringLiteral("Specification"))
            spec = c;
    ASSERT_GT(spec, 0) << "no Specification column";
    for (int row = 1; row <= report->RowCount(); ++row) {
        specKeysFound << report->Grid()->GetData(1, row);
        specCellsFound << report->Grid()->GetData(spec, row);
    }
};

// ---- the progress window's buttons while the run goes

// How the user presses a button of the progress window.
enum class Press { Click, Space };

void PressButton(QPushButton *button, Press how) {
    if (how == Press::Click) {
        journey::Click(button, button->rect().center());
        return;
    }
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, Qt::Key_Space, Qt::NoModifier, QStringLiteral(" "));
        QApplication::sendEvent(button, &key);
    }
}

bool pressedWhileRunning = false;

// Every part is listed and no progress window is left: the press neither ended the run nor crashed it.
const Answer EveryPartListed = [](QWidget *w) {
    auto *report = qobject_cast<TPartSelectionDlg *>(w);
    ASSERT_NE(report, nullptr) << "not the report: " << w->metaObject()->className();
    const std::unique_ptr<TPartSelectionDlg, void (*)(TPartSelectionDlg *)> closing(
        report, [](TPartSelectionDlg *r) { r->done(IDOK); });
    EXPECT_EQ(report->RowCount(), int(journey::PartKeysWithMaker().size()));
    for (QWidget *top : QApplication::topLevelWidgets())
        EXPECT_FALSE(qobject_cast<TProgressDlg *>(top) && top->isVisible()) << "a progress window is left";
};

// Presses a button of the progress window while the run goes (this answer runs inside the run's own
// event pump), then lets the run go on to the report.
Answer PressWhileRunning(int button, Press how) {
    return [button, how](QWidget *w) {
        auto *progress = qobject_cast<TProgressDlg *>(w);
        ASSERT_NE(progress, nullptr) << "the run ended before its progress window could be pressed: "
                                     << w->metaObject()->className();
        auto *target = FindControl<QPushButton>(progress, button);
        ASSERT_NE(target, nullptr) << "no button " << button;
        pressedWhileRunning = progress->isVisible();
        journey::WhenDialogs({EveryPartListed});
        PressButton(target, how);
    };
}

// A row: Manufacturer not empty, the columns as they come, then the press while the run goes; Cancel
// is answered No.
Journey PressRow(const char *name, int button, Press how) {
    return {name,
            AnyAssembly,
            {},
            {{0, {}, [](Program &p) { p.AnswerBoxes({IDNO}); }},
             {16156, {EveryPartWithAMaker, journey::AcceptAsItComes, PressWhileRunning(button, how)}, {}}},
            [](Program &) {
                qApp->removeEventFilter(Watch());
                EXPECT_TRUE(pressedWhileRunning) << "the progress window was not on the screen";
                pressedWhileRunning = false;
            }};
}

// The counter of the progress window when Cancel was pressed, and the report as Cancel answered Yes left
// it.
int counterAtCancel = -1;
QString titleAfterCancel;
int rowsAfterCancel = -1;

// While the run goes: Cancel, answered Yes, as soon as the counter has counted a part found. Then the
// report's rows and title.
const Answer CancelOnceCounted = [](QWidget *w) {
    auto *progress = qobject_cast<TProgressDlg *>(w);
    ASSERT_NE(progress, nullptr) << "the run ended before its progress window could be pressed: "
                                 << w->metaObject()->className();
    counterAtCancel = rowsAfterCancel = -1;
    QPointer<TProgressDlg> window = progress;
    // Looked at while the run goes on (its pump runs the timers).
    auto *watch = new QTimer(qApp);
    QObject::connect(watch, &QTimer::timeout, watch, [watch, window] {
        auto *counter = window ? FindControl<QLabel>(window, TProgressDlg::kCounterId) : nullptr;
        if (!counter || counterAtCancel >= 0) {
            watch->deleteLater();
            return;
        }
        if (counter->text().toInt() > 0) {
            counterAtCancel = counter->text().toInt();
            PressButton(FindControl<QPushButton>(window, TProgressDlg::kCancelId), Press::Click);
        }
    });
    watch->start(0);
    journey::WhenDialogs({[](QWidget *r) {
        auto *report = qobject_cast<TPartSelectionDlg *>(r);
        ASSERT_NE(report, nullptr) << "not the report: " << r->metaObject()->className();
        titleAfterCancel = report->windowTitle();
        rowsAfterCancel = report->RowCount();
        report->done(IDOK);
    }});
};

// ---- the lock files ejecting the user while the run goes

bool lockedWhileRunning = false;

// DATALOCK.PEL appears while the run goes; the lock-file poll finds it, warns and starts the grace, which
// ends inside the run's own event pump.
const Answer LockTheCatalogueWhileRunning = [](QWidget *w) {
    auto *progress = qobject_cast<TProgressDlg *>(w);
    ASSERT_NE(progress, nullptr) << "the run ended before its progress window showed: "
                                 << w->metaObject()->className();
    ASSERT_NE(Options, nullptr);
    QFile lock(Options->DD + QStringLiteral("/DATALOCK.PEL"));
    ASSERT_TRUE(lock.open(QIODevice::WriteOnly));
    auto *home = qobject_cast<CMainFrame *>(MainFrameWnd);
    ASSERT_NE(home, nullptr);
    LockTimerInterval = 1;
    home->OnWindowTimer(LockPollTimer);
    lockedWhileRunning = progress->isVisible();
};

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"ShowsItsFirstRowsWhileRunningAndEveryRowOnceScrolled",
         AnyAssembly,
         {},
         {{16156,
           {EveryPartWithAMaker, journey::AcceptAsItComes,
            journey::PastTheProgress({FirstRowsWhileRunningAndAFarRow})},
           {}}},
         {}},
        // With a dictionary the parts table holds codes: the Description criterion takes a dictionary text
        // as long as the dictionary's, not cut to the code's width.
        [] {
            Journey j{"DescriptionCriterionTakesTheDictionarysWidth",
                      AnyAssembly,
                      {},
                      {{16156, {TypeALongDescription}, {}}},
                      [](Program &) {
                          ASSERT_EQ(TabPcs1->descrSize - 1, 5)
                              << "the parts table's descriptions were not narrowed";
                          EXPECT_EQ(typedShown.toStdString(), kTypedDescription.toStdString());
                      }};
            j.change = journey::NarrowPartDescriptions;
            return j;
        }(),
        // The report's fixed-length file gives the description the dictionary's width.
        [] {
            Journey j{"FixedLengthFileGivesTheDescriptionTheDictionarysWidth",
                      AnyAssembly,
                      {},
                      {{16156,
                        {ThatPartByItsNumber, journey::AcceptAsItComes,
                         journey::PastTheProgress({SendToFixedLengthFile})},
                        {}}},
                      [](Program &) {
                          ASSERT_FALSE(expectedLine.isEmpty());
                          EXPECT_EQ(exportedLine.toStdString(), expectedLine.toStdString());
                      }};
            j.change = journey::NarrowPartDescriptions;
            return j;
        }(),
        {"SpecificationCriterionIsOnTheWordsShown",
         AnyAssembly,
         {},
         {{16156,
           {ThatSpecificationInWords, journey::AcceptAsItComes, journey::PastTheProgress({RowsOfThoseWords})},
           {}}},
         [](Program &) {
             EXPECT_TRUE(specKeysFound.contains(specKey))
                 << specKey.toStdString() << " not found by " << specWords.toStdString();
             EXPECT_EQ(specCellsFound.size(), specKeysFound.size());
             for (const QString &cell : specCellsFound)
                 EXPECT_EQ(cell.toStdString(), specWords.toStdString());
             specKeysFound.clear();
             specCellsFound.clear();
         }},
        // OK is for the end of the work: pressed while the run goes, by the mouse or the keyboard, it
        // does nothing, and the run goes on to the end. Cancel answered No goes on as well.
        PressRow("OkClickedWhileRunningLetsTheRunEnd", TProgressDlg::kOkId, Press::Click),
        PressRow("OkSpaceWhileRunningLetsTheRunEnd", TProgressDlg::kOkId, Press::Space),
        PressRow("CancelAnsweredNoLetsTheRunEnd", TProgressDlg::kCancelId, Press::Click),
        // Cancel answered Yes once the progress counter counts a part found: the rows found so far, no
        // fewer than the counter said, and a title that says the list is cut short.
        {"CancelAnsweredYesShowsTheRowsFoundAndSaysTheListIsCutShort",
         AnyAssembly,
         {},
         {{0, {}, [](Program &p) { p.AnswerBoxes({IDYES}); }},
          {16156, {EveryPartWithAMaker, journey::AcceptAsItComes, CancelOnceCounted}, {}}},
         [](Program &) {
             qApp->removeEventFilter(Watch());
             ASSERT_GT(counterAtCancel, 0) << "the counter never counted a part found";
             ASSERT_GE(rowsAfterCancel, counterAtCancel) << "no report, or fewer rows than counted";
             EXPECT_LT(rowsAfterCancel, int(journey::PartKeysWithMaker().size()))
                 << "the run was not stopped";
             EXPECT_TRUE(
                 titleAfterCancel.contains(QStringLiteral("cut short: %1 parts found").arg(rowsAfterCancel)))
                 << titleAfterCancel.toStdString();
         }},
        // Ejected by the lock files while the run goes: the run stops, and only then do the report, the
        // viewer and the program close. They used to close under the run, which went on in a freed report.
        {"TheLockFilesEjectTheUserOnceTheRunHasStopped",
         AnyAssembly,
         {},
         {{16156, {EveryPartWithAMaker, journey::AcceptAsItComes, LockTheCatalogueWhileRunning}, {}}},
         [](Program &p) {
             qApp->removeEventFilter(Watch());
             Program::Settle(300);
             LockTimerInterval = 60000;
             EXPECT_TRUE(lockedWhileRunning) << "the progress window was not on the screen";
             lockedWhileRunning = false;
             EXPECT_TRUE(p.Boxes().join(QLatin1Char('|')).contains(QStringLiteral("will be locked in")))
                 << p.Boxes().join(QLatin1Char('|')).toStdString();
             EXPECT_EQ(p.Frame(), nullptr) << "the viewer is still open";
             EXPECT_FALSE(DatabaseOpen) << "the catalogue is still open";
             EXPECT_FALSE(p.Home()->isVisible()) << "the program did not close";
         }},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PartsSelectionReportJourney, Table());

} // namespace
