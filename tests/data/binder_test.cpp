// Column binders on the Access role: buffer sizes from the declared widths, cuts that never split
// a character, NULLs, missing columns, and the user-column roles.
#include "test_part_table.h"

namespace {

// The extra table goes into the database file through plain sqlite3, and that handle is closed
// before fx.Open(), so the catalogue finds WIDE already there with its single row.
class Binders : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(fx.Create(), "");
        sqlite3 *db = nullptr;
        sqlite3_open((fx.Folder() + QStringLiteral("/PELMORA.MDB")).toUtf8().constData(), &db);
        // SQLite does not enforce a VARCHAR length, so FACTNO, declared with 5, can hold seven
        // characters here; the cut on reading depends on that.
        const char *ddl = "CREATE TABLE WIDE (FACTNO VARCHAR(5) NOT NULL DEFAULT '', PCS_NO VARCHAR(20) NOT "
                          "NULL DEFAULT '', "
                          "NOTE TEXT, Prix VARCHAR(10), \"Coût\" VARCHAR(10), PRICE2 DOUBLE);"
                          "CREATE UNIQUE INDEX WIDE_0 ON WIDE (FACTNO, PCS_NO);"
                          "INSERT INTO WIDE VALUES ('ÄÄÄÄÄÄÄ', 'P1', NULL, '12.5', NULL, 3.25);";
        ASSERT_EQ(sqlite3_exec(db, ddl, nullptr, nullptr, nullptr), SQLITE_OK);
        sqlite3_close(db);
        ASSERT_TRUE(fx.Open());
    }

    CatalogueFixture fx{Backend::Sqlite};
    MessageBoxRecorder boxes;
};

// The numbers passed to the binders are the 1-based column positions in the CREATE TABLE above, so
// both must change together.
class WideTable : public TDbTable {
public:
    WideTable() { tableName = QStringLiteral("WIDE"); }
    int BindColumns() override {
        factno.Bind(this, 1);
        pcsno.Bind(this, 2);
        note.Bind(this, 3);
        BindUserColumn(this, prix, 4);
        BindUserColumn(this, cout, 5);
        price.Bind(this, 6);
        // Binding happens during Open, so a test has to set missingName before it opens the table.
        if (!missingName.isEmpty())
            missing.Bind(this, 0, missingName.constData());
        return 0;
    }
    TTextBinder factno, pcsno, note, prix, cout, missing;
    TNumBinder price;
    QByteArray missingName;
};

TEST_F(Binders, BufferSizesFollowTheDeclaredWidths) {
    // The roles are global and outlive a table; without clearing them, those left by another test
    // could satisfy the checks below.
    UserColumnRoles.Clear();
    WideTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    // The declared width plus one, 5 + 1 = 6, counted in characters and not bytes.
    EXPECT_EQ(t.factno.Size(), 6);
    EXPECT_EQ(t.note.Size(), 255); // memo
    ASSERT_EQ(t.ReadRecord(), 1);
    EXPECT_EQ(t.factno.Text(), QString::fromUtf8("ÄÄÄÄÄ")); // five characters, ten bytes
    EXPECT_EQ(t.note.Text(), QString());                    // NULL
    EXPECT_EQ(t.price.value, 3.25);
    // One place of the 255 stays reserved, so 300 characters are cut to 254.
    t.note.SetText(QString(300, QLatin1Char('x')));
    EXPECT_EQ(t.note.Text().size(), 254);

    EXPECT_TRUE(UserColumnRoles.price.present);
    EXPECT_EQ(UserColumnRoles.price.index, 1);
    EXPECT_TRUE(UserColumnRoles.cost.present);
    EXPECT_EQ(UserColumnRoles.cost.index, 2);
    EXPECT_FALSE(UserColumnRoles.modified.present);
    EXPECT_TRUE(boxes.texts().isEmpty());
}

TEST_F(Binders, WritesGoThroughTheBinders) {
    WideTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    ASSERT_EQ(t.ReadRecord(), 1);
    t.note.SetText(QStringLiteral("a note"));
    t.price.value = 7.5;
    ASSERT_EQ(t.put_recupdate(), 1);
    // A second table object reads the row again, so the values come from storage and not from t's
    // own binders.
    WideTable u;
    ASSERT_EQ(u.Open(0, 1, 0), 1);
    ASSERT_EQ(u.ReadRecord(), 1);
    EXPECT_EQ(u.note.Text(), QStringLiteral("a note"));
    EXPECT_EQ(u.price.value, 7.5);
}

TEST_F(Binders, MissingColumnIsShownOnceAndFailsTheReads) {
    WideTable t;
    t.missingName = "NOPE";
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_EQ(boxes.texts()[0],
              QStringLiteral("Field NOPE not found in WIDE \n\nClose Pelmora and contact Quelmar"));
    // The failed read adds a second box of its own; the missing-field message is not repeated.
    EXPECT_EQ(t.ReadRecord(), 0);
    ASSERT_EQ(boxes.captions().size(), 2);
    EXPECT_EQ(boxes.captions()[1], QStringLiteral("Get Error : Table WIDE    Field "));
}

TEST_F(Binders, NoCurrentRowReadsFailQuietly) {
    WideTable t;
    ASSERT_EQ(t.Open(0, 0, 0), 1);
    ASSERT_EQ(t.recdelete(), 1); // the only row
    EXPECT_TRUE(t.AtEnd());
    EXPECT_EQ(t.ReadRecord(), 0);
    EXPECT_TRUE(boxes.texts().isEmpty()) << boxes.texts().join(QLatin1Char('\n')).toStdString();
}

TEST(Utf8Cut, NeverSplitsACharacter) {
    const QByteArray s = QString::fromUtf8("aé€😀b").toUtf8();
    // The characters take 1, 2, 3, 4 and 1 bytes, so the running totals are 1, 3, 6, 10, 11; a
    // limit of 6 exceeds the five characters and keeps all 11 bytes.
    const int expectBytes[] = {0, 1, 3, 6, 10, 11, 11};
    for (int n = 0; n <= 6; ++n)
        EXPECT_EQ(CutUtf8(s, n).size(), expectBytes[n]) << n;
    EXPECT_EQ(CutUtf8(QByteArray("\xF0\x9F", 2), 5).size(), 2); // short input is kept as it is
}

} // namespace
