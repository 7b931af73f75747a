// The applicability rule of lines, pages and links: serial ranges, serial recoding and model lists.
#include "data/applicability.h"

#include <gtest/gtest.h>

namespace {

struct Case {
    const char *serial, *fromFilter, *toFilter, *model;
    int rangeSwitch;
    bool recode;
    const char *from, *to, *models;
    int applies;
};

TEST(Applicability, SerialRangesRecodingAndModels) {
    const Case cases[] = {
        // one serial number against the line's range
        {"1050", "", "", "", 0, false, "1000", "1099", "", 1},
        {"1050", "", "", "", 0, false, "1100", "", "", 0},
        {"1050", "", "", "", 0, false, "", "", "", 1},
        {"1100", "", "", "", 0, false, "1000", "1099", "", 0},
        {"10", "", "", "", 0, false, "", "100", "", 1}, // a prefix is the smaller text
        // a serial range against the line's range: they must overlap
        {"", "1200", "1300", "", 1, false, "", "1199", "", 0},
        {"", "1200", "1300", "", 1, false, "1300", "", "", 1},
        {"", "1200", "1300", "", 1, false, "1301", "", "", 0},
        // the range switch decides which filter texts count
        {"1050", "1200", "1300", "", 1, false, "1000", "1099", "", 0},
        // recoding puts production codes 1 to 9 before A to S
        {"21000", "", "", "", 0, true, "", "A-00001", "", 1},
        {"21000", "", "", "", 0, true, "", "T-00001", "", 0},
        {"21000", "", "", "", 0, false, "", "A-00001", "", 1},
        {"A-00002", "", "", "", 0, true, "", "9-99999", "", 0},
        // models: an occurrence followed by a comma or the end
        {"", "", "", "X", 0, false, "", "", "Y,X", 1},
        {"", "", "", "X", 0, false, "", "", "XY", 0},
        {"", "", "", "X", 0, false, "", "", "X", 1},
        {"", "", "", "X", 0, false, "", "", "AX", 1},
        {"", "", "", "X", 0, false, "", "", "XY,X", 1},
        {"", "", "", "X", 0, false, "", "", "", 1},
        {"1050", "", "", "X", 0, false, "1000", "1099", "Y", 0},
    };
    for (const Case &c : cases) {
        ApplicabilityFilter f;
        f.serial = QString::fromLatin1(c.serial);
        f.fromSerial = QString::fromLatin1(c.fromFilter);
        f.toSerial = QString::fromLatin1(c.toFilter);
        f.model = QString::fromLatin1(c.model);
        f.rangeSwitch = c.rangeSwitch;
        SerialRecodeFlag = c.recode;
        EXPECT_EQ(TestApplicability(f, QString::fromLatin1(c.from), QString::fromLatin1(c.to),
                                    QString::fromLatin1(c.models)),
                  c.applies)
            << c.serial << "/" << c.fromFilter << "-" << c.toFilter << "/" << c.model << " vs " << c.from
            << "-" << c.to << "/" << c.models << (c.recode ? " recoded" : "");
    }
    SerialRecodeFlag = false;
}

TEST(Applicability, RecodeSerial) {
    const std::pair<const char *, const char *> cases[] = {{"1", "a"},
                                                           {"9ABC", "iABC"},
                                                           {"A-00001", "j-00001"},
                                                           {"S-12345", "|-12345"},
                                                           {"0-12345", "Y-12345"},
                                                           {"T-00001", "T-00001"},
                                                           {"A-001", "A-001"},
                                                           {"AB0001", "AB0001"},
                                                           {"", ""},
                                                           {"0123", "0123"}};
    for (const auto &[in, out] : cases)
        EXPECT_EQ(RecodeSerial(QString::fromLatin1(in)), QString::fromLatin1(out)) << in;
}

} // namespace
