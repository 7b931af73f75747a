// The list and request messages: UM_DDEREQUEST 2 creating, opening and appending lists (a bare list
// name only), UM_ADDSELECTED 1 writing "TEMPREQ.ASC", and UM_ADDTOLIST on a structure line.
#include "tests/drawing/drawing_program_double.h"
#include "tests/shopping/shop_fixture.h"
#include "tests/viewer/view_fakes.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>

using viewer_test::RecordingView;

namespace {

// Sends list requests to a recording view and checks what reaches the open shopping list, the
// message boxes or the TEMPREQ.ASC file. Two sources are filled with matching keys: catalogue
// holds the part texts, view->catalogue holds the assembly and its two lines. The tests change the
// open list and the list folder, so each one starts from a fresh SetUp.
class ListRequests : public ShopListTest {
protected:
    DrawingProgramDouble drawingProgram;
    void SetUp() override {
        ShopListTest::SetUp();
        catalogue->Add("ABCD", "P1", "Bolt").Spec = "M8";
        catalogue->parts["ABCD\tP1"].Interno = "IN1";
        // P2 has an empty Spec and no Interno, so its record shows how blank columns are written,
        // and its description is longer than the column.
        catalogue->Add("ABCD", "P2", "A long description").Spec = "";
        view = std::make_unique<RecordingView>();
        view->catalogue.AddPart("ABCD\tA1", true, QLatin1Char('T'));
        view->catalogue.AddPart("ABCD\tP1", false);
        view->catalogue.AddPart("ABCD\tP2", false);
        ViewLine a;
        a.ItemNo = "0010";
        a.FactChild = "ABCD";
        a.PartChild = "P1";
        a.Qty = "3";
        // The copy keeps FactChild "ABCD", so only the fields below differ. The lines are then
        // addressed as "0010" and "0020|B".
        ViewLine b = a;
        b.ItemNo = "0020";
        b.PosNo = "B";
        b.PartChild = "P2";
        b.Qty = "12 pcs";
        view->catalogue.lines["ABCD\tA1"] = {a, b};
        view->CurrentItemKey = view->OnView.Key = "ABCD\tA1";
    }
    void TearDown() override {
        // The view goes before the base class takes down the list state it was working on.
        view.reset();
        ShopListTest::TearDown();
    }
    std::unique_ptr<RecordingView> view;
};

TEST_F(ListRequests, CreateOpenAndAppendByRequest) {
    MessageBoxRecorder boxes;
    // The text is a list name, optionally followed by a tab and a letter: no letter creates, L
    // opens, A appends.
    view->OnDdeRequest(2, "L1", false);
    ASSERT_NE(TabShopList, nullptr);
    EXPECT_EQ(TabShopList->TableName(), "L1");
    AddLine("ABCD", "P1", 2);
    // Create with the open list's name leaves it open with its lines.
    view->OnDdeRequest(2, "L1", false);
    EXPECT_EQ(Lines().size(), 1u);
    // Open closes and reopens it.
    view->OnDdeRequest(2, "L1\tL\tM", false);
    ASSERT_NE(TabShopList, nullptr);
    EXPECT_EQ(Lines().size(), 1u);
    EXPECT_EQ(boxes.texts(), QStringList({"List L1 created , opened or appended"}));

    // Append merges the named list into the open one.
    MakeList("L2");
    // MakeList leaves L2 open, so these lines go into L2. L1 must be opened again before L2 can be
    // appended to it.
    AddLine("ABCD", "P1", 5);
    AddLine("ABCD", "P2", 1);
    view->OnDdeRequest(2, "L1\tL", false);
    view->OnDdeRequest(2, "L2\tA", false);
    EXPECT_EQ(TabShopList->TableName(), "L1");
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 2u);
    // P1 is in both lists, so its quantities add up, 2 + 5 = 7, while P2 becomes a new line.
    EXPECT_EQ(lines[0].qty, 7);
    EXPECT_EQ(lines[1].number, "P2");
}

TEST_F(ListRequests, RefusedNamesAndMissingLists) {
    MessageBoxRecorder boxes;
    // Names with a path are refused for create, open and append alike. A plain name that does not
    // exist is refused for open and append, which never create it.
    for (const char *text : {"../x", "..\\x\tL", "/tmp/x\tA", "NOSUCH\tL", "NOSUCH\tA"})
        view->OnDdeRequest(2, QString::fromLatin1(text), false);
    ASSERT_EQ(boxes.texts().size(), 5);
    EXPECT_EQ(boxes.texts()[0], "List  ../x  cannot be created, opened or appended");
    EXPECT_EQ(boxes.texts()[3], "List  NOSUCH  cannot be created, opened or appended");
    EXPECT_EQ(TabShopList, nullptr);
    EXPECT_FALSE(QFile::exists(dir.filePath("x.MDB")));
}

TEST_F(ListRequests, TempRequestRecordsAreByteExact) {
    view->SelectedParts = {"0010", "0020|B"};
    view->OnAddSelectedParts(1);
    QFile file(folder + "/TEMPREQ.ASC");
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    // The description column is twelve characters wide but does not cut: "A long description" has
    // 18, so everything after it moves six to the right. The quantity is right-aligned, and "12
    // pcs" is written as 12.
    const QByteArray expected =
        "Acme           P1        Bolt        M8                            IN1                3\r\n"
        "Acme           P2        A long description                              "
        "                  12\r\n";
    EXPECT_EQ(file.readAll(), expected);
    EXPECT_EQ(view->TempRequestPath, folder + "/TEMPREQ.ASC");
}

// A link planted at the name in a shared list folder is replaced, never written through; a reader never
// sees half a file and no temporary file stays behind.
TEST_F(ListRequests, TempRequestReplacesALinkAtItsName) {
    QFile victim(dir.filePath("victim"));
    ASSERT_TRUE(victim.open(QIODevice::WriteOnly));
    victim.write("keep me");
    victim.close();
    // Opening this name for writing in the ordinary way would follow the link and overwrite the
    // victim's text.
    ASSERT_TRUE(QFile::link(victim.fileName(), folder + "/TEMPREQ.ASC"));
    view->SelectedParts = {"0010"};
    view->OnAddSelectedParts(1);
    ASSERT_TRUE(victim.open(QIODevice::ReadOnly));
    EXPECT_EQ(victim.readAll(), "keep me");
    const QFileInfo written(folder + "/TEMPREQ.ASC");
    EXPECT_FALSE(written.isSymLink());
    EXPECT_GT(written.size(), 0);
    // The Hidden filter is needed because names starting with a dot are otherwise left out of the
    // listing on Unix.
    EXPECT_EQ(QDir(folder).entryList({".TEMPREQ*"}, QDir::Files | QDir::Hidden), QStringList());
}

TEST_F(ListRequests, TempRequestInAMissingFolderWarns) {
    MessageBoxRecorder boxes;
    ShopSettings().ListFolder = folder + "/missing";
    view->SelectedParts = {"0010"};
    view->OnAddSelectedParts(1);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].startsWith("Cannot create ASCII file\n\n"))
        << boxes.texts()[0].toStdString();
    EXPECT_TRUE(boxes.texts()[0].contains("TEMPREQ.ASC could not be written: No such file or directory"))
        << boxes.texts()[0].toStdString();
}

TEST_F(ListRequests, AddToListTakesTheLinesChildAndQuantity) {
    MessageBoxRecorder boxes;
    MakeList("L1");
    // The first key matches the second line and adds P2. The second key, "0099", matches no line
    // and gives the single message.
    view->LinkPositionKey = "0020|B";
    view->OnAddToShoppingList(0);
    view->LinkPositionKey = "0099";
    view->OnAddToShoppingList(0);
    EXPECT_EQ(boxes.texts(), QStringList({"Child part not found.\n\nNot added to the list"}));
    const auto lines = Lines();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0].number, "P2");
    EXPECT_EQ(lines[0].sugg, 12);
    // A global remark "P" adds nothing.
    view->Link.LinkGlobalRemark = "P";
    // "0010" is a line that exists, so only the remark can be what keeps the count at one.
    view->LinkPositionKey = "0010";
    view->OnAddToShoppingList(0);
    EXPECT_EQ(Lines().size(), 1u);
}

} // namespace
