// The pin of SH_KEYWHITEFIGURE: on the line from the black king towards the key field, a black
// figure that cannot strike back along that line with the white figure of the key's kind behind it.
#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "search/predicates/PositionPredicateServices.h"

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
    // A key rook off the king's lines answers only after the key-figure play test, which the
    // special heuristics do not have yet: no pin is reported, so the ordinary move list is kept.
    return {255, 0};
}
