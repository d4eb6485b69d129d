/*
 * Converts moves between their records and text, and orders or compares the records. Writing goes
 * through Move2String, which knows only the move, the figure code and the capture flag;
 * BoardMoveText reads the latter two from a board first. Parsing runs the other way without a
 * board, and both parsers get their squares from one helper that refuses anything off the board.
 * No state is kept between calls, and parse failures are reported by throwing.
 */
#include "core/MoveText.h"

#include <cstring>
#include <string>

#include "platform/TextUtils.h"
#include "core/Chessboard.h"
#include "core/FigureLetters.h"

namespace {

constexpr bool IsAsciiLetter(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
constexpr bool IsAsciiDigit(char c) { return c >= '0' && c <= '9'; }
constexpr char ToUpperAscii(char c) { return (c >= 'a' && c <= 'z') ? (char)(c - 'a' + 'A') : c; }

// Letter put in front of a moving figure other than a pawn.
constexpr char MovingFigureLetter(u8 type)
{
    switch (type) {
    case FT_KING: return 'K';
    case FT_BISHOP: return 'B';
    case FT_ROOK: return 'R';
    case FT_QUEEN: return 'Q';
    case FT_KNIGHT: return 'N';
    default: return 'E';
    }
}

// Letter appended for a promotion; a pawn "promotion" is a blank.
constexpr char PromotionLetter(u8 type)
{
    switch (type) {
    case FT_QUEEN: return 'Q';
    case FT_ROOK: return 'R';
    case FT_BISHOP: return 'B';
    case FT_KNIGHT: return 'N';
    case FT_KING: return 'K';
    case FT_PAWN: return ' ';
    default: return 'E';
    }
}

// A file letter a-h (either case) followed by a rank digit 1-8. Texts naming no square are refused
// here, so that no caller ever gets a square outside the board from a parsed move.
bool ParseSquareChars(char fileChar, char rankChar, u8& square)
{
    // The character classes are tested first, then the range: "E4" gives file 4 and rank 3, while
    // 'i', '0' and '9' pass here and are refused by IsOnBoard. On refusal the output square stays
    // unwritten.
    if (!IsAsciiLetter(fileChar) || !IsAsciiDigit(rankChar)) return false;
    const int file = ToUpperAscii(fileChar) - 'A';
    const int rank = rankChar - '1';
    if (!IsOnBoard(file, rank)) return false;
    square = (u8)MakeSquare(file, rank);
    return true;
}

} // namespace

int CompareMoveSortKeysUnsigned(const void* a, const void* b)
{
    return (int)static_cast<const TMove*>(a)->SortKey - (int)static_cast<const TMove*>(b)->SortKey;
}

int CompareMoveSortKeysSigned(const void* a, const void* b)
{
    // The cast through i8 makes a key of 200 count as -56. Both keys are widened to int before
    // subtracting, so the difference cannot wrap.
    return (int)(i8) static_cast<const TMove*>(a)->SortKey - (int)(i8) static_cast<const TMove*>(b)->SortKey;
}

bool IsSameMove(TMove a, TMove b)
{
    return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType();
}

void Move2String(const TMove& move, char* buffer, u8 movingFigure, bool capture)
{
    if (move.From == move.To) {
        std::strcpy(buffer, "-");
        return;
    }
    const int fromFile = SquareFile(move.From), toFile = SquareFile(move.To);
    char text[7] = {
        (char)('a' + fromFile), (char)('1' + SquareRank(move.From)), capture ? ':' : '-',
        (char)('a' + toFile), (char)('1' + SquareRank(move.To)), '\0', '\0',
    };
    const u8 promotion = move.PromotionType();
    const u8 figure = FigureType(movingFigure);
    if (promotion != 0) {
        text[5] = PromotionLetter(promotion);
    } else if (figure != FT_PAWN) {
        // Castling is recognised by the king's file distance alone: e1 to g1 is 6 - 4 = 2, whereas
        // an ordinary king step changes the file by at most 1.
        if (figure == FT_KING && (fromFile - toFile >= 2 || toFile - fromFile >= 2)) {
            std::strcpy(buffer, toFile == 6 ? "0-0" : "0-0-0");
            return;
        }
        // The ranges overlap, hence memmove: "g1-f3" shifts right by one and becomes "Ng1-f3". A
        // promotion never gets this letter, so six characters and the terminator are the longest
        // text.
        std::memmove(text + 1, text, 5);
        text[0] = MovingFigureLetter(figure);
    }
    std::memcpy(buffer, text, sizeof text);
}

void String2Move(TMove& out, const char* text, bool white)
{
    if (!text || !*text) throw ChessException("Empty string");
    std::string move(text);
    if (move.front() == ' ' || move.back() == ' ') move = TrimBlanks(move);
    out.SortKey = 0;

    if (move == "0-0" || move == "0-0-0") {
        const u8 kingSquare = white ? 4 : 60;
        out.From = kingSquare;
        out.To = (u8)(move.size() == 3 ? kingSquare + 2 : kingSquare - 2);
        out.Promotion = 0;
        return;
    }

    size_t length = move.size();
    u8 promotion = 0;
    // A trailing letter is taken off before the length test, so "e7-e8Q" shrinks to 5 characters,
    // while "Ng1-f3" ends in a digit and keeps its 6. Castling texts must be handled earlier, as
    // their length would be refused here.
    if (length > 0 && IsAsciiLetter(move[length - 1])) {
        promotion = FigureLetterToCode(move[length - 1]);
        --length;
    }
    out.Promotion = promotion;
    if (length != 5 && length != 6) throw ChessException("Improper string length");

    // A figure letter in front is only a reading aid: the squares say everything.
    const char* squares = move.data() + (length - 5);
    u8 from, to;
    if (!ParseSquareChars(squares[0], squares[1], from) || !ParseSquareChars(squares[3], squares[4], to))
        throw ChessException("Improper full description of move");
    out.From = from;
    out.To = to;
}

u8 String2Field(const char* text)
{
    const char* t = text ? text : "";
    u8 square;
    // The empty text is caught before the second character is read; for a one-character text that
    // second character is the terminator, which fails the digit test.
    if (t[0] == '\0' || !ParseSquareChars(t[0], t[1], square))
        throw std::string("Error in String2Field() ") + t;
    return square;
}

void BoardMoveText(const TChessboard& board, const TMove& move, char* buffer)
{
    const u8 figure = board.Fields[move.From];
    // A pawn changes file only when it captures, so this holds even if the target square is empty.
    // The board must still be in the position before the move.
    const bool enPassant = FigureType(figure) == FT_PAWN && SquareFile(move.From) != SquareFile(move.To);
    Move2String(move, buffer, figure, board.Fields[move.To] != EMPTY || enPassant);
}
