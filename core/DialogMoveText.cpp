#include "core/DialogMoveText.h"

#include <cctype>
#include <cstdio>
#include <cstdlib>

#include "core/ChessException.h"
#include "core/FigureLetters.h"
#include "core/MoveText.h"
#include "platform/TextUtils.h"

void ThrowShortNotationNotSupported() { throw ChessException("Short notation not supported."); }

namespace {

[[noreturn]] void Improper() { throw ChessException("Improper move description"); }
[[noreturn]] void Illegal() { throw ChessException("Illegal move"); }

bool AttacksSquare(const TChessboard& b, bool white, int from, int to)
{
    u8 list[64];
    const int count = white ? b.ListWhiteFiguresAttackingField(SquareFile(to), SquareRank(to), list)
                            : b.ListBlackFiguresAttackingField(SquareFile(to), SquareRank(to), list);
    // Entries marked 0x80 are figures behind another of their own side on the line (a battery): they reach the
    // square only once the front figure has gone, so counting them would let a queen pass through its own rook.
    // A pinned figure's entry (marked 0x40) counts: a pin does not keep the figure from attacking the square,
    // only from moving there, and the trial move below refuses a move that leaves its own king in check.
    for (int i = 0; i < count; ++i)
        if (!(list[i] & 0x80) && (list[i] & 63) == from) return true;
    return false;
}

}  // namespace

TMove ParseDialogMoveText(const TChessboard& b, TMove& move, const std::string& typed)
{
    if (typed.empty()) throw ChessException("Empty string");
    // Trimmed of blanks at both ends before the separator and the castling zero are looked for (" 0-0" is a
    // castling). The length that makes a short notation is that of the text as typed: three blanks are a short
    // notation, six blanks an empty move for the square reader, and " e4 " short where "   e4   " is not.
    const std::string text = TrimBlanks(typed);
    size_t separator = text.find(':');
    if (separator == std::string::npos) separator = text.find('x');
    if (separator == 0) Improper();
    if (text.empty() || text[0] != '0') {
        const bool letterBefore = separator != std::string::npos && std::isalpha((unsigned char)text[separator - 1]);
        if (letterBefore || typed.size() <= 4) ThrowShortNotationNotSupported();
    }
    const bool white = b.IsWhiteToMove();
    String2Move(move, text.c_str(), white);
    const std::string& t = text;
    const int from = move.From & 63, to = move.To & 63;
    const u8 colour = white ? FC_WHITE : FC_BLACK;
    const bool lettered = t.size() >= 4 && std::isalpha((unsigned char)t[0]) && std::isalpha((unsigned char)t[1]);
    const u8 expected = (u8)(colour | (lettered ? FigureLetterToCode(t[0]) : (u8)FT_PAWN));
    if (b.Fields[from] != expected || (b.Fields[to] & colour)) Improper();
    const bool pawn = FigureType(expected) == FT_PAWN;
    if (!AttacksSquare(b, white, from, to)) {
        const int forward = white ? 8 : -8;
        const int startRank = white ? 1 : 6;
        const bool single = to == from + forward;
        const bool dbl = SquareRank(from) == startRank && to == from + 2 * forward && !b.Fields[from + forward];
        if (!pawn || b.Fields[to] || !(single || dbl)) Illegal();
    }
    if (pawn && SquareFile(from) != SquareFile(to) && !(b.Fields[to] & (white ? FC_BLACK : FC_WHITE))) {
        const int last = b.LastMove.To & 63, lastFrom = b.LastMove.From & 63;
        const u8 opponentPawn = (u8)((white ? FC_BLACK : FC_WHITE) | FT_PAWN);
        const bool enPassant = b.Parent && b.Fields[last] == opponentPawn && std::abs(last - to) == 8 &&
                               SquareFile(last) == SquareFile(to) && std::abs(last - lastFrom) == 16;
        if (!enPassant) Illegal();
    }
    // The move makers trust the promotion byte: a letter on any other move would turn the figure into
    // the promoted one (a pawn into a queen on e4, a rook into a queen with a pawn fewer counted), and a
    // pawn reaching the last rank without a letter would stay there as a pawn.
    const u8 promotion = move.PromotionType();
    const bool promotes = pawn && SquareRank(to) == (white ? 7 : 0);
    const bool promotionFigure = promotion == FT_QUEEN || promotion == FT_ROOK || promotion == FT_BISHOP || promotion == FT_KNIGHT;
    if (promotes ? !promotionFigure : promotion != 0) Illegal();
    if (b.PliesLeft == 0) return move;
    // The trial move is made on a copy of its own, not in the board's child slot: the heuristics dialog reads
    // moves while the problem's solve may be searching that slot.
    TChessboard copy = b;
    copy.Parent = const_cast<TChessboard*>(&b);
    TMove trial{move.From, move.To, move.PromotionType(), 0};
    // A Black move after which White can no longer mate (the make-move routine's -1) is made all the same: it
    // is a move Black can play, and the click on such a move in the details list plays it.
    const bool made = white ? copy.MakeWhiteMove(&trial) : copy.MakeBlackMove(&trial, false) != 0;
    if (!made) Illegal();
    return move;
}

char LongFormFigureLetter(u8 type)
{
    switch (type) {
    case FT_KING: return 'K';
    case FT_QUEEN: return 'Q';
    case FT_ROOK: return 'R';
    case FT_BISHOP: return 'B';
    case FT_KNIGHT: return 'N';
    default: return 'E';
    }
}

std::string LongFormSquareText(int square)
{
    return std::string{(char)('a' + SquareFile(square)), (char)('1' + SquareRank(square))};
}

namespace {

std::string LongMoveText(const TMove& move, const TChessboard* board)
{
    const int from = move.From & 63, to = move.To & 63;
    const u8 promotion = move.Promotion & FT_TYPE_MASK;
    auto promotionText = [&]() -> std::string {
        if (!promotion) return "";
        if (promotion == FT_PAWN) return " ";
        return std::string(1, LongFormFigureLetter(promotion));
    };
    if (!board) {
        std::string plain = LongFormSquareText(from);
        plain.push_back('-');
        plain.append(LongFormSquareText(to));
        plain.append(promotionText());
        return plain;
    }
    const u8 code = board->Fields[from];
    const u8 type = FigureType(code);
    if (type == FT_KING && std::abs(SquareFile(to) - SquareFile(from)) > 1) return to >= from ? "0-0" : "0-0-0";
    const bool capture = board->Fields[to] != 0 || (type == FT_PAWN && SquareFile(from) != SquareFile(to));
    std::string text;
    if (type != FT_PAWN) text += LongFormFigureLetter(type);
    text.append(LongFormSquareText(from));
    text.push_back(capture ? ':' : '-');
    text.append(LongFormSquareText(to));
    text.append(promotionText());
    return text;
}

}  // namespace

void FormatMoveWithBoard(const TMove& move, std::string* buffer, const TChessboard* boardBefore)
{
    const std::string text = LongMoveText(move, boardBefore);
    if (buffer) {
        *buffer = text;
        return;
    }
    std::fputs(text.c_str(), stdout);
}
