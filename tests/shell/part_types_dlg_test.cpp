// The part-type names: global ones at the start, a manufacturer's through &Manufacturer, nothing editable
// and nothing written, and a failed lookup leaving the dialog as it was.
#include "shell/part_types_dlg.h"

#include "tests/data/tables1_catalogue.h"
#include "tests/support/test_app.h"

#include "data/tables/manuf_table.h"
#include "platform/app_globals.h"
#include "shell/dialog_hooks.h"
#include "tests/shell/shell_dialog_double.h"
#include "util/widgets/control_id.h"

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

namespace {

// The dialog under test reads its names from a "pelmora.ini" that the fixture writes into a
// temporary program folder. One test opens it without a manufacturer, accepts it and compares the
// file byte for byte. The other puts a small SQLite catalogue behind the global TabFact, answers
// the browse hook itself and clicks the button once per case. Names and Header read the visible
// controls, so the tests judge what the user would see.
class PartTypes : public testing::Test {
protected:
    void SetUp() override {
        savedFolder = ProgramFolder;
        ASSERT_TRUE(tmp.isValid());
        ProgramFolder = tmp.path();
        // A local file object: it closes when SetUp returns, so the text is on disk before a
        // dialog reads it.
        QFile ini(tmp.filePath("pelmora.ini"));
        ASSERT_TRUE(ini.open(QIODevice::WriteOnly));
        ini.write(iniText);
    }
    void TearDown() override {
        ProgramFolder = savedFolder;
        // TabFact may point to a table local to a test. Clearing it here also covers a test that
        // an assert ended early.
        TabFact = nullptr;
    }
    static QStringList Names(TPartTypesDlg &dlg) {
        QStringList names;
        // The four edit fields have consecutive control ids, so the index is simply added to the
        // first.
        for (int i = 0; i < 4; ++i)
            names << FindControl<QLineEdit>(&dlg, TPartTypesDlg::kFirstEditId + i)->text();
        return names;
    }
    static QString Header(TPartTypesDlg &dlg) {
        return FindControl<QLabel>(&dlg, TPartTypesDlg::kHeaderId)->text();
    }

    // Global names end in a digit, a manufacturer's start with its code and end in a letter. The
    // fourth global name is left out to test a missing key, and the 90-character one is there to
    // be cut.
    const QByteArray iniText = "[UserOptions]\r\nPartType1=Wear part\r\nPartType2=Option\r\nPartType3=Kit\r\n"
                               "ACMEPartTypeA=Acme wear\r\nACMEPartTypeB=" +
                               QByteArray(90, 'n') + "\r\n";
    QTemporaryDir tmp;
    ShellDialogDouble dialogHost;
    QString savedFolder;
};

TEST_F(PartTypes, GlobalNamesAreShownReadOnlyAndNothingIsWritten) {
    TPartTypesDlg dlg(nullptr);
    dlg.Start();
    EXPECT_EQ(Header(dlg), "Global");
    // The key for the fourth type is missing from the file, so its field stays empty.
    EXPECT_EQ(Names(dlg), QStringList({"Wear part", "Option", "Kit", ""}));
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(FindControl<QLineEdit>(&dlg, TPartTypesDlg::kFirstEditId + i)->isReadOnly());
        auto *colour = FindControl<QWidget>(&dlg, TPartTypesDlg::kFirstColourId + i);
        ASSERT_NE(colour, nullptr);
        EXPECT_EQ(colour->palette().color(QPalette::Window), TPartTypesDlg::TypeColour(i));
    }
    EXPECT_EQ(TPartTypesDlg::TypeColour(0), QColor(0, 0, 128));
    EXPECT_EQ(TPartTypesDlg::TypeColour(3), QColor(128, 0, 0));
    // Accepting is the way out on which edits would be stored, so the file is compared only after
    // it.
    dlg.accept();
    QFile ini(tmp.filePath("pelmora.ini"));
    ASSERT_TRUE(ini.open(QIODevice::ReadOnly));
    EXPECT_EQ(ini.readAll(), iniText);
}

TEST_F(PartTypes, ManufacturerNamesThroughTheBrowse) {
    T1Catalogue cat(T1Backend::Sqlite);
    ASSERT_EQ(cat.Connect(), "");
    ASSERT_TRUE(cat.CreateAll(CatalogueShape{}));
    for (const char *code : {"ACME", "ZED"})
        ASSERT_TRUE(cat.Insert(
            "FACT", {code, QStringLiteral("%1 Works").arg(code), QString(), QString(), "F", QVariant()}));
    ASSERT_TRUE(cat.Open());
    TManufTable fact;
    ASSERT_EQ(fact.Open(0, 1, 0), 1);
    // The dialog finds manufacturers through this global, so it is set before the first click.
    TabFact = &fact;

    QString answer;
    // The hook stands in for the browse window. It captures answer by reference, so each case only
    // has to assign a new code before the click.
    dialogHost.host.browseManufacturer = [&](QWidget *) { return answer; };
    TPartTypesDlg dlg(nullptr);
    dlg.Start();
    auto *button = FindControl<QAbstractButton>(&dlg, 2110);
    ASSERT_NE(button, nullptr);

    struct Case {
        const char *code;
        const char *header;
        QStringList names;
        const char *manufacturer;
    };
    const QStringList global = {"Wear part", "Option", "Kit", ""};
    const QStringList acme = {"Acme wear", QString(80, 'n'), "", ""}; // cut to 80 characters
    // The cases share one dialog and their order matters: "NOPE" must leave what "ACME" showed
    // just before. "ZED" is in the table but has no names in the file, so its fields are empty and
    // do not fall back to the global ones.
    const Case cases[] = {
        {"", "Global", global, ""}, // no choice
        {"ACME", "ACME Works", acme, "ACME"},
        {"NOPE", "ACME Works", acme, "ACME"}, // not in the table: as it was
        {"ZED", "ZED Works", {"", "", "", ""}, "ZED"},
    };
    for (const Case &c : cases) {
        answer = c.code;
        button->click();
        EXPECT_EQ(Header(dlg), c.header) << c.code;
        EXPECT_EQ(Names(dlg), c.names) << c.code;
        EXPECT_EQ(dlg.Manufacturer(), c.manufacturer) << c.code;
    }
    // Closed while the catalogue it reads from is still open.
    fact.Close();
}

} // namespace
