// Remarks and revisions read from their packed long columns (every language kept, damaged values
// ending the read cleanly, Unicode refused), dictionary texts and number pictures through the
// shared objects, on both back ends.
#include "tables1_catalogue.h"

#include "data/tables/assy_table.h"
#include "data/tables/dict_table.h"
#include "data/tables/interno_table.h"
#include "data/tables/manuf_table.h"
#include "data/tables/part_table.h"
#include "data/tables/remarks_table.h"
#include "data/tables/revisions_table.h"
#include "data/tables/user_field_table.h"
#include "util/viewer_link.h"

namespace {

// One remark to be packed: its key and one text for each language slot, in slot order. The number
// of texts has to equal the number of languages in the catalogue's shape, because the packed form
// carries no text count and the reader could not tell where the next key starts.
struct Remark {
    QByteArray key;
    QList<QByteArray> texts;
};

// Lays out a packed remarks value: encoding, entry count, then for each entry a fixed-width key
// followed by its texts, each behind its own length. A negative count writes the real number of
// entries; a test passes another one to make header and content disagree, such as 3 for two
// entries. Encoding 0 is the readable form, and 1 produces the Unicode value that the reader
// refuses.
QByteArray PackRemarks(const QList<Remark> &remarks, int keyLength, int count = -1, int encoding = 0) {
    QByteArray out = T1U16(encoding) + T1U16(count < 0 ? int(remarks.size()) : count);
    for (const Remark &r : remarks) {
        // The key has no length of its own, so it must fill exactly keyLength bytes: "AB" at
        // length 5 becomes "AB" and three NUL bytes, and a longer key is cut. Any other width
        // would shift every length that follows.
        out += r.key.leftJustified(keyLength, '\0', true);
        for (const QByteArray &t : r.texts)
            out += T1U16(int(t.size())) + t;
    }
    return out;
}

// Builds the six leading FACT columns in table order. The flag and the long value are separate
// arguments so that a row can hold packed remarks while its flag says there are none.
QVariantList FactRow(const QString &code, bool hasRem, const QByteArray &rem, const QString &picture = {}) {
    return {
        code, QStringLiteral("name"), picture, QString(), hasRem ? QStringLiteral("T") : QStringLiteral("F"),
        rem};
}

// Shared objects of the catalogue for the lookups, released at the end of a test.
struct Shared {
    TManufTable fact;
    TAssyTable sse;
    // The catalogue must already be open, because both tables are opened here. The checks are
    // EXPECT and not ASSERT since a fatal assertion returns from the function, which a constructor
    // does not allow.
    Shared() {
        EXPECT_EQ(fact.Open(0, 1, 0), 1);
        EXPECT_EQ(sse.Open(0, 1, 0), 1);
        TabFact = &fact;
        TabSse1 = &sse;
    }
    // The globals are cleared before the member tables go, as members are destroyed after this
    // body. TabRevisions and TabDict1 are set by single tests, not by the constructor, and are
    // reset here on their behalf; the cleared lookups keep one test's remembered values out of the
    // next.
    ~Shared() {
        TabFact = nullptr;
        TabSse1 = nullptr;
        TabRevisions = nullptr;
        TabDict1 = nullptr;
        ClearCatalogueLookups();
    }
};

using Dictionary = T1BackendTest;

TEST_P(Dictionary, RemarksKeepEveryLanguage) {
    QList<int> languages;
    for (int i = 0; i < 16; ++i)
        languages << i;
    // Sixteen languages with texts of 300 bytes make a large value: each entry takes 1 + 16 * (2 +
    // 300) = 4833 bytes, so two entries and the 4-byte header come to 9670. A read that stopped at
    // a smaller buffer would lose the later slots.
    CatalogueShape shape;
    shape.languages = languages;
    T1_PREPARE(shape);
    QList<Remark> remarks;
    // The keys are packed as B, then A, so that finding A first after the load proves the table
    // sorts its rows and does not keep the packed order.
    for (char key : {'B', 'A'}) {
        Remark r{QByteArray(1, key), {}};
        // Each text is the key plus 299 copies of a letter of its slot, 300 bytes in all, the
        // longest length accepted. Key and letter together reveal a text that landed under the
        // wrong remark or in the wrong slot.
        for (int j = 0; j < 16; ++j)
            r.texts << QByteArray(1, key) + QByteArray(299, char('a' + j));
        remarks << r;
    }
    ASSERT_TRUE(
        cat->Insert(QStringLiteral("FACT"), FactRow(QStringLiteral("F"), true, PackRemarks(remarks, 1))));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    TRemarksTable global(TRemarksTable::Global, languages);
    const QString owner = QStringLiteral("F");
    global.Load(&owner);
    ASSERT_EQ(global.RowCount(), 2);
    EXPECT_EQ(global.Key(), QByteArray("A")); // rows in key order
    for (char key : {'A', 'B'}) {
        ASSERT_EQ(global.dbseek(QString(QLatin1Char(key)), 0, 0), 1);
        ASSERT_EQ(global.ReadRecord(), 1);
        for (int j = 0; j < 16; ++j)
            EXPECT_EQ(global.Text(j), QString(QLatin1Char(key)) + QString(299, QLatin1Char(char('a' + j))))
                << "slot " << j;
    }
}

// A packed value with the result expected from it: the number of rows that survive the read, and
// whether the Unicode message appears. The name is used for the trace of a failing case.
struct Damage {
    const char *name;
    QByteArray value;
    bool hasRem;
    int rows;
    bool unicodeBox;
};

TEST_P(Dictionary, DamagedRemarksEndTheReadCleanly) {
    CatalogueShape shape;
    shape.languages = {1, 2};
    T1_PREPARE(shape);
    const Remark one{"1", {"first", "erste"}}, two{"2", {"second", "zweite"}};
    const QByteArray good = PackRemarks({one, two}, 1);
    // The whole value is 36 bytes: a 4-byte header, 15 for the first entry and 17 for the second.
    // Cutting 3 bytes leaves half of "zweite"; cutting 7 removes that word and one byte of its
    // length. Either way the second entry is dropped as a whole and the first stays. Three bytes
    // do not even complete the header, so nothing is read. A count of 3 over two entries yields
    // the two that are there, and a text of 301 bytes ends the read before its entry is added.
    const std::vector<Damage> cases = {
        {"whole", good, true, 2, false},
        {"count_beyond_entries", PackRemarks({one, two}, 1, 3), true, 2, false},
        {"entry_cut_in_text", good.left(good.size() - 3), true, 1, false},
        {"entry_cut_in_length", good.left(good.size() - 7), true, 1, false},
        {"text_over_300", PackRemarks({one, Remark{"2", {QByteArray(301, 'x'), "y"}}}, 1), true, 1, false},
        {"header_only", good.left(3), true, 0, false},
        {"unicode", PackRemarks({one}, 1, -1, 1), true, 0, true},
        {"flag_off", good, false, 0, false},
        {"empty_value", QByteArray(), true, 0, false},
    };
    // The rows go in under C0 to C8 by position in the list, and the reading loop rebuilds the
    // same codes. They are inserted together because the catalogue is opened once, after the last
    // insert.
    for (size_t i = 0; i < cases.size(); ++i)
        ASSERT_TRUE(cat->Insert(QStringLiteral("FACT"),
                                FactRow(QStringLiteral("C%1").arg(i), cases[i].hasRem, cases[i].value)));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    for (size_t i = 0; i < cases.size(); ++i) {
        SCOPED_TRACE(cases[i].name);
        // A recorder for each pass counts the messages of that case alone; one shared by the loop
        // would carry the Unicode message on into the cases after it.
        MessageBoxRecorder boxes;
        TRemarksTable global(TRemarksTable::Global, shape.languages);
        const QString owner = QStringLiteral("C%1").arg(i);
        global.Load(&owner);
        EXPECT_EQ(global.RowCount(), cases[i].rows);
        EXPECT_EQ(boxes.texts().size(), cases[i].unicodeBox ? 1 : 0);
        if (cases[i].unicodeBox && !boxes.texts().isEmpty()) {
            EXPECT_TRUE(boxes.texts()[0].startsWith(QStringLiteral("This database contains Unicode data")));
        }
        // Whatever happened to the second entry, the first must be complete. The slots follow the
        // shape's languages {1, 2}, so slot 0 holds "first" and slot 1 holds "erste".
        if (cases[i].rows > 0) {
            ASSERT_EQ(global.dbseek(QStringLiteral("1"), 0, 0), 1);
            global.ReadRecord();
            EXPECT_EQ(global.Text(0), QStringLiteral("first"));
            EXPECT_EQ(global.Text(1), QStringLiteral("erste"));
        }
    }
}

TEST_P(Dictionary, RemarksOfAnOwnerAreReadOnce) {
    CatalogueShape shape;
    shape.languages = {1};
    T1_PREPARE(shape);
    ASSERT_TRUE(cat->Insert(QStringLiteral("FACT"),
                            FactRow(QStringLiteral("F"), true, PackRemarks({{"1", {"x"}}}, 1))));
    ASSERT_TRUE(cat->Insert(QStringLiteral("FACT"), FactRow(QStringLiteral("G"), true,
                                                            PackRemarks({{"1", {"y"}}, {"2", {"z"}}}, 1))));
    // The local key is packed at width 5, so "AB" is stored with three NUL bytes. Key() is later
    // expected to return "AB" without that padding.
    const QByteArray local = PackRemarks({{"AB", {"local"}}}, 5);
    // In an SSE row the ninth column is the flag for remarks and the thirteenth their packed
    // value. The twelfth, which holds revisions, is left null.
    ASSERT_TRUE(
        cat->Insert(QStringLiteral("SSE"), {QStringLiteral("F"), QStringLiteral("A1"), QString(), QString(),
                                            QString(), QStringLiteral("T"), QString(), QString(),
                                            QStringLiteral("T"), QString(), QString(), QVariant(), local}));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    TRemarksTable global(TRemarksTable::Global, shape.languages);
    const QString f = QStringLiteral("F"), g = QStringLiteral("G");
    global.Load(&f);
    global.Load(&f);
    // LongReads counts fetches of the long column, so the second Load of the same owner must leave
    // it at 1. Only a change of owner, as with G below, costs another read.
    EXPECT_EQ(global.LongReads(), 1);
    global.Load(&g);
    EXPECT_EQ(global.RowCount(), 2);
    EXPECT_EQ(global.LongReads(), 2);
    // Without a key the owner table's current row decides.
    ASSERT_EQ(shared.fact.dbseek(g, 0, 99), 1);
    // The owner table stands on G, whose remarks are already loaded, so the count stays at 2.
    // Moving it to F makes the next Load replace G's two rows with F's single one.
    global.Load(nullptr);
    EXPECT_EQ(global.LongReads(), 2);
    ASSERT_EQ(shared.fact.dbseek(f, 0, 99), 1);
    global.Load(nullptr);
    EXPECT_EQ(global.RowCount(), 1);
    const QString missing = QStringLiteral("NONE");
    // An owner that does not exist must empty the table; otherwise the rows of F from the previous
    // load would appear to belong to it.
    global.Load(&missing);
    EXPECT_EQ(global.RowCount(), 0);

    TRemarksTable lineRemarks(TRemarksTable::Local, shape.languages);
    const QString assembly = QStringLiteral("F\tA1");
    lineRemarks.Load(&assembly);
    ASSERT_EQ(lineRemarks.RowCount(), 1);
    EXPECT_EQ(lineRemarks.Key(), QByteArray("AB"));
    EXPECT_EQ(lineRemarks.Text(0), QStringLiteral("local"));
    // The key length inside the packed value is not simply the width passed in: 5 and 2 stand for
    // themselves, while 14 gives 2 and 1 gives 5. Reading with the wrong length would misplace
    // each text after the first key.
    for (auto [width, length] : {std::pair{5, 5}, {2, 2}, {14, 2}, {1, 5}})
        EXPECT_EQ(TRemarksTable::LocalKeyLength(width), length) << width;
}

TEST_P(Dictionary, RevisionsCutLongTextsAndReadOn) {
    T1_PREPARE();
    // Revisions are packed like remarks but with a 4-byte key and a single text for each entry.
    // The value takes 4 + 11 + 46 + 11 = 72 bytes.
    QByteArray ser = T1U16(0) + T1U16(3);
    for (auto [key, text] :
         {std::pair<QByteArray, QByteArray>{"A1", "short"}, {"B2", QByteArray(40, 'L')}, {"C3", "after"}})
        ser += key.leftJustified(4, '\0') + T1U16(int(text.size())) + text;
    // The key is given with its size of 4 because it contains NUL bytes, at which a plain C string
    // conversion would stop after "A1". The leading 1 marks the value as Unicode.
    QByteArray unicode = T1U16(1) + T1U16(1) + QByteArray("A1\0\0", 4) + T1U16(1) + "x";
    // S is the intact value, U the Unicode one, and T lacks its last two bytes, so that "after" is
    // cut to "aft" although its stored length still says 5.
    for (auto [number, value] :
         {std::pair<const char *, QByteArray>{"S", ser}, {"U", unicode}, {"T", ser.left(ser.size() - 2)}})
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("SSE"),
                        {QStringLiteral("F"), QString::fromLatin1(number), QString(), QString(), QString(),
                         QString(), QString(), QStringLiteral("T"), QString(), QString(), QString(), value}));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    TRevisionsTable revisions;
    // GetRevisionText takes no table argument and works through this global, so the object must be
    // published before the first lookup. The counters checked below belong to this same object.
    TabRevisions = &revisions;
    EXPECT_EQ(GetRevisionText(QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("A1")),
              QStringLiteral("short"));
    // The stored text has 40 characters and 31 come back. The lookup of C3 that follows shows that
    // the cut applies to the text kept and not to the bytes consumed: skipping only 31 bytes would
    // leave the reader inside B2's text and lose C3.
    EXPECT_EQ(GetRevisionText(QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("B2")),
              QString(31, QLatin1Char('L')));
    EXPECT_EQ(GetRevisionText(QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("C3")),
              QStringLiteral("after"));
    EXPECT_EQ(GetRevisionText(QStringLiteral("F"), QStringLiteral("S"), QStringLiteral("D4")), QString());
    EXPECT_EQ(revisions.RowCount(), 3);
    // Four lookups on one assembly, including the one for D4 that finds nothing, share a single
    // read of the long column.
    EXPECT_EQ(revisions.LongReads(), 1);
    {
        MessageBoxRecorder boxes;
        EXPECT_EQ(GetRevisionText(QStringLiteral("F"), QStringLiteral("U"), QStringLiteral("A1")), QString());
        EXPECT_EQ(boxes.texts().size(), 1);
    }
    // The owner key joins manufacturer and number with a tab. Of the three entries the last is
    // incomplete, so A1 and B2 remain.
    const QString truncated = QStringLiteral("F\tT");
    revisions.Load(&truncated);
    EXPECT_EQ(revisions.RowCount(), 2);
}

TEST_P(Dictionary, TextsByLanguage) {
    CatalogueShape shape;
    shape.languages = {1, 3};
    T1_PREPARE(shape);
    ASSERT_TRUE(cat->Insert(QStringLiteral("DICT"),
                            {QStringLiteral("00001"), QStringLiteral("BOLT"), QStringLiteral("")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("DICT"),
                            {QStringLiteral("00002"), QStringLiteral("SCREW"), QStringLiteral("VIS")}));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    TDictTable dict;
    ASSERT_EQ(dict.Open(0, 1, 0), 1);
    TabDict1 = &dict;
    EXPECT_EQ(dict.Languages(), (QList<int>{1, 3}));
    EXPECT_EQ(dict.DescriptionSize(), 46);
    // A text looked up leaves the dictionary where a walk over it stands.
    ASSERT_TRUE(dict.recfirst() && dict.ReadRecord());
    EXPECT_EQ(GetDictText(QStringLiteral("00002"), 1), QStringLiteral("VIS"));
    ASSERT_TRUE(dict.ReadRecord());
    EXPECT_EQ(dict.Code(), QStringLiteral("00001"));
    ASSERT_TRUE(dict.recnext() && dict.ReadRecord());
    EXPECT_EQ(dict.Code(), QStringLiteral("00002"));
    struct Case {
        const char *code;
        // This is a position in the catalogue's language list, not a language number. With
        // languages {1, 3}, position 1 is language 3 and returns "VIS".
        int language;
        const char *text;
    };
    // Position 5 does not exist and falls back to the first text, "SCREW"; so does an empty text,
    // which is why 00001 at position 1 gives "BOLT". A code that is unknown or empty gives an
    // empty string.
    for (const Case &c : {Case{"00002", 1, "VIS"}, Case{"00002", 0, "SCREW"}, Case{"00002", 5, "SCREW"},
                          Case{"00001", 1, "BOLT"}, Case{"00009", 0, ""}, Case{"", 0, ""}})
        EXPECT_EQ(GetDictText(QString::fromLatin1(c.code), c.language), QString::fromLatin1(c.text))
            << c.code << " " << c.language;
    EXPECT_EQ(GetDictDescription(QStringLiteral("00002")), QStringLiteral("SCREW"));
    EXPECT_EQ(GetDictDescription(QStringLiteral("00009")), QString());
    // The order of a language: by its description, then the code.
    TDictTable byLanguage3;
    // The third argument of Open picks the order: 0 is by code, and from 1 on each language slot
    // has its own, so 2 sorts by the texts of language 3. There 00001 has an empty text, which
    // sorts ahead of "VIS", and a plain walk still returns it.
    ASSERT_EQ(byLanguage3.Open(0, 1, 2), 1);
    QStringList codes;
    for (int ok = byLanguage3.recfirst(); ok; ok = byLanguage3.recnext()) {
        byLanguage3.ReadRecord();
        codes << byLanguage3.Code();
    }
    EXPECT_EQ(codes, (QStringList{QStringLiteral("00001"), QStringLiteral("00002")}));
}

// Parts walked in the order of their dictionary descriptions: entries with an empty description or
// without rows are passed over, rows of one code are met together, and prefixes are found whatever
// their accents and case.
TEST_P(Dictionary, PartsInDictionaryOrder) {
    CatalogueShape shape;
    shape.languages = {0, 3};
    T1_PREPARE(shape);
    struct Entry {
        const char *code, *slot0, *slot1;
    };
    // The entries cover the special cases of slot 0: 00001 is empty there but has the text "ZED"
    // in slot 1, 00004 and 00006 have no parts, and 00002 and 00006 begin with accented letters.
    for (const Entry &e : {Entry{"00001", "", "ZED"}, Entry{"00002", "\u00c9crou", "ECROU"},
                           Entry{"00003", "BOLT", "BOULON"}, Entry{"00004", "CLAMP", "COLLIER"},
                           Entry{"00005", "WASHER", "RONDELLE"}, Entry{"00006", "\u00dd", "Y"}})
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("DICT"),
                        {QString::fromUtf8(e.code), QString::fromUtf8(e.slot0), QString::fromUtf8(e.slot1)}));
    struct Row {
        const char *number, *code;
    };
    for (const Row &r :
         {Row{"1", "00003"}, Row{"2", "00003"}, Row{"3", "00005"}, Row{"4", "00002"}, Row{"5", "00001"}})
        ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QString::fromLatin1(r.number),
                                                        QString::fromLatin1(r.code), QStringLiteral("")}));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    // Two dictionary objects are used: this one answers lookups by code through the global, while
    // the one below keeps its place in description order as the parts are walked.
    TDictTable lookup;
    ASSERT_EQ(lookup.Open(0, 1, 0), 1);
    TabDict1 = &lookup;
    TDictTable dict;
    ASSERT_EQ(dict.Open(0, 1, 1), 1);
    TPartTable parts;
    // Order 1 of the parts sorts by description code, which puts the rows of one code side by
    // side; parts 1 and 2 both carry 00003 and are met one after the other.
    ASSERT_EQ(parts.Open(0, 1, 1), 1);

    QStringList met;
    // The dictionary leads and the parts follow: BOLT gives 1 and 2, CLAMP has no rows, WASHER
    // gives 3, and the accented word gives 4. It comes after WASHER because its first letter sorts
    // behind the plain ones, unlike in the prefix search below.
    for (int ok = parts.FirstInDictOrder(&dict, 0); ok; ok = parts.NextInDictOrder(&dict, 0))
        met << parts.PartNo();
    EXPECT_EQ(met, (QStringList{"1", "2", "3", "4"})) << "the empty description of 00001 is not walked";
    EXPECT_TRUE(parts.AtEnd());
    ASSERT_TRUE(parts.ReadRecord());
    EXPECT_EQ(parts.PartNo(), "4") << "a failed move stays on the last row";

    met.clear();
    for (int ok = parts.LastInDictOrder(&dict); ok; ok = parts.PrevInDictOrder(&dict, 0))
        met << parts.PartNo();
    EXPECT_EQ(met, (QStringList{"4", "3", "2", "1"})) << "00006 has no rows; 00001 ends the walk";

    // The other language orders the codes otherwise.
    TDictTable dict1;
    ASSERT_EQ(dict1.Open(0, 1, 2), 1);
    met.clear();
    // In slot 1 the order is BOULON (1, 2), COLLIER (none), ECROU (4), RONDELLE (3), Y (none), ZED
    // (5). Part 5 appears now because its code has a text in this language. The dictionary's order
    // and the slot passed along have to match: order 2 goes with slot 1.
    for (int ok = parts.FirstInDictOrder(&dict1, 1); ok; ok = parts.NextInDictOrder(&dict1, 1))
        met << parts.PartNo();
    EXPECT_EQ(met, (QStringList{"1", "2", "4", "3", "5"}));

    struct Seek {
        const char *prefix;
        int found;
        const char *number;
    };
    // An empty prefix finds the first part of the walk. "ecr" reaches part 4 in spite of the
    // accent and the capital. "C" does match CLAMP, but no part uses that code, so the result is
    // the same as for "Q", which matches nothing.
    for (const Seek &c : {Seek{"", 1, "1"}, Seek{"ecr", 1, "4"}, Seek{"W", 1, "3"}, Seek{"BO", 1, "1"},
                          Seek{"C", 0, ""}, Seek{"Q", 0, ""}}) {
        const int found = parts.SeekDictPrefix(QString::fromLatin1(c.prefix), &dict, 0);
        EXPECT_EQ(found, c.found) << c.prefix;
        if (found && parts.ReadRecord()) {
            EXPECT_EQ(parts.PartNo(), QString::fromLatin1(c.number)) << c.prefix;
        }
    }
}

// In a catalogue with a dictionary the description filter reads the text of the row's code (in the
// text language while the viewer is open, else the first), never the code itself; the
// specification is still searched as it stands.
TEST_P(Dictionary, DescriptionFilterReadsTheDictionaryText) {
    CatalogueShape shape;
    shape.languages = {0, 3};
    T1_PREPARE(shape);
    for (auto [code, slot0, slot1] : {std::tuple{"00001", "BOLT", "BOULON"},
                                      {"00002", "WASHER", "RONDELLE"},
                                      {"00003", "CLAMP", "COLLIER"},
                                      {"00004", "GASKET", ""}})
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("DICT"),
                        {QString::fromLatin1(code), QString::fromLatin1(slot0), QString::fromLatin1(slot1)}));
    // Part 3 has a code in its specification that belongs to another part, which separates a
    // search of the specification from a search of the code column. Part 5 has a code the
    // dictionary lacks.
    for (auto [number, code, spec] : {std::tuple{"1", "00001", "M8"},
                                      {"2", "00002", "zinc"},
                                      {"3", "00003", "for hose 00002"},
                                      {"4", "00004", ""},
                                      {"5", "00009", ""}})
        ASSERT_TRUE(
            cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QString::fromLatin1(number),
                                                QString::fromLatin1(code), QString::fromLatin1(spec)}));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    TDictTable lookup;
    ASSERT_EQ(lookup.Open(0, 1, 0), 1);
    TabDict1 = &lookup;
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);

    struct Case {
        const char *filter;
        // viewMode is put into DrawingViewMode, and textSlot counts as the text language only
        // while viewMode is not 0. That is why "rondelle" at slot 1 finds nothing in mode 0 and
        // finds part 2 in mode 1.
        int viewMode, textSlot;
        QStringList numbers;
    };
    // Codes are not searched ("0000" finds 3 by its specification); with the viewer closed the
    // first language is read whatever the text language.
    const Case cases[] = {
        {"washer", 0, 0, {"2"}},
        {"0000", 0, 0, {"3"}},
        {"00001", 0, 0, {}},
        {"rondelle", 0, 1, {}},
        {"rondelle", 1, 1, {"2"}},
        {"washer", 1, 1, {}},
        {"ZINC", 1, 1, {"2"}},
        // A text missing in the language reads the first one's; a code not in the dictionary has none.
        {"gasket", 1, 1, {"4"}},
        {"gasket", 0, 0, {"4"}},
        {"0", 1, 1, {"3"}},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.filter) + " view " + std::to_string(c.viewMode));
        // The mode and the slot are set before the filter, so that the filter is installed and
        // walked under the same state.
        DrawingViewMode = c.viewMode;
        TPartTable::TextLanguageSlot = c.textSlot;
        pcs.SetSecondaryFilter(QString::fromLatin1(c.filter));
        QStringList seen;
        for (int ok = pcs.recfirst(); ok; ok = pcs.recnext())
            seen << pcs.PartNo();
        EXPECT_EQ(seen, c.numbers);
    }
    // Both values are global and outlive the test. The loop checks with EXPECT, which does not
    // return on a failure, so this reset is still reached after a mismatch.
    DrawingViewMode = 0;
    TPartTable::TextLanguageSlot = 0;
}

TEST_P(Dictionary, CodesAreTheirOwnDescriptionWithoutDictionary) {
    CatalogueShape shape;
    shape.dict = false;
    T1_PREPARE(shape);
    ASSERT_TRUE(cat->Open());
    // The shape has no dictionary and no dictionary object is published, so the code given is
    // itself returned as the description.
    EXPECT_EQ(GetDictDescription(QStringLiteral("BOLT")), QStringLiteral("BOLT"));
}

TEST_P(Dictionary, NumbersInTheirManufacturersPicture) {
    T1_PREPARE();
    ASSERT_TRUE(cat->Insert(QStringLiteral("FACT"),
                            FactRow(QStringLiteral("ACME"), false, {}, QStringLiteral("99-999"))));
    ASSERT_TRUE(cat->Insert(QStringLiteral("FACT"), FactRow(QStringLiteral("PLN"), false, {}, QString())));
    ASSERT_TRUE(cat->Open());
    Shared shared;
    // The picture "99-999" places a dash after the second digit, and Unformat removes it again. A
    // number shorter than the picture is filled in as far as it goes, so "123" becomes "12-3".
    EXPECT_EQ(FormatByTemplate(QStringLiteral("12345"), QStringLiteral("ACME")), QStringLiteral("12-345"));
    EXPECT_EQ(UnformatByTemplate(QStringLiteral("12-345"), QStringLiteral("ACME")), QStringLiteral("12345"));
    // Twenty letters are cut to the first 15, ending at "O", even when the manufacturer is unknown
    // and no picture applies. Unformat leaves the dash of "1-2" alone in that case, since no
    // picture says it was added.
    const QString longNumber = QStringLiteral("ABCDEFGHIJKLMNOPQRST");
    EXPECT_EQ(FormatByTemplate(longNumber, QStringLiteral("????")), longNumber.left(15));
    EXPECT_EQ(FormatByTemplate(longNumber, QStringLiteral("NONE")), longNumber.left(15));
    EXPECT_EQ(UnformatByTemplate(QStringLiteral("1-2"), QStringLiteral("NONE")), QStringLiteral("1-2"));
    EXPECT_EQ(FormatByTemplate(QStringLiteral("12345"), QStringLiteral("PLN")), QStringLiteral("12345"));

    // A picture is remembered until the catalogue's lookups are cleared (as when another catalogue
    // without that manufacturer is opened).
    EXPECT_EQ(FormatByTemplate(QStringLiteral("123"), QStringLiteral("ACME")), QStringLiteral("12-3"));
    // With the table gone, "12-3" can only come from the remembered picture. After the lookups are
    // cleared there is neither a memory nor a table, and the number comes back as it was given.
    TabFact = nullptr;
    EXPECT_EQ(FormatByTemplate(QStringLiteral("123"), QStringLiteral("ACME")), QStringLiteral("12-3"));
    ClearCatalogueLookups();
    EXPECT_EQ(FormatByTemplate(QStringLiteral("123"), QStringLiteral("ACME")), QStringLiteral("123"));
}

TEST_P(Dictionary, PartLooksUpItsUserFieldsAndFurtherNumbers) {
    T1_PREPARE();
    ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QStringLiteral("1")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("PCS"), {QStringLiteral("F"), QStringLiteral("2")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("SPECIAL"),
                            {QStringLiteral("F"), QStringLiteral("1"), QStringLiteral("9.50")}));
    ASSERT_TRUE(cat->Insert(QStringLiteral("INTERNO"), {QStringLiteral("F"), QStringLiteral("2"),
                                                        QStringLiteral("C"), QStringLiteral("X")}));
    ASSERT_TRUE(cat->Open());
    TUserFieldTable fields;
    TInternoTable interno;
    ASSERT_EQ(fields.Open(0, 1, 0), 1);
    ASSERT_EQ(interno.Open(0, 1, 0), 1);
    // This test has no Shared object, so it publishes the two tables itself and takes them back at
    // the end, before they are destroyed.
    TabUserFields = &fields;
    TabInterno1 = &interno;
    TPartTable pcs;
    ASSERT_EQ(pcs.Open(0, 1, 0), 1);
    // Each part has a row in just one of the two tables, so a lookup that asked the wrong table,
    // or kept the answer of the previous part, would fail on one of them.
    for (auto [number, special, internos] : {std::tuple{"1", true, false}, {"2", false, true}}) {
        ASSERT_EQ(pcs.dbseek(QStringLiteral("F\t") + QString::fromLatin1(number), 0, 99), 1);
        pcs.ReadRecord();
        EXPECT_EQ(pcs.HasSpecialRow(), special) << number;
        EXPECT_EQ(pcs.HasInternoRows(), internos) << number;
    }
    TabUserFields = nullptr;
    TabInterno1 = nullptr;
}

// The further internal numbers are called by the program's own name for internal numbers.
TEST(InternoTable, TitleEndsWithTheInternalNumbersName) {
    // The title is "Multiple " plus the alias, and an empty alias falls back to "Internal No". A
    // new object is made in each pass, after the alias has been set.
    for (const auto &[alias, title] :
         {std::pair{QStringLiteral("Ref. No"), QStringLiteral("Multiple Ref. No")},
          std::pair{QString(), QStringLiteral("Multiple Internal No")}}) {
        TInternoTable::InternalAlias = alias;
        EXPECT_EQ(TInternoTable().TableTitle(), title);
    }
    // The alias is static, so it is emptied again for whatever runs later in the same process.
    TInternoTable::InternalAlias.clear();
}

INSTANTIATE_TEST_SUITE_P(Backends, Dictionary, ::testing::Values(T1Backend::Sqlite, T1Backend::Postgres),
                         T1Name);

} // namespace
