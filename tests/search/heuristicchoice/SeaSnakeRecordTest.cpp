// The sea-snake record: its byte layout, the empty record, and the record a reset leaves in the ply stack.
#include <cstring>

#include "core/SeaSnakeRecord.h"
#include "search/heuristicchoice/SeaSnakeAnalysis.h"
#include "tests/search/BoardPredicateTestSupport.h"

namespace {

TEST(SeaSnakeRecord, EmptyRecordBytes)
{
    const TSeaSnakeRecord empty = EmptySeaSnakeRecord();
    u8 bytes[34];
    std::memcpy(bytes, &empty, sizeof bytes);
    for (int i = 0; i < 34; ++i) {
        const bool none = i <= 4 || i == 31 || i == 32;
        if (none) {
            EXPECT_EQ(bytes[i], 255) << "byte " << i;
        } else if (i < 7 || i >= 30) {
            EXPECT_EQ(bytes[i], 0) << "byte " << i;
        }
    }
    EXPECT_FALSE(empty.HasPattern());
}

TEST(SeaSnakeRecord, ResetLeavesTheEmptyRecordUnlessPreset)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -");
    TSearchState& state = b->PlyStack->SearchState;
    TSeaSnakeRecord pattern = EmptySeaSnakeRecord();
    pattern.PendulumField2 = Sq("c6");
    pattern.PendulumField1 = Sq("b5");
    state.Data.SeaSnakeRecord = pattern;
    state.Data.SeaSnakeFieldsA.Count = 3;
    ResetSearchState(state, true);
    EXPECT_FALSE(state.Data.SeaSnakeRecord.HasPattern());
    EXPECT_EQ(state.Data.SeaSnakeRecord.PinnedRookField, 255);
    EXPECT_EQ(state.Data.SeaSnakeFieldsA.Count, 0);
    // A record preset from the heuristics dialog is used unchanged.
    state.Data.SeaSnakeRecord = pattern;
    state.Data.bSeaSnakeRecordPreset = 1;
    ResetSearchState(state, true);
    EXPECT_EQ(state.Data.SeaSnakeRecord.PendulumField2, Sq("c6"));
    EXPECT_EQ(state.Data.SeaSnakeRecord.PendulumField1, Sq("b5"));
}

TEST(SeaSnakeRecord, AnalysisFindsNoPatternYet)
{
    TFenBoard b("4k3/8/8/8/8/8/8/4K3 w - -", 21);
    TSeaSnakeRecord record{};
    u8 area[138] = {};
    std::vector<TSeaSnakeRelocationEntry> relocations;
    const TSeaSnakeRecord result = AnalyseSeaSnake(*b, record, area, relocations);
    EXPECT_FALSE(result.HasPattern());
    EXPECT_EQ(std::memcmp(&result, &record, sizeof record), 0);
}

} // namespace
