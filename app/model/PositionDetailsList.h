// The position details list of the panel right of the board: every move of the displayed position with its
// value from the tablebase cache or from precalculated data, laid out in cells of two columns. Portable: the
// window only draws the cells.
#pragma once
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "tablebase/LiChessResult.h"

// The tablebase's moves by value, seen from White's side whoever is to move: 32768 (read as -32768) no value,
// 32767 White wins without a distance, 32769 (-32767) White loses without one, 0 a draw; other keys are plies
// to mate, below 32768 when White mates, from 32769 on when Black does. Keys compare unsigned.
struct TTablebaseMoveText {
    TMove Move;
    std::string Text;
    u8 Dtz;
};
using TTablebaseMoveTextMap = std::map<u16, std::vector<TTablebaseMoveText>>;

constexpr u16 kDetailsNoValue = 32768;
constexpr u16 kDetailsWhiteWins = 32767;
constexpr u16 kDetailsWhiteLoses = 32769;

// False without an answer or for a failed one; otherwise fills the map (in the answer's order per key).
bool BuildTablebaseMoveTextMap(const TLiChessResult* answer, TTablebaseMoveTextMap& map, const TChessboard& board);

// Colours as 0x00BBGGRR (the window's COLORREF).
constexpr uint32_t DetailsRgb(unsigned r, unsigned g, unsigned b) { return r | (g << 8) | (b << 16); }

struct TDetailsValueText {
    std::string Text;
    uint32_t Colour;
};
// The value of a tablebase key for a position with p plies left.
TDetailsValueText MakeTablebaseDetailsValue(u16 key, u16 pliesLeft);
// The value of a precalculated entry; bFlag is the flag of the precalculated map, bBlackHasMen whether Black has
// a man besides the king.
TDetailsValueText MakePrecalculatedDetailsValue(i16 value, u16 pliesLeft, bool bFlag, bool bBlackHasMen);

struct TDetailsCell {
    int Left, Top, Right, Bottom;
    std::string MoveText;
    std::string ValueText;
    uint32_t Colour;
};
struct TDetailsList {
    std::vector<TDetailsCell> Cells;
    // Nothing to list with fewer than 2 plies left: the note "Last move - details unavailable" is drawn instead.
    bool bShowUnavailableNote = false;
};

// The cells of the tablebase moves of the board's position: values ascending (unsigned) with White to move,
// descending with Black to move; 21 rows per column.
TDetailsList LayOutTablebaseDetails(const TTablebaseMoveTextMap& map, const TChessboard& board);
// The same for a precalculated map (keys read as signed values, the stored order of the map kept).
TDetailsList LayOutPrecalculatedDetails(const std::map<u16, std::vector<std::pair<TMove, std::string>>>& map,
                                        const TChessboard& board, bool bFlag);

// The board's record can be read for its counters: no queen, rook, bishop or knight counter of either side
// above 64, both kings' files and ranks below 8, and the tracked-fields validity flag 0 or 1. The painting
// tests a board with it before it looks its position up.
bool IsRecordPlausible(const TChessboard& board);
// Men on the board as its counters give them: the ten figure and pawn counters and the two kings.
int CountMenByCounters(const TChessboard& board);
// The tablebase cache may be asked about the board's position: at most 7 men, both kings' files and ranks
// below 8, the square of the black figure giving check in -1..64 and that of the white one not below -1.
bool IsTablebaseCacheLookupPossible(const TChessboard& board);
