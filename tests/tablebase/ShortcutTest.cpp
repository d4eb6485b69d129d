// White's move preparation asking the loopback tablebase service: the mate in time reported with its move in
// front, castling (never listed) and unlisted moves kept, failed and pending answers changing nothing.
#include <gtest/gtest.h>

#include <set>

#include "bench/BenchPosition.h"
#include "core/PlyStack.h"
#include "platform/System.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseLookup.h"
#include "tests/tablebase/TablebaseTestServer.h"
#include "tests/tablebase/TablebaseTestSupport.h"

namespace {

// Runs White's move preparation on a king and rook ending with castling available, and compares
// the moves it keeps with the full list generated before. Prepare does this on a new position each
// time, so what carries over between calls is the tablebase cache, the engine settings and the
// server's mode and counter. A test therefore sets the mode and clears the cache before it
// prepares, and reads the request count afterwards.
const char* kCastling = "4k3/8/8/8/8/8/8/4K2R w K - 0 1";

class TablebaseShortcutService : public TTablebaseFolderTest {
protected:
    void SetUp() override
    {
        // The port file lies in the working directory, which the base fixture changes; GetPort
        // keeps the first value it reads, so this call must come before the base SetUp.
        TTablebaseTestServer::GetPort();
        TTablebaseFolderTest::SetUp();
        TTablebaseTestServer::UseForTablebase();
        // Has to follow UseForTablebase, so that the client connects to the loopback target just
        // set.
        ReconnectLiChessClient();
        TTablebaseTestServer::SetMode("normal");
        m_Levels = EngineSettings.LichessLevels.load();
        EngineSettings.LichessLevels = 1;
    }
    void TearDown() override
    {
        EngineSettings.LichessLevels = m_Levels;
        TTablebaseTestServer::SetMode("normal");
        TTablebaseFolderTest::TearDown();
    }

    struct TPrepared {
        std::vector<std::string> Searched;  // the searched prefix, in order
        std::multiset<std::string> All;     // the list before
        i32 Proved = 0;
    };
    static TPrepared Prepare(int plies)
    {
        TBenchPosition position;
        std::string error;
        EXPECT_TRUE(position.SetUp(kCastling, plies, error)) << error;
        TChessboard& b = position.Root();
        b.Heur = 0;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(b, moves);
        TPrepared out;
        // Taken before the preparation, which works in the same array and leaves the moves to
        // search in its first kept places.
        for (int i = 0; i < n; ++i) out.All.insert(LongAlgebraic(moves[i]));
        const u8 kept = PrepareWhiteMoveList(b, n, moves, &out.Proved, nullptr, false, nullptr);
        for (int i = 0; i < kept; ++i) out.Searched.push_back(LongAlgebraic(moves[i]));
        return out;
    }
    static bool Has(const std::vector<std::string>& list, const char* move)
    {
        return std::find(list.begin(), list.end(), move) != list.end();
    }

    i16 m_Levels = 1;
};

TEST_F(TablebaseShortcutService, MateInTimeIsReportedAndCastlingStays)
{
    const TPrepared p = Prepare(13);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
    EXPECT_EQ(p.Proved, 1);
    ASSERT_FALSE(p.Searched.empty());
    EXPECT_EQ(p.Searched[0], "h1h7");
    EXPECT_TRUE(Has(p.Searched, "e1g1")) << "castling is never listed and never dropped";
    EXPECT_FALSE(Has(p.Searched, "h1h8")) << "a drawn move goes";
    EXPECT_FALSE(Has(p.Searched, "e1d1"));
    EXPECT_TRUE(Has(p.Searched, "h1h2")) << "an unlisted move stays";
    // A second preparation of the position reads the cache: no new request.
    Prepare(13);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 1);
}

TEST_F(TablebaseShortcutService, FailedAndPendingAnswersChangeNothing)
{
    for (const char* mode : {"status500", "garbage", "truncated"}) {
        // A failed answer leaves its position pending in the cache, so without clearing it the
        // next mode would never be asked.
        ClearTablebaseCache();
        TTablebaseTestServer::SetMode(mode);
        const TPrepared p = Prepare(13);
        EXPECT_EQ(p.Proved, 0) << mode;
        // Compared as multisets, so the preparation may reorder the moves but not lose, add or
        // duplicate one.
        EXPECT_EQ(std::multiset<std::string>(p.Searched.begin(), p.Searched.end()), p.All) << mode;
    }
    TTablebaseTestServer::SetMode("normal");
    ClearTablebaseCache();
    {
        TBenchPosition position;
        std::string error;
        ASSERT_TRUE(position.SetUp(kCastling, 13, error)) << error;
        // Claims the key as a starting request would, but sends nothing, so the position stays
        // pending. Prepare sets up the same position and therefore meets this entry.
        ASSERT_TRUE(GetTablebaseCache().ClaimForRequest(MakeTablebaseKey(position.Root())));
    }
    const TPrepared pending = Prepare(13);
    EXPECT_EQ(pending.Proved, 0);
    EXPECT_EQ(std::multiset<std::string>(pending.Searched.begin(), pending.Searched.end()), pending.All);
    EXPECT_EQ(TTablebaseTestServer::GetRequestCount(), 0) << "a pending position is not asked again";
}

}  // namespace
