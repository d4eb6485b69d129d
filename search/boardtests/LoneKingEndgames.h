// Endgame judgements of thin White material that the move makers and the heuristic choice ask:
// can White's few men still mate at all, or is the ending a known draw against the lone king.
//
// The four draw verdicts the move makers call (IsLightWhiteMaterialUnableToMate,
// AreWhitePawnsTooSlowToPromote, IsKingAndPawnVersusKingDraw, IsWrongBishopRookPawnDraw) keep their
// TChessboard signatures; they are defined in LoneKingEndgames.cpp. A draw verdict lets the search
// drop a line, so each one answers "draw" only where White really cannot mate.
#pragma once
#include "core/Chessboard.h"

// White's officers are few: under two, two bishops or two figures with no pawn on the board, or a
// light attack against three black figures near a king with few defenders and pawns about it.
bool HasWhiteOnlyLightMaterial(const TChessboard& board);
// Every white unit except queens (and except pawns when White has no queen) stands right below a
// black pawn that Black defends with a figure, or with a pawn that is itself held by such a chain.
bool AreWhiteFiguresBlockedByBlackPawns(const TChessboard& board);
