// Variants: named lines of moves kept with a problem, above all the main variant (the solution line
// the user stored), each move with an optional comment.
//
// Text form of one variant (the line after "//!" in a problem text): "{" name "}" followed by the
// moves, each preceded by a blank and followed directly by "[" comment "]" when it has one.
#pragma once
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"

struct TVariantMove {
    TMove Move{};           // the sort-key byte is 0
    std::string Text;       // the move's text as read, in the ANSI code page
    std::wstring Comment;   // empty when the move has no comment
};

struct TVariant {
    std::wstring Name;
    std::vector<TVariantMove> Moves;  // White's move first, then alternating
};
inline const std::vector<TVariantMove>& GetVariantMoves(const TVariant& variant) { return variant.Moves; }

// Keyed by the variant's name (compared by code units); the key equals the variant's Name.
using TVariantMap = std::map<std::wstring, TVariant>;

// The main variant's name by language: 0 Polish, 1 English, 2 Ukrainian.
extern const wchar_t* const MainVariantNames[3];
bool IsMainVariantName(const std::wstring& name);
// The main variant's name in the current language.
const wchar_t* GetLocalMainVariantName();

// Reads a variant line into `out`, replacing its name and moves. With localiseMainName a main-variant
// name of any language becomes the current language's. Throws what String2Move throws, and a text
// for a line whose "}" comes before its "{".
void ParseVariantLine(TVariant& out, const std::wstring& line, bool localiseMainName);
// The next move item of a variant line: its move text and its comment. False when there is none.
bool ReadVariantMoveItem(const wchar_t*& position, std::wstring& moveText, std::wstring& comment);

// The services of the rules and the window that the board marks of FormatVariantText need. Without
// them the board is not used (no marks, stored move texts). Plain function pointers, null by default, so that
// the table is set up before any installer runs (app/model/VariantBoardServicesInstall.cpp sets them).
struct TVariantBoardServices {
    // Plays one move text on a copy of the board linked to it as its parent; null when not legal.
    TChessboard* (*MakeMove)(const TChessboard& board, const char* moveText) = nullptr;
    // Frees a board made by MakeMove (with its ply stack when it owns one); none when the boards need no freeing.
    void (*ReleaseBoard)(TChessboard* board) = nullptr;
    // 0 not mated, 1 mated; with classify and Black mated 2 model mate, 3 ideal mate.
    u8 (*GetMateKind)(const TChessboard& board, bool classify) = nullptr;
    bool (*IsBlackStalemated)(const TChessboard& board) = nullptr;
    std::string (*GetLastMoveShortNotation)(const TChessboard& board) = nullptr;
    // " model mate" for 2, " ideal mate" for 3 in the current language; empty otherwise.
    std::wstring (*GetMateKindText)(u8 kind) = nullptr;
};
extern TVariantBoardServices VariantBoardServices;

// The text of a variant. nameMode: below 0 no name; 0 the name in braces; above 0 the name in braces
// with a Polish or Ukrainian main-variant name written in English. With compare variants the moves
// that both share with them at the start are left out. With a board (and the services above) the
// moves are played on it for check and mate marks, and boardNotation writes their short notation.
std::wstring FormatVariantText(const TVariant& variant, bool withComments, i8 nameMode, bool withMoveNumbers,
                               const TVariant* compareA, const TVariant* compareB, const TChessboard* board,
                               bool boardNotation);
// "//!VARIANTS\n", one "//!" line per variant, "//!ENDVARIANTS\n"; empty for an empty map.
std::wstring FormatVariantsBlock(const TVariantMap& variants, i8 nameMode);

// Re-keys the main variant (under any language's name) to the given language's name.
void RenameMainVariantForLanguage(TVariantMap& variants, int languageId);
