// The annotation text: the header line with the creator and the time, the text after CR LF, the width
// of the widest line (the header's when it is wider), a long stored body shown cut, and Cancel leaving
// the buffer alone.
#include "dialogs/annotation_text_dlg.h"
#include <gtest/gtest.h>

#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "util/widgets/control_id.h"

#include <QApplication>
#include <QClipboard>
#include <QFontMetrics>
#include <QKeyEvent>
#include <QPlainTextEdit>
#include <QTimer>

namespace {

const QDateTime kWhen(QDate(2024, 3, 3), QTime(9, 5));

TEST(AnnotationHeader, CreatorDateAndTime) {
    EXPECT_EQ(AnnotationHeaderLine(QStringLiteral("SMITH"), kWhen), QStringLiteral("SMITH 2024/03/03 09:05"));
    EXPECT_EQ(AnnotationHeaderLine(QString(), kWhen), QStringLiteral(" 2024/03/03 09:05"));
}

TEST(AnnotationHeader, WidthIsTheWidestLine) {
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    const QFontMetrics m(font);
    const QString header = AnnotationHeaderLine(QStringLiteral("SMITH"), kWhen);
    EXPECT_EQ(AnnotationTextWidth(header, QStringLiteral("ok\r\n\r\nshort"), font),
              m.horizontalAdvance(header));
    const QString wide(60, QLatin1Char('W'));
    EXPECT_EQ(AnnotationTextWidth(header, "a\r\n\r\n" + wide, font), m.horizontalAdvance(wide))
        << "a line after an empty line is measured";
    EXPECT_EQ(AnnotationTextWidth(header, QString(500, QLatin1Char('W')), font),
              m.horizontalAdvance(QString(383, QLatin1Char('W'))));
}

TEST(AnnotationTextDlg, OkWritesHeaderAndTextCancelLeavesThem) {
    CurrentUser = QStringLiteral("SMITH");
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    QString text = QStringLiteral("first\nsecond");
    quint16 width = 0;
    {
        TAnnotationTextDlg dlg(nullptr, &text, &width, font, 0);
        dlg.clock = [] { return kWhen; };
        QTimer::singleShot(0, [&dlg] { dlg.accept(); });
        EXPECT_EQ(dlg.DoModal(), int(IDOK));
    }
    EXPECT_EQ(text, QStringLiteral("SMITH 2024/03/03 09:05\r\nfirst\r\nsecond"));
    EXPECT_EQ(width, quint16(QFontMetrics(font).horizontalAdvance(QStringLiteral("SMITH 2024/03/03 09:05"))));

    QString stored(2500, QLatin1Char('x'));
    const QString before = stored;
    quint16 keptWidth = 7;
    TAnnotationTextDlg edit(nullptr, &stored, &keptWidth, font, 1);
    edit.creator = QStringLiteral("JONES");
    QTimer::singleShot(0, [&edit] {
        EXPECT_EQ(FindControl<QPlainTextEdit>(&edit, TAnnotationTextDlg::kEditId)->toPlainText().size(),
                  2000);
        edit.reject();
    });
    EXPECT_EQ(edit.DoModal(), int(IDCANCEL));
    EXPECT_EQ(stored, before);
    EXPECT_EQ(keptWidth, 7);
    CurrentUser.clear();
}

void Key(QWidget *target, int key, const QString &text, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
    QKeyEvent press(QEvent::KeyPress, key, modifiers, text);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, modifiers, text);
    QApplication::sendEvent(target, &release);
}

// The keyboard in the note's text: Ctrl+Enter starts a new line; a paste is cut to the 100 characters
// that may be typed, after which typing stops; Enter is the dialog's OK.
TEST(AnnotationTextDlg, NewLinePasteAndEnterFromTheKeyboard) {
    CurrentUser = QStringLiteral("SMITH");
    QFont font(QStringLiteral("Liberation Sans"));
    font.setPixelSize(14);
    QString text;
    quint16 width = 0;
    TAnnotationTextDlg dlg(nullptr, &text, &width, font, 0);
    dlg.clock = [] { return kWhen; };
    QTimer::singleShot(0, [&dlg] {
        auto *edit = FindControl<QPlainTextEdit>(&dlg, TAnnotationTextDlg::kEditId);
        edit->setFocus();
        Key(edit, Qt::Key_A, QStringLiteral("A"));
        Key(edit, Qt::Key_Return, QStringLiteral("\r"), Qt::ControlModifier);
        QGuiApplication::clipboard()->setText(QString(150, QLatin1Char('x')));
        Key(edit, Qt::Key_V, QString(), Qt::ControlModifier);
        Key(edit, Qt::Key_B, QStringLiteral("B"));
        Key(edit, Qt::Key_Return, QStringLiteral("\r"));
        if (dlg.isVisible())
            dlg.reject();
    });
    EXPECT_EQ(dlg.DoModal(), int(IDOK)) << "Enter did not take the note";
    // "A", the new line and 98 of the pasted characters make the 100.
    EXPECT_EQ(
        text.toStdString(),
        (QStringLiteral("SMITH 2024/03/03 09:05\r\nA\r\n") + QString(98, QLatin1Char('x'))).toStdString());
    CurrentUser.clear();
}

} // namespace
