// Endgame predicates of the draw tests after a move: each true answer lets the core's move maker
// drop the line as one White can no longer win. The core calls them through the hook table
// (core/ChessCoreHooks.h); search/ChessCoreHookInstall.cpp installs these.
#pragma once
#include "core/Chessboard.h"

// White's light material (no queen or rook) cannot force mate here.
bool IsLightWhiteMaterialUnableToMate(const TChessboard& board);
// White has pawns only and none of them can promote in time.
bool AreWhitePawnsTooSlowToPromote(const TChessboard& board);
// King and pawn against the bare king: a known draw.
bool IsKingAndPawnVersusKingDraw(const TChessboard& board);
// Bishop and rook pawn with the bishop of the wrong colour: the black king holds the corner.
bool IsWrongBishopRookPawnDraw(const TChessboard& board);
