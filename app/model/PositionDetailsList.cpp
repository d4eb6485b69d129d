/*
 * Turns a position's moves and their values into placed, coloured text cells. Tablebase answers
 * are first grouped under a 16-bit key giving the value from White's side; precalculated data
 * arrives already grouped. Both layouts then walk their map in display order, turn each key into
 * text and colour, and give each move the next free cell. The functions at the end judge from a
 * board's stored fields whether it can be looked up.
 */
#include "app/model/PositionDetailsList.h"

#include "core/MoveText.h"

namespace {

constexpr uint32_t kBlack = DetailsRgb(0, 0, 0);
constexpr uint32_t kLost = DetailsRgb(250, 5, 46);
constexpr uint32_t kWon = DetailsRgb(0, 64, 0);
constexpr uint32_t kDrawn = DetailsRgb(252, 173, 3);
constexpr uint32_t kMateInTime = DetailsRgb(42, 171, 10);
constexpr uint32_t kMateTooLong = DetailsRgb(51, 63, 138);
constexpr int kRowsPerColumn = 21;

std::string NumberText(const char* prefix, int number)
{
    std::string text(prefix);
    text += std::to_string(number);
    return text;
}

bool IsCapture(const TChessboard& board, const TLiChessMove& move, u8 figure)
{
    // A pawn captures exactly when it changes file, so en passant counts although its target
    // square is empty.
    if ((figure & FT_TYPE_MASK) == FT_PAWN) return SquareFile(move.From) != SquareFile(move.To);
    return board.Fields[move.To] != 0;
}

// The key of one move, from White's side (see TTablebaseMoveTextMap).
u16 MoveKey(const TLiChessMove& move, bool bWhiteToMove)
{
    const u16 dtm = move.GetDtm();
    const i8 c = move.Category;
    // After White's move Black is to move, so the move's category and distance are Black's: turned round.
    const u16 winning = bWhiteToMove ? kDetailsWhiteLoses : kDetailsWhiteWins;
    const u16 losing = bWhiteToMove ? kDetailsWhiteWins : kDetailsWhiteLoses;
    // Without a distance only the category speaks: positive means the opponent wins after the
    // move, so White's move gets 32769 and Black's 32767.
    if (dtm == kLiChessNoDtm) {
        if (c < kLiChessLoss) return kDetailsNoValue;
        if (c == kLiChessDraw) return 0;
        return c > 0 ? winning : losing;
    }
    if (dtm == 0 && c != kLiChessDraw && c >= kLiChessLoss) return c > 0 ? winning : losing;
    // After Black's move the distance is White's own and stays as it is; after White's it is
    // negated in 16 bits, so 65532 (-4) becomes 4, then 5.
    if (!bWhiteToMove) return dtm;
    u16 key = (u16)-dtm;
    // White's own move counts too: an even number of plies after it is an odd number from here.
    if (key >= 1 && key <= 32766 && key % 2 == 0) ++key;
    return key;
}

TDetailsCell MakeCell(size_t index, const std::string& moveText, const TDetailsValueText& value)
{
    // Cells fill downwards: index 23 lands in column 1, row 2, at left 536 and top 162.
    const int column = (int)(index / kRowsPerColumn);
    const int row = (int)(index % kRowsPerColumn);
    return TDetailsCell{440 + 96 * column, 130 + 16 * row, 535 + 96 * column, 145 + 16 * row, moveText, value.Text,
                        value.Colour};
}

template <class TMap, class TVisit>
void VisitInDisplayOrder(const TMap& map, bool bWhiteToMove, TVisit visit)
{
    // With tablebase keys White sees draws (0) first, then mates from the shortest, and Black's
    // quickest mate last (65535 is -1). Black gets the exact reverse.
    if (bWhiteToMove) {
        for (auto it = map.begin(); it != map.end(); ++it) visit(it->first, it->second);
    } else {
        for (auto it = map.rbegin(); it != map.rend(); ++it) visit(it->first, it->second);
    }
}

}  // namespace

bool BuildTablebaseMoveTextMap(const TLiChessResult* answer, TTablebaseMoveTextMap& map, const TChessboard& board)
{
    // An answer without moves still succeeds. The map is not cleared, so entries it already holds
    // stay ahead of new ones under the same key.
    if (!answer || answer->MoveCount < 0) return false;
    const bool bWhiteToMove = board.IsWhiteToMove();
    for (const TLiChessMove& move : answer->Moves) {
        if (move.From >= 64 || move.To >= 64) continue;  // never from a checked answer; no square to read
        const u8 figure = board.Fields[move.From];
        char text[16] = {};
        Move2String(move.AsMove(), text, figure, IsCapture(board, move, figure));
        map[MoveKey(move, bWhiteToMove)].push_back(TTablebaseMoveText{move.AsMove(), text, move.Dtz});
    }
    return true;
}

TDetailsValueText MakeTablebaseDetailsValue(u16 key, u16 pliesLeft)
{
    const i16 v = (i16)key;
    // The marker keys must be caught before the sign is read: 32767 would otherwise come out as
    // "#16384".
    if (key == kDetailsNoValue) return {"n.a.", kBlack};
    if (key == kDetailsWhiteLoses) return {"Lose", kLost};
    if (key == kDetailsWhiteWins) return {"Win", kWon};
    if (v == 0) return {"Draw", kDrawn};
    // 5 plies give 5 / 2 + 1 = "#3". 4 would give the same text, but the colour test compares
    // plies: with 4 left, only the odd key from MoveKey marks this mate as too long.
    if (v > 0) return {NumberText("#", v / 2 + 1), v <= pliesLeft ? kMateInTime : kMateTooLong};
    // Plies to Black's mate turned into moves the same way as White's.
    return {NumberText("L#", -v / 2 + 1), kLost};
}

TDetailsValueText MakePrecalculatedDetailsValue(i16 value, u16 pliesLeft, bool bFlag, bool bBlackHasMen)
{
    if (value == -32768) return {"n.a.", kBlack};
    if (value < 0) return {NumberText("L#", -value), kLost};
    // Precalculated values count moves, not plies: 3 needs 2 * 3 - 1 = 5 plies, in time with 5
    // left and too long with 4.
    if (value > 0 && value != 32767)
        return {NumberText("#", value), 2 * value - 1 <= pliesLeft ? kMateInTime : kMateTooLong};
    return {!bFlag && bBlackHasMen ? "No #" : "Draw", kDrawn};
}

TDetailsList LayOutTablebaseDetails(const TTablebaseMoveTextMap& map, const TChessboard& board)
{
    TDetailsList list;
    VisitInDisplayOrder(map, board.IsWhiteToMove(), [&](u16 key, const std::vector<TTablebaseMoveText>& moves) {
        const TDetailsValueText value = MakeTablebaseDetailsValue(key, board.PliesLeft);
        // The cell count before the insertion is the new cell's index, so numbering runs on across
        // values.
        for (const TTablebaseMoveText& move : moves) list.Cells.push_back(MakeCell(list.Cells.size(), move.Text, value));
    });
    list.bShowUnavailableNote = list.Cells.empty() && board.PliesLeft < 2;
    return list;
}

TDetailsList LayOutPrecalculatedDetails(const std::map<u16, std::vector<std::pair<TMove, std::string>>>& map,
                                        const TChessboard& board, bool bFlag)
{
    TDetailsList list;
    const u8* counts = board.FigureCounts();
    const bool bBlackHasMen = counts[FCNT_BLACK_QUEENS] + counts[FCNT_BLACK_ROOKS] + counts[FCNT_BLACK_BISHOPS] +
                                  counts[FCNT_BLACK_KNIGHTS] + counts[FCNT_BLACK_PAWNS] > 0;
    VisitInDisplayOrder(map, board.IsWhiteToMove(), [&](u16 key, const auto& moves) {
        const TDetailsValueText value = MakePrecalculatedDetailsValue((i16)key, board.PliesLeft, bFlag, bBlackHasMen);
        for (const auto& move : moves) list.Cells.push_back(MakeCell(list.Cells.size(), move.second, value));
    });
    list.bShowUnavailableNote = list.Cells.empty() && board.PliesLeft < 2;
    return list;
}

bool IsRecordPlausible(const TChessboard& board)
{
    const u8* counts = board.FigureCounts();
    for (int i = FCNT_WHITE_QUEENS; i <= FCNT_BLACK_KNIGHTS; ++i)
        if (counts[i] > 64) return false;
    for (const i8 coordinate : {board.WhiteKingFile, board.WhiteKingRank, board.BlackKingFile, board.BlackKingRank})
        if (coordinate < 0 || coordinate >= 8) return false;  // an absent king (-1) makes the board implausible
    return board.FigureFieldsValid <= 1;
}

int CountMenByCounters(const TChessboard& board)
{
    const u8* counts = board.FigureCounts();
    int men = 2;
    for (int i = FCNT_WHITE_QUEENS; i <= FCNT_BLACK_PAWNS; ++i) men += counts[i];
    return men;
}

bool IsTablebaseCacheLookupPossible(const TChessboard& board)
{
    if (CountMenByCounters(board) > 7) return false;
    // An absent king's -1 passes here; IsRecordPlausible is the test that refuses it.
    for (const i8 coordinate : {board.WhiteKingFile, board.WhiteKingRank, board.BlackKingFile, board.BlackKingRank})
        if (coordinate >= 8) return false;
    return board.WhiteKingChecker >= -1 && board.WhiteKingChecker <= 64 && board.BlackKingChecker >= -1;
}
