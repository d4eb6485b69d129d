/*
 * Decodes FEN text and position ids into 64 squares and reports failure by the return value,
 * catching what the called code throws. ParseFEN splits the text, decodes the placement into a
 * local array, copies it to the board, has the board checked and then compares the castling
 * letters of the text with those the board's own FEN writer gives. CheckFENText takes the same
 * path on a scratch board, while IsFENPlacementText merely counts characters.
 */
#include "problems/FenReader.h"

#include <cstring>

#include "core/ChessboardId.h"
#include "core/FigureLetters.h"
#include "core/PlyStack.h"

namespace {

// The rights start at 3 so that a bare placement, which says nothing about castling, does not
// count as a restriction.
struct TFenFields {
    std::string Placement;
    int WhiteRights = 3;  // 1 king side, 2 queen side
    int BlackRights = 3;
    bool EnPassantGiven = false;
};

// Splits off the placement and reads the castling letters and whether an en-passant square is named.
bool SplitFenText(const char* text, TFenFields& fields)
{
    const char* blank = std::strchr(text, ' ');
    if (!blank) {
        std::string whole(text);
        const size_t first = whole.find_first_not_of(' ');
        fields.Placement = first == std::string::npos ? std::string() : whole.substr(first, whole.find_last_not_of(' ') - first + 1);
        return true;
    }
    if (blank == text) return false;
    fields.Placement.assign(text, blank);
    const std::string rest(blank);
    // All text behind the placement is searched, as a regular side letter, en-passant square or
    // move counter holds none of these four letters. "KQq" gives 3 for White and 2 for Black.
    fields.WhiteRights = (rest.find('Q') != std::string::npos ? 2 : 0) + (rest.find('K') != std::string::npos ? 1 : 0);
    fields.BlackRights = (rest.find('q') != std::string::npos ? 2 : 0) + (rest.find('k') != std::string::npos ? 1 : 0);
    // Walk the fields after the placement: side to move, castling, en passant.
    const char* p = blank;
    for (int field = 0; field < 2; ++field) {
        while (*p == ' ') ++p;
        if (!*p) return true;
        while (*p && *p != ' ') ++p;
    }
    if (*p != ' ') return true;  // the text ends with the castling field
    while (*p == ' ') ++p;
    fields.EnPassantGiven = *p != '-';
    return true;
}

// Squares of a placement, rank 8 first; false for anything that is not exactly 8 ranks of 8 squares.
// Throws the figure-letter text for an unknown letter.
bool DecodePlacement(const std::string& placement, u8 squares[64])
{
    int rank = 7, file = 0;
    for (const char c : placement) {
        if (c == '/') {
            if (file != 8 || rank == 0) return false;
            --rank;
            file = 0;
            continue;
        }
        // A ninth file is refused before anything is written; "4P3" fills 4 + 1 + 3 = 8.
        if (file >= 8) return false;
        if (c >= '1' && c <= '8') {
            const int run = c - '0';
            if (file + run > 8) return false;
            for (int k = 0; k < run; ++k) squares[MakeSquare(file++, rank)] = EMPTY;
            continue;
        }
        const bool upper = c >= 'A' && c <= 'Z';
        if (!upper && !(c >= 'a' && c <= 'z')) return false;
        squares[MakeSquare(file++, rank)] = (u8)((upper ? FC_WHITE : FC_BLACK) | FigureLetterToCode(c));
    }
    return rank == 0 && file == 8;
}

// The castling letters that the FEN writer grants the position, by its own rule.
std::string GrantedCastling(const TChessboard& board)
{
    char buffer[TChessboard::FenBufferSize];
    board.WriteFENChars(buffer, false, 1);
    // Castling is the third field, so two blanks are passed and the text up to the next blank, or
    // the end, is taken.
    const char* p = std::strchr(buffer, ' ');
    if (!p) return std::string();
    p = std::strchr(p + 1, ' ');
    if (!p) return std::string();
    const char* end = std::strchr(p + 1, ' ');
    return end ? std::string(p + 1, end) : std::string(p + 1);
}

} // namespace

bool ParseFEN(TChessboard& board, const char* text, bool& castlingRestricted, bool& enPassantGiven)
{
    if (!text) return false;
    TFenFields fields;
    if (!SplitFenText(text, fields)) return false;
    const std::string& placement = fields.Placement;
    if (placement.empty() || placement.find('{') != std::string::npos || placement.find('/') == std::string::npos)
        return false;
    try {
        u8 squares[64] = {};
        if (!DecodePlacement(placement, squares)) return false;
        std::memcpy(board.Fields, squares, sizeof squares);
        // Has to come before GrantedCastling, which writes its FEN from the board as it then
        // stands.
        board.CheckPositionValidity(true);
        const std::string granted = GrantedCastling(board);
        // If the board grants "KQ" and the text only "K", WhiteRights is 1, bit 2 is missing and
        // the castling is restricted. A letter that the board does not grant has no effect.
        const bool restricted = (granted.find('K') != std::string::npos && !(fields.WhiteRights & 1)) ||
                                (granted.find('Q') != std::string::npos && !(fields.WhiteRights & 2)) ||
                                (granted.find('k') != std::string::npos && !(fields.BlackRights & 1)) ||
                                (granted.find('q') != std::string::npos && !(fields.BlackRights & 2));
        if (restricted) castlingRestricted = true;
    } catch (...) {
        return false;
    }
    if (fields.EnPassantGiven) enPassantGiven = true;
    return true;
}

bool CheckFENText(const std::string& text)
{
    TChessboard board;
    std::memset(static_cast<void*>(&board), 0, sizeof board);
    try {
        board.InitEmpty(true);
    } catch (...) {
        return false;
    }
    board.PliesLeft = board.RootPliesLeft = 1;
    bool restricted = false, enPassant = false;
    const bool ok = ParseFEN(board, text.c_str(), restricted, enPassant);
    // ParseFEN lets no exception out, so this release is reached whether or not the text was
    // accepted.
    board.ReleasePlyStack();
    return ok;
}

bool ParsePositionIdText(u8 fields[64], const char* text)
{
    if (!text) return false;
    try {
        TChessboardId id;
        if (!FromAlphanum6(id, text)) return false;
        // A local array, so that a throw during decoding cannot leave the caller with half-written
        // squares.
        u8 squares[64];
        id.ToChessboard(squares);
        std::memcpy(fields, squares, sizeof squares);
        return true;
    } catch (...) {
        return false;
    }
}

bool IsFENPlacementText(const std::wstring& text)
{
    // Counting stops at the first other character, normally the blank behind the placement. The
    // starting position has 32 letters and four runs of 8, together 64. The length of each rank is
    // left to ParseFEN.
    int slashes = 0, letters = 0, whiteKings = 0, blackKings = 0, digits = 0;
    for (const wchar_t c : text) {
        if (c == L'/') ++slashes;
        else if ((c >= L'a' && c <= L'z') || (c >= L'A' && c <= L'Z')) {
            ++letters;
            if (c == L'K') ++whiteKings;
            if (c == L'k') ++blackKings;
        } else if (c >= L'1' && c <= L'9') digits += c - L'0';
        else break;
    }
    return slashes == 7 && whiteKings == 1 && blackKings == 1 && letters + digits == 64;
}
