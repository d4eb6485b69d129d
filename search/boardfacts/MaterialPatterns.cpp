// Material patterns of the choice of special heuristics.
#include "search/boardfacts/MaterialPatterns.h"

// Piece counts reject a board before two scans of its squares compare the bishops' colours and the
// pawns' files. The score runs that test first and only then grades the black king's place. The
// queen classification is independent of both and needs no scan.
bool IsOneColourBishopsVersusEdgePawnEnding(const TChessboard& board)
{
    if (board.BlackQueens + board.BlackRooks + board.BlackBishops + board.BlackKnights != 0) return false;
    if (board.WhiteQueens + board.WhiteRooks + board.WhiteKnights + board.WhitePawns != 0) return false;
    int colour = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != WBISHOP) continue;
        // The first bishop sets the colour; with no bishop it stays -1 and the test still passes.
        if (colour < 0) colour = SquareColour(sq);
        else if (SquareColour(sq) != colour) return false;
    }
    if (board.BlackPawns == 0) return false;
    int edgeFile = -1;
    for (int sq = 0; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        const int f = SquareFile(sq);
        if (f != 0 && f != 7) return false;
        if (edgeFile < 0) edgeFile = f;
        else if (f != edgeFile) return false;
    }
    return edgeFile >= 0;
}

u8 GetOneColourBishopsEndingScore(const TChessboard& board)
{
    if (!IsOneColourBishopsVersusEdgePawnEnding(board)) return 0;
    // The mask keeps the index within 0 to 7 even for a negative rank or file.
    const int d = EdgeDistance[board.BlackKingRank & 7] + EdgeDistance[board.BlackKingFile & 7];
    // Sums 2 and 3 both score 3, while 4 scores 5.
    return (u8)(d == 3 ? 3 : d + 1);
}

u8 ClassifyQueenAgainstRookAndPawns(const TChessboard& board)
{
    if (board.BlackPawns == 0) return 0;
    if (board.WhiteQueens != 1 || board.WhitePawns + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights != 0) return 0;
    if (board.BlackRooks == 0 || board.BlackKingEdgeDistance() != 0) return 0;
    // A bishop suffices whatever the plies left; only the knights' case depends on them.
    if (board.BlackBishops > 0) return 1;
    return board.BlackKnights >= 2 && board.PliesLeft >= 51 ? 1 : 0;
}
