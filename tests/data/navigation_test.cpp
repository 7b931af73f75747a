// One suite over both back ends on the same rows: moves in and out of search keys, seeks,
// bookmarks, clones, long columns and writes must give the same answers on SQLite and PostgreSQL.
#include "test_part_table.h"

#include <random>

namespace {

// Runs the same tests on SQLite and PostgreSQL, each over a catalogue newly created from
// FixtureRows. SetUp creates and opens the catalogue, which must happen before OpenTable is
// called. The tests then move a TTestPartTable and compare the keys it lands on with lists built
// from the same rows. Several tests that write through one table open a second one to read the
// result, so that they see what was stored and not what the first table holds in its fields.
class Navigation : public ::testing::TestWithParam<Backend> {
protected:
    void SetUp() override {
        fixture = std::make_unique<CatalogueFixture>(GetParam());
        const std::string why = fixture->Create();
        if (!why.empty()) {
            // Only an absent PostgreSQL connection setting skips the test. With the setting
            // present, a failed creation is a failure like any other.
            if (GetParam() == Backend::Postgres && CatalogueFixture::PgConnInfo().isEmpty())
                GTEST_SKIP() << "PostgreSQL tests skipped: PELMORA_TEST_PG is not set";
            FAIL() << why;
        }
        ASSERT_TRUE(fixture->Open()) << recorder.texts().join(QLatin1Char('\n')).toStdString();
        ASSERT_EQ(CatalogueSession.IsSql, GetParam() == Backend::Postgres);
    }

    // The index picks the key order, and lock mode 1 opens the table read-only. EXPECT is used
    // because ASSERT cannot leave a function that returns a value, so a failed open is reported
    // but the table is still returned.
    std::unique_ptr<TTestPartTable> OpenTable(int index = 0, int lockMode = 0) {
        auto t = std::make_unique<TTestPartTable>();
        EXPECT_EQ(t->Open(0, lockMode, index), 1);
        return t;
    }

    // The move that ends the loop is refused and keeps its row, so a forward walk leaves the last
    // row current and a backward walk the first.
    static std::vector<std::string> Walk(TTestPartTable &t, bool forward) {
        std::vector<std::string> out;
        for (int ok = forward ? t.recfirst() : t.reclast(); ok; ok = forward ? t.recnext() : t.recprev())
            out.push_back(t.Key());
        return out;
    }

    // The rows are taken in the order FixtureRows lists them and are not sorted here, so a row
    // added there must stand at its place in the byte order of the keys. A factno keeps just the
    // rows with exactly that value.
    static std::vector<std::string> Expected(const char *factno = nullptr) {
        std::vector<std::string> out;
        for (const Row &r : FixtureRows())
            if (!factno || std::string(r.factno) == factno)
                out.push_back(RowKey(r));
        return out;
    }

    // Declared ahead of the fixture because members are destroyed in reverse order: the recorder
    // is still alive while the fixture goes away.
    MessageBoxRecorder recorder;
    std::unique_ptr<CatalogueFixture> fixture;
};

TEST_P(Navigation, WalksEveryRowOnceInByteOrderBothWays) {
    auto t = OpenTable();
    EXPECT_EQ(t->Key(), "|A1"); // the open positions on the first row
    EXPECT_EQ(Walk(*t, true), Expected());
    EXPECT_TRUE(t->AtEnd());
    EXPECT_EQ(t->Key(), "G|1"); // the last row stays current
    auto back = Walk(*t, false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, Expected());
    EXPECT_TRUE(recorder.texts().isEmpty());
}

TEST_P(Navigation, SecondIndexOrdersByDescription) {
    auto t = OpenTable(1);
    std::vector<std::string> got;
    for (int ok = t->recfirst(); ok; ok = t->recnext()) {
        t->ReadRecord();
        got.push_back(t->descr.Text().toStdString());
    }
    std::vector<std::string> want;
    for (const Row &r : FixtureRows())
        want.push_back(r.descr);
    // std::string compares bytes, so the index must order the same way and not by the rules of a
    // locale. Rows with equal descriptions may come in either order, as only the texts are
    // compared.
    std::sort(want.begin(), want.end());
    EXPECT_EQ(got, want);
}

TEST_P(Navigation, DirectionChangesNeitherSkipNorRepeat) {
    auto t = OpenTable();
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t200"), 0, 0), 1);
    // Two moves forward are followed by a turn back, where F1|ABC must not come again and F1|999
    // must not be left out. The single steps after it turn at once, and the last ones cross from
    // F1 into the row with an empty first part and return.
    const std::vector<std::pair<int, std::string>> steps = {
        {+1, "F1|999"}, {+1, "F1|ABC"}, {-1, "F1|999"}, {-1, "F1|200"}, {-1, "F1|100"},
        {+1, "F1|200"}, {-1, "F1|100"}, {-1, "F1|"},    {-1, "|A1"},    {+1, "F1|"}};
    for (const auto &[dir, want] : steps) {
        ASSERT_EQ(dir > 0 ? t->recnext() : t->recprev(), 1) << want;
        EXPECT_EQ(t->Key(), want);
    }
}

// Drives the table with random operations and keeps cur, an index into the expected rows, in step
// with it. The generator has a fixed seed, so a failure at a given step can be repeated and both
// back ends get the same sequence.
TEST_P(Navigation, RandomWalkMatchesAModel) {
    auto t = OpenTable();
    const auto rows = Expected();
    const int n = int(rows.size());
    std::mt19937 rng(7);
    // Starts at 0 because opening a table positions it on its first row.
    int cur = 0;
    QString mark;
    QVariant daoMark;
    int marked = -1;
    for (int step = 0; step < 300; ++step) {
        const int op = int(rng() % 7);
        int got = 0, want = 0;
        switch (op) {
        case 0:
            got = t->recfirst();
            want = 1;
            cur = 0;
            break;
        case 1:
            got = t->reclast();
            want = 1;
            cur = n - 1;
            break;
        case 2:
        case 3:
            got = t->recnext();
            // want is 1 or 0, so adding it moves the model only if there is a next row. On the
            // last row the call must return 0 and the key must stay the same.
            want = cur + 1 < n;
            cur += want;
            break;
        case 4:
            got = t->recprev();
            want = cur > 0;
            cur -= want;
            break;
        case 5: {
            const int target = int(rng() % unsigned(n));
            const Row &r = FixtureRows()[size_t(target)];
            // The seek mode is drawn as 0 or 1, since a key that exists must be found in either.
            got = t->dbseek(QString::fromUtf8(r.factno) + QLatin1Char('\t') + QString::fromUtf8(r.pcsno),
                            int(rng() % 2), 0);
            want = 1;
            cur = target;
            break;
        }
        case 6:
            // Marking and returning alternate: with marked at -1 the position is stored, and the
            // next draw of this case goes back to it and sets marked to -1 again.
            if (marked < 0) {
                got = t->GetBookmark(&mark, &daoMark, nullptr);
                want = 1;
                marked = cur;
            } else {
                got = t->gotorec(&mark, &daoMark, nullptr);
                want = 1;
                cur = marked;
                marked = -1;
            }
            break;
        }
        ASSERT_EQ(got, want) << "step " << step << " op " << op;
        // Checked after refused moves too, so a move that returns 0 but loses its row is caught.
        ASSERT_EQ(t->Key(), rows[size_t(cur)]) << "step " << step << " op " << op;
    }
}

TEST_P(Navigation, SearchKeyConfinesTheMoves) {
    auto t = OpenTable();
    t->SetSearchKey(QStringLiteral("F1"));
    EXPECT_EQ(Walk(*t, true), Expected("F1"));
    EXPECT_EQ(t->Key(), "F1|a");
    // The range ends with keys that sort after "9": the last row is still found.
    auto back = Walk(*t, false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, Expected("F1"));

    t->SetSearchKey(QStringLiteral("G"));
    ASSERT_EQ(t->reclast(), 1); // a range that reaches the end of the table
    EXPECT_EQ(t->Key(), "G|1");

    // A range without rows refuses the move from either end.
    t->SetSearchKey(QStringLiteral("NONE"));
    EXPECT_EQ(t->recfirst(), 0);
    EXPECT_TRUE(t->AtEnd());
    EXPECT_EQ(t->reclast(), 0);

    // With both key parts given, the range shrinks to a single row.
    t->SetSearchKey2(QStringLiteral("F2"), QStringLiteral("101"));
    EXPECT_EQ(Walk(*t, true), std::vector<std::string>{"F2|101"});
}

// Clearing the search key forgets the range's result: the next moves span the whole table.
TEST_P(Navigation, ResetSearchWidensTheNextMoves) {
    auto t = OpenTable();
    t->SetSearchKey(QStringLiteral("F2"));
    ASSERT_EQ(t->recfirst(), 1);
    ASSERT_EQ(t->recnext(), 1);
    // The table stands inside the F2 range here. If the range's result were kept, the walk would
    // miss the rows outside it, such as G|1.
    t->ResetSearch();
    EXPECT_EQ(Walk(*t, true), Expected());
    t->SetSearchKey(QStringLiteral("F2"));
    ASSERT_EQ(t->reclast(), 1);
    // The same from the other end: the last F2 row is not the last of the table, so the backward
    // walk has to begin again at G|1.
    t->ResetSearch();
    auto back = Walk(*t, false);
    std::reverse(back.begin(), back.end());
    EXPECT_EQ(back, Expected());
}

TEST_P(Navigation, SeekEqualAndEqualOrGreater) {
    auto t = OpenTable();
    struct Case {
        const char *key;
        int mode, parts, result;
        const char *at;
    };
    // Mode 0 wants an equal key, mode 1 takes the first equal or greater one. Parts 1 compares the
    // first key part alone, so F1 with 100 lands on F1|, the first F1 row, and not on F1|100. In
    // mode 1, F1 with b lies past F1|a and goes on to F2|100. A null position leaves the row after
    // a miss unchecked.
    const Case cases[] = {
        {"F1\t999", 0, 0, 1, "F1|999"}, {"F1\t998", 0, 0, 0, nullptr}, {"F2", 0, 1, 1, "F2|100"},
        {"F1\t998", 1, 0, 1, "F1|999"}, {"F1\tAB", 1, 0, 1, "F1|ABC"}, {"F1\t", 0, 0, 1, "F1|"},
        {"\tA1", 0, 0, 1, "|A1"},       {"F1\tb", 1, 0, 1, "F2|100"},  {"F1\t100", 0, 1, 1, "F1|"},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.key);
        EXPECT_EQ(t->dbseek(QString::fromUtf8(c.key), c.mode, c.parts), c.result);
        if (c.at) {
            EXPECT_EQ(t->Key(), c.at);
        }
    }
    // A seek in mode 1 goes on with recnext.
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t998"), 1, 0), 1);
    // The move must start from the row found, F1|999. Starting from the sought 998 would give
    // F1|999 a second time.
    ASSERT_EQ(t->recnext(), 1);
    EXPECT_EQ(t->Key(), "F1|ABC");
}

TEST_P(Navigation, BookmarksReturnToTheRow) {
    auto t = OpenTable();
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\tABC"), 0, 0), 1);
    ASSERT_EQ(t->GetBookmark(nullptr, nullptr, nullptr), 1); // the table's own slot
    QString key;
    QVariant bm;
    t->recnext();
    // This pair marks F1|a while the table's own slot keeps F1|ABC. Returning to both shows that
    // neither overwrites the other.
    ASSERT_EQ(t->GetBookmark(&key, &bm, nullptr), 1);
    t->recfirst();
    ASSERT_EQ(t->gotorec(nullptr, nullptr, nullptr), 1);
    EXPECT_EQ(t->Key(), "F1|ABC");
    ASSERT_EQ(t->gotorec(&key, &bm, nullptr), 1);
    EXPECT_EQ(t->Key(), "F1|a");
    // Moves continue from the restored row, so F2|100 follows F1|a.
    ASSERT_EQ(t->recnext(), 1);
    EXPECT_EQ(t->Key(), "F2|100");
}

TEST_P(Navigation, CloneOpensAReadOnlyTableOfTheSameKind) {
    // The class must be registered before Clone is called, because the clone is made by the
    // function registered for the table's type number.
    RegisterTableClass(1, [] { return static_cast<TDbTable *>(new TTestPartTable); });
    auto t = OpenTable();
    // The caller owns the clone, hence the unique_ptr.
    std::unique_ptr<TRecTable> c(t->Clone(1));
    ASSERT_NE(c, nullptr);
    auto *clone = dynamic_cast<TTestPartTable *>(c.get());
    ASSERT_NE(clone, nullptr);
    EXPECT_TRUE(clone->IsReadOnly());
    EXPECT_EQ(clone->IndexNumber(), 1);
    ASSERT_EQ(clone->recfirst(), 1);
    clone->ReadRecord();
    EXPECT_EQ(clone->descr.Text(), QStringLiteral("O'BRIEN plate"));
    // The type number decides what is made: this test registers nothing for 3, so Clone returns
    // null.
    t->typeId = 3;
    EXPECT_EQ(t->Clone(0), nullptr);
}

TEST_P(Navigation, LongColumnsRoundTrip) {
    auto t = OpenTable();
    QByteArray data(3000, '\0');
    // 7 and 256 share no factor, so the pattern runs through all 256 byte values before it
    // repeats. NUL, quotes and bytes that are not valid UTF-8 all have to survive.
    for (int i = 0; i < data.size(); ++i)
        data[i] = char(i * 7);
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t100"), 0, 0), 1);
    ASSERT_EQ(t->WriteLongFromBuffer(5, &data), 1);
    EXPECT_EQ(t->WriteLongFromBuffer(5, nullptr), 0); // no buffer and no block

    // A second table reads the value, so the bytes cannot come from the first table's memory.
    auto u = OpenTable();
    ASSERT_EQ(u->dbseek(QStringLiteral("F1\t100"), 0, 0), 1);
    QByteArray back;
    ASSERT_EQ(u->ReadLongToBuffer(5, &back), 1);
    EXPECT_EQ(back, data);

    // Through the table's own block: read, change, write back shorter.
    ASSERT_EQ(u->ReadLongToBuffer(5, nullptr), 1);
    // Six bytes replace 3000, so a tail left from the longer value would show. The 0xFF is not
    // valid UTF-8 and must come back unchanged.
    u->LongBuffer() = QByteArray("short\xff", 6);
    ASSERT_EQ(u->WriteLongFromBuffer(5, nullptr), 1);
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t100"), 0, 0), 1);
    ASSERT_EQ(t->ReadLongColumn(5, 1), 1);
    EXPECT_EQ(t->LongValue(), QByteArray("short\xff", 6));

    // An empty (NULL) column: an empty value before a write.
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t200"), 0, 0), 1);
    ASSERT_EQ(t->ReadLongColumn(5, 0), 1);
    EXPECT_EQ(t->GetLongSize(5), 0);
    char one = 'x';
    t->CopyLongData(5, 0, 1, &one);
    EXPECT_EQ(one, '\0');
}

TEST_P(Navigation, AppendUpdateAndDelete) {
    auto t = OpenTable();
    t->factno.SetText(QStringLiteral("F1"));
    t->pcsno.SetText(QStringLiteral("150"));
    t->descr.SetText(QStringLiteral("new"));
    t->specCol.SetText(QString());
    ASSERT_EQ(t->put_recappend(), 1);
    // The new row becomes current at its place in key order, between F1|100 and F1|200, and the
    // next move goes on from there.
    EXPECT_EQ(t->Key(), "F1|150");
    ASSERT_EQ(t->recnext(), 1);
    EXPECT_EQ(t->Key(), "F1|200");

    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t200"), 0, 0), 1);
    // The row is read before one field is changed, so that the other fields hold this row's values
    // when the update runs.
    t->ReadRecord();
    t->descr.SetText(QStringLiteral("nut, changed"));
    ASSERT_EQ(t->put_recupdate(), 1);
    auto u = OpenTable();
    ASSERT_EQ(u->dbseek(QStringLiteral("F1\t200"), 0, 0), 1);
    u->ReadRecord();
    EXPECT_EQ(u->descr.Text(), QStringLiteral("nut, changed"));

    // Deleting makes the next row current.
    ASSERT_EQ(u->dbseek(QStringLiteral("F1\t999"), 0, 0), 1);
    ASSERT_EQ(u->recdelete(), 1);
    EXPECT_EQ(u->Key(), "F1|ABC");
    auto rows = Expected();
    // The expected list begins |A1, F1|, F1|100, so position 3 puts F1|150 ahead of F1|200.
    rows.insert(rows.begin() + 3, "F1|150");
    rows.erase(std::find(rows.begin(), rows.end(), "F1|999"));
    EXPECT_EQ(Walk(*u, true), rows);
    // One row came and one went, so the total equals that of the fixture; it is the walk above
    // that proves both changes.
    EXPECT_EQ(u->GetRecordCount(), qint64(rows.size()));
    EXPECT_TRUE(recorder.texts().isEmpty()) << recorder.texts().join(QLatin1Char('\n')).toStdString();
}

TEST_P(Navigation, FailedSeekStartsANewRowFromItsKey) {
    auto t = OpenTable();
    // The left-over text shows that CopySearchBuffer empties the fields outside the key, which
    // would otherwise end up in the new row.
    t->descr.SetText(QStringLiteral("left over"));
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t123"), 0, 0), 0);
    t->CopySearchBuffer();
    EXPECT_EQ(t->factno.Text(), QStringLiteral("F1"));
    EXPECT_EQ(t->pcsno.Text(), QStringLiteral("123"));
    EXPECT_EQ(t->descr.Text(), QString());
    t->descr.SetText(QStringLiteral("added"));
    t->descr.Put();
    ASSERT_EQ(t->recappend(), 1);
    auto u = OpenTable();
    ASSERT_EQ(u->dbseek(QStringLiteral("F1\t123"), 0, 0), 1);
    u->ReadRecord();
    EXPECT_EQ(u->descr.Text(), QStringLiteral("added"));
}

TEST_P(Navigation, ReadOnlyTableRefusesWritesSilently) {
    auto t = OpenTable(0, 1);
    t->ReadRecord();
    t->factno.SetText(QStringLiteral("Z"));
    EXPECT_EQ(t->put_recappend(), 0);
    EXPECT_EQ(t->put_recupdate(), 0);
    EXPECT_EQ(t->recdelete(), 0);
    QByteArray data("x");
    EXPECT_EQ(t->WriteLongFromBuffer(5, &data), 0);
    EXPECT_TRUE(recorder.texts().isEmpty());
    // The count catches a write that returned 0 but stored or removed a row all the same.
    EXPECT_EQ(t->GetRecordCount(), qint64(FixtureRows().size()));
}

TEST_P(Navigation, LocateFindsAValueWithAQuote) {
    auto t = OpenTable();
    ASSERT_EQ(t->Locate(QStringLiteral("O'BRIEN plate"), 0, 3), 1);
    EXPECT_EQ(t->Key(), "F1|ABC");
    // The quotes and the OR are part of the text sought. No row has this description, so the
    // answer is 0.
    EXPECT_EQ(t->Locate(QStringLiteral("O'BRIEN' OR '1'='1"), 0, 3), 0);
    EXPECT_EQ(t->Locate(QStringLiteral("nothing"), 0, 3), 0);
}

TEST_P(Navigation, EmptyTableHasNoRows) {
    // SetUp has already opened a filled catalogue. It is destroyed first because a plain
    // assignment would construct the new fixture while the old one still exists.
    fixture.reset();
    fixture = std::make_unique<CatalogueFixture>(GetParam());
    ASSERT_EQ(fixture->Create(false), "");
    ASSERT_TRUE(fixture->Open());
    auto t = OpenTable();
    EXPECT_TRUE(t->AtEnd());
    EXPECT_EQ(t->recfirst(), 0);
    EXPECT_EQ(t->reclast(), 0);
    // Mode 1 would accept any key from A upwards, so 0 can only mean that no such row exists.
    EXPECT_EQ(t->dbseek(QStringLiteral("A"), 1, 0), 0);
    EXPECT_EQ(t->GetRecordCount(), 0);
}

// The server role re-selects only when a move leaves the present result: once per run of moves in
// one direction.
TEST_P(Navigation, ServerRunsOfMovesReselectOncePerDirection) {
    if (GetParam() != Backend::Postgres)
        GTEST_SKIP() << "the Access role keeps one stepping statement instead";
    auto t = OpenTable();
    ASSERT_EQ(t->dbseek(QStringLiteral("F1\t200"), 0, 0), 1);
    struct Step {
        int dir;
        const char *at;
        int selects;
    };
    // The first move forward selects, and the two moves back as far as F1|200 stay within rows
    // already at hand. F1|100 lies before them and costs one select, which then also serves F1|
    // and the turn forward up to F1|200.
    const Step steps[] = {{+1, "F1|999", 1}, {+1, "F1|ABC", 0}, {-1, "F1|999", 0}, {-1, "F1|200", 0},
                          {-1, "F1|100", 1}, {-1, "F1|", 0},    {+1, "F1|100", 0}, {+1, "F1|200", 0}};
    for (const Step &s : steps) {
        // Counts are compared as differences because the seek and the earlier steps have already
        // added to the total.
        const int before = t->SqlSelectCount();
        ASSERT_EQ(s.dir > 0 ? t->recnext() : t->recprev(), 1) << s.at;
        EXPECT_EQ(t->Key(), s.at);
        EXPECT_EQ(t->SqlSelectCount() - before, s.selects) << s.at;
    }
    // After prerecprev the previous row is read from the present result.
    ASSERT_EQ(t->dbseek(QStringLiteral("F2\t100"), 0, 0), 1);
    ASSERT_EQ(t->prerecprev(), 1);
    // Taken after prerecprev, which does its selecting ahead of the move, so recprev itself must
    // add nothing.
    const int before = t->SqlSelectCount();
    ASSERT_EQ(t->recprev(), 1);
    EXPECT_EQ(t->Key(), "F1|a");
    EXPECT_EQ(t->SqlSelectCount(), before);
}

// An empty key part matches NULL as well on the server, where catalogues may hold either.
TEST_P(Navigation, KeyConditionOfAnEmptyPart) {
    auto t = OpenTable();
    SqlText cond;
    t->BuildKeyCondition(cond, QStringLiteral("F1\t"));
    if (GetParam() == Backend::Postgres)
        EXPECT_EQ(cond.text, QStringLiteral("FACTNO = ? AND  ( PCS_NO IS NULL OR PCS_NO = '' )"));
    else
        EXPECT_EQ(cond.text, QStringLiteral("FACTNO = ? AND PCS_NO = ''"));
    // Only F1 is bound. The empty part is written into the condition text on both back ends, so
    // the number of values still matches the single placeholder.
    EXPECT_EQ(cond.values, QVariantList{QStringLiteral("F1")});
}

INSTANTIATE_TEST_SUITE_P(Backends, Navigation, ::testing::Values(Backend::Sqlite, Backend::Postgres),
                         [](const auto &info) { return std::string(BackendName(info.param)); });

} // namespace
