/*
 * Computes the rows of the sample catalogue and passes them to a CatalogueWriter. Generate first
 * builds the dictionary and the assembly tree in memory, then emits the tables group by group
 * through Impl::Add, which stops writing after the first failure. Dictionary codes are list
 * positions, so the order in which terms are added fixes the codes that parts and assemblies refer
 * to. Plain parts are not stored: Part recomputes one from its global number wherever a row needs
 * it. Random choices come from streams seeded by kind and index, which lets one entity be computed
 * without the others.
 */
#include "tools/mkcatalogue/generator.h"

#include "tools/mkcatalogue/catalogue_writer.h"
#include "tools/mkcatalogue/demo_drawings.h"
#include "tools/mkcatalogue/demo_manuals.h"
#include "tools/mkcatalogue/demo_overlays.h"
#include "tools/mkcatalogue/demo_pages.h"
#include "tools/mkcatalogue/memo_text.h"
#include "tools/mkcatalogue/packed.h"
#include "tools/mkcatalogue/vocabulary.h"

#include "drawing/overlays/hotspots.h"

#include <QHash>
#include <QVariant>
#include <algorithm>
#include <array>
#include <cstdint>
#include <tuple>

namespace {

// Part of the seed of each random stream; another value changes the whole catalogue.
constexpr std::uint64_t kSeed = 0x5045'4c4d'4f52'4131ULL;
constexpr int kLanguages = 3; // text columns: English, French, German (numbered 0, 1, 2 unless asked)

// The vocabulary's column for each language slot: the language its number names where the vocabulary has
// it (number 0 English, 1 French, 3 German), else a column no other slot takes, so the slots still differ.
std::array<int, kLanguages> VocabularyColumns(const QList<int> &numbers) {
    // Numbers {0, 1, 2} give columns {0, 1, 2}, since the unknown 2 takes the free last column.
    // Numbers {3, 7, 0} give {2, 1, 0}.
    constexpr int kNumberOfColumn[kLanguages] = {0, 1, 3};
    std::array<int, kLanguages> columns{-1, -1, -1};
    std::array<bool, kLanguages> taken{};
    // Named languages are placed first, so that the fallback below cannot take a column that a
    // later slot asks for by number.
    for (int slot = 0; slot < kLanguages && slot < numbers.size(); ++slot)
        for (int c = 0; c < kLanguages; ++c)
            if (numbers[slot] == kNumberOfColumn[c]) {
                columns[std::size_t(slot)] = c;
                taken[std::size_t(c)] = true;
            }
    // The test column < 0 skips the slots already placed and ends the search once a free column is
    // taken.
    for (int &column : columns)
        for (int c = 0; column < 0 && c < kLanguages; ++c)
            if (!taken[std::size_t(c)]) {
                column = c;
                taken[std::size_t(c)] = true;
            }
    return columns;
}

// SplitMix64: small, fast, and the same sequence on every platform.
struct Rng {
    std::uint64_t state;
    explicit Rng(std::uint64_t seed) : state(seed) {}
    std::uint64_t Next() {
        std::uint64_t z = (state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return z ^ (z >> 31);
    }
    // Gives 0 to n - 1. For n of 1 or less it returns 0 without drawing, so a list growing from
    // one entry to two shifts the later draws of the same stream.
    int Below(int n) { return n <= 1 ? 0 : int(Next() % std::uint64_t(n)); }
    // Uses up one draw whatever p is; 0 is never true and 100 always is.
    bool Percent(int p) { return Below(100) < p; }
};

// Decisions about one entity do not depend on the order in which the entities are written.
enum Kind : std::uint64_t { kPartKind = 1, kAssemblyKind, kLineKind, kClientKind };
// The kind goes into the bits from 48 up, and the index is multiplied by an odd constant, which
// maps different indexes to different 64-bit values. Callers that need a second, independent
// stream for the same entity add 0x40000000 to the index.
Rng EntityRng(Kind kind, qint64 index) {
    return Rng(kSeed ^ (kind << 48) ^ (std::uint64_t(index) * 0x2545f4914f6cdd1dULL));
}

// The position in kManufacturers is the maker number used throughout, in the pools, the number
// formats and the dictionary of models.
struct Manufacturer {
    const char *code;
    const char *name;
    const char *alias;
    const char *picture;
    // Share of the plain parts. It is read for the first three makers; the last one gets the
    // remainder, which also takes up the rounding.
    int poolPercent;
    const char *modelPrefix;
};

// Each picture holds every part and assembly number of its maker.
const Manufacturer kManufacturers[] = {
    {"BRVK", "Brevik Maskin AS", "BREVIK", "999-9999", 32, "BR"},
    {"HOLM", "Holmet Hydraulik GmbH", "HOLMET", "XX-999-999", 28, "HT"},
    {"KORD", "Kordan Engines Ltd", "KORDAN", "X-X999999", 25, "KE"},
    {"NORM", "Normteil Industrial Hardware", "NORMTEIL", "", 15, ""},
};
// A count, while kHardware below is an index; both are 3 because the hardware maker follows
// directly after the machine makers.
constexpr int kMakers = 3;          // the first three build machines
constexpr int kHardware = 3;        // the fourth supplies standard hardware
constexpr int kCommonHardware = 16; // its first parts are used everywhere, weighted 16, 15, ... 1
// 16 * 17 / 2 = 136, the sum of the weights 16 down to 1.
constexpr int kCommonWeights = kCommonHardware * (kCommonHardware + 1) / 2;
constexpr qint64 kOwnDrawingParts = 50000; // up to this size every page has a drawing of its own
constexpr int kStyles = 4;                 // drawings of one set of items in larger catalogues

const char *const kLineNotes[] = {"OPTIONAL EQUIPMENT", "EXPORT ONLY", "AS REQUIRED", "SEE SERVICE BULLETIN"};
const char *const kCities[][3] = {
    {"Aurland", "NO", "Vestland"}, {"Kiel", "DE", "Schleswig-Holstein"}, {"Lyon", "FR", "Rhône"},
    {"Leeds", "GB", "Yorkshire"},  {"Umeå", "SE", "Västerbotten"},       {"Gent", "BE", "Oost-Vlaanderen"},
};
const char *const kClientNames[] = {"Fjord Agri Service", "Nordsee Landtechnik", "Rhône Motoculture",
                                    "Dales Plant Hire",   "Norrland Maskin",     "Vlaamse Agro Service"};

// Padding with spaces on the left makes text order equal number order: item 9 sorts before item
// 10. The sort of the parts list and the hotspot keys depend on this form.
QString Pad5(int item) {
    return QStringLiteral("%1").arg(item, 5, 10, QLatin1Char(' '));
}
// Pads to two digits but does not cut: 7 gives "07" and 123 stays "123".
QString Two(int n) {
    return QStringLiteral("%1").arg(n, 2, 10, QLatin1Char('0'));
}
QString Code5(int code) {
    return QStringLiteral("%1").arg(code, 5, 10, QLatin1Char('0'));
}
QString Serial(qint64 n) {
    return QStringLiteral("%1").arg(n, 8, 10, QLatin1Char('0'));
}
QString Flag(bool on) {
    return on ? QStringLiteral("T") : QStringLiteral("F");
}
// Used for packed, binary and long-text columns without content; plain text columns without
// content get kEmpty instead.
const QVariant kNull;
const QString kEmpty;

// One dictionary row. Its code is its position in Impl::dict plus one, and its texts are in the
// order of the language slots, not of the vocabulary's columns.
struct DictEntry {
    std::array<QString, kLanguages> texts;
    QString type;
};

// A node of the assembly tree. Nodes refer to each other by index into Impl::assemblies, because
// the list grows while the tree is built and references into it would not survive that.
struct Assembly {
    int maker = 0;
    int seq = 0; // within its maker
    QString number;
    int level = 1; // 1 top level, 2 main group, 3 and 4 sub-assemblies
    int top = 0;   // index of the top level it was built under
    // Indexes into Impl::assemblies. A shared sub-assembly stands in the lists of two parents, so
    // this is not a strict tree.
    QList<int> children;
    // Counted in one pass after all links are made; above 1 means shared.
    int parentCount = 0;
    bool ownKind = false; // a shared sub-assembly catalogued on its own (kind L)
    int descCode = 0;
    int specCode = 0;
    QStringList variants; // serial variants of the assembly, empty for none
    int localRemarks = 0;
    // Global part numbers from poolLo up to, but not including, poolHi; equal values mean no own
    // parts.
    qint64 poolLo = 0, poolHi = 0; // its own parts, a slice of the maker's pool
};

// What Part derives from a global part number. It is a temporary value, recomputed at each use, so
// a change to it is not kept anywhere.
struct PartInfo {
    int maker = 0;
    QString number;
    int descCode = 0;
    int specCode = 0;
    QString interno;
    QString isSet; // "T", "R", "B" or ""
    bool hidden = false;
    int textLanguages = 0; // the part has a long text in the first n languages
    // Four digits, each a setting of its own; Part builds them.
    QString various;
    QString unit;
};

} // namespace

// Returns 0 for a text that is neither a known name nor a whole number within the limits. The two
// names skip the range check.
qint64 PartsForSize(const QString &size) {
    if (size == QLatin1String("test"))
        return 300;
    if (size == QLatin1String("demo"))
        return 6000;
    bool ok = false;
    const qint64 n = size.toLongLong(&ok);
    return ok && n >= kMinParts && n <= kMaxParts ? n : 0;
}

// Accepts exactly three different numbers from 0 to 99, as in "0,1,3". "0,1", "0,1,1" and "0,,3"
// all give an empty list. The constructor replaces a list of the wrong length by 0, 1, 2, so a
// caller that wants to report bad input has to test for the empty list itself.
QList<int> LanguageNumbersFromText(const QString &text) {
    QList<int> numbers;
    for (const QString &part : text.split(QLatin1Char(','))) {
        bool ok = false;
        const int n = part.trimmed().toInt(&ok);
        if (!ok || n < 0 || n > 99 || numbers.contains(n))
            return {};
        numbers.append(n);
    }
    return numbers.size() == kLanguages ? numbers : QList<int>{};
}

struct CatalogueGenerator::Impl {
    qint64 parts = 0;
    SqlDialect dialect = SqlDialect::Sqlite;
    QList<int> languageNumbers;
    std::array<int, kLanguages> vocabulary{0, 1, 2}; // the vocabulary's column of each language slot
    // The position in this list is the table number given to the writer, so the list must keep its
    // order once the numbers below are looked up.
    QList<TableDef> tables;
    // Borrowed from the caller of Generate, not owned.
    CatalogueWriter *w = nullptr;

    // table numbers
    int tAnnot = -1;
    // Positions in tables, looked up by name in the constructor.
    int tPcs = 0, tPcsSse = 0, tSseSse = 0, tSse = 0, tProduct = 0, tDrawing = 0, tSseDraw = 0, tNotes = 0,
        tSseNote = 0, tFact = 0, tDict = 0, tSets = 0, tXref = 0, tSpecial = 0, tOwnSpecial = 0, tInterno = 0,
        tSearchSn = 0, tServDb = 0, tServMaster = 0, tServLink = 0, tClient = 0, tClientTop = 0,
        tModifLog = 0, tRecom = 0, tAssyPartSn = 0, tPelIni = 0;

    // Code c belongs to dict[c - 1]; code 0 is free to mean "no text".
    QList<DictEntry> dict;
    // The code of the first entry of each group, as BuildDictionary reaches it. Adding a position
    // within the group to the base gives a code.
    int specBase = 0, specCount = 0, machineBase = 0, groupBase = 0, assemblyBase = 0, lineTextBase = 0,
        modelBase = 0;

    // The parts that are not assemblies; their global numbers run from 0 to plainParts - 1.
    qint64 plainParts = 0;
    // The four pools lie one after the other in maker order without gaps, which is what lets
    // MakerOfPart find the maker from the number alone.
    std::array<qint64, 4> poolStart{}, poolSize{};
    QList<Assembly> assemblies;
    QList<int> tops;
    // Runs on from assembly to assembly, so the hardware parts are used in turn. Because of it an
    // assembly's hardware lines depend on the assemblies emitted before, unlike its random
    // choices.
    qint64 hardwareCursor = 0;
    int drawingSeq = 0; // drawings written
    int pageSeq = 0;    // pages written
    // Set before the assemblies are emitted, since they refer to notes by number.
    int noteCount = 0;

    // A drawing written once and shown by every page with the same items in the same style.
    struct DrawingRef {
        int maker = 0;
        QString drawNo;
        QByteArray hot;
    };
    QHash<QString, DrawingRef> drawings;
    // In large catalogues, the pictures those pages show: each page is a drawing row of its own whose
    // file is a link to its picture's file.
    struct Picture {
        DrawingRef first;
        DemoDrawingColumns columns;
    };
    QHash<QString, Picture> pictures;

    // Small catalogues draw every page of its own; large ones share a bounded set of pictures: a page
    // takes the picture of its maker, items and one of kStyles styles, in a file of its own when the
    // catalogue has a data folder (else the drawing row of the picture).
    DrawingRef DrawingFor(int index, int maker, const QList<int> &items, const QString &variant,
                          DemoPageKind kind) {
        // Up to 50000 parts the assembly's own index is in the key, so two assemblies cannot share
        // a drawing. Above that only index % 4 is: assemblies 5 and 9 both have style 1 and share
        // a picture if the other parts of the key agree.
        const qint64 style = parts <= kOwnDrawingParts ? index : index % kStyles;
        // The first and last item are enough to tell the items of a page, because they are a run
        // of consecutive numbers.
        const QString key = QStringLiteral("%1/%2/%3-%4/%5/%6")
                                .arg(maker)
                                .arg(style)
                                .arg(items.value(0))
                                .arg(items.value(items.size() - 1))
                                .arg(variant)
                                .arg(int(kind));
        if (parts > kOwnDrawingParts) {
            if (auto it = pictures.constFind(key); it != pictures.constEnd()) {
                // The next number is tried first and counted only after the link has succeeded.
                // Without a link the page falls back to the first page's drawing row, and the
                // number stays free, so the sequence has no gap.
                DemoDrawingColumns own;
                const QString drawNo = DrawNo(drawingSeq + 1);
                if (!DemoDrawingLinked(drawNo, it->columns, &own))
                    return it->first;
                ++drawingSeq;
                AddDrawing(maker, drawNo, index, own);
                // The hotspots are taken over from the first page: the same picture has its
                // balloons in the same places.
                return {maker, drawNo, it->first.hot};
            }
        } else if (auto it = drawings.constFind(key); it != drawings.constEnd()) {
            return *it;
        }
        DrawingRef ref;
        ref.maker = maker;
        ref.drawNo = DrawNo(++drawingSeq);
        DemoDrawingColumns pic = DemoDrawing(ref.drawNo, drawingSeq, items, parts, kind);
        if (parts > kOwnDrawingParts)
            DemoDrawingInFile(ref.drawNo, &pic);
        AddDrawing(maker, ref.drawNo, index, pic);
        // Hotspots are keyed by the padded item text, the same form as the item column of the
        // parts list lines.
        QList<QString> keys;
        for (int k : items)
            keys.append(Pad5(k));
        // A page of another drawing kind carries the hotspots of its own balloons.
        ref.hot = pic.hot.isNull() ? DemoHotspots(drawingSeq, items, keys, parts) : pic.hot.toByteArray();
        // Stored after DemoDrawingInFile has had its turn, so that later pages link to the columns
        // as they were written.
        if (parts > kOwnDrawingParts)
            pictures.insert(key, {ref, pic});
        else
            drawings.insert(key, ref);
        return ref;
    }

    // Sequence 1 gives D0000001.
    static QString DrawNo(int sequence) {
        return QStringLiteral("D%1").arg(sequence, 7, 10, QLatin1Char('0'));
    }

    // The description is that of the assembly passed as index, the first to use the drawing when
    // several pages share the row.
    void AddDrawing(int maker, const QString &drawNo, int index, const DemoDrawingColumns &pic) {
        Add(tDrawing, {Maker(maker), drawNo, Code5(assemblies[index].descCode), kEmpty, pic.drawFile,
                       QStringLiteral("A3"), pic.isDir, pic.longDir, pic.drawBlob});
    }

    // Once false it stays false until the next Generate. Code that adds rows need not check each
    // call; the long loops test it to end early.
    bool ok = true;

    // The values must be in the column order of the table, as nothing here names the columns.
    void Add(int table, const QVariantList &values) {
        if (ok)
            ok = w->Add(table, values);
    }

    // The match is exact, including case; -1 when the table is not in the list.
    int TableNo(const char *name) const {
        for (int i = 0; i < tables.size(); ++i)
            if (tables[i].name == QLatin1String(name))
                return i;
        return -1;
    }

    // ---- numbering ----

    static qint64 Scramble(qint64 seq) { return (seq * 7919 + 12345) % 1000000; }

    // 7919 has no factor in common with 1000000, so Scramble gives different results for any
    // million consecutive sequences: 0 becomes 12345 and 1 becomes 20264. The part numbers look
    // unordered but do not repeat in that range. For maker 1, sequence 0 gives HL012345.
    QString PartNumber(int maker, qint64 seq) const {
        const qint64 n = Scramble(seq);
        switch (maker) {
        case 0:
            return QString::number(4000000 + n);
        case 1:
            return QStringLiteral("HL%1").arg(n, 6, 10, QLatin1Char('0'));
        case 2:
            return QStringLiteral("K%1").arg(n, 6, 10, QLatin1Char('0'));
        default:
            return QStringLiteral("N%1").arg(n, 6, 10, QLatin1Char('0'));
        }
    }

    // Assemblies are also rows of the parts table, so their numbers must differ from those of
    // their maker's parts: 9000001 against 4000000 to 4999999, HLA00001 against HL012345, KA000001
    // against K012345. The hardware maker builds no assemblies and needs no case.
    static QString AssemblyNumber(int maker, int seq) {
        switch (maker) {
        case 0:
            return QStringLiteral("9%1").arg(seq + 1, 6, 10, QLatin1Char('0'));
        case 1:
            return QStringLiteral("HLA%1").arg(seq + 1, 5, 10, QLatin1Char('0'));
        default:
            return QStringLiteral("KA%1").arg(seq + 1, 6, 10, QLatin1Char('0'));
        }
    }

    static QString Maker(int m) { return QString::fromLatin1(kManufacturers[m].code); }

    // ---- dictionary ----

    int AddDict(const Term &term, const char *type) {
        // The returned code is the new size of the list, since codes start at 1. A language slot
        // picks its text through vocabulary, so the same term can land in another column when
        // other languages are asked for.
        DictEntry e;
        for (int l = 0; l < kLanguages; ++l)
            e.texts[std::size_t(l)] = TermText(term, vocabulary[std::size_t(l)]);
        e.type = QString::fromLatin1(type);
        dict.append(e);
        return int(dict.size());
    }

    // "BOLT, HEX": noun first, as parts lists sort them
    int AddDictCombined(const Term &noun, const Term &qualifier) {
        // Gets the type "D" like the bare nouns and follows its noun directly in the list; Part
        // computes its code from that position.
        DictEntry e;
        for (int l = 0; l < kLanguages; ++l)
            e.texts[std::size_t(l)] = TermText(noun, vocabulary[std::size_t(l)]) + QStringLiteral(", ") +
                                      TermText(qualifier, vocabulary[std::size_t(l)]);
        e.type = QStringLiteral("D");
        dict.append(e);
        return int(dict.size());
    }

    // For sizes, voltages and model names, which read the same in the three languages.
    int AddDictNeutral(const QString &text, const char *type) {
        DictEntry e;
        e.texts.fill(text);
        e.type = QString::fromLatin1(type);
        dict.append(e);
        return int(dict.size());
    }

    // The order is a contract with two other methods. Part works out description codes from the
    // noun and qualifier positions, so the nouns must come first, each followed by all its
    // combinations. SpecFor counts on the order and size of the groups of specifications.
    void BuildDictionary() {
        const auto nouns = PartNouns();
        const auto quals = PartQualifiers();
        for (const Term &n : nouns) {
            AddDict(n, "D");
            for (const Term &q : quals)
                AddDictCombined(n, q);
        }
        // The code that the next entry added will get.
        specBase = int(dict.size()) + 1;
        // 6 diameters times 8 lengths: 48 entries, at offsets 0 to 47 from specBase.
        for (int d : {6, 8, 10, 12, 16, 20})
            for (int l : {16, 20, 25, 30, 40, 50, 60, 80})
                AddDictNeutral(QStringLiteral("M%1 X %2").arg(d).arg(l), "S");
        // 8 bores times 3 widths: 24 entries at offsets 48 to 71. The first is "20 X 32 X 7", the
        // outer size being 12 more than the bore.
        for (int a : {20, 25, 30, 35, 40, 45, 50, 60})
            for (int c : {7, 8, 10})
                AddDictNeutral(QStringLiteral("%1 X %2 X %3").arg(a).arg(a + 12).arg(c), "S");
        // 8 entries at offsets 72 to 79.
        for (int d : {6, 8, 10, 12, 16, 20, 25, 32})
            AddDictNeutral(QStringLiteral("DIA %1 MM").arg(d), "S");
        // 8 entries at offsets 80 to 87.
        for (int l : {250, 300, 400, 500, 630, 800, 1000, 1250})
            AddDictNeutral(QStringLiteral("L=%1 MM").arg(l), "S");
        // 8 entries at offsets 88 to 95, which end the specifications.
        for (const char *v : {"12 V", "24 V", "12 V 55 W", "24 V 70 W", "10 A", "15 A", "20 A", "30 A"})
            AddDictNeutral(QString::fromLatin1(v), "S");
        specCount = int(dict.size()) + 1 - specBase;
        machineBase = int(dict.size()) + 1;
        for (const Term &t : MachineNames())
            AddDict(t, "A");
        groupBase = int(dict.size()) + 1;
        for (const Term &t : GroupNames())
            AddDict(t, "A");
        assemblyBase = int(dict.size()) + 1;
        for (const Term &t : AssemblyNames())
            AddDict(t, "A");
        lineTextBase = int(dict.size()) + 1;
        for (const Term &t : LineTexts())
            AddDict(t, "T");
        modelBase = int(dict.size()) + 1; // one model designation per top level, added as they are built
    }

    // Spec groups by noun: sizes for fasteners, dimensions for seals and bearings, and so on.
    int SpecFor(int noun, Rng &rng) const {
        // Offsets of the groups that BuildDictionary adds; a size added to or removed from a group
        // there moves all the offsets after it. The noun is a position in PartNouns, so reordering
        // that list would give bolts the sizes of bearings. The result is a dictionary code, or 0
        // for no specification.
        const int bolts = 0, bores = 48, dias = 72, lengths = 80, volts = 88;
        auto pick = [&](int from, int count) { return specBase + from + rng.Below(count); };
        switch (noun) {
        case 0:
        case 1:
        case 2:
        case 3:
            return pick(bolts, 48);
        case 4:
        case 5:
        case 11:
            return pick(dias, 8);
        case 6:
        case 7:
        case 8:
        case 9:
        case 10:
            return pick(bores, 24);
        case 13:
        case 22:
        case 33:
        case 34:
            return pick(lengths, 8);
        case 20:
        case 23:
        case 24:
        case 25:
            return pick(volts, 8);
        default:
            return rng.Percent(50) ? 0 : pick(dias, 8);
        }
    }

    // ---- parts ----

    int MakerOfPart(qint64 g) const {
        // Searches from the last pool down, so for an empty pool, which starts where the next one
        // does, the maker that really has the part is found.
        for (int m = 3; m > 0; --m)
            if (g >= poolStart[std::size_t(m)])
                return m;
        return 0;
    }

    // Gives the same result for the same g, which EmitParts, the set members and the parts lists
    // depend on when they name the same part. The draws follow one another in a single stream: a
    // new one in the middle changes all the fields after it.
    PartInfo Part(qint64 g) const {
        PartInfo p;
        p.maker = MakerOfPart(g);
        const qint64 seq = g - poolStart[std::size_t(p.maker)];
        p.number = PartNumber(p.maker, seq);
        Rng rng = EntityRng(kPartKind, g);
        const int nounCount = int(PartNouns().size());
        const int qualCount = int(PartQualifiers().size());
        // hardware is mostly fasteners and seals; the makers' own parts use the whole vocabulary
        const int noun = p.maker == kHardware ? rng.Below(11) : rng.Below(nounCount);
        // -1 stands for the noun without a qualifier.
        const int qual = rng.Percent(60) ? rng.Below(qualCount) : -1;
        // With 10 qualifiers each noun takes 11 codes. Noun 2 alone is 1 + 2 * 11 + 0 = 23, and
        // with qualifier 3 it is 1 + 2 * 11 + 4 = 27.
        p.descCode = 1 + noun * (qualCount + 1) + (qual + 1);
        p.specCode = SpecFor(noun, rng);
        // Moving the sequence by 500000 moves the scrambled number by 500000 as well, so part
        // HL012345 has 41-512345.
        if (rng.Percent(70))
            p.interno = QStringLiteral("%1-%2")
                            .arg(40 + p.maker)
                            .arg(Scramble(seq + 500000), 6, 10, QLatin1Char('0'));
        // Drawn for hardware too, although unused there, so that the later fields do not depend on
        // the maker. Of 1000 rolls 16 give "T", 4 give "B" and 10 give "R". A set has up to five
        // members taken from the parts after it, and a pool of more than 8 keeps it from
        // containing itself.
        const int setRoll = rng.Below(1000);
        if (p.maker != kHardware && poolSize[std::size_t(p.maker)] > 8) {
            if (setRoll < 16)
                p.isSet = QStringLiteral("T");
            else if (setRoll < 20)
                p.isSet = QStringLiteral("B");
            else if (setRoll < 30)
                p.isSet = QStringLiteral("R");
        }
        p.hidden = rng.Percent(1);
        // Two in a hundred have a text in all three languages and one in a hundred in the first
        // language only.
        const int textRoll = rng.Below(100);
        p.textLanguages = textRoll < 2 ? 3 : textRoll < 3 ? 1 : 0;
        // The second digit can be 1 only for "T" and "B". The third is 0, or 1 to 5 in four of a
        // hundred parts, and the last is 0: "0130" has expand set and a side of 3.
        const bool expand = !p.isSet.isEmpty() && p.isSet != QLatin1String("R") && rng.Percent(60);
        const int side = rng.Percent(4) ? 1 + rng.Below(5) : 0;
        p.various =
            QStringLiteral("%1%2%3%4").arg(rng.Percent(10) ? 1 : 0).arg(expand ? 1 : 0).arg(side).arg(0);
        // Three of the six entries are PCE, which makes it half of the draws.
        static const char *const units[] = {"PCE", "PCE", "PCE", "M", "L", "SET"};
        p.unit = QString::fromLatin1(units[rng.Below(6)]);
        // These nouns are measured by length, whatever was drawn. The draw above is still made.
        if (noun == 13 || noun == 22 || noun == 33)
            p.unit = QStringLiteral("M");
        return p;
    }

    // Every third set names a first member the catalogue does not hold.
    static bool MissingFirstMember(qint64 g, const PartInfo &p) {
        // EmitParts and EmitAssembly both ask here, so the set row with the unknown member and the
        // marked balloon belong to the same set. The test uses the global number, not the position
        // in the maker's pool.
        return (p.isSet == QLatin1String("T") || p.isSet == QLatin1String("B")) && g % 3 == 0;
    }

    // Treats the pool as a ring: with 10 parts, sequence 10 gives the first and -1 the last. The
    // second addition is there because % keeps the sign in C++. An empty pool gives its start
    // instead of dividing by zero.
    qint64 PoolPart(int maker, qint64 seq) const {
        const qint64 size = poolSize[std::size_t(maker)];
        if (size <= 0)
            return poolStart[std::size_t(maker)];
        return poolStart[std::size_t(maker)] + ((seq % size) + size) % size;
    }

    // Used for plain parts and for assemblies, so that both fill the parts table in the same
    // column order. Codes of 0 in specCode become an empty text rather than "00000".
    QVariantList PartRow(const QString &maker, const QString &number, int descCode, int specCode,
                         const QString &interno, const QString &isSet, bool isAssembly, bool hidden,
                         int textLanguages, const QString &various, const QString &unit, qint64 textIndex) {
        QVariantList row = {maker,        number,      Code5(descCode), specCode ? Code5(specCode) : kEmpty,
                            interno,      unit,        isSet,           Flag(isAssembly),
                            Flag(hidden), Flag(false), kEmpty,          kEmpty,
                            various};
        // First the flags of all languages, then their texts; flag and text use the same limit, so
        // a set flag comes with a text.
        for (int l = 0; l < kLanguages; ++l)
            row.append(Flag(l < textLanguages));
        const auto texts = PartTexts();
        for (int l = 0; l < kLanguages; ++l) {
            if (l < textLanguages)
                row.append(PartMemo(TermText(texts[std::size_t(textIndex % qint64(texts.size()))],
                                             vocabulary[std::size_t(l)]),
                                    textIndex));
            else
                row.append(kNull);
        }
        return row;
    }

    // Writes each plain part together with its rows in the side tables: set members, recommended
    // parts, cross references, further internal numbers and prices.
    void EmitParts() {
        for (qint64 g = 0; g < plainParts && ok; ++g) {
            const PartInfo p = Part(g);
            const QString maker = Maker(p.maker);
            Add(tPcs, PartRow(maker, p.number, p.descCode, p.specCode, p.interno, p.isSet, false, p.hidden,
                              p.textLanguages, p.various, p.unit, g));
            // A second stream for the same part. Drawing the side tables from Part's own stream
            // would tie them to the number of draws made there.
            Rng rng = EntityRng(kPartKind, g + 0x40000000LL);
            const qint64 seq = g - poolStart[std::size_t(p.maker)];

            // "B" is both a set and a part with recommendations, so it passes this test and the
            // next one.
            if (p.isSet == QLatin1String("T") || p.isSet == QLatin1String("B")) {
                const int members = 2 + rng.Below(4);
                // Members are the 2 to 5 parts after the set in its maker's pool, wrapping at the
                // end. The suffix "-X" makes the first one a number that has no part row.
                for (int k = 1; k <= members; ++k) {
                    const PartInfo m = Part(PoolPart(p.maker, seq + k));
                    const QString number =
                        k == 1 && MissingFirstMember(g, p) ? m.number + QStringLiteral("-X") : m.number;
                    Add(tSets, {maker, p.number, Two(k), Code5(m.descCode),
                                m.specCode ? Code5(m.specCode) : kEmpty, QString::number(1 + rng.Below(4)),
                                Maker(m.maker), number, rng.Percent(15) ? QStringLiteral("A") : kEmpty});
                }
            }
            if (p.isSet == QLatin1String("R") || p.isSet == QLatin1String("B")) {
                const int count = 2 + rng.Below(3);
                for (int k = 1; k <= count; ++k) {
                    // Below takes an int, so the pool size is capped before the cast.
                    const PartInfo r =
                        Part(PoolPart(kHardware, rng.Below(int(qMin<qint64>(poolSize[kHardware], 1 << 30)))));
                    Add(tRecom, {maker, p.number, QStringLiteral("%1").arg(k, 3, 10, QLatin1Char('0')),
                                 Maker(r.maker), r.number, QString::number(1 + rng.Below(6))});
                }
            }
            if (rng.Percent(3)) {
                // The offset of 1 to 3, modulo 4, cannot lead back to the part's own maker.
                const int other = (p.maker + 1 + rng.Below(3)) % 4;
                const PartInfo x = Part(PoolPart(other, rng.Below(1 << 20)));
                static const char *const kinds[][2] = {
                    {"S", "SUPERSEDED BY"}, {"E", "EQUIVALENT"}, {"A", "ALTERNATIVE"}};
                const auto &kind = kinds[rng.Below(3)];
                Add(tXref, {maker, p.number, Maker(x.maker), x.number, QString::fromLatin1(kind[0]),
                            QString::fromLatin1(kind[1])});
            }
            if (rng.Percent(3)) {
                // Counted from 02, as the part row has an internal number column of its own.
                const int alternatives = 1 + rng.Below(2);
                for (int k = 0; k < alternatives; ++k)
                    Add(tInterno, {maker, p.number, Two(k + 2),
                                   QStringLiteral("%1-%2").arg(60 + k).arg(Scramble(seq + 700000 + k), 6, 10,
                                                                           QLatin1Char('0'))});
            }
            if (rng.Percent(25)) {
                // Amounts are kept in whole cents and printed without floating point. The second
                // is 60 percent of the first: 12345 gives "123.45" and "74.07".
                const int cents = 100 + rng.Below(90000);
                // Values in braces are evaluated from left to right, which fixes the order of the
                // draws. Swapping two values would change both. Days stop at 28 so that they exist
                // in each month.
                Add(tSpecial,
                    {maker, p.number,
                     QStringLiteral("%1.%2").arg(cents / 100).arg(cents % 100, 2, 10, QLatin1Char('0')),
                     QStringLiteral("%1.%2")
                         .arg(cents * 6 / 1000)
                         .arg((cents * 6 / 10) % 100, 2, 10, QLatin1Char('0')),
                     QStringLiteral("20%1-%2-%3")
                         .arg(18 + rng.Below(7))
                         .arg(Two(1 + rng.Below(12)))
                         .arg(Two(1 + rng.Below(28))),
                     QStringLiteral("%1 KG").arg(double(1 + rng.Below(5000)) / 100.0, 0, 'f', 2),
                     QStringLiteral("S%1").arg(100 + rng.Below(900)),
                     QStringLiteral("%1-%2-%3")
                         .arg(QChar(u'A' + rng.Below(8)))
                         .arg(Two(1 + rng.Below(40)))
                         .arg(1 + rng.Below(6))});
            }
            // The table looked up for this is the user field table of maker 0 alone.
            if (p.maker == 0 && rng.Percent(20)) {
                static const char *const colours[] = {"RED", "GREEN", "BLACK", "GREY", "YELLOW"};
                Add(tOwnSpecial, {maker, p.number, QStringLiteral("R%1").arg(Two(1 + rng.Below(30))),
                                  QString::fromLatin1(colours[rng.Below(5)])});
            }
        }
    }

    // ---- assemblies ----

    void BuildAssemblies() {
        // One part in twelve is an assembly, but at least 24 are. For 6000 parts that is 500
        // assemblies and 5500 plain parts: 8 top levels, 108 main groups, 247 on level 3 and 137
        // on level 4. Level 3 takes what the percentages leave, so the counts add up to the total.
        const qint64 total = qMax<qint64>(24, parts / 12);
        plainParts = parts - total;
        const int topCount = int(qMax<qint64>(3, total / 60));
        const int rest = int(total) - topCount;
        const int groups = qMax(topCount, rest * 22 / 100);
        const int level4 = rest * 28 / 100;
        const int level3 = rest - groups - level4;

        // Sequence counters per maker, as assembly numbers run separately for each.
        std::array<int, kMakers> made{};
        // Returns an index rather than a reference, since the next append may move the list.
        auto make = [&](int maker, int level, int top) {
            Assembly a;
            a.maker = maker;
            a.seq = made[std::size_t(maker)]++;
            a.number = AssemblyNumber(maker, a.seq);
            a.level = level;
            a.top = top;
            assemblies.append(a);
            return int(assemblies.size()) - 1;
        };

        // the last top level is an engine that is sold alone and also built into the first machine
        static const int kMachineOrder[] = {0, 1, 2, 3, 4, 5, 7};
        constexpr int kEngine = 6;
        for (int t = 0; t < topCount; ++t) {
            // The top levels are made first, so assembly t is top level t; a.top therefore serves
            // both as a position in tops and as an assembly index.
            const int i = make(t % kMakers, 1, t);
            Assembly &a = assemblies[i];
            a.descCode = machineBase + (t == topCount - 1 ? kEngine : kMachineOrder[t % 7]);
            // The code of the entry added on the next lines, so nothing may be added to the
            // dictionary in between. The first three names are BR200, HT210 and KE220; Models
            // builds the same text again and has to follow any change.
            a.specCode = int(dict.size()) + 1;
            AddDictNeutral(QStringLiteral("%1%2")
                               .arg(QString::fromLatin1(kManufacturers[a.maker].modelPrefix))
                               .arg(200 + 10 * t),
                           "S");
            tops.append(i);
        }
        QList<int> groupIdx, level3Idx;
        // Dealt out in turn. There are at least as many groups as top levels, so none of the
        // machines stays without one. A child takes the maker and the top of its parent, which
        // keeps a branch within one maker.
        for (int j = 0; j < groups; ++j) {
            const int parent = tops[j % topCount];
            const int i = make(assemblies[parent].maker, 2, assemblies[parent].top);
            assemblies[i].descCode = groupBase + j % int(GroupNames().size());
            assemblies[parent].children.append(i);
            groupIdx.append(i);
        }
        for (int k = 0; k < level3; ++k) {
            const int parent = groupIdx[k % groups];
            const int i = make(assemblies[parent].maker, 3, assemblies[parent].top);
            assemblies[parent].children.append(i);
            level3Idx.append(i);
        }
        for (int k = 0; k < level4; ++k) {
            // Steps of 7 spread the children over the level 3 assemblies instead of filling the
            // first ones in turn; qMax guards the modulo.
            const int parent = level3Idx[(k * 7) % qMax(1, level3)];
            const int i = make(assemblies[parent].maker, 4, assemblies[parent].top);
            assemblies[parent].children.append(i);
        }
        // Shared sub-assemblies: some are used again under a second parent of the same maker and level.
        for (int i = 0; i < assemblies.size(); ++i) {
            Assembly &a = assemblies[i];
            if (a.level < 3 || i % 9 != 4)
                continue;
            // Looks for a second parent in steps of 13 and gives up quietly after at most 1999
            // tries. The parent must be exactly one level higher, so no cycle can arise, and must
            // not have the child already, so no parts list names it twice for this reason.
            for (int step = 1; step < qMin<qsizetype>(assemblies.size(), 2000); ++step) {
                const int p = int((i + step * 13) % assemblies.size());
                const Assembly &other = assemblies[p];
                if (other.level == a.level - 1 && other.maker == a.maker && !other.children.contains(i)) {
                    assemblies[p].children.append(i);
                    break;
                }
            }
        }
        // Gives the engine a parent, by which EmitAssembly recognises it as kind "B".
        if (topCount >= 3)
            assemblies[tops.first()].children.append(tops.last());
        // Must follow the last change to the children, or shared assemblies would go unnoticed.
        for (const Assembly &a : assemblies)
            for (int c : a.children)
                ++assemblies[c].parentCount;
        int shared = 0;
        // The first, fifth, ninth and so on of the shared ones. The engine is left out by its
        // level.
        for (Assembly &a : assemblies)
            if (a.level > 1 && a.parentCount > 1)
                a.ownKind = shared++ % 4 == 0;

        for (int i = 0; i < assemblies.size(); ++i) {
            Assembly &a = assemblies[i];
            Rng rng = EntityRng(kAssemblyKind, i);
            // Levels 1 and 2 already have their names from the loops above.
            if (a.level >= 3)
                a.descCode = assemblyBase + rng.Below(int(AssemblyNames().size()));
            // spread by index, so that even the small fixture has every kind
            if (a.level > 1 && i % 8 == 5) {
                // An assembly has either no variants or at least two; later code reads variants[1]
                // on the strength of that.
                a.variants = {QStringLiteral("A"), QStringLiteral("B")};
                if (rng.Percent(30))
                    a.variants.append(QStringLiteral("C"));
            }
            if (i % 10 == 7)
                a.localRemarks = 1 + rng.Below(3);
        }

        // Pools of plain parts by maker, and each machine maker's pool sliced over its assemblies.
        qint64 start = 0;
        // With 5500 plain parts the pools hold 1760, 1540, 1375 and 825.
        for (int m = 0; m < 4; ++m) {
            poolStart[std::size_t(m)] = start;
            poolSize[std::size_t(m)] =
                m == 3 ? plainParts - start : plainParts * kManufacturers[m].poolPercent / 100;
            start += poolSize[std::size_t(m)];
        }
        // A few assemblies are large (twenty times the share of the others), as the main assemblies
        // of real catalogues with their hundreds of lines.
        for (int m = 0; m < kMakers; ++m) {
            // Cannot be zero, as each machine maker has at least one top level and a weight is at
            // least 1.
            qint64 weights = 0;
            for (int i = 0; i < assemblies.size(); ++i)
                if (assemblies[i].maker == m)
                    weights += SliceWeight(i);
            qint64 j = 0;
            for (int i = 0; i < assemblies.size(); ++i) {
                Assembly &a = assemblies[i];
                if (a.maker != m)
                    continue;
                // The upper end uses the same formula as the lower end of the next slice, so the
                // slices cover the pool without gap or overlap despite the rounding. A pool of 100
                // with three equal weights is cut at 33 and 66. Multiplying before dividing is
                // what keeps the fractions.
                a.poolLo = poolStart[std::size_t(m)] + poolSize[std::size_t(m)] * j / weights;
                j += SliceWeight(i);
                a.poolHi = poolStart[std::size_t(m)] + poolSize[std::size_t(m)] * j / weights;
            }
        }
    }

    // Assemblies 17, 84, 151 and so on. PageCount uses the same test to give them three pages.
    static int SliceWeight(int index) { return index % 67 == 17 ? 20 : 1; }

    // One in four of the shared sub-assemblies, from the first, is a major component catalogued on its
    // own.
    bool SharedComponent(int index) const { return assemblies[index].ownKind; }

    // Drawing pages of an assembly: most have one, every tenth two, every twentieth and the large
    // ones three.
    static int PageCount(int index, int items) {
        // Not more pages than items, so a page is not left without balloons, and not more than two
        // digits can number. An assembly without items still gets one page.
        const int pages = index % 20 == 8 || SliceWeight(index) > 1 ? 3 : index % 10 == 3 ? 2 : 1;
        return qBound(1, qMin(pages, items), 99);
    }

    // An assembly of three pages mixes kinds, as a real catalogue's drawings were scanned or drawn at
    // different times: its second page is a TIFF, its third a DXF.
    static DemoPageKind PageKind(int page, int pages) {
        if (pages != 3)
            return DemoPageKind::BySequence;
        return page == 2 ? DemoPageKind::Tiff : page == 3 ? DemoPageKind::Dxf : DemoPageKind::BySequence;
    }

    // A parts list line before it is written. Lines are collected first because they are created
    // by origin but must be written in key order.
    struct Line {
        QString item, pos, pos2, variant;
        QString childMaker, childNumber, childVariant;
        bool isAssembly = false;
        int childAssembly = -1;
        int textCode = 0; // a text line: no part, its text in DSPEC
        QString qty;
        QString itemSet;
    };

    // A few part lines list a part that is not fitted in the assembly (NOTINASSY); chosen without the
    // line's random stream, so that every other column stays as it was.
    static bool NotInAssembly(int index, int n, const Line &l) {
        return l.textCode == 0 && !l.isAssembly && l.itemSet.isEmpty() && (index * 7 + n) % 23 == 4;
    }

    // Each top level owns 10000 serial numbers: top 0 starts at 10000000 and top 3 at 10030000.
    // The limits used elsewhere are multiples of 2500 within that range, so those of different
    // machines do not overlap.
    qint64 SerialBase(int top) const { return 10000000LL + qint64(top) * 10000; }

    QString Models(int top, Rng &rng) const {
        // Gives "BR200" or "BR200,BR200S" for the first top level. The name must match the one
        // BuildAssemblies put in the dictionary.
        const Assembly &t = assemblies[tops[top]];
        const QString base = QStringLiteral("%1%2")
                                 .arg(QString::fromLatin1(kManufacturers[t.maker].modelPrefix))
                                 .arg(200 + 10 * top);
        return rng.Percent(50) ? base : base + QLatin1Char(',') + base + QLatin1Char('S');
    }

    // Writes one assembly with all its rows: its own records, the parts list, drawing pages,
    // notes, manual links, change log and serial ranges. The choices share one stream in that
    // order, so a draw added early changes what follows, except for the columns drawn from a
    // line's own stream.
    void EmitAssembly(int index) {
        const Assembly &a = assemblies[index];
        const QString maker = Maker(a.maker);
        Rng rng = EntityRng(kAssemblyKind, index + 0x40000000LL);
        const bool isTop = a.level == 1;
        // Top levels "T"; a top level also built into another machine "B"; a few shared major
        // components catalogued on their own "L"; every other sub-assembly no kind.
        const QString kind = isTop ? (a.parentCount ? QStringLiteral("B") : QStringLiteral("T"))
                             : SharedComponent(index) ? QStringLiteral("L")
                                                      : kEmpty;
        const QString interno =
            rng.Percent(50) ? QStringLiteral("A%1-%2").arg(a.maker).arg(a.seq + 1, 5, 10, QLatin1Char('0'))
                            : kEmpty;

        // Revisions (SER) and local remarks (REM).
        QVariant ser = kNull, rem = kNull;
        if (!a.variants.isEmpty()) {
            QList<PackedRevision> revisions;
            const qint64 base = SerialBase(a.top);
            // For top 0 the first variant reads "Up to serial number 10002499", the second "From
            // serial number 10002500" and the third starts at 10005000. The drawing of the second
            // variant uses the same limit.
            for (int v = 0; v < a.variants.size(); ++v)
                revisions.append(
                    {a.variants[v].toLatin1(),
                     v == 0 ? QStringLiteral("Up to serial number %1").arg(Serial(base + 2499))
                            : QStringLiteral("From serial number %1").arg(Serial(base + 2500 * v))});
            ser = PackRevisions(revisions);
        }
        if (a.localRemarks) {
            QList<PackedRemark> remarks;
            const auto texts = LocalRemarks();
            // Remarks are numbered from 1 to localRemarks, and the lines below draw their remark
            // number from the same range, so each number has its text.
            for (int r = 0; r < a.localRemarks; ++r) {
                PackedRemark pr{QByteArray::number(r + 1), {}};
                for (int l = 0; l < kLanguages; ++l)
                    pr.texts.append(TermText(texts[std::size_t((index + r) % int(texts.size()))],
                                             vocabulary[std::size_t(l)]));
                remarks.append(pr);
            }
            rem = PackRemarks(remarks, 5);
        }
        Add(tSse, {maker, a.number, Code5(a.descCode), a.specCode ? Code5(a.specCode) : kEmpty, interno, kind,
                   Flag(false), Flag(!a.variants.isEmpty()), Flag(a.localRemarks > 0), Flag(false),
                   Flag(false), ser, rem, kNull, kNull});
        if (isTop)
            Add(tProduct, {maker, a.number, Code5(a.descCode), a.specCode ? Code5(a.specCode) : kEmpty,
                           interno, QStringLiteral("EU")});
        // An assembly is a part as well and can be a line in another parts list. The index 9 used
        // below counts PartRow's columns from 0 and is the one after the hidden flag.
        QVariantList partRow = PartRow(maker, a.number, a.descCode, a.specCode, interno, kEmpty, true, false,
                                       DemoAssemblyTextLanguages(index, kLanguages), QStringLiteral("0000"),
                                       QStringLiteral("PCE"), index);
        // An assembly with serial variants is a serial item: the viewer asks which revision to show.
        partRow[9] = Flag(!a.variants.isEmpty());
        Add(tPcs, partRow);

        // The parts list: child assemblies first, then the assembly's own parts, then standard hardware.
        QList<Line> lines;
        QList<int> missingMemberItems; // lines of a set whose first member the catalogue lacks
        // Numbers children, own parts, text lines and hardware in one run. Its final value decides
        // the number of pages and which items go on which.
        int item = 0;
        for (int c : a.children) {
            const Assembly &child = assemblies[c];
            Line l;
            l.item = Pad5(++item);
            l.childMaker = Maker(child.maker);
            l.childNumber = child.number;
            l.isAssembly = true;
            l.childAssembly = c;
            if (!child.variants.isEmpty() && rng.Percent(50))
                l.childVariant = child.variants.first();
            l.qty = QStringLiteral("1");
            lines.append(l);
        }
        for (qint64 g = a.poolLo; g < a.poolHi; ++g) {
            const PartInfo p = Part(g);
            const qint64 k = g - a.poolLo;
            Line l;
            l.item = Pad5(++item);
            l.childMaker = Maker(p.maker);
            l.childNumber = p.number;
            l.qty = QString::number(1 + (rng.Percent(20) ? rng.Below(4) : 0));
            if (p.isSet == QLatin1String("T") && rng.Percent(30))
                l.itemSet = Two(1);
            // Only plain lines are noted: with variants or a set number on the line, the balloon
            // keeps its usual hotspot.
            if (MissingFirstMember(g, p) && a.variants.isEmpty() && l.itemSet.isEmpty())
                missingMemberItems.append(item);
            // In an assembly with variants the first two parts get fixed rolls, 0 for an item
            // group and 25 for an item of the variants only. Even a small catalogue can then show
            // both cases.
            const int roll = a.variants.isEmpty() ? rng.Below(100)
                             : k == 0             ? 0
                             : k == 1             ? 25
                                                  : rng.Below(100);
            if (!a.variants.isEmpty() && roll < 25) {
                // an item group: the generic line and a line for a later serial variant
                lines.append(l);
                // The generic line is already in the list; l is now changed into its second line,
                // which the append after the branches adds. The other branches work the same way.
                l.variant = a.variants[1];
                // The variant gets the next part in the maker's pool, so the two lines of the
                // group name different parts unless the pool holds only one.
                l.childNumber = Part(PoolPart(a.maker, g - poolStart[std::size_t(a.maker)] + 1)).number;
                l.itemSet.clear();
            } else if (!a.variants.isEmpty() && roll < 30) {
                // an item that exists only in the variants, with no generic line
                l.variant = a.variants[0];
                // The same item for the first and the second variant, each with a part of its own.
                lines.append(l);
                l.variant = a.variants[1];
                l.childNumber = Part(PoolPart(a.maker, g - poolStart[std::size_t(a.maker)] + 2)).number;
            } else if (roll < 36) {
                // A second position "A" under the same item, with another part.
                lines.append(l);
                l.pos = QStringLiteral("A");
                l.childNumber = Part(PoolPart(a.maker, g - poolStart[std::size_t(a.maker)] + 3)).number;
            } else if (roll < 38) {
                // The same part again under a second position.
                lines.append(l);
                l.pos2 = QStringLiteral("1");
            }
            lines.append(l);
            // The text line takes an item number of its own and is counted when the items are
            // divided over the pages.
            if (rng.Percent(3)) {
                Line text;
                text.item = Pad5(++item);
                text.textCode = lineTextBase + rng.Below(int(LineTexts().size()));
                lines.append(text);
            }
        }
        // Standard hardware every assembly might use: a few parts of the hardware pool are used
        // thousands of times in a large catalogue, the first the most.
        if (poolSize[kHardware] >= kCommonHardware && rng.Percent(60)) {
            // Walks down the weights 16, 15, 14 and so on. Rolls 0 to 15 pick part 0, 16 to 30
            // part 1, and 135 the last one. The size test above keeps the pick within the hardware
            // pool.
            int pick = 0, roll = rng.Below(kCommonWeights);
            while (roll >= kCommonHardware - pick) {
                roll -= kCommonHardware - pick;
                ++pick;
            }
            const PartInfo p = Part(poolStart[kHardware] + pick);
            Line l;
            l.item = Pad5(++item);
            l.childMaker = Maker(p.maker);
            l.childNumber = p.number;
            l.qty = QString::number(2 * (1 + rng.Below(4)));
            lines.append(l);
        }
        const int hardware = 2 + rng.Below(3);
        // The pool size is tested before the modulo in the body, which would otherwise divide by
        // zero.
        for (int h = 0; h < hardware && poolSize[kHardware] > 0; ++h) {
            const PartInfo p = Part(poolStart[kHardware] + hardwareCursor++ % poolSize[kHardware]);
            Line l;
            l.item = Pad5(++item);
            l.childMaker = Maker(p.maker);
            l.childNumber = p.number;
            l.qty = QString::number(2 * (1 + rng.Below(4)));
            lines.append(l);
        }

        // Lines are written in key order: item, position, second position, serial variant.
        std::stable_sort(lines.begin(), lines.end(), [](const Line &x, const Line &y) {
            // An empty text sorts before any other, so the generic line comes ahead of its
            // variants and positions. The resulting order also fixes n below, which seeds each
            // line's stream.
            return std::tie(x.item, x.pos, x.pos2, x.variant) < std::tie(y.item, y.pos, y.pos2, y.variant);
        });

        const qint64 serialBase = SerialBase(a.top);
        for (int n = 0; n < lines.size(); ++n) {
            const Line &l = lines[n];
            // With up to 4096 lines in an assembly no two lines get the same seed.
            Rng lr = EntityRng(kLineKind, qint64(index) * 4096 + n);
            const bool text = l.textCode != 0;
            const bool applicability = !text && lr.Percent(5);
            QString from, to, models;
            if (applicability) {
                // Shape 0 has only a lower limit, shape 1 only an upper one and shape 2 both. For
                // top 0, a cut of 2 and shape 2 give 10005000 to 10007499.
                const int cut = 1 + lr.Below(3);
                const int shape = lr.Below(3);
                if (shape != 1)
                    from = Serial(serialBase + 2500 * cut);
                if (shape != 0)
                    to = Serial(serialBase + 2500 * (cut + 1) - 1);
                if (lr.Percent(40))
                    models = Models(a.top, lr);
            }
            // The letters A to D are the global remarks that EmitManufacturers writes for each
            // maker.
            const QString grem = !text && lr.Percent(5) ? QString(QChar(u'A' + lr.Below(4))) : kEmpty;
            const QString lrem = !text && a.localRemarks && lr.Percent(20)
                                     ? QString::number(1 + lr.Below(a.localRemarks))
                                     : kEmpty;
            QString factRef, assyRef;
            if (!text && lr.Percent(2)) {
                // The offset runs from 1 to the number of assemblies less one, so the reference
                // cannot point back to this assembly.
                const Assembly &ref =
                    assemblies[(index + 1 + lr.Below(int(assemblies.size()) - 1)) % assemblies.size()];
                factRef = Maker(ref.maker);
                assyRef = ref.number;
            }
            const QString rnote =
                !text && lr.Percent(3) ? QString::fromLatin1(kLineNotes[lr.Below(4)]) : kEmpty;
            // A text line has no part, quantity or limits; its dictionary code goes into the
            // packed description instead.
            Add(tPcsSse, {maker,
                          a.number,
                          kEmpty,
                          l.item,
                          l.pos,
                          l.pos2,
                          l.variant,
                          l.childMaker,
                          l.childNumber,
                          l.childVariant,
                          Flag(l.isAssembly),
                          text ? kEmpty : l.qty,
                          l.itemSet,
                          grem,
                          lrem,
                          Flag(false),
                          Flag(false),
                          Flag(NotInAssembly(index, n, l)),
                          kEmpty,
                          kEmpty,
                          Flag(applicability),
                          text ? QVariant(PackLinkDescription(Code5(l.textCode), kEmpty)) : kNull,
                          applicability ? QVariant(PackApplicability(from, to, models)) : kNull,
                          kEmpty,
                          factRef,
                          assyRef,
                          rnote});
            // A child assembly is repeated under the same key in a table of its own, and the block
            // after it repeats the limits of a line in plain columns next to their packed form.
            if (l.isAssembly)
                Add(tSseSse, {maker, a.number, kEmpty, l.item, l.pos, l.pos2, l.variant, l.childMaker,
                              l.childNumber, l.childVariant, Flag(false), Flag(false), Flag(applicability)});
            if (applicability)
                Add(tAssyPartSn,
                    {maker, a.number, kEmpty, l.item, l.pos, l.pos2, l.variant, from, to, models});
        }

        // Drawing pages, numbered with two digits: the items split evenly over them; a variant may
        // have its own first page.
        const int pages = PageCount(index, item);
        auto drawing = [&](int page, const QString &variant) {
            // Counts pages, not drawings, so two pages that share a drawing can still differ in
            // redlines and annotations.
            ++pageSeq;
            QList<int> pageItems; // the items of this page have balloons on its drawing
            // Ten items on three pages give 1 to 3, 4 to 6 and 7 to 10. Each range starts right
            // after the end of the one before, so no item is lost or doubled.
            for (int k = item * (page - 1) / pages + 1; k <= item * page / pages; ++k)
                pageItems.append(k);
            const DrawingRef pic = DrawingFor(index, a.maker, pageItems, variant, PageKind(page, pages));
            QString from, to, models;
            // The page of a variant has a lower limit in any case, equal to the start of the
            // second revision; of the others four in a hundred are limited.
            if (!variant.isEmpty() || rng.Percent(4)) {
                from = variant.isEmpty() ? Serial(serialBase + 5000) : Serial(serialBase + 2500);
                models = rng.Percent(50) ? Models(a.top, rng) : kEmpty;
            }
            const auto blob = [](const QByteArray &v) { return v.isEmpty() ? QVariant() : QVariant(v); };
            // Works on a copy for this page. The hotspots in pic may serve other pages whose sets
            // are complete.
            const QByteArray hot = SetMemberHotspots(pic.hot, pageItems, missingMemberItems);
            const QByteArray red = DemoRedline(pageSeq, Pad5(pageItems.value(0)),
                                               maker + QLatin1Char('\t') + a.number, ManualFile(a.maker, 1));
            Add(tSseDraw, {maker, a.number, kEmpty, Two(page), kEmpty, variant, Maker(pic.maker), pic.drawNo,
                           kEmpty, blob(hot), blob(red), kNull, from, to, models});
            // A catalogue without the annotation table has -1 here and simply gets no annotations.
            if (const QByteArray notes = DemoAnnotations(pageSeq); !notes.isEmpty() && tAnnot >= 0)
                Add(tAnnot, {maker, a.number, kEmpty, Two(page), kEmpty, variant, notes, kNull});
        };
        // The page of the second variant has the same page number as the generic first page and
        // differs in the variant column. Each index with index % 40 == 5 also has index % 8 == 5,
        // the rule that gave out the variants.
        for (int page = 1; page <= pages; ++page) {
            drawing(page, kEmpty);
            if (page == 1 && a.variants.size() > 1 && index % 40 == 5)
                drawing(page, a.variants[1]);
        }

        if (noteCount && index % 20 == 3) {
            // The numbers stay within 1 to noteCount, the range that EmitNotesAndManuals writes.
            const int notes = 1 + rng.Below(2);
            for (int k = 1; k <= notes; ++k)
                Add(tSseNote, {maker, a.number, Two(k),
                               QStringLiteral("N%1").arg(1 + rng.Below(noteCount), 4, 10, QLatin1Char('0'))});
        }
        if (isTop || rng.Percent(10)) {
            // Manuals 1 to 3 exist for each machine maker, so the code refers to a row of the
            // manual master table. The link is written twice, once by that code and once by the
            // file name and its kind.
            const int manual = 1 + rng.Below(3);
            const QString code = QStringLiteral("SM%1").arg(Two(manual));
            const QString topic = QStringLiteral("CHAPTER %1.%2").arg(1 + rng.Below(9)).arg(1 + rng.Below(9));
            const bool limited = rng.Percent(30);
            Add(tServLink, {maker, a.number, kEmpty, kEmpty, maker, code, topic,
                            limited ? Serial(serialBase + 2500) : kEmpty, kEmpty,
                            limited && rng.Percent(50) ? Models(a.top, rng) : kEmpty});
            Add(tServDb,
                {maker, a.number, kEmpty, kEmpty, ManualFile(a.maker, manual), topic,
                 QString::number(DemoManualKind(manual)), QStringLiteral("SERVICE MANUAL %1").arg(manual)});
        }
        if (index % 10 == 2) {
            static const char *const who[] = {"J. HALVORSEN", "M. KLEIN", "S. DUBOIS", "T. WRIGHT"};
            static const char *const what[] = {"NEW PART NUMBER FOR SEAL KIT",
                                               "ITEM ADDED FOR EXPORT VERSION", "QUANTITY CORRECTED",
                                               "DRAWING UPDATED"};
            const int notes = 1 + rng.Below(3);
            for (int k = 1; k <= notes; ++k) {
                // Hides the writer pointer w inside the loop; Add is a separate method and still
                // uses the pointer. The title and the long text take the same entry.
                const int w = rng.Below(4);
                Add(tModifLog, {maker, a.number, QStringLiteral("%1").arg(k, 5, 10, QLatin1Char('0')),
                                QStringLiteral("20%1-%2-%3")
                                    .arg(19 + k)
                                    .arg(Two(1 + rng.Below(12)))
                                    .arg(Two(1 + rng.Below(28))),
                                QString::fromLatin1(what[w]), QString::fromLatin1(who[rng.Below(4)]),
                                PackedAnsi(QStringLiteral("%1.\r\nApplies from the next production batch.")
                                               .arg(QString::fromLatin1(what[w]))),
                                QStringLiteral("A")});
            }
        }
        // Serial-number ranges: every top level, some main groups, and each main group with revisions
        // one range per revision, so that the serial search can find an assembly with revisions.
        if (isTop || (a.level == 2 && (rng.Percent(20) || !a.variants.isEmpty()))) {
            // Consecutive blocks of 2500 serial numbers, matching the revision limits above. A
            // main group without variants still gets one.
            const int ranges = isTop ? 2 + rng.Below(2) : qMax(1, int(a.variants.size()));
            for (int r = 0; r < ranges; ++r)
                Add(tSearchSn,
                    {maker, a.number, Serial(serialBase + 2500 * r), Serial(serialBase + 2500 * (r + 1) - 1),
                     rng.Percent(50) ? QStringLiteral("RN%1").arg(1000 + a.seq * 10 + r) : kEmpty});
        }
    }

    // The balloon of a set's line on the page names the set's first member ("@01") when the catalogue
    // lacks that member.
    static QByteArray SetMemberHotspots(const QByteArray &hot, const QList<int> &pageItems,
                                        const QList<int> &items) {
        // Most pages show no such set, and their bytes are returned as they are without being
        // decoded.
        bool any = false;
        for (int k : items)
            any = any || pageItems.contains(k);
        if (!any || hot.isEmpty())
            return hot;
        HotspotParse parsed = ParseHotspots(hot);
        // Kind 0, the area of the part itself, is left alone, and so is a hotspot that already has
        // an extra. The key is padded, so it is trimmed before being compared as a number.
        for (Hotspot &h : parsed.hotspots)
            if (h.kind != 0 && !h.hasExtra && items.contains(h.key.trimmed().toInt())) {
                h.extra = QStringLiteral("@01");
                h.hasExtra = true;
            }
        // When the parser refuses the data, the original is kept instead of encoding a partial
        // result.
        return parsed.refused ? hot : EncodeHotspots(parsed.hotspots);
    }

    static QString ManualFile(int maker, int manual) {
        return DemoManualFile(QString::fromLatin1(kManufacturers[maker].code), manual);
    }

    // ---- the small tables ----

    void EmitManufacturers() {
        const auto texts = GlobalRemarks();
        for (int m = 0; m < 4; ++m) {
            const Manufacturer &mf = kManufacturers[m];
            QList<PackedRemark> remarks;
            // The keys A to D are what the lines draw as their global remark. Starting at text m
            // gives each maker a different order of the same texts.
            for (int r = 0; r < 4; ++r) {
                PackedRemark pr{QByteArray(1, char('A' + r)), {}};
                for (int l = 0; l < kLanguages; ++l)
                    pr.texts.append(TermText(texts[std::size_t((m + r) % int(texts.size()))],
                                             vocabulary[std::size_t(l)]));
                remarks.append(pr);
            }
            Add(tFact, {Maker(m), QString::fromUtf8(mf.name), QString::fromLatin1(mf.picture),
                        QString::fromLatin1(mf.alias), Flag(true), PackRemarks(remarks, 1)});
        }
    }

    void EmitDictionary() {
        // The layout may end in a binary column, which is filled with NULL so that the row has as
        // many values as the table has columns.
        const bool memo = tables[tDict].columns.last().type == ColumnType::Binary;
        // Writes codes from 1 in list order, the same rule by which AddDict handed them out.
        for (int i = 0; i < dict.size() && ok; ++i) {
            QVariantList row = {Code5(i + 1)};
            for (const QString &t : dict[i].texts)
                row.append(t);
            row.append(dict[i].type);
            if (memo)
                row.append(kNull);
            Add(tDict, row);
        }
    }

    void EmitNotesAndManuals() {
        static const char *const notes[] = {"TIGHTENING TORQUES", "HYDRAULIC DIAGRAM", "WIRING DIAGRAM",
                                            "LUBRICATION CHART", "SAFETY DECALS"};
        // The same numbering as the references in EmitAssembly; the five titles repeat in turn.
        for (int n = 1; n <= noteCount; ++n)
            Add(tNotes, {QStringLiteral("N%1").arg(n, 4, 10, QLatin1Char('0')),
                         QString::fromLatin1(notes[(n - 1) % 5]), QStringLiteral("T"),
                         QStringLiteral("N%1.DGN").arg(n, 4, 10, QLatin1Char('0')), DemoNotePages(n, parts)});
        static const char *const manuals[] = {"WORKSHOP MANUAL", "OPERATOR'S MANUAL", "SERVICE BULLETINS"};
        for (int m = 0; m < kMakers; ++m)
            for (int k = 1; k <= 3; ++k)
                Add(tServMaster,
                    {Maker(m), QStringLiteral("SM%1").arg(Two(k)), QString::fromLatin1(manuals[k - 1]),
                     QStringLiteral("EDITION %1").arg(2018 + k), ManualFile(m, k),
                     QString::number(DemoManualKind(k))});
        // Without a folder only the table rows are written. A failure here is only a warning: it
        // does not touch ok, so the catalogue itself still counts as generated.
        if (!DemoManualFolder().isEmpty()) {
            QStringList makers;
            for (int m = 0; m < kMakers; ++m)
                makers.append(Maker(m));
            if (!WriteDemoManuals(DemoManualFolder(), makers))
                qWarning("mkcatalogue: the service manuals could not be written");
        }
    }

    void EmitClients() {
        // Twice the number of top levels within 5 to 40; 8 top levels give 16 clients.
        const int clients = qBound(5, int(tops.size()) * 2, 40);
        for (int c = 0; c < clients; ++c) {
            Rng rng = EntityRng(kClientKind, c);
            // Name and city are taken with the same index and so belong together. The number after
            // the name tells repeats apart: client 6 is again the first name, with a 2.
            const auto &city = kCities[c % 6];
            const QString code = QStringLiteral("C%1").arg(c + 1, 4, 10, QLatin1Char('0'));
            Add(tClient,
                {code, QStringLiteral("%1 %2").arg(QString::fromUtf8(kClientNames[c % 6])).arg(c / 6 + 1),
                 QStringLiteral("%1 Industrivegen").arg(1 + rng.Below(120)), kEmpty,
                 QString::fromUtf8(city[0]), QString::fromUtf8(city[2]),
                 QStringLiteral("%1").arg(1000 + rng.Below(9000)), QString::fromLatin1(city[1])});
            const int owned = 1 + rng.Below(3);
            for (int k = 1; k <= owned; ++k) {
                // Owned machines are three top levels apart, wrapping at the end. The row holds
                // the description as text, in the first language slot, not as a dictionary code.
                const Assembly &t = assemblies[tops[(c + k * 3) % tops.size()]];
                Add(tClientTop, {code, Pad5(k), Maker(t.maker), t.number, QString::number(1 + rng.Below(3)),
                                 dict[t.descCode - 1].texts[0]});
            }
        }
    }

    void EmitSettings() {
        Add(tPelIni, {QStringLiteral("CATALOGUE"), QStringLiteral("Pelmora sample catalogue")});
        // The numbers actually used, after the constructor has replaced an unsuitable list.
        QStringList numbers;
        for (int n : languageNumbers)
            numbers << QString::number(n);
        Add(tPelIni, {QStringLiteral("LANGUAGES"), numbers.join(QLatin1Char(','))});
        Add(tPelIni, {QStringLiteral("PARTS"), QString::number(parts)});
    }
};

// A list that does not hold exactly three numbers is replaced by 0, 1, 2 without a message.
CatalogueGenerator::CatalogueGenerator(qint64 parts, SqlDialect dialect, const QList<int> &languages)
    : d(std::make_unique<Impl>()) {
    d->parts = parts;
    d->dialect = dialect;
    d->languageNumbers = languages.size() == kLanguages ? languages : QList<int>{0, 1, 2};
    d->vocabulary = VocabularyColumns(d->languageNumbers);
    CatalogueShape shape;
    shape.dialect = dialect;
    shape.languages = d->languageNumbers;
    d->tables = CatalogueTables(shape);
    // Appended before the numbers are looked up, so it gets its number like the standard tables.
    d->tables.append(UserFieldTable(QStringLiteral("BRVKSPEC"),
                                    {{QStringLiteral("BIN"), ColumnType::Text, 10, false},
                                     {QStringLiteral("COLOUR"), ColumnType::Text, 10, false}}));
    Impl &i = *d;
    i.tPcs = i.TableNo("PCS");
    i.tPcsSse = i.TableNo("PCSSSE");
    i.tSseSse = i.TableNo("SSESSE");
    i.tSse = i.TableNo("SSE");
    i.tProduct = i.TableNo("PRODUCT");
    i.tDrawing = i.TableNo("DRAWING");
    i.tSseDraw = i.TableNo("SSEDRAW");
    i.tAnnot = i.TableNo("ANNOT");
    i.tNotes = i.TableNo("NOTES");
    i.tSseNote = i.TableNo("SSENOTE");
    i.tFact = i.TableNo("FACT");
    i.tDict = i.TableNo("DICT");
    i.tSets = i.TableNo("SETS");
    i.tXref = i.TableNo("XREF");
    i.tSpecial = i.TableNo("SPECIAL");
    i.tOwnSpecial = i.TableNo("BRVKSPEC");
    i.tInterno = i.TableNo("INTERNO");
    i.tSearchSn = i.TableNo("SEARCHSN");
    i.tServDb = i.TableNo("SERVDB");
    i.tServMaster = i.TableNo("SERV_MASTER");
    i.tServLink = i.TableNo("SERV_LINK");
    i.tClient = i.TableNo("CLIENT");
    i.tClientTop = i.TableNo("CLIENT_TOP");
    i.tModifLog = i.TableNo("ASSYMODIFLOG");
    i.tRecom = i.TableNo("RECOMPARTS");
    i.tAssyPartSn = i.TableNo("ASSYPARTSN");
    i.tPelIni = i.TableNo("PELINI");
}

// Defined here, where Impl is complete, as deleting it through the pointer requires.
CatalogueGenerator::~CatalogueGenerator() = default;

// The numbers given to CatalogueWriter::Add are positions in this list.
QList<TableDef> CatalogueGenerator::Tables() const {
    return d->tables;
}

// Can be called again on the same object: lists, counters and drawing caches are reset, and sizes
// and pools are computed anew. Returns false as soon as one row could not be added.
bool CatalogueGenerator::Generate(CatalogueWriter &writer) {
    Impl &i = *d;
    i.w = &writer;
    i.ok = true;
    i.dict.clear();
    i.assemblies.clear();
    i.tops.clear();
    i.hardwareCursor = 0;
    i.drawingSeq = 0;
    i.pageSeq = 0;
    i.drawings.clear();
    i.pictures.clear();
    // Must come before the assemblies, which take their description codes from its bases.
    i.BuildDictionary();
    i.BuildAssemblies();
    // One note per 50 assemblies, within 5 to 200; 500 assemblies give 10.
    i.noteCount = qBound(5, int(i.assemblies.size() / 50), 200);
    i.EmitManufacturers();
    // Only now is the dictionary complete, because BuildAssemblies adds the model names.
    i.EmitDictionary();
    i.EmitParts();
    for (int a = 0; a < i.assemblies.size() && i.ok; ++a)
        i.EmitAssembly(a);
    i.EmitNotesAndManuals();
    i.EmitClients();
    i.EmitSettings();
    return i.ok;
}
