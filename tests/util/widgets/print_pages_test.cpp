// A print of many pages into a PDF file: the file takes its name only once every page is in, so a job
// that fails, is cancelled or loses its window leaves the file that was there before, and nothing
// half-written beside it; each ending is told as what it was.
#include "util/widgets/print_pages.h"

#include "platform/message_box.h"
#include "platform/widgets/print_setup.h"
#include "util/widgets/control_id.h"
#include "util/widgets/progress_dlg.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPrinter>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>

namespace {

TProgressDlg *ShownProgress() {
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TProgressDlg *>(w); p && p->isVisible())
            return p;
    for (QWidget *w : QApplication::allWidgets())
        if (auto *p = qobject_cast<TProgressDlg *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

enum class At { Nothing, PageFails, CancelPressed, OwnerCloses };

struct PagesCase {
    const char *name;
    At what;
    PagesPrinted result;
    int painted;       // pages painted before the job stopped
    QStringList boxes; // "%1" stands for the file
    bool newFile;      // the file holds the job; else it is the earlier one, untouched
};

std::ostream &operator<<(std::ostream &os, const PagesCase &c) {
    return os << c.name;
}

// Six pages, each with its number; on page 3 (index 2) the case's event happens.
class Pages final : public PrintedPages {
public:
    Pages(At what, std::unique_ptr<QWidget> &owner) : what(what), owner(owner) {}
    int PageCount() const override { return 6; }
    bool PaintPage(QPainter &painter, QPrinter &, int index) override {
        if (TProgressDlg *progress = ShownProgress())
            statuses << FindControl<QLabel>(progress, TProgressDlg::kStatusId)->text();
        if (index == 2) {
            if (what == At::PageFails)
                return false;
            if (what == At::CancelPressed)
                FindControl<QPushButton>(ShownProgress(), TProgressDlg::kCancelId)->click();
            if (what == At::OwnerCloses)
                QTimer::singleShot(0, [this] { owner.reset(); });
        }
        painter.drawText(100, 100, QStringLiteral("page %1").arg(index + 1));
        ++painted;
        return true;
    }
    At what;
    std::unique_ptr<QWidget> &owner;
    int painted = 0;
    QStringList statuses;
};

class PrintPagesTest : public ::testing::TestWithParam<PagesCase> {};

TEST_P(PrintPagesTest, TheFileIsReplacedOnlyByACompleteJob) {
    const PagesCase c = GetParam();
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString file = dir.filePath(QStringLiteral("manual.pdf"));
    {
        QFile earlier(file);
        ASSERT_TRUE(earlier.open(QIODevice::WriteOnly));
        earlier.write("an earlier print");
    }
    AppPrinter().setOutputFormat(QPrinter::PdfFormat);
    AppPrinter().setOutputFileName(file); // as Print Setup names it: the next job takes it
    MessageBoxRecorder boxes;
    boxes.setAnswers({IDYES});
    auto owner = std::make_unique<QWidget>();
    owner->show();
    Pages pages(c.what, owner);

    EXPECT_EQ(PrintPagesOnAppPrinter(owner.get(), QStringLiteral("manual"), pages), c.result);

    EXPECT_EQ(pages.painted, c.painted);
    ASSERT_GE(pages.statuses.size(), 2);
    EXPECT_EQ(pages.statuses[0], QStringLiteral("Printing page 1 of 6"));
    EXPECT_EQ(pages.statuses[1], QStringLiteral("Printing page 2 of 6"));
    EXPECT_EQ(ShownProgress(), nullptr) << "the progress window is left";
    QStringList expected;
    for (const QString &box : c.boxes)
        expected << box.arg(file);
    EXPECT_EQ(boxes.texts(), expected);
    EXPECT_EQ(QDir(dir.path()).entryList(QDir::Files | QDir::Hidden),
              QStringList{QStringLiteral("manual.pdf")})
        << "a job's unfinished file is left beside the chosen one";
    QFile result(file);
    ASSERT_TRUE(result.open(QIODevice::ReadOnly));
    const QByteArray bytes = result.readAll();
    if (c.newFile) {
        ASSERT_TRUE(bytes.startsWith("%PDF"));
        EXPECT_EQ(QString::fromLatin1(bytes).count(QRegularExpression(QStringLiteral("/Type\\s*/Page\\b"))),
                  6);
    } else {
        EXPECT_EQ(bytes, QByteArray("an earlier print"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, PrintPagesTest,
    ::testing::Values(
        PagesCase{"Complete", At::Nothing, PagesPrinted::Printed, 6, {}, true},
        PagesCase{"PageFails",
                  At::PageFails,
                  PagesPrinted::Failed,
                  2,
                  {QStringLiteral("The PDF file %1 could not be written.")},
                  false},
        // Cancel pressed while page 3 is drawn: page 3 is finished, then the job stops.
        PagesCase{"CancelConfirmed",
                  At::CancelPressed,
                  PagesPrinted::Cancelled,
                  3,
                  {QStringLiteral("Do you want to CANCEL?"),
                   QStringLiteral("Printing was cancelled: the PDF file %1 was not written.")},
                  false},
        // The window closes under the job: it stops without asking or telling, before the next page.
        PagesCase{"OwnerCloses", At::OwnerCloses, PagesPrinted::Cancelled, 3, {}, false}),
    [](const ::testing::TestParamInfo<PagesCase> &info) { return std::string(info.param.name); });

} // namespace
