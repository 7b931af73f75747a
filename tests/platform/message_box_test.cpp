// The recording stand-in for message boxes, and the answers given when no window can be shown.
#include "platform/message_box.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace {

TEST(MessageBox, RecorderRecordsAndAnswersFromItsQueue) {
    MessageBoxRecorder rec;
    rec.setAnswers({IDYES, IDNO});
    EXPECT_EQ(ShowMessageBox("first?", MB_YESNO | MB_ICONQUESTION), IDYES);
    EXPECT_EQ(ShowMessageBox("second?", MB_YESNOCANCEL, "Title"), IDNO);
    EXPECT_EQ(ShowMessageBox("third"), IDOK); // queue empty
    EXPECT_EQ(rec.texts(), QStringList({"first?", "second?", "third"}));
    EXPECT_EQ(rec.captions(), QStringList({"", "Title", ""}));
    EXPECT_EQ(rec.types(),
              QList<unsigned>({MB_YESNO | MB_ICONQUESTION, MB_YESNOCANCEL, MB_OK | MB_ICONEXCLAMATION}));
}

// A box given no caption, or one of spaces, carries the application's title, never a blank bar.
TEST(MessageBox, BlankCaptionsShowTheApplicationTitle) {
    SetMessageBoxTitle(QStringLiteral("Mirelta"));
    const struct {
        const char *given, *shown;
    } cases[] = {{"", "Mirelta"}, {" ", "Mirelta"}, {"  ", "Mirelta"}, {"Search", "Search"}, {" x ", " x "}};
    for (const auto &c : cases)
        EXPECT_EQ(MessageBoxCaption(QString::fromLatin1(c.given)), QString::fromLatin1(c.shown)) << c.given;
    SetMessageBoxTitle(QString());
}

TEST(MessageBox, InnermostRecorderRecords) {
    MessageBoxRecorder outer;
    {
        MessageBoxRecorder inner;
        ShowMessageBox("inner");
        EXPECT_EQ(inner.texts(), QStringList({"inner"}));
    }
    ShowMessageBox("outer");
    EXPECT_EQ(outer.texts(), QStringList({"outer"}));
}

// Tools and data tests have no window system: the box is logged and the safe answer given,
// never a made-up Yes or OK to a question that offers a way out.
TEST(MessageBox, WithoutWidgetsTheSafeAnswerIsGiven) {
    static int argc = 1;
    static char name[] = "message_box_test";
    static char *argv[] = {name, nullptr};
    QCoreApplication app(argc, argv);
    const struct {
        unsigned type;
        int answer;
    } cases[] = {
        {MB_OK, IDOK},
        {MB_OK | MB_ICONSTOP | MB_SYSTEMMODAL, IDOK},
        {MB_OKCANCEL, IDCANCEL},
        {MB_YESNO | MB_ICONQUESTION, IDNO},
        {MB_YESNOCANCEL, IDCANCEL},
        {MB_RETRYCANCEL | MB_TASKMODAL, IDCANCEL},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ShowMessageBox("text", c.type), c.answer) << c.type;
}

// The installed presenter shows the box; when it cannot, the safe answer stands. A recorder comes
// first, and a watch sees every text without changing the answer.
TEST(MessageBox, PresenterRecorderAndWatchEachHaveTheirPlace) {
    static QStringList shown;
    static std::optional<int> answer;
    SetMessageBoxPresenter([](const QString &text, unsigned, const QString &) {
        shown << text;
        return answer;
    });
    MessageBoxWatch watch;
    answer = IDYES;
    EXPECT_EQ(ShowMessageBox("shown", MB_YESNO), IDYES);
    answer = std::nullopt;
    EXPECT_EQ(ShowMessageBox("no window", MB_YESNO), IDNO);
    {
        MessageBoxRecorder rec;
        answer = IDYES;
        EXPECT_EQ(ShowMessageBox("recorded", MB_YESNO), IDOK);
        EXPECT_EQ(rec.texts(), QStringList{"recorded"});
    }
    SetMessageBoxPresenter(nullptr);
    EXPECT_EQ(ShowMessageBox("none", MB_OKCANCEL), IDCANCEL);
    EXPECT_EQ(shown, QStringList({"shown", "no window"}));
    EXPECT_EQ(watch.texts(), QStringList({"shown", "no window", "recorded", "none"}));
}

} // namespace
