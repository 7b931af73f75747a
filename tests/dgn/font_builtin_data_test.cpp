// The compiled built-in stroke fonts are what tools/mkstrokefonts writes from the Hershey fonts, as
// the compiled seeds are what tools/dgnseeds writes.
#include "tools/mkstrokefonts/stroke_fonts.cpp"

#include <gtest/gtest.h>

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

namespace {

TEST(StrokeFonts, CompiledSourceIsTheGeneratorsOutput) {
    const QString hershey = QStringLiteral("/usr/share/hershey-fonts");
    if (!QFileInfo::exists(hershey + "/rowmans.jhf"))
        GTEST_SKIP() << "the Hershey fonts (Debian package hershey-fonts-data) are not installed";
    QFile f(PELMORA_TEST_DATA "/../../dgn/internal/font_builtin_data.cpp");
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    QByteArray error;
    const QByteArray generated = mkstrokefonts::GenerateSource(hershey, &error);
    ASSERT_FALSE(generated.isEmpty()) << error.constData();
    EXPECT_TRUE(f.readAll() == generated)
        << "run tools/mkstrokefonts to regenerate dgn/internal/font_builtin_data.cpp";
}

TEST(StrokeFonts, MissingInputIsNamed) {
    QByteArray error;
    EXPECT_TRUE(mkstrokefonts::GenerateSource(QStringLiteral("/nonexistent"), &error).isEmpty());
    EXPECT_EQ(error, QByteArray("cannot read rowmans.jhf in /nonexistent"));
}

} // namespace
