// The ".HEA" and ".ASC" files byte for byte in fixed and delimited modes, and the header reader.
#include "tests/shopping/shop_fixture.h"

#include "shopping/header_fields.h"
#include "shopping/list_files.h"

#include "platform/message_box.h"

#include <QDate>

namespace {

// A viewer link that answers from public fields, so a test can set keys and marks directly. The
// setters and actions do nothing, and the replace mark is fixed at false.
class View : public ShopViewerLink {
public:
    QString top, item;
    bool tree = false, repair = false;
    QStringList history;
    QString TopLevelKey() const override { return top; }
    QString CurrentItemKey() const override { return item; }
    bool TreeMode() const override { return tree; }
    QStringList TreeHistory() const override { return history; }
    void SetTopLevelKey(const QString &) override {}
    void SetCurrentItemKey(const QString &) override {}
    QStringList SelectedPartLines() const override { return {}; }
    void AddSelectedParts() override {}
    void WriteList(int) override {}
    bool ReplaceMark() const override { return false; }
    void RefreshListState(bool) override {}
    void CloseListAfterPrint() override {}
    bool RepairMark() const override { return repair; }
};

// Builds one fixed-width column: the text, blanks up to the width, then one separating blank.
// Pad("P1", 10) gives 11 bytes. Text as long as the width or longer is not cut and still gets the
// separator.
QByteArray Pad(const char *text, int width) {
    QByteArray b(text);
    return b + QByteArray(std::max<qsizetype>(0, width - b.size()), ' ') + ' ';
}

class ListFiles : public ShopListTest {
protected:
    // The base set-up comes first because it provides the catalogue and folder used here. It
    // leaves "mylist" open with three lines: A7, P1 and ZZ.
    void SetUp() override {
        ShopListTest::SetUp();
        ShopPart &p1 = catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("P1"), QStringLiteral("Bolt"));
        p1.Spec = QStringLiteral("M6");
        p1.Interno = QStringLiteral("I-1");
        ShopPart &a7 = catalogue->Add(QStringLiteral("ABCD"), QStringLiteral("A7"),
                                      QStringLiteral("Frame with a description past its width"));
        a7.Spec = QStringLiteral("X");
        a7.Interno = QStringLiteral("own");
        // Together with the MORINT of 2 stored below, these extra numbers decide what the line
        // file shows for A7: "M2" and not the part's own "own". The header file, which works from
        // catalogue keys, is expected to show "own".
        a7.MoreInterno = {QStringLiteral("M1"), QStringLiteral("M2")};
        a7.IsAssembly = true;
        MakeList(QStringLiteral("mylist"));
        AddLine(QStringLiteral("ABCD"), QStringLiteral("A7"), 12);
        // The A7 line just added is still the current record, so MORINT is written to it. This has
        // to happen before the next AddLine moves on to another record.
        ShopListTransaction written;
        TabShopList->MORINT.SetText(QStringLiteral("2"));
        ASSERT_EQ(TabShopList->put_recupdate(), 1);
        ASSERT_TRUE(written.Commit());
        AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 3);
        // None of the expected files holds a row for ZZ, so these tests also check that a part
        // unknown to the catalogue is left out.
        AddLine(QStringLiteral("ABCD"), QStringLiteral("ZZ"), 1); // not in the catalogue
    }
    // The header fields are global, so they are freed after each test to keep one test's fields
    // out of the next one's header file.
    void TearDown() override {
        FreeHeaderFields();
        ShopListTest::TearDown();
    }
    QByteArray Asc() { return ReadAll(folder + QStringLiteral("/mylist.ASC")); }
    QByteArray Hea() { return ReadAll(folder + QStringLiteral("/mylist.HEA")); }
};

// Covers the column layout in force when a test sets none. The quantity is right-aligned in five
// characters with a blank after it, so 12 becomes "   12 ", and an empty line ends the file.
TEST_F(ListFiles, LineFileInFixedColumns) {
    ASSERT_EQ(WriteAsciiFile(false), 1);
    // Alias 15, number 10, internal number 10, description 12 + 29, quantity, P/A; a longer
    // description is written whole and shifts what follows.
    const QByteArray a7 = Pad("Acme", 15) + Pad("A7", 10) + Pad("M2", 10) +
                          Pad("Frame with a description past its width X", 41) + "   12 " + "A " + "\r\n";
    const QByteArray p1 =
        Pad("Acme", 15) + Pad("P1", 10) + Pad("I-1", 10) + Pad("Bolt M6", 41) + "    3 " + "P " + "\r\n";
    EXPECT_EQ(Asc(), a7 + p1 + "\r\n");
}

TEST_F(ListFiles, LineFileDelimitedTrimsEveryColumn) {
    // Columns come out in the order given here, each followed by a tab, the last one included. A7
    // has no price, comment or position, so it shows 0.00 and two empty columns.
    SetColumns(FieldListDetailFile, {6, 5, 17, 24, 15, 16});
    // Set-up ended on the ZZ line, so P1 has to be sought and read before its fields are changed;
    // otherwise the update would not go to P1.
    TabShopList->dbseek(QStringLiteral("ABCD\tP1"), 0, 99);
    TabShopList->ReadRecord();
    TabShopList->UPRICE.value = 2.5;
    // The outer blanks are expected to vanish and the accented letter to be written as the single
    // byte E9, not as a two-byte UTF-8 sequence.
    TabShopList->COMMENT.SetText(QStringLiteral("  needs é  "));
    // The stored position is a code; the file shows its text, "Front Right".
    TabShopList->WOPOS.SetText(QStringLiteral("42"));
    ShopListTransaction written;
    ASSERT_EQ(TabShopList->put_recupdate(), 1);
    ASSERT_TRUE(written.Commit());
    ShopSettings().AskPosition = true;
    ASSERT_EQ(WriteAsciiFile(true), 1);
    EXPECT_EQ(Asc(), QByteArray("A7\t12\t0.00\t\t\t0\t\r\n"
                                "P1\t3\t2.50\tneeds \xE9\tFront Right\t0\t\r\n"
                                "\r\n"));
}

// Order systems read the whole quantities in five columns; a fractional quantity keeps its decimals
// rather than being rounded to a whole one.
TEST_F(ListFiles, FractionalQuantitiesKeepTheirDecimals) {
    SetColumns(FieldListDetailFile, {6, 5});
    TabShopList->dbseek(QStringLiteral("ABCD\tP1"), 0, 99);
    TabShopList->ReadRecord();
    // In fixed columns 1.5 becomes "  1.5 ", still five characters and a blank, so the columns
    // stay aligned. The delimited file holds the bare "1.5".
    TabShopList->QTY.value = 1.5;
    ShopListTransaction written;
    ASSERT_EQ(TabShopList->put_recupdate(), 1);
    ASSERT_TRUE(written.Commit());
    ASSERT_EQ(WriteAsciiFile(false), 1);
    EXPECT_EQ(Asc(), Pad("A7", 10) + "   12 \r\n" + Pad("P1", 10) + "  1.5 \r\n\r\n");
    ASSERT_EQ(WriteAsciiFile(true), 1);
    EXPECT_EQ(Asc(), QByteArray("A7\t12\t\r\nP1\t1.5\t\r\n\r\n"));
}

TEST_F(ListFiles, ALevelZeroListWritesEmptyLaterColumns) {
    // Set-up left "mylist" open, so it is closed before another list is made.
    CloseShoppingList();
    MakeList(QStringLiteral("old"), 0);
    AddLine(QStringLiteral("ABCD"), QStringLiteral("P1"), 3);
    // The quantity is placed last on purpose of the check: blanks missing from or added to the
    // empty columns before it would shift it and show up in the comparison.
    SetColumns(FieldListDetailFile, {6, 24, 15, 16, 5});
    ShopSettings().AskPosition = true;
    ASSERT_EQ(WriteAsciiFile(false), 1);
    // Comment: only the separating blank; position: 30 blanks; delivered: only the blank.
    EXPECT_EQ(ReadAll(folder + QStringLiteral("/old.ASC")),
              Pad("P1", 10) + " " + QByteArray(31, ' ') + " " + "    3 \r\n");
}

TEST_F(ListFiles, HeaderFileWithMarksAssemblyAndFields) {
    // The literal is split after \xE9 because the following "f" is itself a hex digit and would be
    // read as part of the escape.
    HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields(
        "FIELD 10 20 12 10 1 \"Order No|REQNO\" FIELD 1 2 0 10 0 \"Devise|USD\" FIELD 1 2 0 10 0 \"R\xE9"
        "f|x\""));
    // REQNO is replaced by the list name passed in, which gives "Order No" the value "mylist". The
    // other two keys stay as their own values, "USD" and "x".
    for (auto &f : *HeaderFields)
        f->SetAutomaticValue(QStringLiteral("mylist"));
    View view;
    // Outside tree mode the assembly comes from this key: its first two parts, the catalogue code
    // and the part number, find the P1 line expected under ASSEMBLIES.
    view.item = QStringLiteral("ABCD\tP1\t001");
    view.repair = true;
    SetShopViewer(&view);
    ASSERT_EQ(WriteHeaderFile(), 1);
    EXPECT_EQ(Hea(), "REPAIR\r\nASSEMBLIES\r\n" + Pad("Acme", 15) + Pad("P1", 10) + Pad("I-1", 10) +
                         Pad("Bolt M6", 41) +
                         "\r\nHEADER\r\nOrder No\tmylist\r\nDevise\tUSD\r\nR\xE9"
                         "f\tx\r\n");

    // Tree mode, delimited: the top level and each history entry's fourth and fifth fields; an
    // assembly not in the catalogue gives no line.
    ShopSettings().TabDelimited = true;
    // The view is not registered again: its fields are read when the file is written, so changing
    // them here is enough.
    view.repair = false;
    view.tree = true;
    view.top = QStringLiteral("ABCD\tA7\t0");
    view.history = {QStringLiteral("x\ty\tz\tABCD\tP1"), QStringLiteral("x\ty\tz\tABCD\tNONE")};
    // Without fields the HEADER line is still written, with nothing after it.
    FreeHeaderFields();
    ASSERT_EQ(WriteHeaderFile(), 1);
    EXPECT_EQ(Hea(), QByteArray("ASSEMBLIES\r\nAcme\tA7\town\tFrame with a description past its width X\t\r\n"
                                "Acme\tP1\tI-1\tBolt M6\t\r\nHEADER\r\n"));
}

TEST_F(ListFiles, HeaderReaderMatchesLabelsWithoutCase) {
    HeaderFields = std::make_unique<THeaderFieldArray>(ParseHeaderFields(
        "FIELD 0 0 0 10 0 \"Name|first\" FIELD 0 0 0 10 0 \"name|second\" "
        "FIELD 0 0 0 10 0 \"When|DATE\" FIELD 0 0 0 4 0 \"ABCD|k\" FIELD 0 0 0 20 0 \"No|REQNO\""));
    QFile f(folder + QStringLiteral("/mylist.HEA"));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    // The input mixes "\r\n", "\r\r\n" and plain "\n" endings, and its last line has a label but
    // no tab. The first tab splits label from value, so the assembly line reads as label "ABCD"
    // with value "A7\tM2\t", which the limit of 4 cuts to "A7\tM". The date in the file gives way
    // to today's, and "No" ends up with the list's name.
    f.write("ASSEMBLIES\r\nABCD\tA7\tM2\t\r\nHEADER\r\nNAME\told\r\nname\tnew\r\r\nWhen\t1999/01/01\nNo\n");
    f.close();
    ASSERT_EQ(ReadHeaderFile(), 1);
    const THeaderFieldArray &h = *HeaderFields;
    EXPECT_EQ(h[0]->Value, QStringLiteral("new"));    // both lines went to the first field
    EXPECT_EQ(h[1]->Value, QStringLiteral("second")); // keeps its key as value
    EXPECT_EQ(h[2]->Value, QDate::currentDate().toString(QStringLiteral("yyyy/MM/dd")));
    EXPECT_EQ(h[3]->Value, QStringLiteral("A7\tM")); // a delimited assembly line, cut to 4
    EXPECT_EQ(h[4]->Value, QStringLiteral("mylist"));
}

TEST_F(ListFiles, UnwritableHeaderFileIsReported) {
    // A directory of the same name makes creating the file fail even for a user who may write
    // anywhere, which removing write permission would not.
    QDir(folder).mkdir(QStringLiteral("mylist.HEA"));
    MessageBoxRecorder boxes;
    // The result is 0 on failure and 1 on success, as the other tests assert.
    EXPECT_EQ(WriteHeaderFile(), 0);
    ASSERT_EQ(boxes.texts().size(), 1);
    // The program's words, then the file and the system's reason.
    EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("Unable to create Header ASCII file\n\n")))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("mylist.HEA could not be written: ")))
        << boxes.texts()[0].toStdString();
}

} // namespace
