// The application's printer is shared, a job's page set-up is the job's own. The memo editor's Page
// Setup (even cancelled), Print Preview and Print once wrote the memo's margins onto the application's
// printer, and every later print (the Parts Selection report, the drawing) started 1.25 in from the
// paper's edge. Each command that sets up a print runs here, then later prints, whose layout must be
// as before. Grid prints measure their margins from the paper's edge, not from the printable area.
#include "tests/support/journey.h"
#include "tests/support/program_output.h"

#include "dialogs/recommended_parts_dlg.h"
#include "dialogs/relation_list_dlg.h"
#include "platform/widgets/print_setup.h"
#include "shell/main_frame.h"
#include "shell/open_database.h"
#include "shell/options_record.h"
#include "textedit/pel_text_frame.h"
#include "textedit/pel_text_view.h"
#include "textedit/text_edit_request.h"
#include "textedit/text_messages.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_wnd.h"

#include <QDialog>
#include <QDir>
#include <QFile>
#include <QPageSetupDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using journey::Answer;
using journey::Click;
using journey::Journey;
using journey::Key;
using journey::Program;
using journey::Step;

QString folder;

// No printer: the application's printer writes PDF, with an unprintable border of 0.2 in on every side
// (as a real printer has), which the later prints must keep.
const QMarginsF kBorder(0.2, 0.2, 0.2, 0.2);
QPageLayout layoutBefore;

void PrinterWithABorder(Program &p) {
    folder = p.Folder();
    QPrinter &printer = AppPrinter();
    printer.setOutputFileName(QString());
    printer.setOutputFormat(QPrinter::PdfFormat);
    ASSERT_TRUE(printer.setPageMargins(kBorder, QPageLayout::Inch));
    layoutBefore = printer.pageLayout();
}

// The x of the leftmost ink of a PDF's first page, in points; -1 when none.
double LeftmostInk(const QString &pdf) {
    const QRect ink = support::PdfInkBox(pdf, 1, folder);
    return ink.isNull() ? -1 : ink.left();
}

// Print Setup named the file of the next job, so no file is asked for.
QString NextJobTo(const QString &name) {
    const QString path = QDir(folder).filePath(name);
    AppPrinter().setOutputFileName(path);
    return path;
}

// The memo of the assembly shown, in the editor (Drawing > Text), by a user with the text-editing right
// (the catalogue opened again for writing).
void OpenMemo(Program &p) {
    const QString shown = p.View()->CurrentItemKey;
    OpenMode = 0;
    HomeTextRight = 1;
    ASSERT_TRUE(p.Home()->ReopenDatabase());
    OpenMode = 1;
    HomeTextRight = 0;
    ASSERT_TRUE(p.OpenItem(shown.section(QLatin1Char('\t'), 0, 1)));
    ASSERT_TRUE(p.Command(16067)) << "Drawing/Text refused";
    ASSERT_TRUE(TextEditorOpen && TextEditorFrame) << "no editor";
}

void MemoCommand(int command) {
    ASSERT_TRUE(TextEditorFrame);
    EXPECT_TRUE(TextEditorFrame->OnCommand(command)) << command;
    Program::Settle(50);
}

void CloseMemo() {
    if (TextEditorFrame)
        TextEditorFrame->close();
    Program::Settle(100);
}

const Answer CancelIt = [](QWidget *w) {
    ASSERT_NE(qobject_cast<QDialog *>(w), nullptr) << w->metaObject()->className();
    static_cast<QDialog *>(w)->reject();
};
const Answer PageSetupOkWithOneInch = [](QWidget *w) {
    auto *d = qobject_cast<QPageSetupDialog *>(w);
    ASSERT_NE(d, nullptr) << w->metaObject()->className();
    d->printer()->setPageMargins(QMarginsF(1, 1, 1, 1), QPageLayout::Inch);
    d->accept();
};
const Answer ClosePreview = [](QWidget *w) {
    ASSERT_NE(qobject_cast<QPrintPreviewDialog *>(w), nullptr) << w->metaObject()->className();
    static_cast<QDialog *>(w)->close();
};

// The later prints: the application's printer has the layout it had, and the parents list prints a
// quarter inch from the paper's edge.
void LaterPrintsKeepTheirLayout(Program &p) {
    const QPageLayout now = AppPrinter().pageLayout();
    EXPECT_TRUE(now.margins(QPageLayout::Inch) == layoutBefore.margins(QPageLayout::Inch))
        << "margins now " << now.margins(QPageLayout::Inch).left() << " in, were "
        << layoutBefore.margins(QPageLayout::Inch).left();
    EXPECT_EQ(now.orientation(), layoutBefore.orientation());
    EXPECT_TRUE(now.pageSize().isEquivalentTo(layoutBefore.pageSize()));
    const QString pdf = NextJobTo(QStringLiteral("parents.pdf"));
    journey::WhenDialogs({[](QWidget *w) {
        auto *dlg = qobject_cast<TRelationListDlg *>(w);
        ASSERT_NE(dlg, nullptr) << w->metaObject()->className();
        Click(dlg, TRelationListDlg::kPrintId);
        dlg->reject();
    }});
    ASSERT_TRUE(p.Command(16150)) << "Move > Parents refused";
    Program::Settle(50);
    ASSERT_TRUE(QFile::exists(pdf)) << p.Boxes().join(QLatin1Char('|')).toStdString();
    const double left = LeftmostInk(pdf);
    ASSERT_GE(left, 0);
    // The grid's first rule a quarter inch (18 pt) from the edge.
    EXPECT_NEAR(left, 18.0, 2.0) << "the parents list starts " << left << " pt from the paper's edge";
}

Journey SetUpThenPrint(const char *name, std::function<void(Program &)> setUp) {
    return {name,
            journey::SubAssemblyWithParents,
            {},
            {{0, {}, PrinterWithABorder}, {0, {}, std::move(setUp)}},
            LaterPrintsKeepTheirLayout,
            true};
}

// A part with recommended parts, and the number of them.
QString PartWithRecommendedParts() {
    return Key(Program::Query(QStringLiteral(
        "SELECT FACT_NO, PCS_NO FROM %SRECOMPARTS GROUP BY FACT_NO, PCS_NO ORDER BY FACT_NO, PCS_NO")));
}

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        SetUpThenPrint("NothingSetUp", [](Program &) {}),
        SetUpThenPrint("MemoPageSetupCancelled",
                       [](Program &p) {
                           OpenMemo(p);
                           journey::WhenDialogs({CancelIt});
                           MemoCommand(textcmd::PageSetup);
                           CloseMemo();
                       }),
        SetUpThenPrint("MemoPageSetupOk",
                       [](Program &p) {
                           OpenMemo(p);
                           journey::WhenDialogs({PageSetupOkWithOneInch});
                           MemoCommand(textcmd::PageSetup);
                           CloseMemo();
                       }),
        SetUpThenPrint("MemoPrintPreviewClosed",
                       [](Program &p) {
                           OpenMemo(p);
                           journey::WhenDialogs({ClosePreview});
                           MemoCommand(textcmd::PrintPreview);
                           CloseMemo();
                       }),
        SetUpThenPrint("MemoPrinted",
                       [](Program &p) {
                           OpenMemo(p);
                           NextJobTo(QStringLiteral("memo.pdf"));
                           journey::WhenDialogs({journey::AcceptAsItComes});
                           MemoCommand(textcmd::Print);
                           CloseMemo();
                       }),
        // Recommended Parts prints half an inch from the paper's edge, and leaves the printer as it was.
        SetUpThenPrint("RecommendedPartsPrinted",
                       [](Program &p) {
                           const QString part = PartWithRecommendedParts();
                           ASSERT_FALSE(part.isEmpty()) << "no part with recommended parts";
                           QStringList chosen;
                           TRecommendedPartsDlg dlg(&chosen, p.View());
                           dlg.SetPartKey(part);
                           dlg.show();
                           Program::Settle(20);
                           const QString pdf = NextJobTo(QStringLiteral("recommended.pdf"));
                           Click(&dlg, TRecommendedPartsDlg::kPrintId);
                           dlg.reject();
                           ASSERT_TRUE(QFile::exists(pdf)) << p.Boxes().join(QLatin1Char('|')).toStdString();
                           EXPECT_NEAR(LeftmostInk(pdf), 36.0, 2.0)
                               << "Recommended Parts does not start half an inch from the paper's edge";
                       }),
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PrintLayoutJourney, Table());

} // namespace
