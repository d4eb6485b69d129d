/*
 * Walks the Parent links from a board back to its root to learn how the position was reached.
 * BuildMovesText turns that chain into numbered move text, reading each move against the board
 * before it. IsPositionAmbiguousAlone compares what the squares alone suggest about en passant and
 * castling with what the chain of moves proves.
 */
#include "app/model/CopyTexts.h"

#include <vector>

#include "app/model/MoveEntry.h"
#include "app/program/GuiMoveTexts.h"
#include "core/MoveText.h"

std::string BuildMovesText(const TChessboard& board, bool bShortNotation)
{
    std::vector<const TChessboard*> line;
    // The root has no move leading to it, so the walk stops there and each board in the line has a
    // Parent to read. Inserting at the front turns the backward walk into playing order.
    for (const TChessboard* b = &board; b && b->Parent; b = b->Parent) line.insert(line.begin(), b);
    std::string text;
    for (size_t k = 0; k < line.size(); ++k) {
        const TChessboard& b = *line[k];
        if (k % 2 == 0) text += std::to_string(k / 2 + 1) + ". ";
        if (bShortNotation) {
            text += GetLastMoveShortNotation(b);
        } else {
            const TMove& m = b.LastMove;
            const u8 figure = b.Parent->Fields[m.From & 63];
            // The squares come from the parent because the move has already been made on b. A pawn
            // that changes file onto an empty square took en passant, so it counts as a capture
            // too.
            const bool capture = b.Parent->Fields[m.To & 63] != 0 ||
                                 (FigureType(figure) == FT_PAWN && SquareFile(m.From) != SquareFile(m.To));
            TMove plain = m;
            plain.SortKey = 0;
            char buffer[16] = {};
            Move2String(plain, buffer, figure, capture);
            text += buffer;
        }
        const int check = GetCheckKind(b);
        // Only the last board is tested for mate, since the others were followed by a move. The
        // mate mark replaces the check marks.
        if (k + 1 == line.size() && GetMateKind(b, false) != 0) text += "x";
        else if (check != 0) text += check == 2 ? "++" : "+";
        text += " ";
    }
    return text;
}

namespace {

// True after a double pawn step that ends beside an opposing pawn: for e2-e4 (12 to 28), a black
// pawn on d4 (27) or f4 (29).
bool EnPassantAmbiguity(const TChessboard& b)
{
    if (!b.Parent) return false;
    const TMove& m = b.LastMove;
    const int from = m.From & 63, to = m.To & 63;
    const bool blackToMove = !b.IsWhiteToMove();
    const u8 mover = blackToMove ? (u8)(FC_WHITE | FT_PAWN) : (u8)(FC_BLACK | FT_PAWN);
    const u8 opponent = blackToMove ? (u8)(FC_BLACK | FT_PAWN) : (u8)(FC_WHITE | FT_PAWN);
    const int rank = blackToMove ? 3 : 4;
    if (SquareRank(to) != rank || to != from + (blackToMove ? 16 : -16) || b.Fields[to] != mover) return false;
    const i8 checker = blackToMove ? b.BlackKingChecker : b.WhiteKingChecker;
    // Taking the pawn would leave any other checking figure in place, so such a check rules the
    // case out.
    if (checker >= 0 && checker != to) return false;
    const int file = SquareFile(to);
    // The file limits keep the neighbour on the same rank; from a4 (24), square 23 would be h3.
    return (file > 0 && b.Fields[to - 1] == opponent) || (file < 7 && b.Fields[to + 1] == opponent);
}

// -1 when the side has no king on its square with a rook in a corner; else the comparison's two values.
bool CastlingAmbiguity(const TChessboard& b, bool white, bool& configured)
{
    const int kingSquare = white ? 4 : 60, left = white ? 0 : 56, right = white ? 7 : 63;
    const u8 king = (u8)((white ? FC_WHITE : FC_BLACK) | FT_KING), rook = (u8)((white ? FC_WHITE : FC_BLACK) | FT_ROOK);
    configured = b.Fields[kingSquare] == king && (b.Fields[left] == rook || b.Fields[right] == rook);
    if (!configured) return false;
    // Bit 2 stands for the left rook and bit 1 for the right. With king and both rooks at home
    // alone is 3; if the right rook had left and come back, game is 2 and the position is
    // ambiguous.
    const int alone = 2 * (b.Fields[left] == rook) + (b.Fields[right] == rook);
    const TChessboard* root = &b;
    bool kingMoved = false, leftMoved = false, rightMoved = false;
    // Arrivals count as well as departures, so a rook captured in its corner and replaced by
    // another still loses the right.
    for (const TChessboard* x = &b; x->Parent; x = x->Parent) {
        const int to = x->LastMove.To & 63, from = x->LastMove.From & 63;
        kingMoved = kingMoved || to == kingSquare || from == kingSquare;
        leftMoved = leftMoved || to == left || from == left;
        rightMoved = rightMoved || to == right || from == right;
        root = x->Parent;
    }
    int game = 0;
    if (root->Fields[kingSquare] == king && !kingMoved) {
        if (b.Fields[left] == rook && root->Fields[left] == rook && !leftMoved) game += 2;
        if (b.Fields[right] == rook && root->Fields[right] == rook && !rightMoved) game += 1;
    }
    return alone != game;
}

}  // namespace

bool IsPositionAmbiguousAlone(const TChessboard& b)
{
    if (!b.Parent) return false;
    if (EnPassantAmbiguity(b)) return true;
    bool configured = false;
    if (CastlingAmbiguity(b, true, configured)) return true;
    return CastlingAmbiguity(b, false, configured);
}
