// Stored overlay values: hotspots (HOT), redline objects (RED, versions 0 and 1) and annotations
// (FANNOT) read, refused when damaged, and never read past their bytes.
#include "drawing/overlays/annotations.h"
#include "drawing/overlays/byte_view.h"
#include "drawing/overlays/hotspots.h"
#include "drawing/overlays/redline.h"

#include <gtest/gtest.h>

#include <limits>
#include <random>

namespace {

// The corners go round the rectangle from x0, y0, so points 0 and 2 are opposite ones.
Hotspot Rect(const QString &key, int x0, int y0, int x1, int y1, int kind = 0) {
    Hotspot h;
    h.key = key;
    h.kind = kind;
    h.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return h;
}

// Three shapes that differ in what is stored: a rectangle with extra text and a colour, a
// rectangle marked as an ellipse, and a triangle with one point fewer. The damage tests below
// count byte offsets into their encoded form, so a change here moves those offsets.
std::vector<Hotspot> Sample() {
    Hotspot setMember = Rect(QStringLiteral("1234567"), 10, 10, 50, 50, 5);
    setMember.hasExtra = true;
    setMember.extra = QStringLiteral("@B");
    setMember.colour = 0x0000ff;
    Hotspot ellipse = Rect(QStringLiteral("2"), 100, 100, 200, 160, 6);
    // The ellipse mark is carried by the last corner's y. 160 + 8192 = 8352 lies in the marked
    // range that is tested further down.
    ellipse.points[3].setY(160 + 8192);
    Hotspot triangle;
    triangle.key = QStringLiteral("3");
    triangle.kind = 2;
    triangle.points = {{300, 300}, {400, 300}, {350, 380}};
    return {setMember, ellipse, triangle};
}

TEST(HotspotValue, ReadsEntriesExtraTextColourAndPoints) {
    const HotspotParse p = ParseHotspots(EncodeHotspots(Sample()));
    ASSERT_FALSE(p.refused);
    ASSERT_EQ(p.hotspots.size(), 3u);
    const Hotspot &a = p.hotspots[0];
    EXPECT_EQ(a.FullKey(), QStringLiteral("1234567@B")); // the extra text precedes the colour and points
    EXPECT_EQ(a.kind, 5);
    EXPECT_EQ(a.colour, 0x0000ffu);
    EXPECT_EQ(a.points[2], QPoint(50, 50));
    EXPECT_TRUE(a.IsRectangle());
    EXPECT_EQ(p.hotspots[1].kind, 6); // the colour field is skipped, points still right
    // Checked on the second entry, since a mistake in the length of the first one's extra text
    // would shift all points after it.
    EXPECT_EQ(p.hotspots[1].points[0], QPoint(100, 100));
    EXPECT_TRUE(p.hotspots[1].HasEllipseMarker());
    EXPECT_FALSE(p.hotspots[2].IsRectangle());
}

// The word-index correction by count and first index.
struct Correction {
    int count;
    int firstIndex;
    int expected;
};
class HotspotCorrection : public testing::TestWithParam<Correction> {};

TEST_P(HotspotCorrection, MovesEveryIndexOrNone) {
    const Correction c = GetParam();
    std::vector<Hotspot> hs;
    // The modulo keeps the coordinates small however many entries there are.
    for (int i = 0; i < c.count; ++i)
        hs.push_back(Rect(QString::number(i), i % 1000, 0, i % 1000 + 5, 5));
    // Stored for an area start of firstIndex; the reader must find the points wherever it corrects.
    const QByteArray value = EncodeHotspots(hs, c.firstIndex);
    const HotspotParse p = ParseHotspots(value);
    EXPECT_EQ(p.correctedBy, c.expected);
    // The points are compared only if the claimed start is the right one for this count or the
    // reader corrects it. For 551 entries from 6000 neither holds, so just the missing correction
    // is checked.
    if (c.firstIndex == PointAreaWord(c.count) + 0 || c.expected != 0) {
        ASSERT_EQ(int(p.hotspots.size()), c.count);
        // With 550 entries the last one has i = 549, so its second point is at 554, 0.
        EXPECT_EQ(p.hotspots.back().points[1], QPoint((c.count - 1) % 1000 + 5, 0));
    }
}

// The border lies between 550 and 551 entries: up to it, a start of 8000 is moved down to 4000,
// and above it 4000 is moved up to 8000. A start that is already right, or is neither of the two,
// is left alone.
INSTANTIATE_TEST_SUITE_P(Counts, HotspotCorrection,
                         testing::Values(Correction{550, 8000, -4000}, Correction{550, 4000, 0},
                                         Correction{551, 4000, 4000}, Correction{551, 8000, 0},
                                         Correction{551, 6000, 0}, Correction{3, 8000, -4000}));

TEST(HotspotValue, EllipseMarkerRange) {
    struct Case {
        int y;
        bool marker;
    };
    // Both limits are outside the range: 8192 and 9216 give no mark, and the values next to them
    // inside do.
    for (const Case c : {Case{8192, false}, Case{8193, true}, Case{9215, true}, Case{9216, false}}) {
        Hotspot h = Rect(QStringLiteral("1"), 0, 0, 10, 10);
        h.points[3].setY(c.y);
        EXPECT_EQ(h.HasEllipseMarker(), c.marker) << c.y;
    }
}

// Damaged values: each gives no hotspots and reads nothing past the bytes.
TEST(HotspotValue, CorruptValuesCountAsNone) {
    const QByteArray good = EncodeHotspots(Sample());
    // Overwrites bytes in place and keeps the length, so each case damages a single field of a
    // value that is otherwise good.
    auto with = [&](int offset, QByteArray bytes) {
        QByteArray v = good;
        v.replace(offset, bytes.size(), bytes);
        return v;
    };
    // The value starts with a 2-byte count, low byte first, followed by entries of 14 bytes with
    // the point index at 10 and the point count at 12. So 2 + 14 + 10 is the index of the second
    // entry, and 2 + 28 + 12 the point count of the third.
    const struct {
        const char *what;
        QByteArray value;
    } cases[] = {
        {"one byte", QByteArray(1, '\x05')},
        {"count without entries", QByteArray("\x03\x00", 2)},
        {"count beyond entries", with(0, QByteArray("\x09\x00", 2))},
        {"impossible count", with(0, QByteArray("\xff\xff", 2))},
        {"index before the area", with(2 + 10, QByteArray("\x10\x00", 2))},
        {"index past the end", with(2 + 14 + 10, QByteArray("\xff\x7f", 2))},
        {"point count past the end", with(2 + 28 + 12, QByteArray("\xff\x00", 2))},
        {"extra text without NUL",
         [&] {
             QByteArray v = good;
             // The extra text starts behind the three entries, at 2 + 14 * 3 = 44. Writing over 16
             // bytes there removes the NUL that ends it.
             for (int i = 0; i < 16; ++i)
                 v[2 + 14 * 3 + i] = 'X';
             return v;
         }()},
        {"value cut short", good.left(good.size() - 3)},
    };
    for (const auto &c : cases) {
        const HotspotParse p = ParseHotspots(c.value);
        EXPECT_TRUE(p.hotspots.empty()) << c.what;
    }
    // A count of zero is a valid value with no hotspots, not damage.
    EXPECT_TRUE(ParseHotspots(QByteArray("\x00\x00", 2)).hotspots.empty());
}

// Builds an object with fixed colours and widths, so the tests state only the kind, the link and
// the texts. Segments are added by the caller.
RedlineObject Object(int kind, int link, const QString &name, const QString &text) {
    RedlineObject o;
    o.Init(0x0000ff, 0xffffff, 0xff0000, 2, 3);
    o.kind = kind;
    o.linkType = link;
    o.name = name;
    o.linkText = text;
    return o;
}

TEST(RedlineValue, VersionOneRoundTrip) {
    RedlineObject line = Object(1, 4, QStringLiteral("doc"), QStringLiteral("manual.pdf"));
    line.AddSegment(100, 100, 200, 100);
    line.AddSegment(200, 100, 200, 300);
    RedlineObject box = Object(2, 1, QStringLiteral("pos"), QStringLiteral("3"));
    box.AddSegment(400, 400, 500, 450);
    const RedlineParse p = ParseRedline(EncodeRedlineV1({line, box}));
    ASSERT_TRUE(p.exists);
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].segments.size(), 2u);
    // The object's bounds cover all of its segments: 300 comes from the end of the second one.
    EXPECT_EQ(p.objects[0].maxY, 300);
    EXPECT_EQ(p.objects[0].linkText, QStringLiteral("manual.pdf"));
    EXPECT_EQ(p.objects[1].minX, 400);
    EXPECT_EQ(p.objects[1].name, QStringLiteral("pos"));
}

TEST(RedlineValue, VersionZeroScalesAndFindsGeometry) {
    RedlineObject box = Object(2, 2, QStringLiteral("a"), QStringLiteral("F\tA1"));
    // Version 0 stores coordinates on a scale where 32767 stands for 1024, so 16384 reads back as
    // 512.
    box.AddSegment(0, 16384, 32767, 32767);
    RedlineObject poly = Object(1, 3, QStringLiteral("b"), QStringLiteral("srv,topic,cmd"));
    poly.AddSegment(0, 0, 16384, 0);
    poly.AddSegment(16384, 0, 16384, 32767);
    const RedlineParse p = ParseRedline(EncodeRedlineV0({box, poly}));
    ASSERT_EQ(p.objects.size(), 2u);
    EXPECT_EQ(p.objects[0].kind, 2);
    const RedlineSegment &s = p.objects[0].segments[0];
    EXPECT_EQ(s.y0, 512);
    EXPECT_EQ(s.x1, 1024);
    EXPECT_EQ(p.objects[1].kind, 1);
    // The two joined lines must come back as two segments, with the second one's far end scaled
    // like the rest.
    ASSERT_EQ(p.objects[1].segments.size(), 2u);
    EXPECT_EQ(p.objects[1].segments[1].y1, 1024);
    EXPECT_EQ(p.objects[1].linkType, 3);
}

TEST(RedlineValue, LimitsAndDamage) {
    RedlineObject o = Object(1, 0, QStringLiteral("x"), {});
    // Forty segments is the limit, and each one up to it must be accepted; the full object also
    // serves as the base for the damaged records below.
    for (int i = 0; i < 40; ++i)
        EXPECT_TRUE(o.AddSegment(i, 0, i + 1, 1));
    EXPECT_FALSE(o.AddSegment(0, 0, 1, 1)); // a 41st segment is refused

    const QByteArray v1 = EncodeRedlineV1({o});
    // The first two words are the version and the count, low byte first: 01 00 01 01 is version 1
    // with 0x0101 = 257 objects, one over the limit, and ff ff is a count of -1.
    const struct {
        const char *what;
        QByteArray value;
        bool exists;
    } cases[] = {
        {"empty", {}, false},
        {"other version", QByteArray("\x02\x00\x01\x00", 4), false},
        {"negative count", QByteArray("\x01\x00\xff\xff", 4), false},
        {"257 objects", QByteArray("\x01\x00\x01\x01", 4), false},
        {"record cut short", v1.left(v1.size() - 10), false},
        {"version 0 without its length", QByteArray("\x00\x00\x01\x00", 4) + QByteArray(100, 'A'), false},
    };
    for (const auto &c : cases)
        EXPECT_EQ(ParseRedline(c.value).exists, c.exists) << c.what;

    // 41 segments stored: the record is refused, reading stops there.
    QByteArray bad = v1;
    // Behind the 4 header bytes, byte 12 of the record is its segment count. It goes from 40 to
    // 41, one more than an object can hold.
    bad[4 + 12] = 41;
    EXPECT_TRUE(ParseRedline(bad).objects.empty());
}

AnnotationRecord Note(const QString &creator, const QString &body, int x = 10, int y = 20) {
    AnnotationRecord a;
    a.x = x;
    a.y = y;
    a.width = 80;
    a.height = 16;
    // The header's time is fixed, so the stored bytes are the same on each run and can be compared
    // whole.
    a.text = AnnotationHeader(creator, QDateTime(QDate(2026, 3, 4), QTime(9, 5))) + body.toLatin1();
    return a;
}

TEST(AnnotationValue, RoundTripHeaderAndLengths) {
    const std::vector<AnnotationRecord> set = {Note(QStringLiteral("ANNA"), QStringLiteral("check torque")),
                                               Note(QStringLiteral("BOB"), QStringLiteral("x"), -5, 1000)};
    const QByteArray value = EncodeAnnotations(set);
    const ByteView v(value);
    EXPECT_EQ(v.U16(0), 2);
    EXPECT_EQ(v.U16(2), value.size()); // the length word counts the 4 header bytes
    // Each record's length word counts 11 bytes besides the text. The first text has a header of
    // 23 bytes and a body of 12, so the word reads 46.
    EXPECT_EQ(v.U16(4), set[0].text.size() + 11);
    const AnnotationSet back = ParseAnnotations(value);
    ASSERT_EQ(back.status, AnnotationRead::Ok);
    ASSERT_EQ(back.records.size(), 2u);
    EXPECT_EQ(back.records[0].text, QByteArray("ANNA 2026/03/04 09:05\r\ncheck torque"));
    EXPECT_EQ(back.records[0].Creator(), QStringLiteral("ANNA"));
    EXPECT_EQ(back.records[0].Body(), QStringLiteral("check torque"));
    // The position is read back as signed, so a note left of the origin keeps its -5.
    EXPECT_EQ(back.records[1].x, -5);
    EXPECT_EQ(back.records[1].y, 1000);
}

// One user's change applied to the notes as another program left them: the other program's notes stay, a
// note it removed meanwhile is not changed back into being, and a set past the 16-bit length is refused.
TEST(AnnotationChanges, ApplyToWhatIsStoredNow) {
    using Kind = AnnotationChange::Kind;
    // Three notes by different users, all stored. The variants made from the first one are the
    // before and after states of the changes below.
    const AnnotationRecord mine = Note(QStringLiteral("ANNA"), QStringLiteral("mine"));
    const AnnotationRecord theirs = Note(QStringLiteral("BOB"), QStringLiteral("theirs"), 300, 300);
    const AnnotationRecord later = Note(QStringLiteral("CARL"), QStringLiteral("later"), 600, 600);
    AnnotationRecord moved = mine;
    moved.x = 500;
    AnnotationRecord edited = Note(QStringLiteral("ANNA"), QStringLiteral("mine, edited"));
    // The same note but for one stored field: not the note the change was made on.
    AnnotationRecord resized = mine;
    resized.width = 81;
    // 40000 characters fit once into a set whose length is a 16-bit word, at most 65535, but not
    // twice.
    AnnotationRecord huge = Note(QStringLiteral("ANNA"), QString(40000, QLatin1Char('x')));

    const std::vector<AnnotationRecord> stored = {mine, theirs, later};
    struct Case {
        const char *what;
        AnnotationChange change;
        AnnotationChangeResult result;
        std::vector<AnnotationRecord> after;
    };
    // A change names the note as it was and the note as it shall be; adding needs no first note,
    // deleting no second. The old note is looked up by its content, so if one stored field differs
    // the result is NoteGone and the set must stay as it was. A move keeps the note's place in the
    // list, an edit puts it at the end.
    const Case cases[] = {
        {"add keeps the others, last",
         {Kind::Add, {}, edited},
         AnnotationChangeResult::Applied,
         {mine, theirs, later, edited}},
        {"move in place", {Kind::Move, mine, moved}, AnnotationChangeResult::Applied, {moved, theirs, later}},
        {"edit goes last",
         {Kind::Edit, mine, edited},
         AnnotationChangeResult::Applied,
         {theirs, later, edited}},
        {"delete", {Kind::Delete, mine, {}}, AnnotationChangeResult::Applied, {theirs, later}},
        {"move of a note changed meanwhile",
         {Kind::Move, resized, moved},
         AnnotationChangeResult::NoteGone,
         stored},
        {"edit of a deleted note", {Kind::Edit, edited, mine}, AnnotationChangeResult::NoteGone, stored},
        {"delete of a deleted note", {Kind::Delete, moved, {}}, AnnotationChangeResult::NoteGone, stored},
        {"a large note that fits",
         {Kind::Add, {}, huge},
         AnnotationChangeResult::Applied,
         {mine, theirs, later, huge}},
    };
    for (const Case &c : cases) {
        // Each case starts from a new copy of the stored notes, so one change cannot affect the
        // next.
        std::vector<AnnotationRecord> set = stored;
        EXPECT_EQ(ApplyAnnotationChange(set, c.change), c.result) << c.what;
        ASSERT_EQ(set.size(), c.after.size()) << c.what;
        // Compared place by place, since the order is part of the result.
        for (size_t i = 0; i < set.size(); ++i)
            EXPECT_TRUE(SameAnnotation(set[i], c.after[i])) << c.what << " at " << i;
    }
    std::vector<AnnotationRecord> full = {huge};
    EXPECT_EQ(ApplyAnnotationChange(full, {Kind::Add, {}, huge}), AnnotationChangeResult::TooLarge);
    // The refused note must not have been added: the set still has its one record.
    EXPECT_EQ(full.size(), 1u);
}

TEST(AnnotationValue, UnicodeAndDamage) {
    // The first word is a byte order mark instead of a count, which is reported as a status of its
    // own.
    EXPECT_EQ(ParseAnnotations(QByteArray("\xff\xfe\x10\x00", 4)).status, AnnotationRead::Unicode);
    EXPECT_EQ(ParseAnnotations({}).status, AnnotationRead::Empty);

    QByteArray value = EncodeAnnotations(
        {Note(QStringLiteral("A"), QStringLiteral("one")), Note(QStringLiteral("B"), QStringLiteral("two"))});
    // The second record starts behind the 4 header bytes and the first record; its length word
    // stands at that offset.
    const qsizetype second = 4 + Note(QStringLiteral("A"), QStringLiteral("one")).StoredLength();
    struct Case {
        const char *what;
        QByteArray value;
        size_t kept;
    };
    QByteArray zeroLength = value;
    zeroLength[second] = 0;
    zeroLength[second + 1] = 0;
    QByteArray tooLong = value;
    // Raises the high byte of the length word, so the record claims at least 0x7f00 = 32512 bytes,
    // far past the end.
    tooLong[second + 1] = 0x7f;
    QByteArray countHigh = value;
    countHigh[0] = 9;
    QByteArray totalHigh = value;
    totalHigh[3] = 0x7f; // claims more bytes than were read
    // Records in front of the damage are kept. A count or total that is too high costs nothing,
    // since both records are whole; a bad length or a cut end loses only the second one.
    const Case cases[] = {
        {"zero length word", zeroLength, 1},
        {"record past the total", tooLong, 1},
        {"count above the records", countHigh, 2},
        {"total above the bytes", totalHigh, 2},
        {"value cut short", value.left(value.size() - 2), 1},
    };
    for (const Case &c : cases) {
        const AnnotationSet s = ParseAnnotations(c.value);
        EXPECT_EQ(s.records.size(), c.kept) << c.what;
    }
    // Keeping the first record is not the whole answer: the status must still tell the caller that
    // the value was damaged.
    EXPECT_EQ(ParseAnnotations(zeroLength).status, AnnotationRead::Damaged);
}

// Random damage to valid values of each kind: the readers never fault (run under ASan).
TEST(OverlayValues, MutatedCorpus) {
    RedlineObject o = Object(1, 1, QStringLiteral("n"), QStringLiteral("1"));
    o.AddSegment(0, 0, 100, 100);
    RedlineObject r = Object(2, 4, QStringLiteral("r"), QStringLiteral("doc.pdf"));
    r.AddSegment(10, 10, 20, 20);
    const QList<QByteArray> corpus = {EncodeHotspots(Sample()), EncodeRedlineV1({o, r}),
                                      EncodeRedlineV0({o, r}),
                                      EncodeAnnotations({Note(QStringLiteral("A"), QStringLiteral("one")),
                                                         Note(QStringLiteral("B"), QStringLiteral("two"))})};
    std::mt19937 random(24);
    for (int round = 0; round < 3000; ++round) {
        // The rounds take the four values in turn, 750 rounds each, and always start from an
        // undamaged one.
        QByteArray v = corpus[round % corpus.size()];
        const int edits = 1 + int(random() % 6);
        // Cutting at offset 0 empties the value. The loop must stop then, as the modulo below
        // would divide by zero.
        for (int e = 0; e < edits && !v.isEmpty(); ++e) {
            const int at = int(random() % uint32_t(v.size()));
            switch (random() % 4) {
            case 0:
                v[at] = char(random());
                break;
            case 1:
                v[at] = char(0xff);
                break;
            case 2:
                v.truncate(at);
                break;
            default:
                // An added byte shifts everything behind it, so counts and indexes no longer match
                // their data.
                v.insert(at, char(random()));
                break;
            }
        }
        // All three readers get the damaged value, whatever kind it was, so each of them also
        // meets data in a foreign format.
        const HotspotParse h = ParseHotspots(v);
        for (const Hotspot &s : h.hotspots)
            EXPECT_LE(s.key.size(), 7);
        const RedlineParse p = ParseRedline(v);
        EXPECT_LE(p.objects.size(), size_t(MaxRedlineObjects));
        for (const RedlineObject &x : p.objects)
            EXPECT_LE(x.segments.size(), size_t(MaxRedlineSegments));
        const AnnotationSet a = ParseAnnotations(v);
        // A loose bound: a record takes at least one byte, so there can never be more records than
        // bytes.
        EXPECT_LE(a.records.size(), size_t(v.size()));
    }
}

} // namespace

namespace {

// Coordinates near the ends of int: the slope is taken in double, never overflowing.
TEST(RedlineValue, SegmentsAtTheEndsOfIntHaveTheirSlope) {
    struct Case {
        int x0, y0, x1, y1;
    };
    const int lo = std::numeric_limits<int>::min(), hi = std::numeric_limits<int>::max();
    // The differences do not fit an int: from lo to hi is 4294967295. In the first case both are
    // that large and the result is -1; in the last, 4294967295 over -10 gives 429496729.5. No case
    // has equal y values, so the division below is defined.
    for (const Case c :
         {Case{lo, lo, hi, hi}, Case{hi, lo, lo, hi}, Case{0, lo, hi, 0}, Case{lo, 5, hi, -5}}) {
        RedlineObject o;
        o.kind = 1;
        ASSERT_TRUE(o.AddSegment(c.x0, c.y0, c.x1, c.y1));
        const RedlineSegment &s = o.segments[0];
        // Each end is converted before subtracting; converting the finished difference would come
        // too late, after the int had overflowed.
        const double b = -(double(c.x1) - double(c.x0)) / (double(c.y1) - double(c.y0));
        EXPECT_DOUBLE_EQ(s.a, 1.0);
        EXPECT_DOUBLE_EQ(s.b, b) << c.x0 << "," << c.y0 << " " << c.x1 << "," << c.y1;
        EXPECT_GT(s.n, 0);
    }
}

} // namespace
