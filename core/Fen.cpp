// FEN output. The board record stores neither the side to move, castling rights nor en passant,
// so they are derived here: the side from PliesLeft, castling from the search's root board and the
// moves of the Parent chain, en passant from the last move.
#include "core/Fen.h"

#include <algorithm>

#include "core/PlyStack.h"

namespace {

bool IsTwelveFigureCode(u8 code)
{
    return code != EMPTY && code != 0xA2 && IsValidFigureCode(code);
}

// The board whose squares say which kings and rooks have never moved. A board outside a search
// (no ply stack, or a stack whose root was forgotten) is judged against the top of its own chain.
const TChessboard& CastlingReferenceBoard(const TChessboard& board)
{
    if (board.PlyStack && board.PlyStack->SearchState.Data.RootBoard) return *board.PlyStack->SearchState.Data.RootBoard;
    return *board.GetChainRootBoard();
}

// True when a board of the chain (the topmost one excepted: it was reached by no move) was reached
// by a move to `square`; a king or rook that left and came back, or a capture there, is caught so.
bool DidChainMoveTo(const TChessboard& board, u8 square)
{
    for (const TChessboard* b = &board; b->Parent; b = b->Parent)
        if (b->LastMove.To == square) return true;
    return false;
}

bool StandsSinceRoot(const TChessboard& board, const TChessboard& root, u8 square, u8 code)
{
    return board.Fields[square] == code && root.Fields[square] == code && !DidChainMoveTo(board, square);
}

char* WritePlacement(const TChessboard& board, char* out)
{
    for (int rank = 7; rank >= 0; --rank) {
        int empties = 0;
        for (int file = 0; file < 8; ++file) {
            const u8 code = board.Fields[MakeSquare(file, rank)];
            if (code == EMPTY) {
                ++empties;
                continue;
            }
            if (empties) *out++ = (char)('0' + empties);
            empties = 0;
            if (IsTwelveFigureCode(code)) *out++ = (char)LetterByFigureCode[code];
            else *out++ = (code & 0x80) ? 'e' : 'E';
        }
        if (empties) *out++ = (char)('0' + empties);
        if (rank) *out++ = '/';
    }
    return out;
}

char* WriteCastling(const TChessboard& board, char* out)
{
    char* start = out;
    const bool whiteKingHome = board.Fields[4] == WKING;
    const bool blackKingHome = board.Fields[60] == BKING;
    if (whiteKingHome || blackKingHome) {
        const TChessboard& root = CastlingReferenceBoard(board);
        if (StandsSinceRoot(board, root, 4, WKING)) {
            if (StandsSinceRoot(board, root, 7, WROOK)) *out++ = 'K';
            if (StandsSinceRoot(board, root, 0, WROOK)) *out++ = 'Q';
        }
        if (StandsSinceRoot(board, root, 60, BKING)) {
            if (StandsSinceRoot(board, root, 63, BROOK)) *out++ = 'k';
            if (StandsSinceRoot(board, root, 56, BROOK)) *out++ = 'q';
        }
    }
    if (out == start) *out++ = '-';
    return out;
}

// The square a pawn passed over with a double step made by the last move, or NoSquare.
u8 EnPassantSquare(const TChessboard& board)
{
    if (!board.Parent) return NoSquare;
    const int from = board.LastMove.From, to = board.LastMove.To;
    if (to > 63) return NoSquare;
    if (!board.IsWhiteToMove()) {
        if (board.Fields[to] == WPAWN && to - from == 16) return (u8)(from + 8);
    } else {
        if (board.Fields[to] == BPAWN && from - to == 16) return (u8)(to + 8);
    }
    return NoSquare;
}

} // namespace

char* TChessboard::WriteFENChars(char* buffer, bool bPlacementOnly, u16 moveNumber) const
{
    char* out = WritePlacement(*this, buffer);
    if (!bPlacementOnly) {
        *out++ = ' ';
        *out++ = IsWhiteToMove() ? 'w' : 'b';
        *out++ = ' ';
        out = WriteCastling(*this, out);
        *out++ = ' ';
        const u8 ep = EnPassantSquare(*this);
        if (ep == NoSquare) {
            *out++ = '-';
        } else {
            *out++ = (char)('a' + SquareFile(ep));
            *out++ = (char)('1' + SquareRank(ep));
        }
        *out++ = ' ';
        *out++ = '0';
        *out++ = ' ';
        // A board set up with more plies than its root (RootPliesLeft still 0) would give a number
        // below 1, which no FEN reader accepts.
        const int derived = std::max(1, ((int)RootPliesLeft - (int)PliesLeft) / 2 + 1);
        const int number = moveNumber ? moveNumber : derived;
        const std::string digits = std::to_string(number);
        out = std::copy(digits.begin(), digits.end(), out);
    }
    *out = '\0';
    return buffer;
}

std::string GetFENString(const TChessboard& board, bool bPlacementOnly)
{
    char buffer[TChessboard::FenBufferSize];
    return board.WriteFENChars(buffer, bPlacementOnly, 0);
}
