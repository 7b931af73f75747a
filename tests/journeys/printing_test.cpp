// Printing journeys through the running program: an assembly page printed into a PDF file in place of
// the printer, and the drawing choice of an assembly with several drawings.
#include "tests/support/journey.h"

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

#include <gtest/gtest.h>

namespace {

using journey::Key;

using journey::Answer;
using journey::Journey;
using journey::Program;

QString AssemblyWithDrawings(int drawings) {
    // A count, not a value of the catalogue: written into the statement.
    return Key(Program::Query(QStringLiteral("SELECT FACTNO, ASSY_NO FROM %SSSEDRAW GROUP BY FACTNO, ASSY_NO "
                                             "HAVING COUNT(DISTINCT ITEM_NO) = %1 ORDER BY FACTNO, ASSY_NO")
                                  .arg(drawings)));
}

QString Pdf(Program &p) {
    return p.Folder() + QStringLiteral("/print.pdf");
}

void PrintToPdf(Program &p) {
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(Pdf(p));
}

QString Run(const QString &program, const QStringList &args) {
    QProcess process;
    process.start(program, args);
    process.waitForFinished(30000);
    return QString::fromUtf8(process.readAllStandardOutput());
}

// The first drawing of the choice.
const Answer Accept = [](QWidget *w) {
    if (auto *d = qobject_cast<QDialog *>(w))
        d->accept();
};

// "Confirm To Print" taken as it comes.
const Answer Confirm = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    qobject_cast<QDialog *>(w)->accept();
};

// "Confirm To Print" offers Print All Drawings; cancelled.
const Answer OffersAllDrawings = [](QWidget *w) {
    ASSERT_NE(qobject_cast<TConfirmPrintDlg *>(w), nullptr) << w->metaObject()->className();
    auto *all = FindControl<QCheckBox>(w, TConfirmPrintDlg::kAllDrawingsId);
    ASSERT_NE(all, nullptr);
    EXPECT_TRUE(all->isVisible()) << "Print All Drawings is not offered";
    qobject_cast<QDialog *>(w)->reject();
};

const std::vector<Journey> &Table() {
    static const std::vector<Journey> table = {
        {"AssemblyPageHasTheTitleFieldsInItsHeader",
         [](Program &) { return AssemblyWithDrawings(1); },
         {},
         {{0, {}, PrintToPdf}, {16059, {Confirm}, {}}},
         [](Program &p) {
             ASSERT_TRUE(QFileInfo(Pdf(p)).size() > 0) << "nothing printed";
             const QString text =
                 Run(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), Pdf(p), QStringLiteral("-")});
             // The viewer's caption begins with the same title fields.
             const QStringList fields =
                 p.Frame()->windowTitle().split(QStringLiteral("  "), Qt::SkipEmptyParts);
             ASSERT_GE(fields.size(), 2) << p.Frame()->windowTitle().toStdString();
             for (int i = 0; i < 2; ++i)
                 EXPECT_TRUE(text.simplified().contains(fields[i].simplified()))
                     << fields[i].toStdString() << " not in\n"
                     << text.left(400).toStdString();
             const QString info = Run(QStringLiteral("pdfinfo"), {Pdf(p)});
             EXPECT_TRUE(info.contains(QStringLiteral("Assembly ") +
                                       p.View()->CurrentItemKey.section(QLatin1Char('\t'), 0, 0)))
                 << info.toStdString();
         }},
        {"ThreeDrawingAssemblyOffersPrintAllDrawings",
         [](Program &) { return AssemblyWithDrawings(3); },
         {},
         {{16059, {OffersAllDrawings}, {}}},
         {},
         true,
         {Accept}},
    };
    return table;
}

PELMORA_JOURNEY_SUITE(PrintingJourney, Table());

} // namespace
