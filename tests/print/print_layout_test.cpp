// Print layouts: the defaults, the ".vly" bytes, and reading that is bounded and keeps what it read.
#include "print/layout_archive.h"
#include "print/print_layout.h"
#include "tests/print/print_test_support.h"

#include "platform/message_box.h"

#include <QFile>

#include <random>

namespace {

QByteArray Hex(const char *text) {
    return QByteArray::fromHex(QByteArray(text).replace(' ', ""));
}

// Builds a fresh layout on each call, so a test may alter its copy freely. The two flags turn on
// the manufacturer code and internal number columns, which are off here unless asked for.
PrintLayoutData DefaultLayout(const CatalogueFields &cat = {}, bool pfn = false, bool pi = false) {
    PrintLayoutData l;
    PrintLayoutOptions o;
    o.PrintManufacturerCode = pfn;
    o.PrintInternalNumber = pi;
    SetDefaultPrintLayout(l, o, cat);
    return l;
}

// A user column entry as the file holds it.
void WriteEntry(LayoutArchiveWriter &out, const QString &name, float left, const QString &caption,
                bool captions = true) {
    // The order of these writes is the entry's format: a number, the field name, the left edge, a
    // second real, the alignment, the caption and the font. The reader takes them in the same
    // order, so moving one line shifts everything after it.
    out.WriteInt(1);
    out.WriteText(name);
    out.WriteReal(left);
    out.WriteReal(50);
    out.WriteText(QStringLiteral("C"));
    if (captions)
        out.WriteText(caption);
    SerializeLogFont(out, DefaultLogFont());
}

// The default file's standard part (items 1 to 18) with N set to `entries`, then the entries.
QByteArray FileWithEntries(int entries, const std::function<void(LayoutArchiveWriter &)> &writeEntries) {
    PrintLayoutData l = DefaultLayout();
    QByteArray bytes = WriteLayoutBytes(l, {});
    // The entries take the trailer's place and no new trailer is added; the reader accepts a file
    // that ends right after its last item.
    bytes.chop(4); // the trailer
    // The count sits at byte 8, after the four bytes of version text and the four of Units. It is
    // set apart from what writeEntries produces, so a test can announce two entries and supply
    // one.
    const qint32 n = entries;
    bytes.replace(8, 4, reinterpret_cast<const char *>(&n), 4);
    LayoutArchiveWriter out;
    writeEntries(out);
    return bytes + out.Bytes();
}

// Offset of the captions in a file written from the defaults: items 1 to 16.
constexpr int kCaptionsOffset = 168;

TEST(PrintLayout, DefaultFileBytes) {
    PrintLayoutData l = DefaultLayout();
    const QByteArray bytes = WriteLayoutBytes(l, {});
    // The start of the file is pinned byte for byte because other tests patch it by position: the
    // version digits at bytes 1 to 3, the entry count at 8 and the line height at 12.
    EXPECT_EQ(bytes.left(30).toHex(' '),
              Hex("03 32 2E 30 02 00 00 00 00 00 00 00 00 00 18 42 01 00 00 00 01 52 00 00 16 43 00 00 B4 42")
                  .toHex(' '));
    EXPECT_EQ(bytes.right(4), Hex("03 0A 0A 0A"));
    // Reading from the fixed offset must yield the first caption. If an item before the captions
    // changes size, this fails, and the offset that the version 1.0 test cuts at has to change
    // too.
    const QByteArray tail = bytes.mid(kCaptionsOffset);
    LayoutArchiveReader captions(tail);
    QString first;
    ASSERT_TRUE(captions.ReadText(first));
    EXPECT_EQ(first, "Ref.");

    PrintLayoutData back = DefaultLayout();
    // Both fields are spoiled first, so the byte comparison below holds only if reading really
    // replaces them.
    back.LineHeight = 1;
    back.Reference.Caption = "x";
    ASSERT_EQ(ReadLayoutBytes(bytes, back, {}).status, LayoutReadResult::Ok);
    EXPECT_EQ(WriteLayoutBytes(back, {}), bytes);
    EXPECT_EQ(back.Reference.Caption, "Ref.");
}

TEST(PrintLayout, DefaultLeftEdgesFollowTheOptions) {
    // Turning on the manufacturer code moves the part number from 300 to 420, and the columns
    // after it by the same 120. The internal number adds its width of 325 to what follows it, so
    // Quantity goes from 815 to 1260, which is 120 + 325.
    struct Case {
        bool pfn, pi;
        std::array<float, 8> lefts;
    } cases[] = {{true, true, {150, 270, 420, 750, 905, 1260, 1440, 2170}},
                 {false, false, {150, 270, 300, 630, 785, 815, 995, 1725}}};
    for (const Case &c : cases) {
        const PrintLayoutData l = DefaultLayout({}, c.pfn, c.pi);
        const std::array<float, 8> lefts = {l.Reference.Left,   l.ManufacturerCode.Left, l.PartNumber.Left,
                                            l.RemarksCode.Left, l.InternalNumber.Left,   l.Quantity.Left,
                                            l.Description.Left, l.Specification.Left};
        EXPECT_EQ(lefts, c.lefts) << c.pfn;
        EXPECT_EQ(l.ManufacturerCode.Shown, c.pfn ? 1 : 0);
        EXPECT_EQ(l.InternalNumber.Width, c.pi ? 325.f : 0.f);
    }
    PrintLayoutOptions o;
    // Without a separate specification column the layout asks for the text to be appended instead.
    // The catalogue's two fields fill slots 0 and 1 in their own order, and slot 2 is left without
    // a name.
    o.SeparateSpecification = false;
    PrintLayoutData l;
    SetDefaultPrintLayout(l, o, UserFieldCatalogue({"Colour", "Size"}));
    EXPECT_EQ(l.AppendSpecification, 1);
    EXPECT_EQ(l.UserColumns[1].FieldName, "Size");
    EXPECT_EQ(l.UserColumns[1].Align, "L");
    EXPECT_EQ(l.UserColumns[2].FieldName, "");
    EXPECT_EQ(l.RemarksDescription.Font, DefaultLogFont());
}

TEST(PrintLayout, CaptionsInFourLanguages) {
    // The caption is picked by a base number for the column and a language number: by these texts
    // 0 gives English, 1 French, 2 Spanish and 3 German.
    struct Case {
        int base, language;
        const char *text;
    } cases[] = {{2000, 1, "Réf."},       {2000, 3, "Bez."},        {2100, 2, "No de pieza"},
                 {2150, 3, "Hausnummer"}, {2250, 2, "Designación"}, {2350, 3, "Rem."},
                 {2400, 2, "Type"},       {2450, 1, "TypeM"},       {2300, 0, "Specification"}};
    for (const Case &c : cases)
        EXPECT_EQ(LayoutCaption(c.base, c.language), QString::fromUtf8(c.text))
            << c.base << "+" << c.language;
    PrintLayoutOptions o;
    // The language set in the options must reach the captions that the defaults fill in, here the
    // German one for Quantity.
    o.LanguageNumber = 3;
    PrintLayoutData l;
    SetDefaultPrintLayout(l, o, {});
    EXPECT_EQ(l.Quantity.Caption, "Menge");
}

TEST(PrintLayout, VersionOneKeepsTheCaptionsAndSavesAsTwo) {
    PrintLayoutData source = DefaultLayout();
    source.LineHeight = 44;
    QByteArray bytes = WriteLayoutBytes(source, {});
    // A version 1.0 file is made from a 2.0 file by cutting out the block of ten captions. They
    // are encoded again here, in file order, to learn how many bytes that block takes.
    LayoutArchiveWriter captions;
    for (const char *c : {"Ref.", "Manuf.", "Part Number", "Int. No", "Qty", "Description", "Specification",
                          "Rem.", "Type", "MType"})
        captions.WriteText(QString::fromLatin1(c));
    // Checks that the block really lies at the offset before it is removed; otherwise the cut
    // would damage other items and the test would fail for a misleading reason.
    ASSERT_EQ(bytes.mid(kCaptionsOffset, captions.Bytes().size()), captions.Bytes());
    bytes.remove(kCaptionsOffset, captions.Bytes().size());
    // Byte 0 holds the length of the version text, so byte 1 is its first digit and "2.0" becomes
    // "1.0".
    bytes[1] = '1';

    PrintLayoutData l = DefaultLayout();
    // The old file has no captions to offer, so the one already in the layout must come through
    // the read, while LineHeight is taken from the file.
    l.Quantity.Caption = "Before";
    ASSERT_EQ(ReadLayoutBytes(bytes, l, {}).status, LayoutReadResult::Ok);
    EXPECT_EQ(l.Version, "1.0");
    EXPECT_EQ(l.LineHeight, 44);
    EXPECT_EQ(l.Quantity.Caption, "Before");
    const QByteArray saved = WriteLayoutBytes(l, {});
    // Saving writes 2.0 although the layout in memory still says 1.0, and the captions go out with
    // it, so the next read gets "Before" from the file itself.
    EXPECT_EQ(saved.mid(1, 3), "2.0");
    PrintLayoutData again = DefaultLayout();
    ASSERT_EQ(ReadLayoutBytes(saved, again, {}).status, LayoutReadResult::Ok);
    EXPECT_EQ(again.Quantity.Caption, "Before");
}

TEST(PrintLayout, TruncatedFilesStopWithEndOfFileAndKeepWhatWasRead) {
    PrintLayoutData source = DefaultLayout();
    // Both values differ from the defaults of 2 and 38, so each cut shows whether the field was
    // already read.
    source.Units = 1;
    source.LineHeight = 50;
    const QByteArray bytes = WriteLayoutBytes(source, {});
    // Each cut that ends before the last item is complete must fail with end of file. The last
    // four bytes are left out of the loop because a file lacking them still reads as Ok, as the
    // check after it shows.
    for (qsizetype n = 0; n < bytes.size() - 4; ++n) {
        PrintLayoutData l = DefaultLayout();
        const LayoutReadResult r = ReadLayoutBytes(bytes.left(n), l, {});
        ASSERT_EQ(r.status, LayoutReadResult::ArchiveError) << n;
        ASSERT_EQ(r.error, ArchiveEndOfFile) << n;
        // Units fills bytes 4 to 7, so 7 bytes leave the default 2 and 8 bytes give 1. LineHeight
        // likewise needs 16 bytes: at 15 it is still 38.
        EXPECT_EQ(l.Units, n >= 8 ? 1 : 2) << n;
        EXPECT_EQ(l.LineHeight, n >= 16 ? 50.f : 38.f) << n;
    }
    PrintLayoutData l;
    EXPECT_EQ(ReadLayoutBytes(bytes.left(bytes.size() - 4), l, {}).status, LayoutReadResult::Ok)
        << "the trailer is never read";
}

using PrintLayoutFile = PrintTest;

TEST_F(PrintLayoutFile, ReadingAFileShowsItsMessages) {
    // The explicit lengths 4 and 29 keep the zero bytes, at which a plain string literal would
    // otherwise end. The length byte stands in a literal of its own because a hex escape takes in
    // the digits that follow it. The last case gives an alignment of eight letters, which the
    // reader refuses as too long.
    struct Case {
        const char *name;
        QByteArray bytes;
        QString message;
    } cases[] = {
        {"empty", {}, "Error: 3\nError: Reached end of file while reading an object."},
        {"version",
         QByteArray("\x03"
                    "3.0",
                    4) +
             QByteArray(40, '\0'),
         "*** The file looks corrupted ***\nCreate a new one"},
        {"long align",
         QByteArray("\x03"
                    "2.0"
                    "\x02\0\0\0"
                    "\0\0\0\0"
                    "\0\0\x18\x42"
                    "\x01\0\0\0"
                    "\x08"
                    "LLLLLLLL",
                    29),
         "Error: 5\nError: Invalid file format."},
    };
    for (const Case &c : cases) {
        const QString path = tmp.filePath(QString::fromLatin1(c.name) + ".vly");
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(c.bytes);
        f.close();
        // The global layout is reset for each file. All three reads stop before the captions, so
        // "kept" must still be there after the failure.
        PrintLayout = DefaultLayout();
        PrintLayout.Reference.Caption = "kept";
        // The recorder has to exist before the read, because the message boxes come up inside
        // ReadLayoutFile. Comparing the whole list also catches a second box.
        MessageBoxRecorder boxes;
        EXPECT_FALSE(ReadLayoutFile(path)) << c.name;
        EXPECT_EQ(boxes.texts(), QStringList({c.message})) << c.name;
        EXPECT_EQ(PrintLayout.Reference.Caption, "kept") << c.name;
    }
    EXPECT_EQ(PrintLayout.Version, "2.0");
    // A number outside the known errors gets a general text.
    EXPECT_EQ(ArchiveErrorText(9), "Unexpected error number.");
}

TEST(PrintLayout, CorruptedVersionKeepsTheOtherFields) {
    PrintLayoutData l = DefaultLayout();
    l.LineHeight = 7;
    QByteArray bytes = WriteLayoutBytes(l, {});
    // The last version digit changes, giving "2.5". The version is stored in the layout even
    // though it is refused, but reading stops there: the file's line height of 7 never replaces
    // the default 38.
    bytes[3] = '5';
    PrintLayoutData read = DefaultLayout();
    EXPECT_EQ(ReadLayoutBytes(bytes, read, {}).status, LayoutReadResult::Corrupted);
    EXPECT_EQ(read.Version, "2.5");
    EXPECT_EQ(read.LineHeight, 38);
}

TEST(PrintLayout, UserColumnEntriesMatchTheCataloguesFieldsByName) {
    const CatalogueFields cat = UserFieldCatalogue({"F0", "F1", "F2", "F3", "F4", "F5"});
    // The fields are out of slot order, with one name between them that the catalogue lacks. This
    // shows that entries are matched by name and not by their position in the file.
    const QByteArray bytes = FileWithEntries(3, [](LayoutArchiveWriter &out) {
        WriteEntry(out, "F3", 30, "three");
        WriteEntry(out, "Gone", 99, "dropped");
        WriteEntry(out, "F1", 10, "one");
    });
    PrintLayoutData l = DefaultLayout(cat);
    // Every slot starts as shown, so a 0 afterwards means that the read cleared it and a 1 in the
    // later slots means that it was left alone.
    for (UserPrintColumn &c : l.UserColumns)
        c.Shown = 1;
    ASSERT_EQ(ReadLayoutBytes(bytes, l, cat).status, LayoutReadResult::Ok);
    std::vector<int> shown;
    for (const UserPrintColumn &c : l.UserColumns)
        shown.push_back(c.Shown);
    EXPECT_EQ(shown, std::vector<int>({0, 1, 0, 0, 0, 0, 1, 1, 1, 1}))
        << "the unknown entry cleared every field's slot; later slots keep theirs";
    // The count covers the entries that found a field, so three entries with one unknown give 2.
    EXPECT_EQ(l.UserColumnCount, 2);
    // Slot 3 was hidden again by the unknown entry after it, yet the values read for it stay: only
    // Shown was cleared.
    EXPECT_EQ(l.UserColumns[3].Left, 30);
    EXPECT_EQ(l.UserColumns[3].Caption, "three");
    EXPECT_EQ(l.UserColumns[1].Align, "C");

    // Out of order, no unknown entry: slots after the highest keep their state.
    PrintLayoutData o = DefaultLayout(cat);
    for (UserPrintColumn &c : o.UserColumns)
        c.Shown = 1;
    const QByteArray outOfOrder = FileWithEntries(2, [](LayoutArchiveWriter &out) {
        WriteEntry(out, "F3", 30, "three");
        WriteEntry(out, "F1", 10, "one");
    });
    ASSERT_EQ(ReadLayoutBytes(outOfOrder, o, cat).status, LayoutReadResult::Ok);
    shown.clear();
    for (const UserPrintColumn &c : o.UserColumns)
        shown.push_back(c.Shown);
    // F3 and F1 are shown, slots 0 and 2 below them are cleared, and slots 4 to 9 keep the 1 they
    // started with.
    EXPECT_EQ(shown, std::vector<int>({0, 1, 0, 1, 1, 1, 1, 1, 1, 1}));

    // Written back: only the shown slots of the catalogue's fields, in slot order.
    for (int i = 4; i < UserColumnSlots; ++i)
        o.UserColumns[size_t(i)].Shown = 0;
    // With slots 4 and up switched off, slots 1 and 3 are left to be written. Reading them into a
    // fresh layout must give the same two columns, though the first file had them in the other
    // order.
    PrintLayoutData again = DefaultLayout(cat);
    ASSERT_EQ(ReadLayoutBytes(WriteLayoutBytes(o, cat), again, cat).status, LayoutReadResult::Ok);
    EXPECT_EQ(o.UserColumnCount, 2);
    EXPECT_EQ(again.UserColumnCount, 2);
    EXPECT_EQ(again.UserColumns[1].Caption, "one");
    EXPECT_EQ(again.UserColumns[3].Shown, 1);
}

TEST(PrintLayout, EntriesWithoutTheTableOrBeyondTen) {
    // Two entries are announced and one is written. With no catalogue fields the reader stops at
    // the count, so the shortfall goes unnoticed and the status is Ok.
    const QByteArray bytes =
        FileWithEntries(2, [](LayoutArchiveWriter &out) { WriteEntry(out, "F0", 1, "x"); });
    PrintLayoutData l = DefaultLayout();
    ASSERT_EQ(ReadLayoutBytes(bytes, l, {}).status, LayoutReadResult::Ok);
    EXPECT_EQ(l.UserColumnCount, 2) << "no table: N as stored, nothing read";

    // There are ten slots, so a count of eleven is refused as a bad format, even though all eleven
    // entries are present and name a known field.
    const QByteArray eleven = FileWithEntries(11, [](LayoutArchiveWriter &out) {
        for (int i = 0; i < 11; ++i)
            WriteEntry(out, "F0", 1, "x");
    });
    PrintLayoutData m = DefaultLayout();
    const LayoutReadResult r = ReadLayoutBytes(eleven, m, UserFieldCatalogue({"F0"}));
    EXPECT_EQ(r.status, LayoutReadResult::ArchiveError);
    EXPECT_EQ(r.error, ArchiveBadFormat);

    // The same short file as above, now with a catalogue: the reader goes after the second entry
    // and meets the end of the file.
    const QByteArray cut =
        FileWithEntries(2, [](LayoutArchiveWriter &out) { WriteEntry(out, "F0", 1, "x"); });
    PrintLayoutData n = DefaultLayout();
    EXPECT_EQ(ReadLayoutBytes(cut, n, UserFieldCatalogue({"F0"})).error, ArchiveEndOfFile);
}

TEST(LayoutArchive, TextLengthForms) {
    // The lengths sit on both sides of each change of prefix: 254 and 255, then 65533 and 65534.
    // The last two values also differ in form from 65533, which is the longest text with a
    // three-byte prefix.
    for (int length : {0, 254, 255, 65533, 65534, 70000}) {
        LayoutArchiveWriter out;
        out.WriteText(QString(length, QLatin1Char('a')));
        const int prefix = length < 255 ? 1 : length <= 65533 ? 3 : 7;
        ASSERT_EQ(out.Bytes().size(), prefix + length) << length;
        LayoutArchiveReader in(out.Bytes());
        QString text;
        const bool ok = in.ReadText(text);
        // The writer accepts a text of any of these lengths, but the reader stops at
        // MaxArchiveText and reports a bad format instead of returning a shortened text.
        EXPECT_EQ(ok, length <= MaxArchiveText) << length;
        if (ok)
            EXPECT_EQ(text.size(), length);
        else
            EXPECT_EQ(in.Error(), ArchiveBadFormat);
    }
    // The face name follows 28 bytes of numeric fields. Its length byte says 32, one more than
    // fits beside the closing zero in a 32-character field, so the record must be refused although
    // all its bytes are there.
    const QByteArray wide = QByteArray(28, '\0') + QByteArray(1, 32) + QByteArray(32, 'A');
    LayoutArchiveReader face(wide);
    LogFontRecord font;
    EXPECT_FALSE(SerializeLogFont(face, font));
    EXPECT_EQ(face.Error(), ArchiveBadFormat) << "a face name wider than its field";
}

TEST(LogFont, RecordAndFont) {
    const LogFontRecord def = DefaultLogFont();
    EXPECT_EQ(def.FaceName(), "Arial");
    EXPECT_EQ(def.lfHeight, -11);
    EXPECT_EQ(def.lfPitchAndFamily, 0x22);
    const QFont f = FontFromLogFont(def);
    EXPECT_EQ(f.family(), "Arial");
    // A negative lfHeight gives the character height in pixels, so -11 becomes a pixel size of 11,
    // and the way back must restore the sign and the other fields.
    EXPECT_EQ(f.pixelSize(), 11);
    EXPECT_EQ(LogFontFromFont(f), def);
    LogFontRecord longName;
    // A name of 40 characters is cut to 31, which leaves element 31 for the closing zero.
    longName.SetFaceName(QString(40, QLatin1Char('x')));
    EXPECT_EQ(longName.FaceName().size(), 31);
    EXPECT_EQ(longName.lfFaceName[31], '\0');
}

// Mutated layout files never read outside their bytes (run under ASan and UBSan).
TEST(PrintLayout, MutatedCorpus) {
    const CatalogueFields cat = UserFieldCatalogue({"F0", "F1", "F2"});
    const QByteArray seed = FileWithEntries(2, [](LayoutArchiveWriter &out) {
        WriteEntry(out, "F2", 30, "two");
        WriteEntry(out, "F0", 10, "zero");
    });
    // The fixed seed repeats the same 4000 files on every run, so a failure can be reproduced.
    std::mt19937 rng(22);
    int failures = 0;
    for (int round = 0; round < 4000; ++round) {
        QByteArray bytes = seed;
        const int edits = 1 + int(rng() % 6);
        for (int e = 0; e < edits; ++e) {
            const int at = int(rng() % quint32(bytes.size()));
            switch (rng() % 4) {
            case 0:
                bytes[at] = char(rng());
                break;
            case 1:
                // A length byte of 0xFF cannot be a short text length, since those end at 254, so
                // this edit steers the reader towards the longer length forms.
                bytes[at] = char(0xFF);
                break;
            case 2:
                bytes.truncate(at);
                break;
            default:
                bytes.insert(at, char(rng()));
                break;
            }
            // Truncating at 0 empties the file, and the next edit would then take a remainder by
            // zero when choosing its position.
            if (bytes.isEmpty())
                break;
        }
        PrintLayoutData l = DefaultLayout(cat);
        if (ReadLayoutBytes(bytes, l, cat).status != LayoutReadResult::Ok)
            ++failures;
        // The limits on the alignment texts must hold whatever the status was, because a failed
        // read leaves the fields it had already taken in the layout.
        for (const UserPrintColumn &c : l.UserColumns)
            ASSERT_LE(c.Align.size(), 7);
        ASSERT_LE(l.ManufacturerType.Align.size(), 3);
    }
    // If not one file were refused, the edits would not be reaching the reader's checks and the
    // loop would prove little.
    EXPECT_GT(failures, 0);
}

} // namespace
