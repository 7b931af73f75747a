// Printing journeys through the running program: an assembly page printed into a PDF file in place of
// the printer, and every drawing of an assembly with several drawings.
#include "tests/support/journey.h"
#include "tests/support/program_output.h"

#include "platform/widgets/print_setup.h"
#include "print/print_dialogs.h"
#include "util/widgets/control_id.h"
#include "viewer/draw_view_frame.h"
#include "viewer/draw_view_wnd.h"

#include <QCheckBox>
#include <QDialog>
#include <QFileInfo>
#include <QPrinter>
#include <QProcess>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using journey::Key;
using support::ProgramOutput;

using journey::Answer;
using journey::Journey;
using journey::Program;

// Gives the key of the first assembly, by FACTNO and ASSY_NO, with exactly this many different
// ITEM_NO values. DISTINCT counts a repeated item once, so rows with items 1, 1 and 2 make two
// drawings, not three.
QString AssemblyWithDrawings(int drawings) {
    // A count, not a value of the catalogue: written into the statement.
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                             "HAVING COUNT(DISTINCT ITEM_NO) = %1 ORDER BY FACTNO, ASSY_NO")
                                  .arg(drawings)));
}

// The printing step and the checks both take the path from here, so they name the same file.
QString Pdf(Program &p) {
    return p.Folder() + QStringLiteral("/print.pdf");
}

// Has to run before the print command, so it stands as the first step of both journeys.
void PrintToPdf(Program &p) {
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(Pdf(p));
}

// The first drawing of the choice.
const Answer Accept = [](QWidget *w) {
    // A widget that is no dialog is left alone here, whereas the two answers below fail on an
    // unexpected one.
    if (auto *d = qobject_cast<QDialog *>(w))
        d->accept();
};

// "Confirm To Print" taken as it comes.
const Answer Confirm = [](QWidget *w) {
    // A failed ASSERT leaves the lambda at once, so a wrong dialog is reported and not accepted.
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    qobject_cast<QDialog *>(w)->accept();
};

// "Confirm To Print" offers Print All Drawings; taken with the parts list.
const Answer PrintAllDrawings = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    auto *all = FindControl<QCheckBox>(w, TConfirmPrintDlg::kAllDrawingsId);
    ASSERT_NE(all, nullptr);
    // isVisible is also false while the dialog itself is hidden, so this holds only once the
    // dialog is on screen.
    EXPECT_TRUE(all->isVisible()) << "Print All Drawings is not offered";
    all->setChecked(true);
    qobject_cast<QDialog *>(w)->accept();
};

// Gives the text of one page, counted from 1. The same number as first and last page limits
// pdftotext to it, "-" sends the text to standard output, and -layout keeps the printed lines
// apart for the page number check.
QString PageText(const QString &pdf, int page) {
    const QString n = QString::number(page);
    return ProgramOutput(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), QStringLiteral("-f"), n,
                                                       QStringLiteral("-l"), n, pdf, QStringLiteral("-")});
}

// The table is built on the first call and lives until the program ends, so the reference stays
// valid.
const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"AssemblyPageHasTheTitleFieldsInItsHeader",
         [](Program &) { return AssemblyWithDrawings(1); },
         {},
         {{0, {}, PrintToPdf}, {16059, {Confirm}, {}}},
         [](Program &p) {
             // The size is 0 for a missing file as well as for an empty one, so this catches both.
             ASSERT_TRUE(QFileInfo(Pdf(p)).size() > 0) << "nothing printed";
             const QString text = ProgramOutput(QStringLiteral("pdftotext"),
                                                {QStringLiteral("-layout"), Pdf(p), QStringLiteral("-")});
             // The viewer's caption begins with the same title fields.
             const QStringList fields =
                 p.Frame()->windowTitle().split(QStringLiteral("  "), Qt::SkipEmptyParts);
             ASSERT_GE(fields.size(), 2) << p.Frame()->windowTitle().toStdString();
             // Both sides are simplified because -layout pads with runs of spaces, which would
             // break a plain comparison.
             for (int i = 0; i < 2; ++i)
                 EXPECT_TRUE(text.simplified().contains(fields[i].simplified()))
                     << fields[i].toStdString() << " not in\n"
                     << text.left(400).toStdString();
             const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {Pdf(p)});
             // The key is separated by tabs: for "ABC", tab, "123" the text looked for is
             // "Assembly ABC".
             EXPECT_TRUE(info.contains(QStringLiteral("Assembly ") +
                                       p.View()->CurrentItemKey.section(QLatin1Char('\t'), 0, 0)))
                 << info.toStdString();
         }},
        {"ThreeDrawingAssemblyOffersPrintAllDrawings",
         [](Program &) { return AssemblyWithDrawings(3); },
         {},
         {{0, {}, PrintToPdf}, {16059, {PrintAllDrawings}, {}}},
         [](Program &p) {
             // The three drawings on pages of their own, each headed by the assembly and numbered, then
             // the parts list.
             const QString info = ProgramOutput(QStringLiteral("pdfinfo"), {Pdf(p)});
             const QRegularExpressionMatch pages =
                 QRegularExpression(QStringLiteral("Pages:\\s+(\\d+)")).match(info);
             ASSERT_TRUE(pages.hasMatch()) << info.toStdString();
             // A lower bound, as the parts list may add pages; the loop below needs pages 1 to 3.
             ASSERT_GE(pages.captured(1).toInt(), 3);
             // mid gives fewer than two fields when the caption is too short, which the next check
             // catches.
             const QStringList fields =
                 p.Frame()->windowTitle().split(QStringLiteral("  "), Qt::SkipEmptyParts).mid(0, 2);
             ASSERT_EQ(fields.size(), 2) << p.Frame()->windowTitle().toStdString();
             for (int page = 1; page <= 3; ++page) {
                 const QString text = PageText(Pdf(p), page);
                 for (const QString &f : fields)
                     EXPECT_TRUE(text.simplified().contains(f.simplified()))
                         << "page " << page << " has no header field " << f.toStdString();
                 const QStringList lines = text.split(QLatin1Char('\n'));
                 // The number must fill a line of its own, so a 2 inside a part number does not
                 // pass for page 2. Trimming drops the layout's padding.
                 EXPECT_TRUE(
                     std::any_of(lines.begin(), lines.end(),
                                 [&](const QString &l) { return l.trimmed() == QString::number(page); }))
                     << "page " << page << " has not its number:\n"
                     << text.toStdString();
             }
             const QString all = ProgramOutput(QStringLiteral("pdftotext"), {Pdf(p), QStringLiteral("-")});
             // The rows come in ITEM_NO order, so the front one is the first line that qualifies.
             // The join drops lines without a part record, and the comparison with 'T' also drops
             // a null HIDEPARTNO.
             const CatalogueRows lines = Program::Query(
                 QStringLiteral(
                     "SELECT l.PCS_NO FROM %SPCSSSE l JOIN %SPCS c ON c.FACTNO = l.FACTNOCHIL AND "
                     "c.PCS_NO = l.PCS_NO WHERE l.FACTNO = ? AND l.ASSY_NO = ? AND l.ITEM_SET = '' "
                     "AND c.HIDEPARTNO <> 'T' ORDER BY l.ITEM_NO"),
                 {p.View()->CurrentItemKey.section(QLatin1Char('\t'), 0, 0),
                  p.View()->CurrentItemKey.section(QLatin1Char('\t'), 1, 1)});
             // Checked before front() below, which is undefined on an empty result.
             ASSERT_TRUE(lines.ok && !lines.rows.empty());
             // Only letters and digits are kept on both sides, so separators and line breaks in
             // the print do not matter: "12-345 6" and "123456" compare equal.
             QString bare;
             for (const QChar c : all)
                 if (c.isLetterOrNumber())
                     bare += c;
             EXPECT_TRUE(bare.contains(lines.rows.front().value(0).toString().remove(
                 QRegularExpression(QStringLiteral("[^A-Za-z0-9]")))))
                 << "the parts list is not printed";
         },
         true,
         {Accept}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PrintingJourney, Table());

} // namespace
