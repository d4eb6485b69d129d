// Pressure on the black king and material White can win: attack counts around the black king, black
// officers White can win, safe White captures, a file route toward a black figure next to the king and
// the rook-line score of a square. None leaves a change on the board it is given.
#pragma once
#include "core/Chessboard.h"

// White attacks on the black king's neighbour squares, summed over the squares (batteries behind pawns
// and sliders included / left out). Wraps modulo 256.
u8 CountWhiteXRayAttacksAroundBlackKing(const TChessboard& board);
u8 CountWhiteAttacksAroundBlackKing(const TChessboard& board);
// A black queen, rook, bishop or knight can be won: a defended one attacked by a free white pawn (a
// queen also by a white figure worth less), an undefended one attacked at all.
bool IsSomeBlackFigureWinnable(const TChessboard& board);
// White to move has a legal checking capture of a black figure that Black cannot take back, aimed at `target`
// (-1: any square): the capture lands there, or keeps it attacked.
bool HasSafeWhiteCaptureToward(TChessboard& board, i8 target);
// The white figure on `field` (another rank than the black king's) can walk up its file to a square next
// to the black king's rank that no black figure but the king guards, from which its rank leads to a black
// officer next to the king.
bool HasFileRouteToBlackFigureNearKing(const TChessboard& board, u8 field);

// Bits of the rook-line score.
enum : u8 {
    RLS_RANK_SCANNED = 1,
    RLS_FILE_SCANNED = 2,
    RLS_RANK_PARTNER = 4,
    RLS_FILE_PARTNER = 8,
    RLS_RANK_PARTNER_ATTACKED = 16,
    RLS_FILE_PARTNER_ATTACKED = 32,
    RLS_RANK_PARTNER_IN_ZONE = 64,
    RLS_FILE_PARTNER_IN_ZONE = 128,
};
// The rank and the file through (file, rank): open to a second white rook or queen apart from weak black
// figures, whether Black attacks that partner and whether it stands in the black king's zone.
u8 ScoreRookLinesThroughField(const TChessboard& board, i8 file, i8 rank);
