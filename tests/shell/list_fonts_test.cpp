// Parts-list row styles from [PARTSLISTFONTS]: defaults, unsigned forms of negative numbers, byte
// members and face names.
#include "shell/list_fonts.h"

#include "platform/app_globals.h"

#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Loads the row styles from an ini file in a temporary ProgramFolder and checks the raw LogFont
// members, the QFont made from them and the colour side by side. A test writes the file, if it
// wants one, and sets LargeFonts before it calls Load, because both are looked at during loading.
// ProgramFolder and LargeFonts are global, so the fixture resets them after each test.
class PartsListFonts : public testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(tmp.isValid());
        savedFolder = ProgramFolder;
        ProgramFolder = tmp.path();
        LargeFonts = false;
    }
    void TearDown() override {
        ProgramFolder = savedFolder;
        LargeFonts = false;
    }

    void WriteIni(const QByteArray &text) {
        QFile f(tmp.filePath("PELMORA.INI"));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(text);
    }

    void Load() {
        // No default is -1, so the 0 expected for a missing entry shows that the loader really
        // wrote it.
        colours.fill(-1);
        LoadPartsListFonts(logFonts, fonts, colours);
    }

    QTemporaryDir tmp;
    QString savedFolder;
    std::array<LogFont, PartsListStyleCount> logFonts;
    std::array<QFont, PartsListStyleCount> fonts;
    std::array<int, PartsListStyleCount> colours;
};

TEST_F(PartsListFonts, MissingSectionGivesDefaults) {
    for (bool large : {false, true}) {
        LargeFonts = large;
        Load();
        for (int i = 0; i < PartsListStyleCount; ++i) {
            SCOPED_TRACE(i);
            EXPECT_EQ(logFonts[i].FaceName, "Arial");
            EXPECT_EQ(logFonts[i].Weight, 400);
            // A negative height is the character height in pixels, so -14 has to give a QFont of
            // pixel size 14.
            EXPECT_EQ(logFonts[i].Height, large ? -14 : -11);
            EXPECT_EQ(logFonts[i].PitchAndFamily, 34);
            EXPECT_EQ(logFonts[i].OutPrecision, 3);
            EXPECT_EQ(logFonts[i].ClipPrecision, 2);
            EXPECT_EQ(logFonts[i].Quality, 1);
            EXPECT_EQ(colours[i], 0);
            EXPECT_EQ(fonts[i].pixelSize(), large ? 14 : 11);
        }
    }
}

TEST_F(PartsListFonts, ValuesAsStored) {
    // The digit in a key counts styles from 1, so FONT3A lands at index 2. The letter picks the
    // member: A colour, B height, F weight, G italic, H underline, O face name.
    WriteIni("[PARTSLISTFONTS]\r\n"
             "FONT1B=4294967283\r\n" // 2^32 - 13
             "FONT2B=-13\r\n"
             "FONT1A=4294967295\r\n" // all bits: -1
             "FONT3A=255\r\n"
             "FONT3F=700\r\n"
             "FONT3G=257\r\n" // a byte member keeps the low 8 bits
             "FONT3H=1\r\n"
             "FONT4O=A face name that is much longer than thirty-one\r\n"
             "FONT5F=oops\r\n"
             "FONT4B=2147483648\r\n" // wraps to the smallest int: no height
             "FONT4F=1001\r\n"
             "FONT5B=-1000\r\n"
             "FONT6B=99999999999\r\n"); // wraps modulo 2^32 to a height of 1215752191 pixels
    Load();
    // 4294967283 does not fit a signed int and is taken modulo 2^32, which gives the same -13 as
    // the plain form in FONT2B.
    EXPECT_EQ(logFonts[0].Height, -13);
    EXPECT_EQ(logFonts[1].Height, -13);
    EXPECT_EQ(colours[0], -1);
    EXPECT_EQ(colours[2], 255);
    // The low byte is red, so 255 is pure red and not blue.
    EXPECT_EQ(ColorFromColorRef(colours[2]), QColor(255, 0, 0));
    EXPECT_EQ(logFonts[2].Weight, 700);
    // 257 is 0x101, and its low byte is 1.
    EXPECT_EQ(logFonts[2].Italic, 1);
    EXPECT_EQ(logFonts[2].Underline, 1);
    EXPECT_TRUE(fonts[2].italic());
    EXPECT_TRUE(fonts[2].bold());
    // A Windows LOGFONT face name holds 32 characters with its terminating null, which leaves 31
    // for the text.
    EXPECT_EQ(logFonts[3].FaceName, QString("A face name that is much longer than thirty-one").left(31));
    // A text that is no number reads as 0 and is kept as the weight; it does not bring back the
    // default 400.
    EXPECT_EQ(logFonts[4].Weight, 0);
    // Heights and weights no font has read as the default, so that no text is asked at millions of pixels.
    EXPECT_EQ(logFonts[3].Height, -11);
    EXPECT_EQ(logFonts[3].Weight, 400);
    // -1000 is still taken as it stands, unlike the two heights around it.
    EXPECT_EQ(logFonts[4].Height, -1000);
    EXPECT_EQ(logFonts[5].Height, -11);
    EXPECT_EQ(fonts[5].pixelSize(), 11);
    // Style 2 has only a height in the file. Each member falls back by itself, so the face is
    // still the default.
    EXPECT_EQ(logFonts[1].FaceName, "Arial");
}

} // namespace
