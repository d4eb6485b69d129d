// Routines of the upper layers that the chess core's move makers and rules call: the special
// heuristics, the endgame draw predicates and the short mate probe.
//
// The core cannot include the layers that define them, so it calls them through this table. The
// search layer fills it before main (search/ChessCoreHookInstall.cpp, compiled into every program
// that links the search). An empty entry answers neutrally: never a cut, never a verdict, no
// heuristic kept that could prune; a mate probe that cannot run counts as not failed. So a program
// without the search gets correct results, only slower.
#pragma once
#include "core/Chessboard.h"
#include "core/PlyStack.h"

struct TChessCoreHooks {
    bool (*HasWhiteMateInTwo)(TChessboard& board);
    u32 (*ComputeHeurParams)(const TChessboard& board);
    bool (*DetectSingleQueenMate)(TChessboard& board);
    void (*CollectBlockingUnitSquares)(TChessboard& board);
    bool (*CheckKeyWhiteFigureAfterBlackMove)(TChessboard& board, TMove* scratch);
    bool (*IsFigureFromBlackPawn)(const TChessboard& board, int square);
    bool (*IsLightWhiteMaterialUnableToMate)(const TChessboard& board);
    bool (*AreWhitePawnsTooSlowToPromote)(const TChessboard& board);
    bool (*IsKingAndPawnVersusKingDraw)(const TChessboard& board);
    bool (*IsWrongBishopRookPawnDraw)(const TChessboard& board);
};

// All entries null until the search layer installs its routines; written only before main.
extern TChessCoreHooks ChessCoreHooks;

// The core's callers: the installed routine, or the neutral answer.
namespace CoreHook {

// Not proven: the line is kept.
inline bool HasWhiteMateInTwo(TChessboard& board)
{
    return ChessCoreHooks.HasWhiteMateInTwo ? ChessCoreHooks.HasWhiteMateInTwo(board) : true;
}
// No parameters packed.
inline u32 ComputeHeurParams(const TChessboard& board)
{
    return ChessCoreHooks.ComputeHeurParams ? ChessCoreHooks.ComputeHeurParams(board) : 0;
}
// No pattern: SH_SINGLEQUEENMATE is not added.
inline bool DetectSingleQueenMate(TChessboard& board)
{
    return ChessCoreHooks.DetectSingleQueenMate ? ChessCoreHooks.DetectSingleQueenMate(board) : false;
}
// Both blocking-unit lists left empty.
inline void CollectBlockingUnitSquares(TChessboard& board)
{
    if (ChessCoreHooks.CollectBlockingUnitSquares) return ChessCoreHooks.CollectBlockingUnitSquares(board);
    if (!board.PlyStack) return;
    board.PlyStack->SearchState.Data.BlockingUnitFields.Count = 0;
    board.PlyStack->SearchState.Data.UndefendedBlockingPawnFields.Count = 0;
}
// The key-white-figure heuristic is dropped (nothing is pruned by it).
inline bool CheckKeyWhiteFigureAfterBlackMove(TChessboard& board, TMove* scratch)
{
    return ChessCoreHooks.CheckKeyWhiteFigureAfterBlackMove ? ChessCoreHooks.CheckKeyWhiteFigureAfterBlackMove(board, scratch)
                                                            : false;
}
inline bool IsFigureFromBlackPawn(const TChessboard& board, int square)
{
    return ChessCoreHooks.IsFigureFromBlackPawn ? ChessCoreHooks.IsFigureFromBlackPawn(board, square) : false;
}
// No draw known: no line is dropped.
inline bool IsLightWhiteMaterialUnableToMate(const TChessboard& board)
{
    return ChessCoreHooks.IsLightWhiteMaterialUnableToMate ? ChessCoreHooks.IsLightWhiteMaterialUnableToMate(board) : false;
}
inline bool AreWhitePawnsTooSlowToPromote(const TChessboard& board)
{
    return ChessCoreHooks.AreWhitePawnsTooSlowToPromote ? ChessCoreHooks.AreWhitePawnsTooSlowToPromote(board) : false;
}
inline bool IsKingAndPawnVersusKingDraw(const TChessboard& board)
{
    return ChessCoreHooks.IsKingAndPawnVersusKingDraw ? ChessCoreHooks.IsKingAndPawnVersusKingDraw(board) : false;
}
inline bool IsWrongBishopRookPawnDraw(const TChessboard& board)
{
    return ChessCoreHooks.IsWrongBishopRookPawnDraw ? ChessCoreHooks.IsWrongBishopRookPawnDraw(board) : false;
}

} // namespace CoreHook
