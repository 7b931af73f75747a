// Records, facades and linkage bytes carved from shared blocks: lifetimes across files and threads.
#include "dgnfile_helpers.h"

#include "dgn/internal/record_pool.h"

#include <algorithm>
#include <cstdint>
#include <thread>
#include <vector>

using namespace dgn;
using dgntest::Toolkit;

namespace {

const QString kOutside = QStringLiteral(PELMORA_OUTSIDE_DATA);

// Pieces of many sizes stay apart, keep what was written into them and are aligned for any type;
// the blocks they came from go back once every piece is free.
TEST(RecordPool, PiecesAreDistinctAlignedAndGiveTheirBlocksBack) {
    const std::size_t before = pool::LiveBlocks();
    std::vector<std::pair<unsigned char *, std::size_t>> pieces;
    for (std::size_t i = 0; i < 3000; ++i) {
        const std::size_t size = (i * 37) % 700 + (i % 50 == 0 ? 9000 : 0);
        auto *p = static_cast<unsigned char *>(pool::Allocate(size));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % alignof(std::max_align_t), 0u);
        std::fill(p, p + size, static_cast<unsigned char>(i));
        pieces.emplace_back(p, size);
    }
    EXPECT_GT(pool::LiveBlocks(), before);
    for (std::size_t i = 0; i < pieces.size(); ++i) {
        const auto [p, size] = pieces[i];
        for (std::size_t k = 0; k < size; ++k)
            ASSERT_EQ(p[k], static_cast<unsigned char>(i)) << "piece " << i << " byte " << k;
        pool::Free(p);
    }
    pool::Free(nullptr);
    // Empty blocks are kept for reuse: new pieces come from them and no new block is taken.
    const std::size_t kept = pool::LiveBlocks();
    std::vector<void *> again;
    for (int i = 0; i < 3000; ++i)
        again.push_back(pool::Allocate(200));
    EXPECT_EQ(pool::LiveBlocks(), kept);
    for (void *p : again)
        pool::Free(p);
}

// Threads making and freeing pieces at once, each freeing some of another's, under a thread-safe toolkit.
TEST(RecordPool, ThreadsShareThePool) {
    ASSERT_TRUE(DgnTkInit(97, true));
    constexpr int kThreads = 4, kPieces = 20000;
    std::vector<std::vector<int *>> made(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int i = 0; i < kPieces; ++i) {
                auto *p = static_cast<int *>(pool::Allocate(sizeof(int) * 8));
                p[0] = t;
                p[7] = i;
                if (i % 2)
                    pool::Free(p);
                else
                    made[std::size_t(t)].push_back(p);
            }
        });
    for (auto &t : threads)
        t.join();
    threads.clear();
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&made, t] {
            for (int *p : made[std::size_t((t + 1) % kThreads)]) {
                EXPECT_EQ(p[0], (t + 1) % kThreads);
                pool::Free(p);
            }
        });
    for (auto &t : threads)
        t.join();
    DgnTkEnd();
}

// Records taken out of their file's range outlive the file: their blocks stay until they go, and
// they no longer look at the file (a model header and a graphic element with linkages).
TEST_F(Toolkit, RecordsMovedOutOfAFileOutliveIt) {
    IDgnFile *file = IDgnFile::Make();
    ASSERT_TRUE(file->Open(kOutside + "/dgn8/Sample.dgn"));
    const std::vector<IRecord *> records = dgntest::Records(file, false);
    ASSERT_GT(records.size(), 1000u);
    IRecord *header = nullptr, *graphic = nullptr;
    for (IRecord *r : records) {
        if (r->GetImpl()->EndMarker())
            continue;
        if (!header && r->GetType() == 66 && r->GetLevel() == 32)
            header = r;
        if (!graphic && r->IsGraphic() && r->GetLinkages()->GetRawSize() > 0)
            graphic = r;
    }
    ASSERT_NE(header, nullptr);
    ASSERT_NE(graphic, nullptr);
    auto bytes = [](IRecord *r) {
        return QByteArray(reinterpret_cast<const char *>(r->GetLinkages()->GetRaw()),
                          r->GetLinkages()->GetRawSize());
    };
    const QByteArray linkages = bytes(graphic);
    const unsigned type = graphic->GetType();
    header->InsertBefore(nullptr); // to the head of the list, before the file
    graphic->InsertBefore(nullptr);
    file->Release();

    EXPECT_EQ(graphic->GetType(), type);
    EXPECT_EQ(bytes(graphic), linkages);
    delete graphic;
    delete header;
}

// Linkage bytes added from the list's own bytes while the list grows and shrinks.
TEST_F(Toolkit, LinkagesCopiedFromTheirOwnBytes) {
    IDgnFile *file = IDgnFile::Make();
    IEntity *line = ILine2::Make(file, 1, 0);
    ILinkageList *list = line->GetLinkages();
    ASSERT_TRUE(list->SetString(1, "first text"));
    for (int i = 0; i < 6; ++i)
        ASSERT_TRUE(list->Add(list->GetRaw())); // a copy of the first linkage, the room growing
    EXPECT_EQ(list->Count(), 7);
    QByteArray text;
    ASSERT_TRUE(list->GetString(1, &text));
    EXPECT_EQ(text, QByteArray("first text"));
    list->SetRaw(list->GetRaw() + 24, list->GetRawSize() - 24); // from its own middle
    EXPECT_EQ(list->Count(), 6);
    ASSERT_TRUE(list->Remove(list->GetRaw()));
    EXPECT_EQ(list->Count(), 5);
    ASSERT_TRUE(list->GetString(1, &text));
    EXPECT_EQ(text, QByteArray("first text"));
    file->Release();
}

} // namespace
