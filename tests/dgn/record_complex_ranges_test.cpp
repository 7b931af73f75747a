// Complex ranges of real files after a load: every range closes inside its file, ranges
// nest, and the stored component counts match what the ranges hold.
#include "record_fake_file.h"

#include "dgn/design_file.h"

#include <QDir>

#include <memory>

using namespace dgn;

namespace {

class ComplexRangesOfSamples : public dgntest::ToolkitTest,
                               public ::testing::WithParamInterface<const char *> {};

TEST_P(ComplexRangesOfSamples, CloseInsideTheFileAndMatchTheirCounts) {
    const QString path = QStringLiteral(PELMORA_OUTSIDE_DATA "/") + QString::fromLatin1(GetParam());
    IDgnFile *face = IDgnFile::Make();
    ASSERT_NE(face, nullptr);
    ASSERT_TRUE(face->Open(path)) << qPrintable(path);
    CRecord *file = face->GetImpl();
    CRecord *fileEnd = file->EndMarker();
    ASSERT_NE(fileEnd, nullptr);

    int headers = 0;
    int depth = 0;
    std::vector<CRecord *> open; // headers whose range is still open, innermost last
    for (CRecord *r = file->NextRecord(); r != fileEnd; r = r->NextRecord()) {
        ASSERT_NE(r, nullptr) << "ran past the file's end marker";
        if (r->IsMarker()) {
            auto *m = static_cast<CMarker *>(r);
            if (m->m_kind == MarkerKind_ComplexEnd) {
                ASSERT_FALSE(open.empty()) << "an end marker without an open range";
                EXPECT_EQ(m->m_owner, open.back()) << "ranges nest";
                open.pop_back();
                --depth;
            }
            continue;
        }
        if (r->EndMarker()) {
            ++headers;
            ++depth;
            open.push_back(r);
            // Graphic headers come with their count from the file, which covers nested
            // components too; structures the reader builds count their direct components.
            auto *header = static_cast<CElement *>(r);
            const qint32 stored = header->ComponentCount();
            header->CountComponents();
            if (header->m_flags & ElementFlag_Graphics) {
                EXPECT_EQ(header->ComponentCount(), stored) << "type " << r->GetType();
            } else {
                EXPECT_GE(header->ComponentCount(), stored) << "type " << r->GetType();
            }
        } else {
            EXPECT_EQ(r->ComponentCount(), 0) << "a count without a range was cleared, type " << r->GetType();
        }
    }
    EXPECT_TRUE(open.empty());
    EXPECT_EQ(depth, 0);
    EXPECT_GT(headers, 0);

    // The enumerator with components returns every element of the file once.
    std::unique_ptr<IEnumRecords> e(face->MakeEnum(nullptr));
    e->IncludeComponents();
    int walked = 0;
    while (e->Next())
        ++walked;
    int listed = 0;
    for (CRecord *r = file->NextRecord(); r != fileEnd; r = r->NextRecord())
        listed += r->IsMarker() ? 0 : 1;
    EXPECT_EQ(walked, listed);
    e.reset();
    delete face;
    EXPECT_TRUE(ListRecords(true).empty()) << "the file takes its records with it";
}

INSTANTIATE_TEST_SUITE_P(Files, ComplexRangesOfSamples,
                         ::testing::Values("dgn7/samp15.dgn", "dgn7/testDGN7.dgn", "dgn7/tag.dgn",
                                           "dgn7/smalltest.dgn", "dgn8/PlaceCell.dgn", "dgn8/Sample.dgn"),
                         [](const auto &info) {
                             std::string n = info.param;
                             for (char &c : n)
                                 if (!isalnum(static_cast<unsigned char>(c)))
                                     c = '_';
                             return n;
                         });

} // namespace
