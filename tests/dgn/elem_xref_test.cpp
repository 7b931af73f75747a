// Reference attachments between small files written by the library itself: where the attached file is
// found (whatever the letter case Windows writers left in the stored name), how it is placed, scaled
// and clipped, shared between attachments, and which of its models is shown.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/dgnfile_impl.h"
#include "dgn/internal/struct_impl.h"
#include "dgn/misc_stg.h"
#include "tests/dgn/elem_recording_device.h"

#include <gtest/gtest.h>

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QTemporaryDir>

#include <cstring>
#include <ostream>

using namespace dgn;

namespace {

CDgnFile *Impl(IDgnFile *f) {
    return static_cast<CDgnFile *>(f->GetImpl());
}

void AddLine(IDgnFile *f, unsigned model, double x1, double y1, double x2, double y2) {
    ILine2 *line = ILine2::Make(f, 1, model);
    *line->GetGeometry() = {{x1, y1}, {x2, y2}};
    line->Update();
}

// A 2D file holding one line from (100, 200) to (300, 200) in model 0, saved at `path`.
void WriteBorder(const QString &path, double uorScale = 0) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->New(path, false));
    AddLine(f, 0, 100, 200, 300, 200);
    // The header keeps its own units when the scale is zero; a positive scale goes into the saved
    // file, where the unit-ratio test needs it.
    if (uorScale > 0)
        Impl(f)->ModelHeader(0)->SetDbl(228, uorScale);
    ASSERT_TRUE(f->SaveAs(path));
    f->Release();
}

// Offsets count from the start of the record, while GetData begins 36 bytes in: offset 292 is byte
// 256 of the data. The offset must be at least 36. The copy goes through memcpy since the address
// need not be aligned for a double.
void SetDouble(IXRef *x, int offset, double v) {
    std::memcpy(const_cast<quint8 *>(x->GetData()) + offset - 36, &v, 8);
}

class Attachments : public ::testing::Test {
protected:
    void SetUp() override {
        DgnTkInit(97, false);
        ASSERT_TRUE(dir.isValid());
        QDir(dir.path()).mkpath("sheets");
        QDir(dir.path()).mkpath("Refs");
        QDir(dir.path()).mkpath("alt");
        sheet = IDgnFile::Make();
        ASSERT_TRUE(sheet->New(Path("sheets/Sheet.dgn"), false));
        // Relative names are looked up from the sheet's own folder, so the sheet is saved in a
        // subfolder before anything is attached.
        ASSERT_TRUE(sheet->SaveAs(Path("sheets/Sheet.dgn")));
    }
    void TearDown() override {
        // The alternate folder is set for the library and not for one file, so it is cleared here
        // before the next test looks for attachments.
        SetAltXRefPath("");
        sheet->Release();
        DgnTkEnd();
        EndFonts();
    }
    QString Path(const char *name) const { return QDir(dir.path()).filePath(name); }
    // An attachment of the sheet at scale 1, otherwise as Make leaves it.
    IXRef *Attach(const char *stored) {
        IXRef *x = IXRef::Make(sheet, 1, 0);
        x->SetFileName(stored);
        SetDouble(x, 292, 1.0);
        return x;
    }
    QTemporaryDir dir;
    IDgnFile *sheet = nullptr;
};

struct WhereCase {
    const char *name;
    const char *stored;  // the name the attachment keeps
    const char *onDisk;  // where the attached file lies, from the temporary folder; null: nowhere
    const char *altPath; // the alternate folder, from the temporary folder
};

void PrintTo(const WhereCase &c, std::ostream *os) {
    *os << c.name;
}

class AttachedFileLookup : public Attachments, public ::testing::WithParamInterface<WhereCase> {};

TEST_P(AttachedFileLookup, FindsTheFileWhateverTheCase) {
    const WhereCase &c = GetParam();
    if (c.onDisk)
        WriteBorder(Path(c.onDisk));
    if (c.altPath)
        SetAltXRefPath(Path(c.altPath).toLocal8Bit().constData());
    IXRef *x = Attach(c.stored);
    IDgnFile *attached = x->GetAttachedFile();
    // A name found nowhere gives null. The test ends here, as there is no file to compare or draw;
    // TearDown still runs.
    if (!c.onDisk) {
        EXPECT_EQ(attached, nullptr);
        return;
    }
    ASSERT_NE(attached, nullptr);
    // QFileInfo compares the places and not the spelling, so sheets/../Refs/Border.dgn equals
    // Refs/Border.dgn.
    EXPECT_EQ(QFileInfo(attached->GetFileName()), QFileInfo(Path(c.onDisk)));
    ElemRecordingDevice device;
    x->Draw(nullptr, &device);
    EXPECT_EQ(device.calls, std::vector<std::string>{"Line 2@100,200"});
}

INSTANTIATE_TEST_SUITE_P(
    Places, AttachedFileLookup,
    ::testing::Values(WhereCase{"BesideTheParent", "C:\\Drawings\\Border.DGN", "sheets/Border.DGN", nullptr},
                      WhereCase{"BesideTheParentOtherCase", "C:\\Drawings\\BORDER.dgn", "sheets/Border.DGN",
                                nullptr},
                      WhereCase{"RelativeToTheParent", "..\\refs\\BORDER.DGN", "Refs/Border.dgn", nullptr},
                      WhereCase{"AlternateFolder", "X:\\gone\\border.dgn", "alt/BORDER.DGN", "ALT/"},
                      WhereCase{"NameWithoutExtension", "X:\\gone\\Border", "sheets/border.DGN", nullptr},
                      WhereCase{"Nowhere", "X:\\gone\\Missing.dgn", nullptr, "alt/"}),
    [](const auto &info) { return std::string(info.param.name); });

TEST_F(Attachments, PlacesRotatesScalesAndClips) {
    WriteBorder(Path("sheets/Border.dgn"));
    IXRef *x = Attach("Border.dgn");
    // (100, 200) is the reference origin; it lands at (1000, 2000); a quarter turn; scale 2.
    SetDouble(x, 172, 100);
    SetDouble(x, 180, 200);
    SetDouble(x, 196, 1000);
    SetDouble(x, 204, 2000);
    // Row by row, this sends (x, y) to (-y, x). The nine doubles fill bytes 220 to 291, right up
    // to the scale at 292.
    const double turn[9] = {0, -1, 0, 1, 0, 0, 0, 0, 1};
    for (int i = 0; i < 9; ++i)
        SetDouble(x, 220 + 8 * i, turn[i]);
    SetDouble(x, 292, 2.0);
    INList2 *clip = x->GetClip();
    clip->SetCount(3);
    clip->SetPoint(0, 0, 0);
    clip->SetPoint(1, 500, 0);
    clip->SetPoint(2, 0, 500);
    x->Update();

    ElemRecordingDevice device;
    x->Draw(nullptr, &device);
    // (300, 200) - origin = (200, 0), turned to (0, 200), doubled to (0, 400), moved to (1000, 2400).
    ASSERT_EQ(device.calls,
              std::vector<std::string>({"ResetPolygons", "Clip", "Line 2@1000,2000", "ClearClip"}));
    // The clip ring is only moved to where the origin lands: (500, 0) becomes (1500, 2000),
    // neither turned nor doubled as the line is.
    EXPECT_EQ(device.vertices, std::vector<std::string>({"ring", "1000,2000", "1500,2000", "1000,2500"}));
    // A fresh device has nothing of the first drawing on its stack, so a popped 0 shows that this
    // Draw took back what it pushed.
    ElemRecordingDevice end;
    x->Draw(nullptr, &end);
    EXPECT_EQ(end.GetTMStack()->Pop(), 0) << "the placement is popped";
}

// With the unit-ratio bit the attachment is also scaled by the ratio of the two files' storage units.
TEST_F(Attachments, UnitRatioBitScalesByTheStorageUnits) {
    const double sheetUors = sheet->GetUorPerStorage(0);
    // The border has ten times the sheet's units in each storage unit, so the ratio is 1/10 and
    // (100, 200) is drawn at (10, 20).
    WriteBorder(Path("sheets/Border.dgn"), sheetUors * 10);
    for (bool ratio : {false, true}) {
        IXRef *x = Attach("Border.dgn");
        quint32 flags;
        std::memcpy(&flags, x->GetData() + 64 - 36, 4);
        // The bit is set or cleared outright, so neither case depends on what Make put in the
        // flags.
        flags = ratio ? flags | 0x2000 : flags & ~0x2000u;
        std::memcpy(const_cast<quint8 *>(x->GetData()) + 64 - 36, &flags, 4);
        ElemRecordingDevice device;
        x->Draw(nullptr, &device);
        EXPECT_EQ(device.calls, std::vector<std::string>{ratio ? "Line 2@10,20" : "Line 2@100,200"}) << ratio;
        delete x;
    }
}

TEST_F(Attachments, TwoAttachmentsShareOneFile) {
    WriteBorder(Path("sheets/Border.dgn"));
    IXRef *first = Attach("BORDER.DGN");
    IXRef *second = Attach("border.dgn");
    IDgnFile *a = first->GetAttachedFile();
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(second->GetAttachedFile(), a);
    delete first;
    // The names differ in letter case but lead to one open file. Deleting the first attachment
    // must leave it open for the second; the pointer is compared again before it is used.
    ASSERT_EQ(second->GetAttachedFile(), a);
    EXPECT_TRUE(a->IsLoaded());
    ElemRecordingDevice device;
    second->Draw(nullptr, &device);
    EXPECT_EQ(device.calls, std::vector<std::string>{"Line 2@100,200"});
}

// A model name stored with the Unicode marker reads as its text, and an attachment naming it shows
// that model, not model 0.
TEST_F(Attachments, ModelNamedWithTheUnicodeMarker) {
    IDgnFile *f = IDgnFile::Make();
    ASSERT_TRUE(f->New(Path("sheets/Plans.dgn"), false));
    // Model 0 gets a different line, so that showing the wrong model would give 1,2 in place of
    // 100,200.
    AddLine(f, 0, 1, 2, 3, 4);
    const int model = f->AddModel(false);
    ASSERT_GT(model, 0);
    AddLine(f, unsigned(model), 100, 200, 300, 200);
    // The length 4 is given because the marker holds a zero byte, at which a plain C string would
    // end. The letters after it take one byte each.
    const QByteArray marked = QByteArray("\xFF\xFE\x01\x00", 4) + "Ground Floor";
    Impl(f)->ModelHeader(model)->Linkages()->SetString(1, marked.constData(), int(marked.size()));
    // After this other marker each letter takes two bytes, low byte first: Roof comes to 2 + 8 =
    // 10 bytes.
    QByteArray wide("\xFF\xFD", 2);
    for (char c : QByteArray("Roof"))
        wide += QByteArray(1, c) + QByteArray(1, '\0');
    Impl(f)->ModelHeader(0)->Linkages()->SetString(1, wide.constData(), int(wide.size()));
    EXPECT_EQ(f->GetModelName(model), QByteArray("Ground Floor"));
    EXPECT_EQ(f->GetModelName(0), QByteArray("Roof"));
    ASSERT_TRUE(f->SaveAs(Path("sheets/Plans.dgn")));
    f->Release();

    IXRef *x = Attach("Plans.dgn");
    x->GetModelName()->Append(marked.constData(), unsigned(marked.size()));
    x->Update();
    ASSERT_TRUE(sheet->SaveAs(Path("sheets/Sheet.dgn")));

    // Opened as a second file beside the sheet, so the model name comes from what was written to
    // disk.
    IDgnFile *again = IDgnFile::Make();
    ASSERT_TRUE(again->Open(Path("sheets/Sheet.dgn")));
    IXRef *read = nullptr;
    // The enumerator belongs to the caller and is deleted after the loop; the record found belongs
    // to the file and is used only until that is released.
    IEnumRecords *e = again->MakeEnum(nullptr);
    while (IRecord *r = e->Next())
        if (r->GetType() == 100)
            read = static_cast<IXRef *>(r);
    delete e;
    ASSERT_NE(read, nullptr);
    EXPECT_STREQ(read->GetModelName()->GetText(), "Ground Floor");
    ElemRecordingDevice device;
    read->Draw(nullptr, &device);
    EXPECT_EQ(device.calls, std::vector<std::string>{"Line 2@100,200"});
    again->Release();
}

} // namespace
