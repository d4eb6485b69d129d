// Quick trial searches of the heuristic choice: a short iterative-deepening search under a trial Heur
// word. A trial passes when that search proves a mate under the trial's heuristics at every depth it runs,
// from the first to the trial's own (or White mates in one), i.e. the heuristics do not cut away what White
// needs; the first depth that proves nothing fails it (the reason beside PassesQuickTrialSearch, the
// deepening's end beside FindMateByIterativeDeepening).
// Results are cached per (Heur, HeurParams) in a map the caller owns for one heuristic choice.
//
// Every operation leaves Heur, HeurParams, ModeFlags and the edge heuristic's strictness bytes as it found
// them, also when the search is stopped or throws. A stopped search proves nothing: the trial fails and
// nothing is cached.
#pragma once
#include <map>
#include <utility>

#include "core/Chessboard.h"

struct TTrialCacheEntry {
    u8 bFound = 0;  // 1: the trial search proved a mate (the entry then answers "passes")
    u8 Depth = 0;   // the depth it was searched to
};
using TTrialSearchCache = std::map<std::pair<u32, u32>, TTrialCacheEntry>;

// The depth a trial chooses for the board's Heur and material (no override).
u8 ChooseTrialSearchDepth(TChessboard& board);
// The trial under the board's own Heur word; sets LastTrialSearchDepth. `depthOverride` 0 chooses.
bool PassesQuickTrialSearch(TChessboard& board, TTrialSearchCache* cache, u8 depthOverride);
// The trial under `flags` (SH_KEYWHITEFIGURE kept beside the edge heuristic as the choice wants it).
bool PassesTrialSearchWithHeuristics(TChessboard& board, u32 flags, TTrialSearchCache* cache, u8 depthOverride);
// Under SH_KEEPKINGWITHINEXTEDGE alone; *result below 255 answers, else the result is stored there.
bool PassesTrialSearchWithinExtEdgeCached(TChessboard& board, u32 flags, u8* result, TTrialSearchCache* cache);
// 1 passes under A | B; 0 fails so, but passes under B alone (or B is 0); 255 fails under both.
u8 ClassifyTrialSearchWithExtraHeuristics(TChessboard& board, u32 extra, u32 base, TTrialSearchCache* cache);
// Under SH_KEEPKINGONTHEEDGE (with SH_DONTLETPROMOTEDQUEENMOVE when asked) and the given strictness.
bool PassesTrialSearchOnEdge(TChessboard& board, u8 strict, u8 almostStrict, u8 withPromotedQueenRule, TTrialSearchCache* cache);
// Under SH_KEEPKINGONTHEEDGE in its almost-strict form, to depth 6.
bool PassesStrictEdgeTrialSearch(TChessboard& board, TTrialSearchCache* cache);
// PassesTrialSearchOnEdge without the promoted-queen rule, with a result byte as above.
bool PassesTrialSearchOnEdgeCached(TChessboard& board, u8 strict, u8 almostStrict, u8* result, TTrialSearchCache* cache);
