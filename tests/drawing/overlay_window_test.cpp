// The overlays on a drawing window: hotspot hit test and painting, link resolution, the hotspot
// menu and its default action, annotation editing and redline selection and links, over catalogue
// rows of the test's own.
#include "drawing_test_support.h"

#include "drawing/draw_options.h"
#include "drawing/pel_draw_doc.h"
#include "drawing/pel_draw_window.h"
#include "platform/app_globals.h"
#include "platform/message_box.h"
#include "tests/drawing/drawing_program_double.h"
#include "tests/drawing/overlay_view_double.h"
#include "tests/drawing/overlays_double.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

// Rows of the test's own: structure lines of one assembly, parts and manufacturers.
class FakeOverlays : public EmptyCatalogueOverlays {
public:
    // The encoded values as the database would hold them. Tests replace them before Make(), which
    // loads the drawing, or change Annot later to play another program's write.
    QByteArray Hot, Red, Annot;
    // Kept apart from Annot because a row that does not exist is a case of its own. A test that
    // sets Annot by hand must set this too, or ChangeAnnotations starts from an empty value.
    bool HasAnnotRow = false;
    // Counts stored changes; a failed or refused one leaves it as it was, so an unchanged count
    // shows that nothing was written.
    int Writes = 0;
    // Order matters: SeekLine stops at the first line with the item number and NextLine goes on
    // from there, so lines sharing an item number have to stand next to each other.
    std::vector<StructureLine> Lines;
    std::map<QString, LinkPart> Parts; // "fact\tnumber"
    std::map<QString, std::pair<QString, QString>> Manufacturers;
    std::map<QString, std::pair<QString, QString>> SetMembers; // codes -> member
    // Index of the line last found, or -1 before the first successful seek. A failed seek leaves
    // it alone, so NextLine would go on from the earlier line.
    int Current = -1;

    QByteArray HotspotValue() override { return Hot; }
    QByteArray RedlineValue() override { return Red; }
    bool AnnotationTableOpen() override { return true; }
    bool ReadAnnotations(const AnnotationRowKey &, QByteArray &v) override {
        v = Annot;
        return HasAnnotRow;
    }
    QString WhyAnnotationsReadOnly() override { return {}; }
    int FailWrites = 0; // the next writes fail, as behind another program's lock
    // Hands the change function the bytes stored at this moment, not those the window loaded
    // earlier. That gap lets a test put another program's notes in between. A change function that
    // returns false gives Refused and leaves the row and the write count untouched.
    AnnotationWrite ChangeAnnotations(const AnnotationRowKey &,
                                      const std::function<bool(QByteArray &)> &change, QByteArray *stored,
                                      QString *why) override {
        // Fails before the change function runs. One is used up per attempt: with FailWrites at 1
        // the first call fails and a retry goes through.
        if (FailWrites > 0) {
            --FailWrites;
            *why = QStringLiteral("another program is using ANNOT.MDB at this moment");
            return AnnotationWrite::Failed;
        }
        QByteArray v = HasAnnotRow ? Annot : QByteArray();
        if (!change(v))
            return AnnotationWrite::Refused;
        ++Writes;
        Annot = v;
        // An empty result means that the row is gone, so deleting the last note ends with
        // HasAnnotRow false.
        HasAnnotRow = !v.isEmpty();
        if (stored)
            *stored = v;
        return AnnotationWrite::Written;
    }
    bool SeekLine(const QString &, const QString &key, StructureLine &line) override {
        for (size_t i = 0; i < Lines.size(); ++i) {
            if (Lines[i].itemNo == key) {
                Current = int(i);
                line = Lines[i];
                return true;
            }
        }
        return false;
    }
    // Moves on whatever the item number of the next line is; the caller has to compare it. At the
    // last line it returns false and stays there.
    bool NextLine(StructureLine &line) override {
        if (Current < 0 || Current + 1 >= int(Lines.size()))
            return false;
        line = Lines[size_t(++Current)];
        return true;
    }
    bool ReadPart(const QString &f, const QString &n, LinkPart &part) override {
        const auto it = Parts.find(f + QLatin1Char('\t') + n);
        if (it == Parts.end())
            return false;
        part = it->second;
        return true;
    }
    bool ReadManufacturer(const QString &f, QString &name, QString &alias) override {
        const auto it = Manufacturers.find(f);
        if (it == Manufacturers.end())
            return false;
        name = it->second.first;
        alias = it->second.second;
        return true;
    }
    // The codes carry their leading "@", as in "@B", and the structure line is ignored. Returns 1
    // with the member's manufacturer and number, or 0 with both arguments untouched.
    int FindSetLink(const StructureLine &, const QString &codes, QString &mf, QString &mn) override {
        const auto it = SetMembers.find(codes);
        if (it == SetMembers.end())
            return 0;
        mf = it->second.first;
        mn = it->second.second;
        return 1;
    }
    // The line text is filled in before the key is judged, so it is set even when the answer is
    // false. Any key that starts with "ACME" and a tab counts as an assembly.
    bool SeekAssembly(const QString &key, const QString &, QString &line) override {
        line = QStringLiteral("assembly ") + key;
        return key.startsWith(QLatin1String("ACME\t"));
    }
    std::map<QString, QString> Dictionary; // code -> text; empty: no dictionary table
    bool HasDictionary() override { return !Dictionary.empty(); }
    // An unknown code gives a null string, not the code itself.
    QString DictText(const QString &code, const QString &) override {
        const auto it = Dictionary.find(code);
        return it == Dictionary.end() ? QString() : it->second;
    }
};

// Sets the four fields that most rows need. Description, assembly flag and reference keep their
// defaults until SetUp fills them in by index.
StructureLine Line(const QString &item, const QString &fact, const QString &number, const QString &pos = {}) {
    StructureLine l;
    l.itemNo = item;
    l.posNo = pos;
    l.factNoChil = fact;
    l.pcsNo = number;
    return l;
}

// The specification is the same for every part, which is why the expected captions end in " M8":
// "Bolt" becomes "Bolt M8".
LinkPart Part(const QString &fact, const QString &number, const QString &descr) {
    LinkPart p;
    p.factNo = fact;
    p.number = number;
    p.descr = descr;
    p.spec = QStringLiteral("M8");
    return p;
}

// A rectangle in drawing units, its corners listed around the outline from the top left. An empty
// key makes a hotspot that has an area but no link.
Hotspot Box(const QString &key, int x0, int y0, int x1, int y1, int kind = 0) {
    Hotspot h;
    h.key = key;
    h.kind = kind;
    h.points = {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
    return h;
}

// Builds the same small catalogue for each test but does not open a window. A test first adjusts
// rows and options, then calls Make(), so that loading already sees its changes.
class Overlays : public testing::Test, protected drawtest::DrawProfile {
protected:
    void SetUp() override {
        ASSERT_TRUE(dir.isValid());
        options.Values[1] = 1; // annotations on
        options.Writable = true;
        options.DatabaseOpen = true;
        // A page of 1024 by 1024, so one drawing unit is one page pixel and the coordinates in the
        // tests can be read as places on the page.
        store.Blob = drawtest::TestPagePp(1024, 1024);
        CurrentUser = QStringLiteral("ANNA");
        // Owned by nobody until Make() hands it to the window. Make() can therefore run once per
        // test, and a test that does not call it has to take the object over itself.
        fake = new FakeOverlays;
        fake->Manufacturers[QStringLiteral("ACME")] = {QStringLiteral("Acme Works"), QStringLiteral("AC")};
        fake->Manufacturers[QStringLiteral("BOLT")] = {QStringLiteral("Bolt Co"), QStringLiteral("BC")};
        // Item 3 stands twice in a row with the same position, to give a link with more lines
        // behind it. Item 2 has a manufacturer but no part number, so its caption has to come from
        // the line.
        fake->Lines = {
            Line(QStringLiteral("1"), QStringLiteral("BOLT"), QStringLiteral("B-10")),
            Line(QStringLiteral("2"), QStringLiteral("ACME"), QString()),
            Line(QStringLiteral("3"), QStringLiteral("ACME"), QStringLiteral("S-1"), QStringLiteral("A")),
            Line(QStringLiteral("3"), QStringLiteral("ACME"), QStringLiteral("S-2"), QStringLiteral("A")),
            Line(QStringLiteral("4"), QStringLiteral("ACME"), QStringLiteral("H-1")),
            Line(QStringLiteral("5"), QStringLiteral("ACME"), QStringLiteral("SUB"))};
        // The indexes count from 0 while the items count from 1, and item 3 takes two places:
        // Lines[1] is item 2, Lines[4] is item 4 and Lines[5] is item 5. A line inserted above
        // shifts them.
        fake->Lines[1].descr = QStringLiteral("Text line");
        fake->Lines[5].lassy = true;
        fake->Lines[4].seeFactNo = QStringLiteral("ACME");
        fake->Lines[4].seeNumber = QStringLiteral("S-2");
        fake->Parts[QStringLiteral("BOLT\tB-10")] =
            Part(QStringLiteral("BOLT"), QStringLiteral("B-10"), QStringLiteral("Bolt"));
        fake->Parts[QStringLiteral("ACME\tS-1")] =
            Part(QStringLiteral("ACME"), QStringLiteral("S-1"), QStringLiteral("Shaft"));
        fake->Parts[QStringLiteral("ACME\tS-2")] =
            Part(QStringLiteral("ACME"), QStringLiteral("S-2"), QStringLiteral("Shaft long"));
        // The part of item 4 has a number that must not be shown. Its internal number takes part
        // in the menu and in the server text instead.
        LinkPart hidden = Part(QStringLiteral("ACME"), QStringLiteral("H-1"), QStringLiteral("Seal"));
        hidden.hideNumber = true;
        hidden.interno = QStringLiteral("IN-7");
        fake->Parts[QStringLiteral("ACME\tH-1")] = hidden;
        fake->Parts[QStringLiteral("ACME\tSUB")] =
            Part(QStringLiteral("ACME"), QStringLiteral("SUB"), QStringLiteral("Gearbox"));
        // Lets key "3@B" lead to S-2, while plain "3" stops at the first line of item 3 and gives
        // S-1.
        fake->SetMembers[QStringLiteral("@B")] = {QStringLiteral("ACME"), QStringLiteral("S-2")};
        // Hit tests number these from 1 in this order. The first two overlap between 200 and 300,
        // the third has key "9", which no structure line carries, and the fourth has no key at
        // all.
        fake->Hot = EncodeHotspots(
            {Box(QStringLiteral("1"), 100, 100, 300, 300), Box(QStringLiteral("3"), 200, 200, 400, 400, 1),
             Box(QStringLiteral("9"), 600, 600, 700, 700, 2), Box(QString(), 800, 100, 900, 200)});
    }
    // CurrentUser is a global, so a name left in it would reach the next test.
    void TearDown() override { CurrentUser.clear(); }
    // The overlays are set before LoadDrawing, because loading reads hotspots, annotations and
    // redlines through them. The key names assembly A-100, which comes back in the part server
    // texts.
    std::unique_ptr<TPelDrawWindow> Make(QSize size = QSize(512, 512)) {
        auto w = drawtest::StoreWindow(store, size);
        w->SetOverlays(std::unique_ptr<DrawOverlays>(fake));
        w->OnView.Key = QStringLiteral("ACME\tA-100\t");
        EXPECT_EQ(w->LoadDrawing(), 1);
        return w;
    }
    QPoint At(TPelDrawWindow &w, int fx, int fy) { return w.DrawingToClient(fx, fy); }

    drawtest::FakeStore store;
    FakeOverlays *fake = nullptr; // owned by the window
    OverlayViewDouble overlay;
    // Short names for the fields of overlay.view. They are references, so overlay has to be
    // declared before them. Note that opts holds the view's options by name, while options holds
    // the drawing options by number.
    QMap<QString, int> &opts = overlay.view.options;
    QList<QList<HotspotMenuItem>> &menus = overlay.view.menus;
    int &menuAnswer = overlay.view.menuAnswer;
    QStringList &synced = overlay.view.synced, &launched = overlay.view.launched;
    QList<bool> &details = overlay.view.details;
    DrawingProgramDouble drawingProgram;
};

// The point (250, 250) lies in both of the first two areas and must give 1, while (350, 350) lies
// in the second alone. A miss is 0. The area without a key is hit like the others, since the link
// is not resolved until later.
TEST_F(Overlays, HitTestTakesTheLowerNumberAndMissesOutside) {
    auto w = Make();
    ASSERT_EQ(w->HotspotCount, 4);
    const struct {
        int fx, fy, hit;
    } cases[] = {{150, 150, 1}, {250, 250, 1}, {350, 350, 2}, {650, 650, 3}, {500, 500, 0}, {850, 150, 4}};
    for (const auto &c : cases) {
        const QPoint p = At(*w, c.fx, c.fy);
        EXPECT_EQ(w->HitTestHotspot(p.x(), p.y()), c.hit) << c.fx << "," << c.fy;
    }
}

// Stored points above 1024 are painted at the drawing's edge; a click hits exactly where an area is drawn,
// not where the points beyond the edge would take it.
TEST_F(Overlays, AClickHitsAHotspotWhereItIsDrawn) {
    Hotspot wedge;
    wedge.key = QStringLiteral("1");
    // With the far point held at 1024 the slanted edge passes x = 900 at about y = 127, so (900,
    // 200) is outside. Taken at 3000 it would pass there at about y = 245 and the same point would
    // be inside.
    wedge.points = {{100, 100}, {3000, 100}, {100, 300}};
    fake->Hot = EncodeHotspots({wedge, Box(QStringLiteral("3"), 800, 500, 2000, 700, 1)});
    // Wider than the square page needs, so that there is window beside the page and (1100, 600)
    // can be a client point without lying on the drawing.
    auto w = Make(QSize(800, 512));
    ASSERT_EQ(w->HotspotCount, 2);
    options.Values[0] = 0; // hotspots off for the plain picture
    const QImage plain = drawtest::Rendered(*w);
    // Starts as a copy of the plain picture, so a pixel that differs afterwards was changed by
    // DrawHotspots and by nothing else.
    QImage drawn = plain;
    {
        QPainter p(&drawn);
        w->DrawHotspots(p);
    }
    const struct {
        int fx, fy, hit;
    } cases[] = {{300, 150, 1},  // inside the wedge as drawn
                 {900, 200, 0},  // inside the wedge only with its point beyond the edge
                 {950, 600, 2},  // the box's part on the page
                 {1100, 600, 0}, // the box beyond the page's right edge
                 {500, 800, 0}};
    for (const auto &c : cases) {
        const QPoint at = At(*w, c.fx, c.fy);
        // A point outside the window has no pixel to compare, so the case stops here instead of
        // reading beyond the image.
        ASSERT_TRUE(w->rect().contains(at)) << c.fx << "," << c.fy;
        EXPECT_EQ(drawn.pixel(at) != plain.pixel(at), c.hit != 0) << "drawn at " << c.fx << "," << c.fy;
        EXPECT_EQ(w->HitTestHotspot(at.x(), at.y()), c.hit) << "hit at " << c.fx << "," << c.fy;
    }
}

// Painting has to be its own inverse: a second pass over the same image takes the first away. The
// whole images are compared, so this covers the overlap of the first two areas as well.
TEST_F(Overlays, HotspotAreasPaintedTwiceRestoreTheImage) {
    auto w = Make();
    options.Values[0] = 0; // hotspots off for the plain picture
    const QImage plain = drawtest::Rendered(*w);
    QImage image = plain;
    {
        // The painter lives in its own block because an image can have one active painter at a
        // time; the first must have ended before the second begins.
        QPainter p(&image);
        w->DrawHotspots(p);
    }
    EXPECT_NE(image, plain);
    // A point in the middle of the hotspot with key "9": its inside is painted although no
    // structure line belongs to it.
    const QPoint c = At(*w, 650, 650);
    EXPECT_NE(image.pixel(c), plain.pixel(c));
    {
        QPainter p(&image);
        w->DrawHotspots(p);
    }
    EXPECT_EQ(image, plain);
}

// DrawPositionMarks is used in two ways here. Without a painter and with 1 as the last argument it
// may move the view; with a painter and 0 it paints the marks.
TEST_F(Overlays, PositionMarksCentreOnlyWhenNoneIsVisible) {
    auto w = Make();
    w->PositionMarks = {QRect(QPoint(400, 400), QPoint(420, 420))};
    // Taken before any call, it first proves that the view did not move and then serves as the
    // centre of the ring.
    const QPoint before = w->DrawingToClient(410, 410);
    w->DrawPositionMarks(1, nullptr, 1);
    EXPECT_EQ(w->DrawingToClient(410, 410), before); // fully visible: nothing moves
    // A plain white image instead of the drawing, so that a red pixel can come from the ring
    // alone.
    QImage image(w->size(), QImage::Format_RGB32);
    image.fill(Qt::white);
    {
        QPainter p(&image);
        w->DrawPositionMarks(1, &p, 0);
    }
    // A red ring around the mark: on its top, nothing inside.
    const QPoint a = w->DrawingToClient(400, 400), b = w->DrawingToClient(420, 420);
    // The ring goes around the corners of the mark, so its radius is half the diagonal. A mark of
    // 10 by 10 client pixels gives hypot(5, 5) = 7.07, cut to 7.
    const int r = int(std::hypot((b.x() - a.x()) / 2.0, (b.y() - a.y()) / 2.0));
    int red = 0;
    // Looks up the column above the centre, from three pixels outside the computed radius to one
    // inside, to allow for rounding and the width of the pen.
    for (int y = before.y() - r - 3; y <= before.y() - r + 1; ++y)
        red += image.pixelColor(before.x(), y) == QColor(255, 0, 0);
    EXPECT_GT(red, 0);
    EXPECT_EQ(image.pixelColor(before), QColor(Qt::white));

    // Zoomed in on the top left, a mark at the bottom right is brought into view.
    w->ZoomIn(QPoint(0, 0), false);
    w->ZoomIn(QPoint(0, 0), false);
    w->PositionMarks = {QRect(QPoint(980, 980), QPoint(1000, 1000))};
    // Makes sure the mark really starts out of view; otherwise the last expectation would hold
    // without anything having moved.
    ASSERT_FALSE(w->rect().contains(w->DrawingToClient(990, 990)));
    w->DrawPositionMarks(1, nullptr, 1);
    EXPECT_TRUE(w->rect().contains(w->DrawingToClient(990, 990)));
}

TEST_F(Overlays, LinkResolutionTable) {
    auto w = Make();
    struct Case {
        QString key;
        int resolved;
        QString partNo, caption, positionKey;
        int canAdd, sameFollows;
        bool assembly;
    };
    // For "3@B" the seek finds the first line of item 3 at position A, the set member for "@B"
    // replaces its part by S-2, and the position key becomes "3|A@B". Items 2 and 4 show no number
    // and so cannot be added, the first for having none, the second for hiding it.
    const Case cases[] = {
        {QStringLiteral("1"), 1, QStringLiteral("B-10"), QStringLiteral("Bolt M8"), QStringLiteral("1"), 1, 0,
         false},
        {QStringLiteral("2"), 1, QString(), QStringLiteral("Text line"), QStringLiteral("2"), 0, 0, false},
        {QStringLiteral("3"), 1, QStringLiteral("S-1"), QStringLiteral("Shaft M8"), QStringLiteral("3|A"), 1,
         1, false},
        {QStringLiteral("3@B"), 1, QStringLiteral("S-2"), QStringLiteral("Shaft long M8"),
         QStringLiteral("3|A@B"), 1, 0, false},
        {QStringLiteral("4"), 1, QString(), QStringLiteral("Seal M8"), QStringLiteral("4"), 0, 0, false},
        {QStringLiteral("5"), 1, QStringLiteral("SUB"), QStringLiteral("Gearbox M8"), QStringLiteral("5"), 1,
         0, true},
        {QStringLiteral("77"), 0, QString(), QString(), QString(), 0, 0, false},
    };
    for (const Case &c : cases) {
        // A successful resolution first, so that a failure must clear what it left.
        const QString first = QStringLiteral("5");
        w->ResolveHotspotLink(0, &first, 0);
        EXPECT_EQ(w->ResolveHotspotLink(0, &c.key, 0), c.resolved) << c.key.toStdString();
        EXPECT_EQ(w->Link.LinkPartNo, c.partNo) << c.key.toStdString();
        EXPECT_EQ(w->Link.LinkCaption, c.caption) << c.key.toStdString();
        EXPECT_EQ(w->LinkPositionKey, c.positionKey) << c.key.toStdString();
        EXPECT_EQ(w->Link.LinkCanAdd, c.canAdd) << c.key.toStdString();
        // 1 for key "3" alone: the line after the one found carries the same item number.
        EXPECT_EQ(w->Link.LinkSameItemFollows, c.sameFollows) << c.key.toStdString();
        EXPECT_EQ(!w->LinkAssemblyKey.isEmpty(), c.assembly) << c.key.toStdString();
        // An unknown key must also empty the texts that are not in the table, or the menu and the
        // part server would still speak of item 5.
        if (!c.resolved) {
            EXPECT_TRUE(w->LinkKey.isEmpty());
            EXPECT_TRUE(w->LinkNavigationText.isEmpty());
            EXPECT_TRUE(w->PartServerText.isEmpty());
        }
    }
    // A referred part and the hidden number's server text (number kept, internal number given).
    const QString four = QStringLiteral("4");
    w->ResolveHotspotLink(0, &four, 0);
    EXPECT_EQ(w->Link.LinkSeeNumber, QStringLiteral("S-2"));
    EXPECT_EQ(w->PartServerText, QStringLiteral("ACME\tAC\tH-1\tIN-7\tACME\tAC\tA-100\t4\t"));
    // Two manufacturers: the part's and the assembly's, each with its alias; no internal number.
    const QString one = QStringLiteral("1");
    w->ResolveHotspotLink(0, &one, 0);
    // Same layout as the text of item 4, with a bar at the place where that one has IN-7.
    EXPECT_EQ(w->PartServerText, QStringLiteral("BOLT\tBC\tB-10\t|\tACME\tAC\tA-100\t1\t"));
    EXPECT_EQ(w->Link.LinkFactName, QStringLiteral("Bolt Co"));
    EXPECT_EQ(w->LinkKey, QStringLiteral("BOLT\tB-10\t"));
}

// In a catalogue with a dictionary both the description and the specification are codes.
TEST_F(Overlays, DictionaryCodesOfTheCaptionAreTranslated) {
    auto w = Make();
    // Can be filled after the window has loaded, because captions are translated when a link is
    // resolved. Having entries at all is what makes HasDictionary answer true.
    fake->Dictionary = {{QStringLiteral("00001"), QStringLiteral("BOLT")},
                        {QStringLiteral("00593"), QStringLiteral("DIA 6 MM")},
                        {QStringLiteral("00002"), QStringLiteral("SHAFT")},
                        {QStringLiteral("00007"), QStringLiteral("LONG")}};
    // A reference into the fake's row: ReadPart copies the row on each resolution, so the codes
    // set here are what the next one reads.
    LinkPart &bolt = fake->Parts[QStringLiteral("BOLT\tB-10")];
    bolt.descr = QStringLiteral("00001");
    bolt.spec = QStringLiteral("00593");
    // S-2 is the part item 4 refers to, so its codes turn up in LinkSeeCaption and not in the
    // link's own caption.
    LinkPart &shaft = fake->Parts[QStringLiteral("ACME\tS-2")];
    shaft.descr = QStringLiteral("00002");
    shaft.spec = QStringLiteral("00007");
    const QString one = QStringLiteral("1"), four = QStringLiteral("4");
    ASSERT_EQ(w->ResolveHotspotLink(0, &one, 0), 1);
    EXPECT_EQ(w->Link.LinkCaption, QStringLiteral("BOLT DIA 6 MM"));
    // The untranslated code stays available beside the caption.
    EXPECT_EQ(w->Link.LinkDescriptionCode, QStringLiteral("00001"));
    ASSERT_EQ(w->ResolveHotspotLink(0, &four, 0), 1);
    EXPECT_EQ(w->Link.LinkSeeCaption, QStringLiteral("SHAFT LONG"));
}

TEST_F(Overlays, MenuItemsByLink) {
    auto w = Make();
    opts[QStringLiteral("UIN")] = 1;
    // Resolves the key, then writes the menu as one string: entries joined by semicolons, a
    // separator shown as "-". The menu is built from the link the window holds, so the resolution
    // has to come first.
    const auto texts = [&](const QString &key, int fromList, int rowKind) {
        w->ResolveHotspotLink(0, &key, 0);
        QStringList out;
        for (const HotspotMenuItem &i : w->HotspotMenuItems(fromList, rowKind))
            out.append(i.separator ? QStringLiteral("-") : i.text);
        return out.join(QLatin1Char(';'));
    };
    // Two kinds of failure are told apart: a hotspot with no key at all, and a key that finds no
    // line in this catalogue.
    EXPECT_EQ(texts(QString(), 0, 0), QStringLiteral("Hot Spot not linked"));
    EXPECT_EQ(texts(QStringLiteral("77"), 0, 0), QStringLiteral("Not used on this model or S/N"));
    EXPECT_EQ(texts(QStringLiteral("1"), 0, 0), QStringLiteral("B-10 Bolt M8;-;Detail Screen;Add to "));
    // The second line of item 3 brings the "More ..." entry. Opened from the list, with 1 as the
    // second argument, that entry is gone, and row kind 2 adds the tree entries at the end.
    EXPECT_EQ(texts(QStringLiteral("3"), 0, 0),
              QStringLiteral("S-1 Shaft M8;More ... See Parts List;-;Detail Screen;Add to "));
    EXPECT_EQ(texts(QStringLiteral("3"), 1, 2),
              QStringLiteral("S-1 Shaft M8;-;Detail Screen;Add to ;Tree Up;Top Levels;Parents;Where"));
    // Hidden number: no number, no Add to; the internal number line shows.
    EXPECT_EQ(texts(QStringLiteral("4"), 0, 0),
              QStringLiteral("Seal M8;See S-2 Shaft long M8;IN-7;-;Detail Screen"));
    // With both options set, "Re&place" stands where "Add to" stood.
    opts[QStringLiteral("INOARM")] = 1;
    opts[QStringLiteral("EWM")] = 1;
    EXPECT_EQ(texts(QStringLiteral("1"), 0, 0), QStringLiteral("B-10 Bolt M8;-;Detail Screen;Re&place"));
}

TEST_F(Overlays, ClickSyncsAndQuickSecondClickTakesTheDefaultAction) {
    auto w = Make();
    opts[QStringLiteral("SY")] = 1;
    // Lies in the first hotspot alone, so the key synced is "1".
    const QPoint p = At(*w, 150, 150);
    EXPECT_EQ(w->ClickHotspot(&p, 0, 0), 1);
    EXPECT_EQ(synced, QStringList{QStringLiteral("1")});
    ASSERT_EQ(menus.size(), 1);
    EXPECT_EQ(details, QList<bool>{true}); // the menu closed at once: the detail screen
    const QPoint miss = At(*w, 500, 500);
    EXPECT_EQ(w->ClickHotspot(&miss, 0, 0), 0);

    struct Case {
        QString key;
        int z21;
        int action;
    };
    // An assembly line gives 1, a line referring to another part 2, and an unknown key 0. Key "1"
    // comes twice because option Z21 decides between 3 and 4 for the same link.
    for (const Case &c :
         {Case{QStringLiteral("5"), 0, 1}, Case{QStringLiteral("4"), 0, 2}, Case{QStringLiteral("1"), 1, 3},
          Case{QStringLiteral("1"), 0, 4}, Case{QStringLiteral("77"), 0, 0}}) {
        opts[QStringLiteral("Z21")] = c.z21;
        w->ResolveHotspotLink(0, &c.key, 0);
        EXPECT_EQ(w->HotspotDefaultAction(), c.action) << c.key.toStdString();
    }
}

TEST_F(Overlays, LinkStatesByPartType) {
    fake->Parts[QStringLiteral("ACME\tS-1")].type = QStringLiteral("3");
    // The first hotspot's part gets a type too, so that the state 0 expected for it can only be
    // due to its kind.
    fake->Parts[QStringLiteral("BOLT\tB-10")].type = QStringLiteral("5");
    opts[QStringLiteral("VPT")] = 1;
    auto w = Make();
    w->RefreshHotspotLinks(0, 0);
    // Kind 0 never gets a state; the kind-1 hotspot on line 3 has type 3.
    EXPECT_EQ(w->Hotspots()[0].linkState, 0);
    EXPECT_EQ(w->Hotspots()[1].linkState, 3);
    w->RefreshHotspotLinks(1, 0); // list mode without an open list: every state 0
    EXPECT_EQ(w->Hotspots()[1].linkState, 0);
}

TEST_F(Overlays, AnnotationsAddEditMoveDeleteWithTheCreatorCheck) {
    // Plays the user's answer in the text dialog. An edit puts "edited " before the body it was
    // given, so "edited new note" proves that the old text reached the dialog.
    overlay.view.annotationAnswer = [](const AnnotationTextRequest &r) {
        AnnotationTextResult out;
        out.ok = true;
        out.text = QString::fromLatin1(AnnotationHeader(r.creator, QDateTime::currentDateTime())) +
                   (r.edit ? QStringLiteral("edited ") + r.body : QStringLiteral("new note"));
        out.width = 60;
        return out;
    };
    auto w = Make();
    EXPECT_EQ(w->AnnotationCount, 0);
    w->DrawingExtentRect = w->rect();
    const QPoint a = At(*w, 100, 100), b = At(*w, 500, 500);
    w->AddAnnotation(&a);
    w->AddAnnotation(&b);
    ASSERT_EQ(w->AnnotationCount, 2);
    EXPECT_TRUE(fake->HasAnnotRow);
    EXPECT_EQ(ParseAnnotations(fake->Annot).records.size(), 2u);

    // Edited: keeps its creator, moves to the end.
    w->ToolState = 30;
    // Notes start at the point where they were placed, so two pixels right and down is inside the
    // first one.
    const QPoint inA = a + QPoint(2, 2);
    w->EditAnnotation(&inA);
    ASSERT_EQ(w->Annotations().size(), 2u);
    EXPECT_EQ(w->Annotations()[1].Creator(), QStringLiteral("ANNA"));
    EXPECT_TRUE(w->Annotations()[1].Body().startsWith(QLatin1String("edited new note")));

    // Another user may neither move, edit nor delete.
    CurrentUser = QStringLiteral("BOB");
    {
        MessageBoxRecorder boxes;
        // Remembered so that the refused move and deletion can be shown to have written nothing.
        const int writes = fake->Writes;
        w->ToolState = 27;
        w->BeginMoveAnnotation(&inA);
        EXPECT_EQ(w->ToolState, 27);
        w->ToolState = 29;
        w->DeleteAnnotation(&inA);
        EXPECT_EQ(fake->Writes, writes);
        EXPECT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts().value(0).startsWith(QLatin1String("Annotations may be edited")));
    }
    CurrentUser = QStringLiteral("anna"); // the check ignores case
    w->ToolState = 27;
    // A move that begins takes the tool state from 27 to 28 and EndMoveAnnotation takes it back. A
    // refused one stays at 27, as checked for the other user above.
    w->BeginMoveAnnotation(&inA);
    ASSERT_EQ(w->ToolState, 28);
    // The note shifts by the distance between the grab point and this one, 40 pixels to the right,
    // not to the pointer itself.
    const QPoint to = inA + QPoint(40, 0);
    w->MoveAnnotation(&to);
    w->EndMoveAnnotation();
    EXPECT_EQ(w->ToolState, 27);
    const AnnotationSet stored = ParseAnnotations(fake->Annot);
    // Stored in 1/1024 of the drawing: back on the client within the rounding of two conversions.
    EXPECT_LE((w->DrawingToClient(stored.records[1].x, stored.records[1].y) - (a + QPoint(40, 0)))
                  .manhattanLength(),
              6);

    // The set survives a reload; deleting the last removes the row.
    w->LoadAnnotations();
    EXPECT_EQ(w->AnnotationCount, 2);
    w->ToolState = 29;
    const QPoint inB = b + QPoint(2, 2);
    w->DeleteAnnotation(&inB);
    // The note now begins 40 pixels further right, so two pixels inside it is a + (42, 2).
    const QPoint moved = a + QPoint(42, 2);
    w->DeleteAnnotation(&moved);
    EXPECT_EQ(w->AnnotationCount, 0);
    EXPECT_FALSE(fake->HasAnnotRow);
}

// Another program stores notes on the drawing while it is shown here: a note added, moved or deleted here
// changes only itself in what is stored, and the drawing shows the other program's notes as well.
TEST_F(Overlays, AChangeKeepsTheNotesAnotherProgramStoredMeanwhile) {
    overlay.view.annotationAnswer = [](const AnnotationTextRequest &r) {
        AnnotationTextResult out;
        out.ok = true;
        out.text = QString::fromLatin1(AnnotationHeader(r.creator, QDateTime::currentDateTime())) +
                   QStringLiteral("mine");
        out.width = 60;
        return out;
    };
    auto w = Make();
    w->DrawingExtentRect = w->rect();
    // Written straight into the fake after the window has loaded an empty set, so the window knows
    // nothing of this note when it adds its own.
    AnnotationRecord theirs;
    theirs.x = 800;
    theirs.y = 800;
    theirs.width = 60;
    theirs.height = 16;
    theirs.text = "BOB 2026/01/01 10:00\r\ntheirs";
    fake->Annot = EncodeAnnotations({theirs});
    fake->HasAnnotRow = true;

    const QPoint a = At(*w, 100, 100);
    w->AddAnnotation(&a);
    std::vector<AnnotationRecord> stored = ParseAnnotations(fake->Annot).records;
    // The stored note keeps its place and the new one goes behind it. Saving the window's own set
    // instead would leave one record.
    ASSERT_EQ(stored.size(), 2u) << "the other program's note was written over";
    EXPECT_EQ(stored[0].Body(), QStringLiteral("theirs"));
    EXPECT_EQ(stored[1].Body(), QStringLiteral("mine"));
    EXPECT_EQ(w->AnnotationCount, 2) << "the drawing does not show what is stored";

    // The other program deletes its note and adds one; a move here keeps both changes.
    AnnotationRecord another = theirs;
    another.text = "BOB 2026/01/01 10:01\r\nanother";
    // The first note is dropped, the window's own is kept and a new one added. The window still
    // shows "theirs" at this moment.
    fake->Annot = EncodeAnnotations({stored[1], another});
    w->ToolState = 27;
    const QPoint grab = a + QPoint(2, 2), to = grab + QPoint(30, 0);
    w->BeginMoveAnnotation(&grab);
    w->MoveAnnotation(&to);
    w->EndMoveAnnotation();
    stored = ParseAnnotations(fake->Annot).records;
    ASSERT_EQ(stored.size(), 2u);
    // The moved note keeps its place in the set and has a larger x than before. "theirs" does not
    // come back, although the window was showing it when the move began.
    EXPECT_EQ(stored[0].Body(), QStringLiteral("mine"));
    EXPECT_GT(stored[0].x, 100);
    EXPECT_EQ(stored[1].Body(), QStringLiteral("another"));
    EXPECT_EQ(w->AnnotationCount, 2);
}

// A note another program deleted since it was shown is not brought back by a change made on it here: the
// user is told which change was not stored.
TEST_F(Overlays, AChangeOfANoteDeletedMeanwhileIsToldNotStored) {
    AnnotationRecord mine;
    mine.x = 100;
    mine.y = 100;
    mine.width = 60;
    mine.height = 16;
    // Carries the name of the current user, so the creator check lets the move begin and the
    // outcome depends on the stored row alone.
    mine.text = "ANNA 2026/01/01 10:00\r\ncheck the seal";
    fake->Annot = EncodeAnnotations({mine});
    fake->HasAnnotRow = true;
    auto w = Make();
    ASSERT_EQ(w->AnnotationCount, 1);
    // The row disappears after loading: the window still holds the note and can grab it, but the
    // move finds nothing to change in what is stored.
    fake->Annot.clear();
    fake->HasAnnotRow = false;
    MessageBoxRecorder boxes;
    w->ToolState = 27;
    const QPoint grab = At(*w, 100, 100) + QPoint(2, 2), to = grab + QPoint(30, 0);
    w->BeginMoveAnnotation(&grab);
    w->MoveAnnotation(&to);
    w->EndMoveAnnotation();
    ASSERT_EQ(boxes.texts().size(), 1);
    // The message names the kind of change and quotes the body without its header line, so the
    // user can tell which note is meant.
    EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("the move of the note \u201ccheck the seal\u201d")))
        << boxes.texts()[0].toStdString();
    EXPECT_FALSE(fake->HasAnnotRow) << "the deleted note came back";
    // The drawing follows what is stored, so the note leaves the window as well.
    EXPECT_EQ(w->AnnotationCount, 0);
}

// A change that cannot be stored (another program holds the notes past the wait) is told with what was not
// stored and why; Retry stores it, Cancel keeps it on the drawing until the next change stores it, and when
// the drawing is left Cancel gives it up.
TEST_F(Overlays, AChangeThatCannotBeStoredIsToldAndKeptUntilStored) {
    int n = 0;
    // The counter is shared by all calls, so the notes are called "note 1", "note 2" and "note 3"
    // and a message can be matched to the note it speaks of.
    overlay.view.annotationAnswer = [&n](const AnnotationTextRequest &r) {
        AnnotationTextResult out;
        out.ok = true;
        out.text = QString::fromLatin1(AnnotationHeader(r.creator, QDateTime::currentDateTime())) +
                   QStringLiteral("note %1").arg(++n);
        out.width = 60;
        return out;
    };
    auto w = Make();
    w->DrawingExtentRect = w->rect();
    const QPoint a = At(*w, 100, 100), b = At(*w, 400, 400), c = At(*w, 700, 700);
    {
        MessageBoxRecorder boxes;
        boxes.setAnswers({IDRETRY});
        // One failure and one Retry: the first write fails, the box is answered and the second
        // write succeeds.
        fake->FailWrites = 1;
        w->AddAnnotation(&a);
        ASSERT_EQ(boxes.texts().size(), 1);
        EXPECT_TRUE(boxes.texts()[0].contains(QStringLiteral("another program is using ANNOT.MDB")) &&
                    boxes.texts()[0].contains(QStringLiteral("the note \u201cnote 1\u201d you added")))
            << boxes.texts()[0].toStdString();
        EXPECT_EQ(ParseAnnotations(fake->Annot).records.size(), 1u) << "Retry did not store it";
    }
    {
        MessageBoxRecorder boxes;
        boxes.setAnswers({IDCANCEL});
        // Cancel makes no second attempt. The second note then exists on the drawing alone: one
        // record stored, two shown.
        fake->FailWrites = 1;
        w->AddAnnotation(&b);
        EXPECT_EQ(boxes.texts().size(), 1);
        EXPECT_EQ(ParseAnnotations(fake->Annot).records.size(), 1u);
        EXPECT_EQ(w->AnnotationCount, 2) << "the note not stored is not kept on the drawing";
        // The next change stores both, without a word.
        w->AddAnnotation(&c);
        EXPECT_EQ(boxes.texts().size(), 1);
        // One stored before, plus the note held back and the new one. The box count stays at 1, so
        // nothing was asked again.
        EXPECT_EQ(ParseAnnotations(fake->Annot).records.size(), 3u);
        EXPECT_TRUE(w->UnstoredAnnotationChanges().empty());
    }
    {
        MessageBoxRecorder boxes;
        boxes.setAnswers({IDCANCEL, IDCANCEL});
        // One failure for the deletion and one for the attempt on leaving, with a Cancel queued
        // for each.
        fake->FailWrites = 2;
        w->ToolState = 29;
        const QPoint inA = a + QPoint(2, 2);
        w->DeleteAnnotation(&inA);
        // The deletion already shows on the drawing, two notes left of three, while three are
        // still stored.
        EXPECT_EQ(w->AnnotationCount, 2);
        // Leaving the drawing tries once more; Cancel then gives the change up.
        w->SaveUnsavedAnnotations();
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts()[1].contains(QStringLiteral("you leave")) &&
                    boxes.texts()[1].contains(QStringLiteral("the deletion of the note \u201cnote 1\u201d")))
            << boxes.texts()[1].toStdString();
        EXPECT_TRUE(w->UnstoredAnnotationChanges().empty());
        // The deletion was given up, so the first note stays in the database.
        EXPECT_EQ(ParseAnnotations(fake->Annot).records.size(), 3u);
    }
}

TEST_F(Overlays, AnnotationFlagHitBoxUnicodeAndDamagedSets) {
    AnnotationRecord wide;
    wide.x = 100;
    wide.y = 100;
    wide.width = 300;
    wide.height = 100;
    wide.text = "ANNA 2026/01/01 10:00\r\nwide";
    fake->Annot = EncodeAnnotations({wide});
    fake->HasAnnotRow = true;
    auto w = Make();
    const QPoint c = At(*w, 100, 100);
    // With the text shown, the whole box of the note can be hit; the same point must miss once the
    // note is drawn as a flag.
    EXPECT_EQ(w->HitTestAnnotation(c.x() + 100, c.y() + 50), 1);
    options.Values[11] = 1; // flags: 24 x 24 whatever the text size
    EXPECT_EQ(w->HitTestAnnotation(c.x() + 100, c.y() + 50), 0);
    // The last pixel inside: counted from the corner, 0 to 23 belong to the flag and 24 does not.
    EXPECT_EQ(w->HitTestAnnotation(c.x() + 23, c.y() + 23), 1);
    EXPECT_EQ(w->HitTestAnnotation(c.x() + 24, c.y() + 5), 0);

    MessageBoxRecorder boxes;
    fake->Annot = QByteArray("\xff\xfe\x01\x00", 4);
    w->LoadAnnotations();
    EXPECT_EQ(w->AnnotationCount, 0);
    EXPECT_TRUE(boxes.texts().value(0).startsWith(QLatin1String("This database contains Unicode")));

    // A broken chain: kept up to the fault, painted without writing anything back.
    QByteArray damaged = EncodeAnnotations({wide, wide});
    // The records start four bytes into the set, so 4 plus the first record's length is where the
    // second begins. Clearing its first two bytes breaks the chain there and leaves the first
    // record whole.
    damaged[4 + wide.StoredLength()] = 0;
    damaged[4 + wide.StoredLength() + 1] = 0;
    fake->Annot = damaged;
    const int writes = fake->Writes;
    w->LoadAnnotations();
    EXPECT_EQ(w->AnnotationCount, 1);
    drawtest::Rendered(*w);
    EXPECT_EQ(fake->Writes, writes);
    EXPECT_EQ(fake->Annot, damaged);
    // An edit writes the shortened set, after the user is told.
    boxes.clear();
    w->ToolState = 27;
    const QPoint grab = c + QPoint(2, 2);
    // Begun and ended without a move between: that already counts as a change and writes the set,
    // now with one record.
    w->BeginMoveAnnotation(&grab);
    w->EndMoveAnnotation();
    EXPECT_EQ(boxes.texts(),
              QStringList{QStringLiteral("Annotation corrupted\nThe  remaining ones will be deleted.")});
    EXPECT_EQ(ParseAnnotations(fake->Annot).status, AnnotationRead::Ok);
    EXPECT_EQ(ParseAnnotations(fake->Annot).records.size(), 1u);
}

TEST_F(Overlays, RedlineSelectionAndLinks) {
    RedlineObject box;
    box.Init(0x0000ff, 0xffffff, 0x00ff00, 1, 2);
    box.kind = 2;
    box.name = QStringLiteral("box");
    box.linkType = 4;
    box.linkText = QStringLiteral("notepad.exe readme.txt");
    box.AddSegment(200, 200, 300, 300);
    RedlineObject line;
    line.Init(0xffffff, 0xffffff, 0x00ff00, 1, 2); // white: hidden
    line.kind = 1;
    line.name = QStringLiteral("line");
    line.linkType = 3;
    line.linkText = QStringLiteral("srv,topic,cmd");
    line.AddSegment(500, 500, 700, 500);
    RedlineObject pos;
    pos.Init(0xff0000, 0xffffff, 0x00ff00, 1, 2);
    pos.kind = 2;
    pos.name = QStringLiteral("pos");
    pos.linkType = 1;
    pos.linkText = QStringLiteral("1");
    pos.AddSegment(250, 250, 350, 350); // overlaps the first
    // Redline objects are numbered from 0 in this order and -1 means none, unlike hotspots, which
    // count from 1.
    fake->Red = EncodeRedlineV1({box, line, pos});
    RecordingDrawingProgram program;
    ScopedService<DrawingProgram> installed(&program);
    QStringList &requests = program.requests;
    auto w = Make();
    ASSERT_TRUE(w->RedlineListExists);
    const auto select = [&](int fx, int fy) {
        const QPoint p = w->DrawingToClient(fx, fy);
        w->SelectRedlineAt(p.x(), p.y());
        return w->SelectedRedline;
    };
    // (260, 260) lies in the first box, 200 to 300, and in the third object, 250 to 350.
    EXPECT_EQ(select(260, 260), 0); // overlap: the earlier object
    // Three units below the line is near enough and thirty is not. The line is hidden by its white
    // colour but can still be selected.
    EXPECT_EQ(select(600, 503), 1); // near the line
    EXPECT_EQ(select(600, 530), -1);
    EXPECT_EQ(select(100, 100), -1);

    select(600, 500);
    const QPoint p = w->DrawingToClient(600, 500);
    EXPECT_EQ(w->OpenRedlineLink(&p), 1);
    // The request is the link type followed directly by the link text.
    EXPECT_EQ(requests, QStringList{QStringLiteral("3srv,topic,cmd")});
    // From here on p still points at the line, yet the box's link is opened: OpenRedlineLink goes
    // by the selection, not by the point.
    select(220, 220);
    {
        // A program named by the catalogue starts only after the user said yes to a box naming it.
        MessageBoxRecorder boxes;
        boxes.setAnswers({IDNO});
        w->OpenRedlineLink(&p);
        EXPECT_TRUE(launched.isEmpty());
        // The recorder goes on collecting, so after the second call there are two texts and the
        // one at index 1 belongs to the Yes.
        boxes.setAnswers({IDYES});
        w->OpenRedlineLink(&p);
        ASSERT_EQ(boxes.texts().size(), 2);
        EXPECT_TRUE(boxes.texts()[1].contains(QLatin1String("notepad.exe")))
            << boxes.texts()[1].toStdString();
    }
    // One start for two attempts. The link text was divided into the program and its arguments,
    // which the double joins with a bar.
    ASSERT_EQ(launched.size(), 1);
    EXPECT_TRUE(launched[0].startsWith(QLatin1String("notepad.exe|readme.txt"))) << launched[0].toStdString();
    // In the third object alone. Its link text "1" is a hotspot key, so the click syncs to item 1
    // and opens the hotspot menu.
    select(340, 340);
    opts[QStringLiteral("SY")] = 1;
    EXPECT_EQ(w->ClickRedlineLink(&p), -1);
    EXPECT_EQ(synced, QStringList{QStringLiteral("1")});
    EXPECT_EQ(menus.size(), 1);

    // The selection comes back by name after a reload.
    w->LoadRedlineObjects();
    EXPECT_EQ(w->SelectedRedline, 2);
}

TEST_F(Overlays, RedlineDocumentLinkOpensThePathAsStored) {
    RedlineObject doc;
    doc.Init(0x0000ff, 0xffffff, 0x00ff00, 1, 2);
    doc.kind = 2;
    doc.linkType = 4;
    // Has a backslash and a space on purpose: the first must become a folder separator and the
    // second must not split the path into program and arguments.
    doc.linkText = QStringLiteral("Manuals\\Guide Book.pdf");
    doc.AddSegment(200, 200, 300, 300);
    fake->Red = EncodeRedlineV1({doc});
    QTemporaryDir data;
    ASSERT_TRUE(data.isValid());
    const QString cat = data.filePath(QStringLiteral("Cat"));
    ASSERT_TRUE(QDir().mkpath(cat + QStringLiteral("/Manuals")));
    QFile pdf(cat + QStringLiteral("/Manuals/Guide Book.pdf"));
    ASSERT_TRUE(pdf.open(QIODevice::WriteOnly));
    pdf.close();
    // Replaces the drawing folder that the double would otherwise answer with.
    overlay.view.dataFolder = cat;
    auto w = Make();
    const QPoint p = w->DrawingToClient(250, 250);
    w->SelectRedlineAt(p.x(), p.y());
    EXPECT_EQ(w->OpenRedlineLink(&p), 1);
    // A document: no program, the path resolved against the data folder with its case kept.
    EXPECT_EQ(launched, QStringList{QLatin1Char('|') + cat + QStringLiteral("/Manuals/Guide Book.pdf")});

    // The start is still recorded but reported as failed. The user then gets one message, which
    // ends with the path as the catalogue stores it and not as it was resolved.
    overlay.view.launchResult = false;
    MessageBoxRecorder boxes;
    w->OpenRedlineLink(&p);
    ASSERT_EQ(boxes.texts().size(), 1);
    EXPECT_TRUE(boxes.texts()[0].endsWith(QLatin1String("Manuals\\Guide Book.pdf")));
}

TEST_F(Overlays, RedlineReachIsSevenDrawingUnits) {
    RedlineObject box;
    box.Init(0x0000ff, 0xffffff, 0x00ff00, 1, 2);
    box.kind = 2;
    box.AddSegment(200, 200, 300, 300);
    fake->Red = EncodeRedlineV1({box});
    auto w = Make(QSize(1100, 1100)); // the page at one client pixel per drawing unit
    // Searches for the client pixel that converts back to exactly the wanted drawing unit. Going
    // through DrawingToClient could land one unit off by rounding, and here one unit decides
    // between a hit and a miss.
    const auto at = [&](int fx, int fy) {
        QPoint p;
        for (int x = 0; x < w->width(); ++x)
            if (w->ClientToDrawing(x, 0).x() == fx)
                p.setX(x);
        for (int y = 0; y < w->height(); ++y)
            if (w->ClientToDrawing(0, y).y() == fy)
                p.setY(y);
        EXPECT_EQ(w->ClientToDrawing(p.x(), p.y()), QPoint(fx, fy));
        return p;
    };
    const struct {
        int fx, fy;
        // The box runs from 200 to 300, so 307 and 193 are 7 units outside and still reach it,
        // while 308 and 192 are 8 and do not. The other coordinate stays at 250, within the box,
        // so a single direction is measured.
        int selected;
    } cases[] = {{307, 250, 0}, {308, 250, -1}, {193, 250, 0}, {192, 250, -1}, {250, 307, 0}, {250, 308, -1}};
    for (const auto &c : cases) {
        const QPoint p = at(c.fx, c.fy);
        EXPECT_EQ(w->SelectRedlineAt(p.x(), p.y()), c.selected) << c.fx << "," << c.fy;
        // Hit testing and selecting must agree on the same reach.
        EXPECT_EQ(w->HitTestRedline(p.x(), p.y()), c.selected) << c.fx << "," << c.fy;
    }
}

// A window of note pages has no catalogue overlays: its loaders and link functions find nothing and ask
// no catalogue.
TEST_F(Overlays, AWindowWithoutCatalogueOverlaysFindsNothing) {
    // Make() is not called here, so no window takes the fake over and the test has to delete it.
    const std::unique_ptr<DrawOverlays> unused(fake);
    TPelDrawWindow w(TPelDrawWindow::Role{false, true, false, true});
    ASSERT_EQ(w.Overlays(), nullptr);
    w.LoadHotspots();
    w.LoadAnnotations();
    w.LoadRedlineObjects();
    w.RefreshHotspotLinks(1, 0);
    // Saving must also come back quietly when there is nowhere to save to.
    w.SaveAnnotations();
    const QString key = QStringLiteral("1");
    // Key "1" would resolve in the fake catalogue, so the 0 comes from the window having no
    // overlays.
    EXPECT_EQ(w.ResolveHotspotLink(0, &key, 0), 0);
    EXPECT_TRUE(w.HotspotMenuItems(0, 0).isEmpty());
    EXPECT_EQ(w.HotspotCount, 0);
    EXPECT_FALSE(w.AnnotationsLoaded);
    EXPECT_FALSE(w.RedlineListExists);
}

} // namespace
