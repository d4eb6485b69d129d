// Draw verdicts of the lone-king endings and the light-material judgements.
//
// The king-and-pawn and wrong-bishop verdicts are checked against a retrograde solution of every
// position of those endings (tests/predicates): a draw verdict there never meets a won position.
#include "search/boardtests/LoneKingEndgames.h"

#include "search/boardtests/EndgameDrawPredicates.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/KingZoneGeometry.h"
#include "search/boardtests/PositionTestPredicates.h"

namespace {

int FirstSquareOf(const TChessboard& b, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == code) return sq;
    return -1;
}

// A legal black defender of the square that is a figure, or a pawn whose own square is held the
// same way; the king is passed over. Each step goes one rank up, so the chain ends within the board.
bool IsFieldDefendedByBlackFigureOrPawnChain(const TChessboard& b, int file, int rank)
{
    u8 list[16];
    const u8 n = ListBlackFiguresAttackingFieldLegal(b, file, rank, list);
    for (int i = 0; i < n && i < 16; ++i) {
        const int sq = list[i] & 63;
        const u8 code = b.Fields[sq];
        if (code == BKING) continue;
        if (code != BPAWN) return true;
        if (SquareRank(sq) > rank && IsFieldDefendedByBlackFigureOrPawnChain(b, SquareFile(sq), SquareRank(sq))) return true;
    }
    return false;
}

} // namespace

bool IsLightWhiteMaterialUnableToMate(const TChessboard& b)
{
    if (b.WhiteQueens + b.WhiteRooks != 0 || b.WhiteBishops + b.WhiteKnights > 1 || b.WhitePawns == 0) return false;
    const int near = CountBlackFiguresAroundBlackKing(b);
    const bool corner = (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
    return corner ? near == 0 : near < 2;
}

bool AreWhitePawnsTooSlowToPromote(const TChessboard& b)
{
    const int p = b.PliesLeft;
    const int w = (p + 1) / 2;
    // Any one pawn fast enough answers, whatever the order, so the tests go by square sets first: a pawn on a
    // rank it promotes from in time, then the pawns within p - 1 files of the black king, one by one.
    u64 pawns = SquaresWithCode(b.Fields, WPAWN) & 0x00FFFFFFFFFFFF00ull;
    if (!pawns) return true;
    u64 fast = w > 4 ? 0x000000000000FF00ull : 0;
    for (int r = 2; r <= 6; ++r)
        if (w >= 7 - r) fast |= 0xFFull << (8 * r);
    if (pawns & fast) return false;
    const int reach = p - 1;
    if (reach < 0) return true;
    const int lo = b.BlackKingFile - reach < 0 ? 0 : b.BlackKingFile - reach;
    const int hi = b.BlackKingFile + reach > 7 ? 7 : b.BlackKingFile + reach;
    if (lo > hi) return true;
    pawns &= ((0xFFull >> (7 - (hi - lo))) << lo) * 0x0101010101010101ull;
    for (; pawns; pawns &= pawns - 1) {
        const int sq = std::countr_zero(pawns);
        const int r = SquareRank(sq);
        if (b.BlackKingRank <= r) {
            if (p == 1 || (r - b.BlackKingRank) + 3 <= w) return false;
        } else {
            const int gap = AbsInt(b.BlackKingRank - r);
            if (p >= gap - (r == 1 ? 2 : 1)) return false;
        }
    }
    return true;
}

bool IsKingAndPawnVersusKingDraw(const TChessboard& b)
{
    const int pawn = FirstSquareOf(b, WPAWN);
    if (pawn < 0) return false;
    const int pf = SquareFile(pawn), pr = SquareRank(pawn);
    const int bk = b.BlackKingSquare();
    // A rook pawn is decided here alone. The tests below need a file on either side of the pawn: for a rook
    // pawn the file x beside it, away from the black king, lies off the board, and they would compare the white
    // king's file with a file that does not exist and call draws by it. A draw verdict drops the line (the
    // black move maker answers -1), so one made that way could lose a mate the search never refuted; when this
    // test does not call the draw, the answer is no draw and the search plays the position out.
    if (pf == 0 || pf == 7) return AbsInt(b.BlackKingFile - pf) <= 1 && b.BlackKingRank > pr;
    if (pr <= 1) return false;
    if ((bk == pawn + 8 || bk == pawn + 16) && b.BlackKingRank != 7) return true;
    if (pr > 4 || KingDistance(b.BlackKingFile, b.BlackKingRank, pf, pr + 1) != 1) return false;
    if (b.WhiteKingRank == pr + 2 && AbsInt(b.WhiteKingFile - pf) <= 1) return false;
    const int x = b.BlackKingFile == pf - 1 ? pf + 1 : pf - 1;
    const int y = b.BlackKingRank == pr ? pr : pr + 1;
    if (AbsInt(b.WhiteKingFile - x) > 1) return true;
    return AbsInt(b.WhiteKingRank - y) >= 2 && AbsInt(b.WhiteKingRank - (pr + 2)) >= 2;
}

bool IsWrongBishopRookPawnDraw(const TChessboard& b)
{
    const int pawn = FirstSquareOf(b, WPAWN);
    const int pf = pawn < 0 ? 7 : SquareFile(pawn), pr = pawn < 0 ? 0 : SquareRank(pawn);
    if (pf != 0 && pf != 7) return false;
    if (AbsInt(b.BlackKingFile - pf) > 1 || b.BlackKingRank <= pr) return false;
    // The first tracked bishop square while the tracking is on; with it off the slot may be stale (the bishop
    // captured and another promoted, or the slot never filled), and its colour would judge a bishop that is
    // not there: the board is scanned for the bishop then.
    const int bishop = (b.FigureFieldsValid && b.WhiteBishops > 0) ? b.WhiteBishopFields[0] : FirstSquareOf(b, WBISHOP);
    if (bishop < 0) return false;
    const int corner = pf == 0 ? 56 : 63;
    if (SquareColour(bishop) == SquareColour(corner)) return false;
    if (KingDistance(b.BlackKingSquare(), corner) <= 1) return true;
    const int inner = pf == 0 ? 49 : 54;
    return KingDistance(b.BlackKingSquare(), inner) < KingDistance(b.WhiteKingSquare(), inner) - 1;
}

bool HasWhiteOnlyLightMaterial(const TChessboard& b)
{
    const int n = b.WhiteQueens + b.WhiteRooks + b.WhiteBishops + b.WhiteKnights;
    if (n < 2) return true;
    if (n == 2 && (b.WhiteBishops == 2 || b.WhitePawns + b.BlackPawns == 0)) return true;
    const int blackFigures = b.BlackQueens + b.BlackRooks + b.BlackBishops + b.BlackKnights;
    if (b.WhiteQueens + b.WhiteRooks == 0 && blackFigures >= 3 && CountBlackUnitsNearBlackKing(b) < 4 &&
        CountWhitePawnsNearBlackKing(b) < 3)
        return true;
    if (b.WhitePawns + b.BlackPawns > 0 || b.BlackBishops + b.BlackKnights > 0) return false;
    return b.WhiteQueens + b.WhiteRooks == 0 && b.WhiteBishops + b.WhiteKnights < 4;
}

bool AreWhiteFiguresBlockedByBlackPawns(const TChessboard& b)
{
    const bool pawnsToo = b.WhiteQueens > 0;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (!IsWhiteFigure(code) || FigureType(code) == FT_QUEEN) continue;
        if (code == WPAWN && !pawnsToo) continue;
        if (SquareRank(sq) >= 6 || b.Fields[sq + 8] != BPAWN) return false;
        const int f = SquareFile(sq), r = SquareRank(sq) + 1;
        u8 list[16];
        const u8 n = ListBlackFiguresAttackingFieldLegal(b, f, r, list);
        bool held = false;
        for (int i = 0; i < n && i < 16 && !held; ++i) {
            const int d = list[i] & 63;
            const u8 defender = b.Fields[d];
            if (defender == BKING) continue;
            // Any black pawn, the blocked mark's too, holds the square only through the chain test.
            held = !IsBlackPawnCode(defender) || IsFieldDefendedByBlackFigureOrPawnChain(b, SquareFile(d), SquareRank(d));
        }
        if (!held) return false;
    }
    return true;
}
