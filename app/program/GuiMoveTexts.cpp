#include "app/program/GuiMoveTexts.h"

#include <cstdlib>

#include "core/DialogMoveText.h"

namespace {

char FigureLetter(u8 type) { return LongFormFigureLetter(type); }

std::string SquareText(int square) { return LongFormSquareText(square); }

bool LineClearIn(const TChessboard& b, int from, int to)
{
    const int df = SquareFile(to) - SquareFile(from), dr = SquareRank(to) - SquareRank(from);
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    for (int f = SquareFile(from) + sf, r = SquareRank(from) + sr; MakeSquare(f, r) != to; f += sf, r += sr)
        if (b.Fields[MakeSquare(f, r)]) return false;
    return true;
}

bool StaysOnKingLine(const TChessboard& b, int square, int to, bool white)
{
    const int king = white ? b.WhiteKingSquare() : b.BlackKingSquare();
    const int df = SquareFile(square) - SquareFile(king), dr = SquareRank(square) - SquareRank(king);
    if (df != 0 && dr != 0 && std::abs(df) != std::abs(dr)) return true;  // not on a line with its king
    const int sf = (df > 0) - (df < 0), sr = (dr > 0) - (dr < 0);
    const int tf = SquareFile(to) - SquareFile(king), tr = SquareRank(to) - SquareRank(king);
    const int k = std::max(std::abs(tf), std::abs(tr));
    return k > 0 && tf == sf * k && tr == sr * k;
}

}  // namespace

int FindOtherMoversToSquare(const TChessboard& board, u8* squares)
{
    const TMove& m = board.LastMove;
    const TChessboard& before = board.Parent ? *board.Parent : board;
    const u8 code = board.Parent ? before.Fields[m.From & 63] : board.Fields[m.To & 63];
    const u8 type = FigureType(code);
    if (type == FT_KING || !code) return 0;
    const int to = m.To & 63;
    int count = 0;
    for (int square = 0; square < 64 && count < 23; ++square) {
        if (square == m.From || board.Fields[square] != code) continue;
        const int df = SquareFile(to) - SquareFile(square), dr = SquareRank(to) - SquareRank(square);
        bool passes = false;
        if (code == (FC_WHITE | FT_PAWN))
            passes = dr == 1 && std::abs(df) == 1 && before.Fields[to] != 0;
        else if (type == FT_KNIGHT)
            passes = (std::abs(df) == 1 && std::abs(dr) == 2) || (std::abs(df) == 2 && std::abs(dr) == 1);
        else if (type != FT_PAWN) {
            if ((type & FT_BISHOP) && df != 0 && std::abs(df) == std::abs(dr)) passes = LineClearIn(before, square, to);
            if (!passes && (type & FT_ROOK) && (df == 0) != (dr == 0)) passes = LineClearIn(before, square, to);
        }
        if (!passes) continue;
        // The pin is judged where the lines are, in the position before the move: the question is whether the
        // other figure could have made this move instead. Judged after it, the moved figure's leaving its square
        // may pin the other one (two queens on the king's file, one of them moving off it) or free it, and
        // the text would name the move ambiguously, or tell apart a figure that could not have made it.
        const bool white = IsWhiteFigure(code);
        const bool pinned = white ? before.IsPinnedToWhiteKing(SquareFile(square), SquareRank(square))
                                  : before.IsPinnedToBlackKing(SquareFile(square), SquareRank(square));
        if (pinned && !StaysOnKingLine(before, square, to, white)) continue;
        squares[count++] = (u8)square;
    }
    return count;
}

std::string GetLastMoveShortNotation(const TChessboard& board)
{
    if (!board.Parent) return {};
    const TChessboard& before = *board.Parent;
    const TMove& m = board.LastMove;
    const int from = m.From & 63, to = m.To & 63;
    u8 others[64];
    const int n = FindOtherMoversToSquare(board, others);
    std::string disambiguation;
    if (n == 1) {
        disambiguation = SquareFile(others[0]) == SquareFile(from) ? std::string(1, (char)('1' + SquareRank(from)))
                                                                    : std::string(1, (char)('a' + SquareFile(from)));
    } else if (n >= 2) {
        disambiguation = SquareText(from);
    }
    const u8 promotion = m.Promotion & FT_TYPE_MASK;
    const u8 moved = before.Fields[from];
    if (FigureType(moved) == FT_KING && std::abs(SquareFile(to) - SquareFile(from)) == 2 && !promotion)
        return SquareFile(to) > SquareFile(from) ? "0-0" : "0-0-0";
    const u8 type = promotion ? (u8)FT_PAWN : FigureType(board.Fields[to]);
    std::string text;
    if (type != FT_PAWN) text += FigureLetter(type);
    const bool capture = before.Fields[to] != 0 || (type == FT_PAWN && SquareFile(from) != SquareFile(to));
    if (!capture) {
        text += disambiguation;
        if (disambiguation.size() == 2) text += '-';
    } else if (type == FT_PAWN && disambiguation.empty()) {
        text += (char)('a' + SquareFile(from));
    } else {
        text += disambiguation + ":";
    }
    text += SquareText(to);
    // A promotion type that names no figure (the pawn's code) is written as a blank, as FormatMoveWithBoard does.
    if (promotion) text += promotion == FT_PAWN ? ' ' : FigureLetter(promotion);
    return text;
}

std::string GetNextToken(const std::string& text, size_t& cursor)
{
    size_t start;
    if (cursor == std::string::npos && !text.empty() && text[0] != ' ') {
        start = 0;
    } else {
        if (cursor == std::string::npos) cursor = 0;
        while (cursor < text.size() && text[cursor] == ' ') ++cursor;
        if (cursor >= text.size()) return {};
        start = cursor;
    }
    size_t end = text.find(' ', start);
    if (end == std::string::npos) end = text.size();
    cursor = end;
    return text.substr(start, end - start);
}

