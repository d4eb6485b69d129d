// The island path search of the sea snake: where the white king may stand in the position without Black
// getting a good reply (a step search per square, Black's replies, White's answers to them), the island
// built from it and stored in the problem's island cache, and the walk over that island to the approach
// field of the record.
//
// The step searches, reply tests and answer tests are one recursion, written once as templates over their
// level: the level-1 to level-3 path searches are chosen by SeaSnakeOnlyAfterCount; every level's reply test
// asks the answer test of its own level when the pendulum figure has gone and that of the next level when it
// is present; level 0 is the level below (it also answers a black pawn's check when the king can take the
// pawn); IslandSeaSnakeLevel is the move generator's own member, which always answers with level 0.
// The record's fields as this search reads them: PendulumField2 and PendulumField1 the figure's two fields,
// SeaSnakeApproachField the king's goal, SeaSnakeTurnBackField (written here) the square the island walk
// returned, PendulumFigure the figure, the bishop region where else it may stand.
#pragma once
#include "core/Chessboard.h"
#include "core/FieldList.h"
#include "core/SeaSnakeRecord.h"
#include "problems/IslandCache.h"
#include "problems/IslandRecord.h"

// The result of a path search (138 bytes, the path area of the ply stack): the island map, the king's walk
// from the island square to the approach field with its length, and up to 8 listed squares.
struct TIslandPathRecord {
    u8 WalkGrid[64];
    u8 TargetWalk[64];
    u8 TargetWalkLength;
    u8 ListedSquareCount;
    u8 ListedSquares[8];
};
static_assert(sizeof(TIslandPathRecord) == 138, "the record is the ply stack's path area");

constexpr int IslandSeaSnakeLevel = 5;

// Whether the white king may stand on (file, rank): 1 yes, 0 no. `exits` receives the king's onward
// squares; `conditional` (may be null) receives the answer the square would have once the black pawns that
// guard it are taken.
template <int Level>
u8 IslandStepSearch(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, u8* conditional);

// After Black's `reply` (White to move): 1 when White has an answer. With `exits`, every good king move's
// destination is listed.
template <int Level>
u8 IslandAnswerTest(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record);

// The end tests of an island step, after Black's `reply` (White to move), named by what they add to the
// level templates above: the full test (level 1: the capture phase re-enters the pawn-check step search), the
// one that re-enters the level-1 step search (level 2), the one without the capture phase (level 3) and the
// sea snake's own (level 0: one more register look-up after a capture).
u8 FinishIslandStep(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record);
u8 FinishIslandStepReenteringStepSearch(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record);
u8 FinishIslandStepQuietOnly(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record);
u8 FinishIslandStepForSeaSnake(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record);
// Black (to move after White's answer) escapes the end test's short mate: the extended mate in two on at
// most 5 plies, or the plain mate in two on at most 3. The reply that takes `previous` back is not tried.
u8 HasBlackEscapeFromShortMate(TChessboard& board, TMove previous);
u8 HasBlackEscapeFromMateInTwo(TChessboard& board, TMove previous);
// The step search and its continuation that the end tests re-enter after a black pawn's check (level 0).
u8 IslandStepSearchForPawnCheck(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, u8* conditional);
u8 IslandStepContinueForPawnCheck(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, u8* conditional);

// The island of the position for levels 1 to 3: stored in the problem's island cache, then walked; the
// record's SeaSnakeTurnBackField gets the square the walk reached (255 none). Without `store` the island is
// computed and walked but not stored (a look-ahead's position). A stop or skip ends it with no square.
// `walked` (may be null) receives the island walked over: the one the cache gives back after the store
// (without `store`, the one computed); null when there is none.
template <int Level>
TIslandPathRecord IslandPathSearch(TChessboard& board, TSeaSnakeRecord& record, TKingExitMap& exits, bool store = true,
                                   TIslandCache::TSnapshot* walked = nullptr);

// Whether the deepening of the island walk ends after its iteration of depth `depth`: the walk reached a
// square, a stop or skip left it, or the iteration took `elapsedMs` of 500 or more at depth 16 or more.
bool EndsIslandDeepening(int depth, bool reached, bool left, u64 elapsedMs);

// The member SeaSnakeOnlyAfterCount chooses: 0 level 3, 1 or negative level 2, 2 and above level 1.
TIslandPathRecord IslandPathSearchForPosition(TChessboard& board, TSeaSnakeRecord& record, TKingExitMap& exits,
                                              TIslandCache::TSnapshot* walked = nullptr);

// The island of the position from the cache, or computed by the path search of the position (with the
// ply stack's record) and stored (unless memory for it ran out); null when there is none or the walk reached no
// square.
TIslandCache::TSnapshot QueryWhiteKingIsland(TChessboard& board, u8 square1, u8 square2);

// A walk of exactly `steps` king steps over the island from `start`, never entering a visited square or
// `avoid` at its last step: the square the last step reaches, or 255. The last step goes to the neighbour
// nearest to the island's goal (by its path results). `firstStep` (may be null) receives the walk's first
// square. The walk gives up (255) on a stop or skip, which is then no answer; a pause is waited out.
u8 SearchIslandPathRecursive(const TChessboard& board, u16 steps, u8 start, const TIslandCacheEntry& island,
                             const TFieldList<64>& visited, u8 avoid, u8* firstStep);

// The pendulum figure's square: the record's first field (PendulumField2) when it holds the figure, else
// its second (PendulumField1), else the square beside them that FindAdjacentFigureOfRecord finds; 255 when
// none. With `noneWithoutFirstField` (the step searches' reply test) a record whose first field is 255 has
// no figure square.
u8 FindRecordFigureSquare(const TChessboard& board, const TSeaSnakeRecord& record, bool noneWithoutFirstField);

// Every Black reply (Black to move), the pendulum figure's moves left out, is met by a mate in two or is a
// harmless pawn step; false on the first that is not. `record` (may be null) names the figure when SH_SEASNAKE
// is not set.
bool TestBlackRepliesForSeaSnake(TChessboard& board, const TSeaSnakeRecord* record);

// The approach field of the record: the square beside one of the pendulum fields, nearest to the white
// king, that the king can reach and hold; 255 when none. The record's PendulumField2 (`a`) is a square.
u8 FindSeaSnakeTargetSquare(TChessboard& board, u8 a, u8 b, TSeaSnakeRecord& record);

// Completes the record found by the figure-trap analysis and builds its island: the approach field (the
// record turned round when it lies beside PendulumField2), the island of level 1 and the king's walk from
// the island square to the approach field; `listed` goes to the listed squares. A record that cannot be
// completed comes back with PendulumField2 255.
TIslandPathRecord PrepareSeaSnakeIslandPath(TChessboard& board, TSeaSnakeRecord& record, const TFieldList<23>& listed,
                                            TKingExitMap& exits, bool store = true);
// `HasWhiteMateAfterRemovingFigure` (a quick White mate once the figure on a square is gone) is not built:
// no routine of the solve calls it, and a function no solve reaches is not kept in the program, the sea-snake analysis included.
// `CollectApproachableBlackPawns` (the black pawns on or beside given squares above a run of black pawns
// down to an empty square or the white king) is not built: no routine of the solve calls it, and a function no solve reaches is not kept in the program.

// Before the passes of a position under SH_SEASNAKE: the island of the position (the squares the step search
// of level 1 accepts) in the problem's island cache, unless it is there already. Nothing without both
// pendulum fields in the ply stack's record. When the island is new, the problem's sea-snake candidates
// are replaced: by the candidate analysis of the position when the ply stack's bSeaSnakeDetection asks
// for it (it also sets the count of the pattern's stuck white pawns), else by none.
void PrepareSeaSnakePendulumData(TChessboard& board);
