// Measures of both kings' surroundings that the defender reply filters take from the node and from
// the board after a black reply.
#pragma once
#include "core/Chessboard.h"

// King steps of the black king to the central block c3..f6 (0..6, 6 also when unreachable): the
// first step over empty squares White does not attack, the second may pass an unprotected white
// figure, later steps again only over empty unattacked squares.
u8 GetBlackKingDistanceToCentre(const TChessboard& board);
// The same over empty squares only, measured from the king's own square (a checked king measures too).
u8 GetBlackKingDistanceToCentreVariant(const TChessboard& board);
// Free neighbour squares of the white king (no white figure, not attacked by Black with the king lifted).
u8 CountWhiteKingFreeFields(const TChessboard& board);
// (board after a black reply): a black pawn near the black king that Black protected before the
// reply is unprotected after it.
bool HasBlackPawnLostProtectionNearBlackKing(const TChessboard& board);
// Low byte: white knights, bishops, rooks and queens next to the black king; high byte: how many of
// them are loose (unprotected, or protected only by loose ones), 0 when there are fewer than two.
u16 CountBlackKingNeighbourSquaresOfWhiteFigures(const TChessboard& board);
// (The SH_ASSERTBLACKKINGSURROUNDED test, CheckAssertBlackKingSurrounded, lives in
// search/probes/RegisterBackedMates.h: its mate probe, HasWhiteMateInTwoWithCastling, is one of the probes.)
