// Elements read, written as version 8 and read again keep their geometry, symbology and texts.
#include "dgn/dgn.h"
#include "dgn/font_registry.h"
#include "dgn/internal/elem_impl.h"
#include "tests/dgn/dgnfile_helpers.h"
#include "tests/dgn/mesh_records.h"

#include <gtest/gtest.h>

#include <QtCore/QTemporaryDir>

#include <map>
#include <string>
#include <vector>

using namespace dgn;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// The dump of every element of the classes under test, grouped by list and model, in file order.
// The element lines are kept without the flags, whose complex bits the writer sets from the
// components it finds, and without text lengths.
std::map<std::pair<int, int>, std::vector<std::string>> DumpElements(IDgnFile *file) {
    std::map<std::pair<int, int>, std::vector<std::string>> out;
    CRecord *f = file->GetImpl();
    for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
        auto *e = dynamic_cast<CGraphicElement *>(r);
        if (!e || dynamic_cast<CUnknownElement *>(r))
            continue;
        out[{e->m_list, e->m_model}].push_back(dgntest::DumpWithoutFlags(e, false));
    }
    return out;
}

class RoundTrip : public ::testing::TestWithParam<const char *> {};

TEST_P(RoundTrip, WrittenAsVersion8ReadsBackTheSame) {
    DgnTkInit(97, false);
    QTemporaryDir dir;
    const QString copy = dir.filePath("copy.dgn");
    std::map<std::pair<int, int>, std::vector<std::string>> before, after;
    {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(kOutside + "/" + GetParam()));
        const auto read = DumpElements(file);
        ASSERT_TRUE(file->SaveAs(copy));
        // Writing brings each element up to date (a version 7 tag gains the linkages naming its set);
        // what was written must read back the same.
        before = DumpElements(file);
        ASSERT_EQ(before.size(), read.size());
        file->Release();
    }
    {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->Open(copy));
        EXPECT_TRUE(file->IsV8());
        after = DumpElements(file);
        file->Release();
    }
    DgnTkEnd();
    EndFonts(); // the font registry keeps the last file's font cache until told
    ASSERT_FALSE(before.empty());
    EXPECT_EQ(after.size(), before.size());
    for (const auto &[key, dumps] : before) {
        SCOPED_TRACE(testing::Message() << "list " << key.first << " model " << key.second);
        const auto &back = after[key];
        ASSERT_EQ(back.size(), dumps.size());
        for (std::size_t i = 0; i < dumps.size(); ++i)
            ASSERT_EQ(back[i], dumps[i]) << "element " << i;
    }
}

INSTANTIATE_TEST_SUITE_P(Files, RoundTrip,
                         ::testing::Values("dgn7/smalltest.dgn", "dgn7/testDGN7.dgn", "dgn7/samp15.dgn",
                                           "dgn7/tag.dgn", "dgn8/test_dgnv8.dgn", "dgn8/Sample.dgn",
                                           "dgn8/PlaceCell.dgn", "dgn8/leader.dgn", "dgn8/tags.dgn"));

// The same for surface, solid, mesh and matrix records made by hand (the samples hold none): each
// record's dump, components included, reads back the same.
TEST(RoundTripByHand, SurfaceSolidMeshAndMatrixRecords) {
    DgnTkInit(97, false);
    QTemporaryDir dir;
    const QString path = dir.filePath("mesh.dgn");
    auto dumps = [](IDgnFile *file) {
        std::vector<std::string> out;
        CRecord *f = file->GetImpl();
        for (CRecord *r = f->NextRecord(); r && r != f->EndMarker(); r = r->NextRecord()) {
            const unsigned type = r->GetType();
            if (type != 18 && type != 19 && (type < 101 || type > 105) &&
                !(type == 3 && static_cast<CElement *>(r)->m_flags & 0x4000))
                continue;
            std::string text = std::to_string(type) + "\n";
            static_cast<CElement *>(r)->Dump([&text](const char *line) {
                if (line && std::string(line).rfind("Element id", 0) != 0)
                    text += std::string(line) + "\n";
            });
            out.push_back(text);
        }
        return out;
    };
    std::vector<std::string> before;
    {
        IDgnFile *file = IDgnFile::Make();
        ASSERT_TRUE(file->New(QString(), true));
        dgntest::AddSurfaceSolidAndMesh(file);
        ASSERT_TRUE(file->SaveAs(path));
        before = dumps(file);
        file->Release();
    }
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(path));
    const std::vector<std::string> after = dumps(file);
    file->Release();
    DgnTkEnd();
    EndFonts();
    EXPECT_EQ(before.size(), 8u) << "surface, solid, their lines, mesh header and three matrix records";
    EXPECT_EQ(after, before);
}

} // namespace
