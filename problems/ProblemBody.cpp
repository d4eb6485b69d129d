#include "problems/ProblemBody.h"

#include "core/FigureLetters.h"
#include "problems/ProblemLexer.h"

namespace {

// Square of a two-character name (file letter, rank digit), or -1 outside the board.
int SquareFromName(const std::string& upper, size_t start)
{
    const int file = upper[start] - 'A';
    const int rank = upper[start + 1] - '1';
    if (!IsOnBoard(file, rank)) return -1;
    return MakeSquare(file, rank);
}

std::string SquareName(int square)
{
    const char name[3] = {(char)('a' + SquareFile(square)), (char)('1' + SquareRank(square)), '\0'};
    return name;
}

// Reads the rest of a castling answer after its first "0"; the move is White's.
TMove ReadAnswerCastling(const char*& text)
{
    std::string lexem = GetNextLexem(text, true, false);
    if (lexem != "-") throw std::string("Hyphen expected to separate correct answer elements");
    lexem = GetNextLexem(text, true, false);
    if (lexem != "0") throw "Invalid correct answer: " + lexem;
    TMove move{4, 6, 0, 0};
    const char* before = text;
    lexem = GetNextLexem(text, true, false);
    if (lexem == "-") {
        lexem = GetNextLexem(text, true, false);
        if (lexem != "0") throw "Invalid correct answer: " + lexem;
        move.To = 2;
        before = text;
        lexem = GetNextLexem(text, true, false);
    }
    if (lexem != "," && lexem != "}")
        throw "Comma should separate various solutions of the problem, but encountered: " + lexem;
    text = before;
    return move;
}

TMove ReadAnswerMove(const char*& text, const std::string& fromLexem)
{
    const std::string from = UpperCaseLexem(fromLexem);
    if (from.size() != 2 && from.size() != 3) throw "Invalid correct answer ('from' element): " + from;
    const int fromSquare = SquareFromName(from, from.size() - 2);
    if (fromSquare < 0) throw "Invalid correct answer ('from' element): " + from;
    const std::string separator = GetNextLexem(text, true, false);
    if (separator != "-" && separator != ":") throw std::string("Hyphen expected to separate correct answer elements");
    const std::string to = UpperCaseLexem(GetNextLexem(text, true, false));
    if (to.size() != 2 && to.size() != 3) throw "Invalid correct answer ('to' element): " + to;
    const int toSquare = SquareFromName(to, 0);
    if (toSquare < 0) throw "Invalid correct answer ('to' element): " + to;
    TMove move{(u8)fromSquare, (u8)toSquare, 0, 0};
    if (to.size() == 3) move.Promotion = FigureLetterToCode(to[2]);
    // A move onto its own square, or a promotion to a pawn, is refused: the writer has no text for either that
    // reads back (the first is written as "-", which is no from square; the pawn's promotion letter is written
    // as a blank, so "e7-e8P" would read back as e7-e8 without promotion).
    if (toSquare == fromSquare || move.Promotion == FT_PAWN) throw "Invalid correct answer ('to' element): " + to;
    return move;
}

} // namespace

std::string UpperCaseLexem(std::string text)
{
    for (char& c : text)
        if (c >= 'a' && c <= 'z') c = (char)(c - 'a' + 'A');
    return text;
}

bool IsWhiteListIdentifier(const std::string& upper)
{
    return upper == "W" || upper == "WH" || upper == "WHITE";
}

bool IsBlackListIdentifier(const std::string& upper)
{
    return upper == "B" || upper == "BL" || upper == "BLACK";
}

bool IsBodySectionIdentifier(const std::string& upper)
{
    static const char* const kIdentifiers[] = {"MOVES", "SOLUTION", "ANSWER", "A", "EXPECTEDSORTWHITEMOVES", "SWM",
                                               "EXPECTEDSORTWHITEMOVESONLY"};
    if (IsBlackListIdentifier(upper)) return true;
    for (const char* identifier : kIdentifiers)
        if (upper == identifier) return true;
    return false;
}

void PlacePieceWord(TChessboard& board, const std::string& word, bool white)
{
    const std::string upper = UpperCaseLexem(word);
    const char* colour = white ? "White" : "Black";
    if (upper.size() != 2 && upper.size() != 3)
        throw std::string(colour) + " figure specification is invalid: " + upper;
    const int square = SquareFromName(upper, upper.size() - 2);
    if (square < 0) throw std::string(colour) + " figure position is invalid: " + upper;
    const u8 type = upper.size() == 3 ? FigureLetterToCode(upper[0]) : (u8)FT_PAWN;
    if (board.Fields[square] != EMPTY) throw "Field " + SquareName(square) + " already occupied.";
    board.Fields[square] = (u8)((white ? FC_WHITE : FC_BLACK) | type);
}

std::string ReadPieceList(TChessboard& board, const char*& text, bool white)
{
    if (IsClosingBracketNext(text)) return GetNextLexem(text, true, false);
    // A list is also empty when the next part of the body follows at once (the black list, a game's
    // moves or an answer section): their identifiers are never piece words. The writer writes the lists of
    // a set-up without a FEN as they stand, so a side with no figures gives "White:" directly followed by
    // "Black:" (or "Black:" by "Moves:" or "Answer:"); taken as empty only before "}", such a file would not
    // read back.
    const char* before = text;
    const std::string next = GetNextLexem(text, true, false);
    if (IsBodySectionIdentifier(UpperCaseLexem(next))) return next;
    text = before;
    for (;;) {
        PlacePieceWord(board, GetAlphanumericLexem(text), white);
        std::string lexem = GetNextLexem(text, true, false);
        if (lexem != ",") return lexem;
    }
}

void ReadAnswerMoves(const char*& text, std::vector<TMove>& moves)
{
    for (;;) {
        const std::string lexem = GetNextLexem(text, true, false);
        if (lexem == "}") return;
        if (lexem == ",") continue;
        if (lexem == "0") moves.push_back(ReadAnswerCastling(text));
        else moves.push_back(ReadAnswerMove(text, lexem));
    }
}

bool ParseMoveText(const TChessboard&, const char*& text, TMove& out, bool white)
{
    const char* before = text;
    std::string lexem = GetNextLexem(text, false, false);
    // "SWM" (the expected-sort section) has the length of a move but names a section.
    if ((lexem != "0" && lexem.size() != 2 && lexem.size() != 3) || UpperCaseLexem(lexem) == "SWM") {
        text = before;
        return false;
    }
    const u8 home = white ? 4 : 60;
    if (lexem == "0") {
        lexem = GetNextLexem(text, true, false);
        if (lexem != "-") throw std::string("Hyphen expected.");
        lexem = GetNextLexem(text, true, false);
        if (lexem != "0") throw "Incorrect castling symbol: " + lexem;
        const char* afterShort = text;
        lexem = GetNextLexem(text, false, false);
        if (lexem != "-") {
            text = afterShort;
            out = TMove{home, (u8)(home + 2), 0, 0};
            return true;
        }
        lexem = GetNextLexem(text, true, false);
        if (lexem != "0") throw "Incorrect castling symbol: " + lexem;
        out = TMove{home, (u8)(home - 2), 0, 0};
        return true;
    }
    const std::string from = UpperCaseLexem(lexem);
    const int fromSquare = SquareFromName(from, from.size() - 2);
    if (fromSquare < 0) throw "Invalid 'from' position: " + from;
    lexem = GetNextLexem(text, true, false);
    if (lexem != "-" && lexem != ":") throw "Invalid lexem encountered: " + lexem;
    const std::string to = UpperCaseLexem(GetNextLexem(text, true, false));
    if ((to.size() != 2 && to.size() != 3) || SquareFromName(to, 0) < 0) throw "Invalid 'to' position: " + to;
    out = TMove{(u8)fromSquare, (u8)SquareFromName(to, 0), 0, 0};
    if (to.size() == 3) out.Promotion = FigureLetterToCode(to[2]);
    return true;
}
