// The pin of SH_KEYWHITEFIGURE: on the line from the black king towards the key field, a black
// figure that cannot strike back along that line with the white figure of the key's kind behind it.
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/KeyWhiteFigureTest.h"

namespace {

TKeyFigurePin WalkForPin(const TChessboard& b, int key, bool straight)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = Sign(SquareFile(key) - kf), dr = Sign(SquareRank(key) - kr);
    int x = kf + df, y = kr + dr;
    for (; IsOnBoard(x, y); x += df, y += dr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (code == EMPTY || IsWhiteFigure(code)) continue;
        const bool cannotStrikeBack = straight ? (code == BKNIGHT || code == BBISHOP) : (code == BROOK || code == BKNIGHT);
        if (!cannotStrikeBack) return {255, 0};
        break;
    }
    if (!IsOnBoard(x, y)) return {255, 0};
    const u8 wanted = straight ? WROOK : WBISHOP;
    for (x += df, y += dr; IsOnBoard(x, y); x += df, y += dr)
        if (b.Fields[MakeSquare(x, y)] == wanted) return {(u8)MakeSquare(x, y), 0};
    return {255, 0};
}

} // namespace

TKeyFigurePin FindPinByKeyWhiteFigure(const TChessboard& b)
{
    if (!b.PlyStack) return {255, 0};
    const TSearchStateData& d = b.PlyStack->SearchState.Data;
    const int key = d.KeyWhiteFigureField;
    if (key > 63) return {255, 0};
    const int f = SquareFile(key), r = SquareRank(key);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (f == kf && r == kr) return {255, 0};
    const bool rook = d.KeyWhiteFigureIsRook != 0;
    if (f == kf || r == kr) return rook ? WalkForPin(b, key, true) : TKeyFigurePin{255, 0};
    if (AbsInt(f - kf) == AbsInt(r - kr)) return rook ? TKeyFigurePin{255, 0} : WalkForPin(b, key, false);
    // Off the king's lines only a key rook that the black king has just stepped off the line of counts,
    // and only while White still has the key-figure play after that step.
    if (!rook || b.Fields[key] != WROOK || !b.Parent || b.LastMove.To > 63 || b.Fields[b.LastMove.To] != BKING) return {255, 0};
    if (b.Parent->BlackKingFile != f && b.Parent->BlackKingRank != r) return {255, 0};
    // The play test makes its moves in the ply stack's slots below the board and puts them back.
    if (!RunKeyWhiteFigureCheck(const_cast<TChessboard&>(b))) return {255, 0};
    return {(u8)key, 1};
}
