// The Search dialog's work on a test catalogue with rows of its own: the seek's one, several or no
// hits in every order, the set climb and the assembly fallback, the list, the run function's request
// handling, the revision choice, the search in all catalogues over a folder tree with symbolic-link
// loops, and the serial-number and user-field searches.
#include "data/where_used.h"
#include "dialogs/database_selection_dlg.h"
#include "dialogs/find_part_dlg.h"
#include "dialogs/part_browse_dlg.h"
#include "dialogs/restriction.h"
#include "dialogs/revisions_dlg.h"
#include "dialogs/search_dlg.h"
#include "dialogs/serial_dlgs.h"
#include "dialogs/table_browse_dlg.h"
#include "dialogs/user_fields_dlg.h"
#include <QApplication>
#include <gtest/gtest.h>

#include "tests/dialogs/catalogue_fixture.h"
#include "tests/support/copy_database.h"
#include "tests/support/dialog_doubles.h"

#include "platform/message_box.h"
#include "tools/mkcatalogue/packed.h"
#include "util/widgets/control_id.h"
#include "util/widgets/grid.h"
#include "util/widgets/pic_edit.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRadioButton>
#include <QTimer>

#include <functional>
#include <memory>

namespace {

// Runs `act` on the next modal dialog of type T once it shows (polling, so that nested runs work).
template <class T> void OnModal(std::function<void(T *)> act, int tries = 200) {
    // A modal call blocks its caller, so the action has to be scheduled before that call and then
    // runs inside the dialog's own event loop. Each attempt waits 10 ms and 200 more may follow,
    // which gives the dialog about two seconds to show; after that the action is dropped without a
    // message. A modal widget of another type counts as not there yet. The action is copied from
    // one attempt to the next, but what it captures by reference must still exist when it runs.
    QTimer::singleShot(10, [act, tries] {
        if (auto *d = qobject_cast<T *>(QApplication::activeModalWidget())) {
            act(d);
            return;
        }
        if (tries > 0)
            OnModal<T>(act, tries - 1);
    });
}

// ASSERT_NE leaves only this helper, so after a missing button the calling test goes on. In these
// tests id 1 is the OK or Select button and id 2 is Cancel.
void Click(QWidget *dlg, int id) {
    auto *b = FindControl<QAbstractButton>(dlg, id);
    ASSERT_NE(b, nullptr) << id;
    b->click();
}

// Packs the revisions and gives them as hex digits, the form an SQL literal X'...' takes, so the
// result can be put straight into an INSERT.
QString Blob(const QList<PackedRevision> &revs) {
    return QString::fromLatin1(PackRevisions(revs).toHex());
}

// Builds the answer expected from ChooseRevision, with key and text joined without a separator:
// "R001" and "Only one" give "R001Only one".
QString Revision(const char *key, const QString &text) {
    return QString::fromLatin1(key) + text;
}

// Gives the SQL that test_catalogue::Make runs on top of its own catalogue. Order matters: the
// columns F7 to F16 have to be added to SPECIAL before the rows that fill F12, F15 and F16. The
// tests count on exact hits among these rows, so a new row with a similar number, text or serial
// can turn a single hit into several.
QStringList FixtureRows() {
    const QString thirtyOne = QString(31, QLatin1Char('r'));
    QStringList sql = {
        "INSERT INTO FACT (FACTNO, NAME, TEMPLATE) VALUES ('ZZ', 'Test maker', '')",
        "INSERT INTO FACT (FACTNO, NAME, TEMPLATE) VALUES ('ZY', 'Other maker', '')",
        "INSERT INTO DICT (CODE, DESC0, DESC1, DESC2) VALUES ('Z0001', 'Widget bolt', 'Widget bolt', 'Widget "
        "bolt')",
        "INSERT INTO DICT (CODE, DESC0, DESC1, DESC2) VALUES ('Z0003', 'Twin plate', 'Twin plate', 'Twin "
        "plate')",
        "INSERT INTO DICT (CODE, DESC0, DESC1, DESC2) VALUES ('Z0004', 'Twin plate', 'Twin plate', 'Twin "
        "plate')",
        "INSERT INTO DICT (CODE, DESC0, DESC1, DESC2) VALUES ('Z0005', 'Single gearwheel', 'Single "
        "gearwheel', "
        "'Single gearwheel')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, SERIAL) VALUES ('ZZ', '123', 'Z0001', 'M8 "
        "zinc', 'INT555', 'F')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO, SERIAL) VALUES ('ZZ', '1234', 'Z0001', '', "
        "'', 'F')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO) VALUES ('ZY', '123', 'Z0001', '', '')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO) VALUES ('ZZ', 'UNIQ77', 'Z0001', '', '')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO) VALUES ('ZZ', 'TW1', 'Z0003', '', '')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO) VALUES ('ZZ', 'TW2', 'Z0004', '', '')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SPEC, INTERNO) VALUES ('ZZ', 'SG1', 'Z0005', '', '')",
        // Sets: MEMBER1 in SETA, SETA in SETB, SETB used by a line; SETC and SETD contain each other.
        "INSERT INTO SETS (FACTNO, PCS_NO, ITEM_SET, FCHIL, PCS_LINK) VALUES ('ZZ', 'SETA', '1', 'ZZ', "
        "'MEMBER1')",
        "INSERT INTO SETS (FACTNO, PCS_NO, ITEM_SET, FCHIL, PCS_LINK) VALUES ('ZZ', 'SETB', '1', 'ZZ', "
        "'SETA')",
        "INSERT INTO SETS (FACTNO, PCS_NO, ITEM_SET, FCHIL, PCS_LINK) VALUES ('ZZ', 'SETC', '1', 'ZZ', "
        "'LOOPM')",
        "INSERT INTO SETS (FACTNO, PCS_NO, ITEM_SET, FCHIL, PCS_LINK) VALUES ('ZZ', 'SETD', '1', 'ZZ', "
        "'SETC')",
        "INSERT INTO SETS (FACTNO, PCS_NO, ITEM_SET, FCHIL, PCS_LINK) VALUES ('ZZ', 'SETC', '2', 'ZZ', "
        "'SETD')",
        "INSERT INTO PCSSSE (FACTNO, ASSY_NO, DPAGE, ITEM_NO, POS_NO, POS2, SN_NO, FACTNOCHIL, PCS_NO) "
        "VALUES "
        "('ZZ', 'ASSY9', '01', '01', '', '', '', 'ZZ', 'SETB')",
        "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, ISPROD, HASSER) VALUES ('ZZ', 'TOPX', 'Z0001', 'T', 'F')",
        "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, ISPROD, HASSER) VALUES ('ZZ', 'ASSY9', 'Z0001', 'L', 'F')",
        // Revisions: none, one, three (the last with a text of 31 characters).
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SERIAL) VALUES ('ZZ', 'REV0', 'Z0001', 'F')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SERIAL) VALUES ('ZZ', 'REV1', 'Z0001', 'T')",
        "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, SERIAL) VALUES ('ZZ', 'REV3', 'Z0001', 'T')",
        QStringLiteral(
            "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, HASSER, SER) VALUES ('ZZ', 'REV0', 'Z0001', 'T', "
            "X'%1')")
            .arg(Blob({{"R001", "First"}, {"R002", "Second"}})),
        QStringLiteral(
            "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, HASSER, SER) VALUES ('ZZ', 'REV1', 'Z0001', 'T', "
            "X'%1')")
            .arg(Blob({{"R001", "Only one"}})),
        QStringLiteral(
            "INSERT INTO SSE (FACTNO, ASSY_NO, DESCR, HASSER, SER) VALUES ('ZZ', 'REV3', 'Z0001', 'T', "
            "X'%1')")
            .arg(Blob({{"R001", "Early"}, {"R002", "Middle"}, {"R003", thirtyOne}})),
        // Serial numbers.
        "DELETE FROM SEARCHSN",
        "INSERT INTO SEARCHSN VALUES ('ZZ', 'ASY1', 'K100', 'K199', 'RD-11')",
        "INSERT INTO SEARCHSN VALUES ('ZZ', 'ASY2', 'K200', 'K299', 'RD-22')",
        "INSERT INTO SEARCHSN VALUES ('ZZ', 'ASY3', 'M500', 'M599', '')",
        "INSERT INTO SEARCHSN VALUES ('ZZ', 'ASY4', 'K100', 'K199', '')",
    };
    // Sixteen user fields; the last ones hold values only the fixture's parts carry.
    for (int i = 7; i <= 16; ++i)
        sql << QStringLiteral("ALTER TABLE SPECIAL ADD COLUMN F%1 TEXT NOT NULL DEFAULT ''").arg(i);
    // The values are chosen to overlap. ONLY-A is on 123 and SETB, but of these two only SETB is
    // used by a line of ASSY9, so a restriction to ASSY9 halves the hits. GREEN-12 is on 1234 and
    // TW1. BLUE-16 and BLUE-99 share a beginning, yet "BLUE-1" fits just the first.
    sql << "INSERT INTO SPECIAL (FACTNO, PCS_NO, F15, F16) VALUES ('ZZ', '123', 'ONLY-A', 'BLUE-16')"
        << "INSERT INTO SPECIAL (FACTNO, PCS_NO, F15) VALUES ('ZZ', 'SETB', 'ONLY-A')"
        << "INSERT INTO PCS (FACTNO, PCS_NO, DESCR, ISSET) VALUES ('ZZ', 'SETB', 'Z0001', 'T')"
        << "INSERT INTO SPECIAL (FACTNO, PCS_NO, F12) VALUES ('ZZ', '1234', 'GREEN-12')"
        << "INSERT INTO SPECIAL (FACTNO, PCS_NO, F12, F16) VALUES ('ZZ', 'TW1', 'GREEN-12', 'BLUE-99')";
    return sql;
}

// Base of the tests on a file catalogue. The folder is built once for a suite and opened anew for
// each test, so rows are shared while tables, recorded message boxes and search position start
// fresh. The suites derived from it use the same static members, which works because one suite is
// torn down before the next sets them again.
class Search : public testing::Test {
protected:
    static void SetUpTestSuite() {
        dir = new QTemporaryDir;
        // The error text is kept instead of checked here, so that every test of the suite stops in
        // SetUp and reports it.
        error = test_catalogue::Make(dir->path(), FixtureRows());
    }
    static void TearDownTestSuite() {
        delete dir;
        dir = nullptr;
    }
    void SetUp() override {
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int mode = 0;
        // The catalogue must be open before the tables are, and TearDown goes the opposite way. A
        // result of 1 means it was opened.
        ASSERT_EQ(OpenCatalogue(dir->path(), mode), 1);
        ASSERT_TRUE(tables.Open());
        SetCurrentManufacturer(QStringLiteral("ZZ"));
        // The user-field values live outside the dialog and outlast it. They are emptied before
        // and after each test, or one test's entries could turn up in the next one's dialog.
        UserFieldSearchValues() = {};
    }
    void TearDown() override {
        tables.Close();
        CloseCatalogue();
        UserFieldSearchValues() = {};
    }
    // A shown Search dialog with its fields set.
    std::unique_ptr<TSearchDlg> Dialog(int target, int order, const QString &factNo, const QString &number,
                                       const QString *restriction = nullptr) {
        // The dialog keeps a pointer to the fixture's position, and the restriction is passed as a
        // pointer too, so both must outlive the dialog. The position is a member for this reason;
        // a restriction has to be a variable of the test that is declared before the dialog.
        auto dlg = std::make_unique<TSearchDlg>(nullptr, &position, restriction);
        // Target and order are set as plain fields before show(), which takes its starting state
        // from them, and then once more through the setters.
        dlg->target = target;
        dlg->order = order;
        dlg->show();
        dlg->SetTarget(target);
        dlg->SetOrder(order);
        // Order 0 searches by manufacturer and number together, so both are filled in. The other
        // orders have a single text, and factNo is ignored for them.
        if (order == 0)
            dlg->ShowItem(factNo, number);
        else
            FindControl<TPicEdit>(dlg.get(), TSearchDlg::kNumberId)->SetRawText(number);
        return dlg;
    }

    static inline QTemporaryDir *dir = nullptr;
    static inline QString error;
    MessageBoxRecorder boxes;
    test_catalogue::Tables tables;
    SearchPosition position;
};

// One seek and what it should give. Target 0 looks for parts and 1 for assemblies. Order 0 is
// manufacturer with number, 1 the dictionary text, 2 the internal code and 3 the number alone. The
// result is 0 for no hit, 1 for exactly one and 2 for several; a restricted case searches under ZZ
// ASSY9.
struct SeekCase {
    const char *name;
    int target, order;
    const char *factNo, *number;
    bool restricted;
    int result;
    const char *shownFact, *shownNumber; // the fields after a single hit
};

// Takes the catalogue and the Dialog helper from Search and adds the table of cases as parameter.
class SearchSeek : public Search, public testing::WithParamInterface<SeekCase> {};

TEST_P(SearchSeek, OneSeveralOrNone) {
    const SeekCase c = GetParam();
    const QString restriction = QStringLiteral("ZZ\tASSY9");
    auto dlg = Dialog(c.target, c.order, c.factNo, c.number, c.restricted ? &restriction : nullptr);
    // Emptied once the dialog is up, so that the check of the position below sees only what Seek
    // itself leaves there.
    position = {};
    EXPECT_EQ(dlg->Seek(0), c.result) << c.name;
    if (c.result == 1) {
        EXPECT_EQ(dlg->SelectedManufacturer(), c.shownFact) << c.name;
        EXPECT_EQ(dlg->NumberText(), c.shownNumber) << c.name;
    }
    EXPECT_EQ(boxes.texts().contains("Search value not found"), c.result == 0) << c.name;
    // A hit may be handed over as a key or as a bookmark, so one of the two is enough. Only a seek
    // that found nothing leaves both empty, and this holds for several hits as well as for one.
    EXPECT_EQ(position.key.isEmpty() && !position.bookmark.isValid(), c.result == 0) << c.name;
    // The table is shared with whatever searches next, so a seek without a description text must
    // not leave a filter on it.
    auto *pcs2 = tables.Get<TPartTable>("TabPcs2");
    EXPECT_TRUE(pcs2->SecondaryFilter().isEmpty());
}

// Some results need the rows in mind. "12" under ZY fits only the row 123 and still counts as
// several, because the text is not the whole number; "Single gear" behaves the same way. MEMBER1
// has no part row of its own: under the restriction the seek climbs from it to SETA and on to
// SETB, which a line of ASSY9 uses. LOOPM leads to SETC, which sits in SETD and holds it too, so
// the climb must notice the circle and end with nothing.
const SeekCase kSeekCases[] = {
    SeekCase{"exact row wins over a longer one", 0, 0, "ZZ", "123", false, 1, "ZZ", "123"},
    SeekCase{"a prefix of one row is several", 0, 0, "ZY", "12", false, 2, "", ""},
    SeekCase{"nothing", 0, 0, "ZZ", "NOPE", false, 0, "", ""},
    SeekCase{"number alone shows its manufacturer", 0, 3, "", "UNIQ77", false, 1, "ZZ", "UNIQ77"},
    SeekCase{"number alone, two manufacturers", 0, 3, "", "123", false, 2, "", ""},
    SeekCase{"internal code", 0, 2, "", "INT555", false, 1, "ZZ", "123"},
    SeekCase{"dictionary text on two rows", 0, 1, "", "Twin plate", false, 2, "", ""},
    SeekCase{"dictionary prefix of one text", 0, 1, "", "Single gear", false, 2, "", ""},
    SeekCase{"dictionary text of one row", 0, 1, "", "Single gearwheel", false, 1, "ZZ", "SG1"},
    SeekCase{"set climb to the used set", 0, 0, "ZZ", "MEMBER1", true, 1, "ZZ", "SETB"},
    SeekCase{"no climb without a restriction", 0, 0, "ZZ", "MEMBER1", false, 0, "", ""},
    SeekCase{"sets containing each other end the climb", 0, 0, "ZZ", "LOOPM", true, 0, "", ""},
    SeekCase{"top level found by the fallback", 1, 0, "ZZ", "TOPX", true, 1, "ZZ", "TOPX"}};

INSTANTIATE_TEST_SUITE_P(Cases, SearchSeek, testing::ValuesIn(kSeekCases),
                         [](const testing::TestParamInfo<SeekCase> &i) {
                             // googletest allows no blanks in these names, so the cases are
                             // numbered and the readable name goes into the failure messages.
                             return "case" + std::to_string(i.index);
                         });

// The same seeks on the server catalogue.
class SearchSeekPg : public testing::TestWithParam<SeekCase> {
protected:
    // The connection string comes from the environment. When it is unset or empty nothing is built
    // here, and the same test on the string guards the teardown and skips each case.
    static void SetUpTestSuite() {
        conninfo = qEnvironmentVariable("PELMORA_TEST_PG");
        if (conninfo.isEmpty())
            return;
        folder = new QTemporaryDir;
        // One schema per process: ctest runs the cases side by side.
        schema = QStringLiteral("dialogs_search_test_%1").arg(QCoreApplication::applicationPid());
        error = test_catalogue::MakeOnServer(folder->path(), conninfo, schema, FixtureRows());
    }
    static void TearDownTestSuite() {
        delete folder;
        folder = nullptr;
        if (conninfo.isEmpty())
            return;
        test_catalogue::DropServerSchema(conninfo, schema);
    }
    void SetUp() override {
        if (conninfo.isEmpty())
            GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
        ASSERT_TRUE(error.isEmpty()) << error.toStdString();
        int mode = 0;
        // The recorded message boxes are printed on failure, since they can hold the reason the
        // catalogue did not open.
        ASSERT_EQ(OpenCatalogue(folder->path(), mode), 1) << boxes.texts().join('\n').toStdString();
        // Makes sure the session really runs on the server; without this the cases could pass on a
        // file catalogue and prove nothing new.
        ASSERT_TRUE(CatalogueSession.IsSql);
        ASSERT_TRUE(tables.Open());
        SetCurrentManufacturer(QStringLiteral("ZZ"));
    }
    // googletest calls this after a skipped or failed SetUp as well, so both calls also run when
    // nothing was opened.
    void TearDown() override {
        tables.Close();
        CloseCatalogue();
    }
    static inline QString conninfo, error, schema;
    static inline QTemporaryDir *folder = nullptr;
    MessageBoxRecorder boxes;
    test_catalogue::Tables tables;
};

TEST_P(SearchSeekPg, OneSeveralOrNone) {
    const SeekCase c = GetParam();
    const QString restriction = QStringLiteral("ZZ\tASSY9");
    // Declared before the dialog, which holds a pointer to it: locals are destroyed in reverse
    // order, so the dialog goes first.
    SearchPosition position;
    TSearchDlg dlg(nullptr, &position, c.restricted ? &restriction : nullptr);
    dlg.show();
    dlg.SetTarget(c.target);
    dlg.SetOrder(c.order);
    if (c.order == 0)
        dlg.ShowItem(c.factNo, c.number);
    else
        FindControl<TPicEdit>(&dlg, TSearchDlg::kNumberId)->SetRawText(c.number);
    EXPECT_EQ(dlg.Seek(0), c.result) << c.name;
    if (c.result == 1) {
        EXPECT_EQ(dlg.SelectedManufacturer(), c.shownFact) << c.name;
        EXPECT_EQ(dlg.NumberText(), c.shownNumber) << c.name;
        EXPECT_FALSE(position.key.isEmpty()) << c.name;
    }
    dlg.reject();
}

INSTANTIATE_TEST_SUITE_P(Cases, SearchSeekPg, testing::ValuesIn(kSeekCases),
                         [](const testing::TestParamInfo<SeekCase> &i) {
                             return "case" + std::to_string(i.index);
                         });

// Part 123 has the dictionary text "Widget bolt" and the specification "M8 zinc". "gearwheel" fits
// neither, so even the exact number finds nothing. "ZINC" finds the part, which shows that the
// filter also looks at the specification and ignores case. The second text replaces the first on
// the table.
TEST_F(Search, DescriptionFilterNarrowsTheSeek) {
    auto dlg = Dialog(0, 0, "ZZ", "123");
    dlg->SetDescContains(QStringLiteral("gearwheel"));
    EXPECT_EQ(dlg->Seek(0), 0);
    EXPECT_EQ(tables.Get<TPartTable>("TabPcs2")->SecondaryFilter(), "gearwheel") << "the filter stays set";
    dlg->SetDescContains(QStringLiteral("ZINC"));
    EXPECT_EQ(dlg->Seek(0), 1);
}

TEST_F(Search, ListOpensAtTheRowAndTheChoiceEndsTheDialog) {
    auto dlg = Dialog(0, 0, "ZY", "12");
    QString firstKey;
    // The handler is scheduled before List(), which does not return until the browse is closed.
    // Grid rows count from 1, and column 1 holds the key with its tab.
    OnModal<TPartBrowseDlg>([&firstKey](TPartBrowseDlg *b) {
        firstKey = b->Grid()->GetData(1, 1);
        b->Pager().Highlight(1);
        Click(b, TBrowseDlgBase::kSelectId);
    });
    dlg->List();
    EXPECT_EQ(firstKey, "ZY\t123");
    EXPECT_TRUE(dlg->ChosenFromList());
    EXPECT_EQ(dlg->SelectedManufacturer(), "ZY");
    EXPECT_EQ(dlg->NumberText(), "123");
    // The choice does not close the dialog directly but posts an OK to it, so result and
    // visibility are right only after the events have been processed.
    QCoreApplication::processEvents(); // the posted OK
    EXPECT_EQ(dlg->result(), 1);
    EXPECT_FALSE(dlg->isVisible());
}

// Runs the whole function as a caller would, with the request as input and output. A found row
// gives result 1 and its key. The manufacturer in the key is that of the row found, not of the
// request: a search by text asked with ZY comes back with ZZ SG1. A key posted to the dialog ends
// it like a hit and sets the order back from 2 to 0.
TEST_F(Search, RunFunctionHandsBackKeyAndRequest) {
    struct Case {
        const char *name;
        SearchRequest request;
        QString manufacturer; // current manufacturer option
        std::function<void(TSearchDlg *)> act;
        int result;
        QString key;
        int order;
    };
    const Case cases[] = {
        {"found by number", {"", "123", 0, 0, 0}, "ZZ", [](TSearchDlg *d) { Click(d, 1); }, 1, "ZZ\t123", 0},
        {"order 1 comes back with the found manufacturer",
         {"ZY", "Single gearwheel", 0, 1, 0},
         "ZZ",
         [](TSearchDlg *d) { Click(d, 1); },
         1,
         "ZZ\tSG1",
         1},
        {"no current manufacturer: OK is a cancel",
         {"", "", 0, 0, 0},
         "",
         [](TSearchDlg *d) { Click(d, 1); },
         0,
         "",
         0},
        {"cancel", {"", "123", 0, 0, 0}, "ZZ", [](TSearchDlg *d) { Click(d, 2); }, 0, "", 0},
        {"a key sent to the dialog",
         {"", "", 0, 2, 0},
         "ZZ",
         [](TSearchDlg *d) { PostAppMessage(d, UM_NAVIGATE, 100, 0, QStringLiteral("ZZ\t1234")); },
         1,
         "ZZ\t1234",
         0},
    };
    for (const Case &c : cases) {
        SetCurrentManufacturer(c.manufacturer);
        SearchRequest request = c.request;
        // Both start with a value so the checks can tell emptied from untouched. The key has to
        // come back empty after a cancel, and the revision in every one of these cases.
        QString key = QStringLiteral("old"), revision = QStringLiteral("old");
        OnModal<TSearchDlg>([&c](TSearchDlg *d) {
            // The number is typed only for order 0. With order 1 the handler leaves the field
            // alone, so the search succeeds only if the dialog filled it from the request.
            if (c.request.order == 0 && !c.request.number.isEmpty())
                FindControl<TPicEdit>(d, TSearchDlg::kNumberId)->SetRawText(c.request.number);
            c.act(d);
        });
        EXPECT_EQ(TRunSearchDlg(nullptr, &key, &revision, &request, nullptr, nullptr), c.result) << c.name;
        EXPECT_EQ(key, c.key) << c.name;
        EXPECT_TRUE(revision.isEmpty()) << c.name;
        EXPECT_EQ(request.fromCurrentAssembly, 0) << c.name;
        if (c.result) {
            EXPECT_EQ(request.order, c.order) << c.name;
        }
    }
}

TEST_F(Search, InternalCodeHiddenWhenTheOptionIsOff) {
    // While this double exists it answers for the program, so the manufacturer set by the fixture
    // has to be copied into it.
    support::DialogProgramDoubles program;
    program.program.showInternal = false;
    program.program.manufacturer = CurrentManufacturer();
    TSearchDlg dlg(nullptr, nullptr, nullptr);
    // Asks for the internal code order before the dialog shows. With the option off that choice is
    // hidden, so the dialog has to fall back to order 0, whose button is then checked.
    dlg.order = 2;
    dlg.show();
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, TSearchDlg::kOrderIds[0])->isChecked());
    EXPECT_TRUE(FindControl<QRadioButton>(&dlg, TSearchDlg::kOrderIds[2])->isHidden());
    // From description back to manufacturer and number the field is emptied.
    dlg.SetOrder(1);
    FindControl<TPicEdit>(&dlg, TSearchDlg::kNumberId)->SetRawText(QStringLiteral("Twin"));
    dlg.SetOrder(0);
    EXPECT_TRUE(dlg.NumberText().isEmpty());
    dlg.reject();
}

// A part without revisions, or an unknown one, answers with an empty text, and a single revision
// is taken without asking. Only REV3 with its three revisions opens the dialog. Cancelling returns
// false and leaves the caller's text alone.
TEST_F(Search, RevisionChoice) {
    struct Case {
        const char *key;
        std::function<void(TRevisionsDlg *)> act; // null: no dialog expected
        QString revision;
        bool answered = true;
        QString onView = {};
        int marked = 0;
    };
    const QString thirtyOne = QString(31, QLatin1Char('r'));
    const Case cases[] = {
        {"ZZ\tREV0", nullptr, ""}, // SERIAL "F": none, though the assembly has revisions
        {"ZZ\tREV1", nullptr, Revision("R001", "Only one")},
        {"ZZ\tREV3",
         [](TRevisionsDlg *d) {
             auto *list = FindControl<QListWidget>(d, TRevisionsDlg::kListId);
             ASSERT_EQ(list->count(), 3);
             list->setCurrentRow(2);
             Click(d, 1);
         },
         Revision("R003", thirtyOne)},
        // Cancel answers nothing: the caller's revision stays as it was.
        {"ZZ\tREV3", [](TRevisionsDlg *d) { d->reject(); }, "x", false},
        {"ZZ\tREV3", [](TRevisionsDlg *d) { d->close(); }, "x", false, Revision("R003", thirtyOne), 2},
        // The revision on view is the line marked at the start.
        {"ZZ\tREV3", [](TRevisionsDlg *d) { Click(d, 1); }, Revision("R002", "Middle"), true, "R002Middle",
         1},
        {"ZZ\tNOSUCH", nullptr, ""},
    };
    for (const Case &c : cases) {
        bool shown = false;
        // A handler is scheduled only where a dialog is expected, and the flag then proves whether
        // it came up.
        if (c.act)
            OnModal<TRevisionsDlg>([&shown, &c](TRevisionsDlg *d) {
                shown = true;
                EXPECT_TRUE(d->windowTitle().startsWith("ZZ  REV3  ")) << d->windowTitle().toStdString();
                // The list opens on the revision on view, or on the first line when none is given.
                // "R002Middle" is the second of three, so row 1 is marked, counting from 0.
                EXPECT_EQ(FindControl<QListWidget>(d, TRevisionsDlg::kListId)->currentRow(), c.marked);
                c.act(d);
            });
        // The starting "x" separates the two kinds of nothing: REV0 turns it into an empty text,
        // while a cancel must leave it standing.
        QString revision = QStringLiteral("x");
        EXPECT_EQ(ChooseRevision(nullptr, QString::fromLatin1(c.key), &revision, c.onView), c.answered)
            << c.key;
        EXPECT_EQ(revision, c.revision) << c.key;
        EXPECT_EQ(shown, bool(c.act)) << c.key;
    }
    // Four characters of key and 31 of text make 35, which confirms that the longest case really
    // compares the full text.
    EXPECT_EQ(Revision("R003", thirtyOne).size(), 35);
}

TEST_F(Search, CatalogueFoldersBelowTheRootWithLinkLoops) {
    QTemporaryDir root;
    const QString r = root.path();
    for (const char *f : {"a", "b/c", "cur", "cur/sub", "empty/deeper"})
        ASSERT_TRUE(QDir(r).mkpath(QString::fromLatin1(f)));
    // The files are empty and spelled in both upper and lower case: a folder counts by the name of
    // the file in it, whatever its case, without the file being opened as a catalogue.
    for (const char *f :
         {"a/PELMORA.MDB", "b/c/pelmora.mdb", "cur/PELMORA.MDB", "cur/sub/PELMORA.MDB", "PELMORA.MDB"}) {
        QFile file(r + QLatin1Char('/') + QString::fromLatin1(f));
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    // The first link makes the tree endless for a search that follows links blindly, and the
    // second offers b/c by another path. The search has to end, and must list b/c once and under
    // its real path.
    ASSERT_TRUE(QFile::link(r, r + QStringLiteral("/b/c/loop")));                         // back to the root
    ASSERT_TRUE(QFile::link(r + QStringLiteral("/b"), r + QStringLiteral("/empty/toB"))); // to a sibling
    QStringList found;
    // The second argument is the folder to leave out. It is left out alone: cur is missing from
    // the result, but cur/sub below it is found. The root has a catalogue file too and is not
    // listed either.
    FindCatalogueFolders(r, r + QStringLiteral("/cur"), found);
    // Sorted because the order in which folders are read is not part of what is tested.
    found.sort();
    EXPECT_EQ(found, QStringList({r + "/a", r + "/b/c", r + "/cur/sub"}));
}

TEST_F(Search, AllCataloguesChoosesAFolderAndReopens) {
    QTemporaryDir root;
    const QString r = root.path();
    for (const char *f : {"one", "two", "three"}) {
        ASSERT_TRUE(QDir(r).mkpath(QString::fromLatin1(f)));
        ASSERT_TRUE(QFile::copy(dir->filePath("PELMORA.MDB"), r + "/" + f + "/PELMORA.MDB"));
    }
    {
        // Folder two loses the exact part but keeps ZZ 1234. Since it must not be offered later, a
        // longer number starting with 123 does not count as a match here. The block ends the
        // connection to the copy before the search reads the folder.
        support::CopyDatabase two(r + "/two", {});
        ASSERT_TRUE(two.Run("DELETE FROM PCS WHERE FACTNO = 'ZZ' AND PCS_NO = '123'")) << two.Why();
    }
    support::DialogProgramDoubles program;
    program.program.manufacturer = CurrentManufacturer();
    program.program.databasesRoot = r;
    program.program.dataFolder = r + "/three";
    // A reference, not a copy, so the same name shows the list as it stands at each check: empty
    // after the cancel, one folder after the choice.
    const QStringList &reopened = program.program.reopened;

    auto dlg = Dialog(0, 0, "ZZ", "123");
    dlg->SetAllCatalogues(true);
    // Cancel in the selection: the dialog stays open with the box checked.
    QStringList offered;
    OnModal<TDatabaseSelectionDlg>([&offered](TDatabaseSelectionDlg *s) {
        auto *list = FindControl<QListWidget>(s, TDatabaseSelectionDlg::kListId);
        for (int i = 0; i < list->count(); ++i)
            offered << list->item(i)->text();
        EXPECT_FALSE(FindControl<QAbstractButton>(s, 1)->isEnabled()) << "Select waits for a line";
        s->reject();
    });
    // With all catalogues ticked, accepting does not close the dialog at once but runs the folder
    // selection first. What happens there decides whether it closes.
    dlg->accept();
    EXPECT_EQ(offered, QStringList({r + "/one"}))
        << "the current folder and the one without the part are left out";
    EXPECT_TRUE(dlg->isVisible());
    EXPECT_TRUE(dlg->AllCatalogues());
    EXPECT_TRUE(reopened.isEmpty());

    OnModal<TDatabaseSelectionDlg>([](TDatabaseSelectionDlg *s) {
        FindControl<QListWidget>(s, TDatabaseSelectionDlg::kListId)->setCurrentRow(0);
        Click(s, 1);
    });
    dlg->accept();
    EXPECT_EQ(reopened, QStringList{r + "/one"});
    EXPECT_EQ(dlg->result(), 1);
    // The dialog is finished by now, so the number is read from its field member, where the
    // closing left it.
    EXPECT_EQ(dlg->number, "123");
}

// The serial or the road number to search for, the way to compare, and the assembly expected. Mode
// 0 compares the beginning, 1 the whole value, 2 any part and 3 the end. For a serial the whole
// value means lying in a row's range: K150 falls between K100 and K199.
struct SerialCase {
    const char *serial, *road;
    int mode;
    const char *selected;
};

class SerialSearch : public Search, public testing::WithParamInterface<SerialCase> {};

TEST_P(SerialSearch, SelectsTheOnlyOrFirstWholeMatchWithoutGrid) {
    const SerialCase c = GetParam();
    auto dlg = Dialog(0, 0, "ZZ", "");
    auto *lines = tables.Get<TAssyPartTable>("TabPcsSse1");
    // A marker in the filter shared through the table. A match taken without the grid must not set
    // a serial range, so the marker has to be there afterwards.
    lines->filter.fromSerial = QStringLiteral("UNTOUCHED");
    bool grid = false;
    OnModal<TSerialSearchDlg>([&c](TSerialSearchDlg *s) {
        FindControl<QLineEdit>(s, TSerialSearchDlg::kSerialId)->setText(c.serial);
        FindControl<QLineEdit>(s, TSerialSearchDlg::kRoadId)->setText(c.road);
        FindControl<QRadioButton>(s, TSerialSearchDlg::kModeIds[c.mode])->setChecked(true);
        Click(s, 1);
    });
    // No grid should come. This handler is there so that an unexpected one is noted and closed
    // instead of holding up the test.
    OnModal<TTableBrowseDlg>([&grid](TTableBrowseDlg *b) {
        grid = true;
        b->reject();
    });
    dlg->SerialSearch();
    EXPECT_FALSE(grid) << c.serial;
    // K150 lies in the ranges of both ASY1 and ASY4. In whole-value mode the first of them is
    // taken without asking, so ASY1 is right although it is not the only match.
    EXPECT_EQ(dlg->NumberText(), c.selected) << c.serial << " mode " << c.mode;
    EXPECT_TRUE(dlg->ChosenFromList());
    EXPECT_EQ(lines->filter.fromSerial, "UNTOUCHED");
    lines->filter.Clear();
}

INSTANTIATE_TEST_SUITE_P(Modes, SerialSearch,
                         testing::Values(SerialCase{"M5", "", 0, "ASY3"}, SerialCase{"K150", "", 1, "ASY1"},
                                         SerialCase{"29", "", 2, "ASY2"}, SerialCase{"599", "", 3, "ASY3"},
                                         SerialCase{"", "RD-2", 0, "ASY2"},
                                         SerialCase{"", "RD-11", 1, "ASY1"}));

TEST_F(Search, SerialSearchGridSetsTheRangeAndNoMatchAsksAgain) {
    auto dlg = Dialog(0, 0, "ZZ", "");
    auto *lines = tables.Get<TAssyPartTable>("TabPcsSse1");
    lines->filter.Clear();
    int asked = 0;
    // Kept in a named variable because it schedules itself again and is captured by reference; it
    // has to live until the second dialog is done. The first round asks for Q9, which no serial
    // begins with, and the second for K1, which fits K100 of ASY1 and ASY4.
    std::function<void(TSerialSearchDlg *)> answer = [&](TSerialSearchDlg *s) {
        ++asked;
        FindControl<QRadioButton>(s, TSerialSearchDlg::kModeIds[0])->setChecked(true);
        FindControl<QLineEdit>(s, TSerialSearchDlg::kSerialId)->setText(asked == 1 ? "Q9" : "K1");
        // The next round is scheduled before the click, since the click leads straight to the
        // message and the repeated dialog, and nothing after it would run in time.
        if (asked == 1)
            OnModal<TSerialSearchDlg>(answer); // "No record found", then the dialog again
        Click(s, 1);
    };
    OnModal<TSerialSearchDlg>(answer);
    QStringList rows;
    OnModal<TTableBrowseDlg>([&rows](TTableBrowseDlg *b) {
        for (int i = 1; i <= b->Grid()->GetMaxRows(); ++i)
            rows << b->Grid()->GetData(3, i);
        b->Pager().Highlight(2);
        Click(b, TBrowseDlgBase::kSelectId);
    });
    dlg->SerialSearch();
    EXPECT_EQ(asked, 2);
    EXPECT_TRUE(boxes.texts().contains("No record found"));
    EXPECT_EQ(rows, QStringList({"ASY1", "ASY4"}));
    EXPECT_EQ(dlg->NumberText(), "ASY4");
    // Choosing from the grid does set the range: the filter takes both ends from the chosen row,
    // K100 to K199, and is switched on. It is cleared at the end because it belongs to the shared
    // table.
    EXPECT_EQ(lines->filter.fromSerial, "K100");
    EXPECT_EQ(lines->filter.toSerial, "K199");
    EXPECT_EQ(lines->filter.rangeSwitch, 1);
    lines->filter.Clear();
}

// Field indexes count from 0, so 15 is F16 and 11 is F12. The modes are beginning, whole value and
// any part. Values in several fields are joined by "or": BLUE-16 finds 123, and GREEN-12 adds 1234
// and TW1. An empty text over all fields finds nothing rather than everything.
TEST_F(Search, UserFieldSearchOverSixteenFields) {
    struct Case {
        const char *name;
        QList<QPair<int, QString>> values; // field index, value
        bool all;
        QString allText;
        int mode;
        QStringList gridRows; // empty: no grid
        QString chosen;       // number in the field afterwards, empty: none
        bool noRecord;
    };
    const Case cases[] = {
        {"the sixteenth field", {{15, "BLUE-1"}}, false, "", 0, {}, "", false},
        {"either of two fields",
         {{15, "BLUE-16"}, {11, "GREEN-12"}},
         false,
         "",
         1,
         {"123", "1234", "TW1"},
         "1234",
         false},
        {"all fields, any part", {}, true, "EEN-1", 2, {"1234", "TW1"}, "TW1", false},
        {"all fields with an empty text", {}, true, "", 0, {}, "", true},
        {"no value anywhere", {{0, "NO SUCH"}}, false, "", 1, {}, "", true},
    };
    for (const Case &c : cases) {
        auto dlg = Dialog(0, 0, "ZZ", "");
        // The recorder lives as long as the test, so without this a "No record found" of an
        // earlier case would count for the next.
        boxes.clear();
        OnModal<TUserFieldsDlg>([&c](TUserFieldsDlg *f) {
            EXPECT_EQ(f->FieldCount(), 16);
            EXPECT_EQ(FindControl<QLabel>(f, TUserFieldsDlg::kLabelBase + 15)->text(), "F16");
            for (const auto &[i, v] : c.values)
                f->SetValue(i, v);
            f->SetAllFields(c.all);
            FindControl<QLineEdit>(f, TUserFieldsDlg::kAllTextId)->setText(c.allText);
            FindControl<QRadioButton>(f, TUserFieldsDlg::kModeIds[c.mode])->setChecked(true);
            Click(f, 1);
        });
        QStringList rows;
        if (!c.gridRows.isEmpty())
            OnModal<TTableBrowseDlg>([&rows, &c](TTableBrowseDlg *b) {
                for (int i = 1; i <= b->Grid()->GetMaxRows(); ++i)
                    rows << b->Grid()->GetData(3, i);
                // The index in the list counts from 0 and the grid rows from 1. For 1234 in the
                // second case the index is 1, so row 2 is highlighted.
                const int at = int(rows.indexOf(c.chosen));
                b->Pager().Highlight(at + 1);
                Click(b, TBrowseDlgBase::kSelectId);
            });
        dlg->UserFieldSearch();
        EXPECT_EQ(rows, c.gridRows) << c.name;
        EXPECT_EQ(boxes.texts().contains("No record found"), c.noRecord) << c.name;
        // A case with neither a chosen number nor a missing record is the single hit taken without
        // a grid, and in this table that is part 123.
        const QString expect =
            c.noRecord ? QString() : (c.chosen.isEmpty() ? QStringLiteral("123") : c.chosen);
        EXPECT_EQ(dlg->NumberText(), expect) << c.name;
        EXPECT_EQ(dlg->ChosenFromList(), !c.noRecord) << c.name;
        // Closes the dialog and lets waiting events run while it still exists, so that nothing
        // posted by one case is left over for the next.
        dlg->reject();
        QCoreApplication::processEvents();
    }
}

// The user-field browse under a restriction shows only the parts used there, however it comes to a row:
// a start key or Find that lands on a part the restriction leaves out goes on to the next part shown, and
// a Find with none left says "Search value not found". Find used to show the part it landed on.
TEST_F(Search, UserFieldBrowseNeverShowsAPartTheRestrictionLeavesOut) {
    auto *pcs = tables.Get<TPartTable>("TabPcs1");
    ASSERT_NE(pcs, nullptr);
    // As the user-field search does around the browse: the restriction set, and taken away after with
    // the shared where-used target its test moves.
    RestrictionAccess::Set(*pcs, QStringLiteral("ZZ\tASSY9"));
    // A destructor does the cleaning so that it also happens when an assertion leaves the test
    // early. The where-used target is remembered when the object is made, before the browse can
    // move it. The browse is declared later and so is destroyed first, while the restriction still
    // stands.
    struct Unrestrict {
        TPartTable *pcs;
        QString whereUsed = WhereUsed.Target();
        ~Unrestrict() {
            RestrictionAccess::Key(*pcs).clear();
            WhereUsed.SetTarget(whereUsed);
        }
    } unrestrict{pcs};
    const auto keys = [](TTableBrowseDlg &b) {
        QStringList out;
        for (int i = 1; i <= b.Grid()->GetMaxRows(); ++i)
            out << b.Grid()->GetData(1, i);
        return out;
    };
    const QStringList setB = {QStringLiteral("ZZ\tSETB")};
    QString key = QStringLiteral("ZZ\t123"); // a part with user fields, not used under ASSY9
    TTableBrowseDlg browse(nullptr, TTableBrowseDlg::kUserFields, &key, 0);
    // Start fills the grid without a modal loop, so the rows can be read directly and the Find
    // button clicked from the test.
    browse.Start();
    EXPECT_EQ(keys(browse), setB);
    // In key order the parts run 123, 1234, SETB, TW1, and only SETB is used under ASSY9. Finding
    // 123 or 1234 therefore moves on to SETB. TW1 lies behind it with nothing shown after, so the
    // message comes and the grid keeps SETB.
    const struct {
        const char *number;
        bool found;
    } finds[] = {{"1234", true}, {"123", true}, {"TW1", false}, {"SETB", true}};
    for (const auto &f : finds) {
        boxes.clear();
        OnModal<TFindPartDlg>([&f](TFindPartDlg *d) {
            FindControl<TPicEdit>(d, TFindPartDlg::kNumberId)->SetRawText(QString::fromLatin1(f.number));
            d->accept();
        });
        Click(&browse, TBrowseDlgBase::kFindId);
        EXPECT_EQ(keys(browse), setB) << "Find " << f.number;
        EXPECT_EQ(boxes.texts().contains(QStringLiteral("Search value not found")), !f.found) << f.number;
    }
}

// ONLY-A in F15 is on 123 and SETB. Unrestricted, both appear in the grid and the first is chosen.
// Under ASSY9 only SETB is left, and a single hit is taken without a grid, so no handler for one
// is scheduled.
TEST_F(Search, UserFieldSearchKeepsPartsUsedUnderTheRestriction) {
    const QString restriction = QStringLiteral("ZZ\tASSY9");
    for (const bool restricted : {true, false}) {
        auto dlg = Dialog(0, 0, "ZZ", "", restricted ? &restriction : nullptr);
        OnModal<TUserFieldsDlg>([](TUserFieldsDlg *f) {
            f->SetValue(14, QStringLiteral("ONLY-A"));
            FindControl<QRadioButton>(f, TUserFieldsDlg::kModeIds[1])->setChecked(true);
            Click(f, 1);
        });
        QStringList rows;
        if (!restricted)
            OnModal<TTableBrowseDlg>([&rows](TTableBrowseDlg *b) {
                for (int i = 1; i <= b->Grid()->GetMaxRows(); ++i)
                    rows << b->Grid()->GetData(3, i);
                b->Pager().Highlight(1);
                Click(b, TBrowseDlgBase::kSelectId);
            });
        dlg->UserFieldSearch();
        EXPECT_EQ(dlg->NumberText(), restricted ? "SETB" : "123");
        EXPECT_EQ(rows, restricted ? QStringList() : QStringList({"123", "SETB"}));
        // The search sets the restriction on the shared table for its own run, so the key must be
        // empty again whether or not there was one.
        EXPECT_TRUE(RestrictionAccess::Key(*tables.Get<TPartTable>("TabPcs1")).isEmpty()) << "emptied after";
        dlg->reject();
        QCoreApplication::processEvents();
    }
}

} // namespace

namespace {

// "Search from Current Assembly" is read as it is when the user-field search runs: ticked after the
// dialog opened (no OK or List since), it restricts the search to the viewer's item.
TEST_F(Search, UserFieldSearchReadsTheCurrentAssemblyBoxAsItIsNow) {
    const QString restriction = QStringLiteral("ZZ\tREV0"); // holds neither part with the value
    tables.view.SetItemKey(QStringLiteral("ZZ\tASSY9"));    // holds SETB
    for (const bool ticked : {true, false}) {
        boxes.clear();
        auto dlg = Dialog(0, 0, "ZZ", "", &restriction);
        // Set after the dialog is shown and with no OK or List in between, so the search gets it
        // right only by reading the box itself.
        FindControl<QCheckBox>(dlg.get(), TSearchDlg::kCurrentAssemblyId)->setChecked(ticked);
        OnModal<TUserFieldsDlg>([](TUserFieldsDlg *f) {
            f->SetValue(14, QStringLiteral("ONLY-A"));
            FindControl<QRadioButton>(f, TUserFieldsDlg::kModeIds[1])->setChecked(true);
            Click(f, 1);
        });
        dlg->UserFieldSearch();
        EXPECT_EQ(dlg->NumberText(), ticked ? "SETB" : "") << "ticked " << ticked;
        // A message may appear only in the unticked round, where no part is left. The texts are
        // printed when this fails.
        EXPECT_EQ(boxes.texts().isEmpty(), ticked) << boxes.texts().join('|').toStdString();
        dlg->reject();
        QCoreApplication::processEvents();
    }
    // Takes the viewer's item back, so that the tables close without the key this test gave them.
    tables.view.SetItemKey(QString());
}

} // namespace
