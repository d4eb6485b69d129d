#include "search/boardtests/PawnDomination.h"
#include "search/boardtests/BlockedWhiteFigures.h"


#include <algorithm>

#include "search/boardfacts/LegalityFilters.h"
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/shortsearches/WhiteUnitSafeMove.h"

namespace {

bool HoldsBlackFigureOn(const TChessboard& b, int f, int r) { return IsOnBoard(f, r) && IsBlackFigure(b.Fields[MakeSquare(f, r)]); }

// A black pawn on (pf, pr) that the pin rule lets take on (f, r).
bool IsFreeBlackPawnTaking(const TChessboard& b, int pf, int pr, int f, int r)
{
    if (!IsOnBoard(pf, pr) || b.Fields[MakeSquare(pf, pr)] != BPAWN) return false;
    return !IsPinnedForCapture(b, false, MakeSquare(pf, pr), MakeSquare(f, r));
}

// Either of the two pawn squares above (f, r) holds a free black pawn.
bool IsDefendedByFreeBlackPawn(const TChessboard& b, int f, int r)
{
    if (r >= 6 || b.BlackPawns == 0) return false;
    return IsFreeBlackPawnTaking(b, f - 1, r + 1, f, r) || IsFreeBlackPawnTaking(b, f + 1, r + 1, f, r);
}

bool IsCorner(int f, int r) { return (f == 0 || f == 7) && (r == 0 || r == 7); }

// Sliding on from a dead empty square: a later live square that is empty or holds a mobile white
// unit is a way out; the slide ends after the first occupied square.
bool SlideFindsWayOut(const TChessboard& b, int f, int r, int df, int dr)
{
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr) {
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (!IsFieldDeadForWhiteFigure(b, x, y)) {
            if (!IsWhiteFigure(code)) return true;
            if (IsWhiteUnitOnFieldMobile(b, x, y)) return true;
        }
        if (code != EMPTY) break;
    }
    return false;
}

// The queen's (and bishop's) rule for one direction: true when the direction offers a way out.
bool DirectionOffersWayOut(const TChessboard& b, int f, int r, int df, int dr)
{
    const int sf = f + df, sr = r + dr;
    if (!IsOnBoard(sf, sr)) return false;
    if (!IsFieldDeadForWhiteFigure(b, sf, sr)) {
        if (IsCorner(sf, sr)) return false;
        if (!IsEdgeSquare(sf, sr)) return true;
        // On one edge line the figure would go on reflected at that edge.
        const int rf = (sf == 0 || sf == 7) ? -df : df, rr = (sr == 0 || sr == 7) ? -dr : dr;
        const int nf = sf + rf, nr = sr + rr;
        return IsOnBoard(nf, nr) && !IsFieldDeadForWhiteFigure(b, nf, nr);
    }
    if (b.Fields[MakeSquare(sf, sr)] != EMPTY) return false;
    return SlideFindsWayOut(b, sf, sr, df, dr);
}

bool IsDominatedAlongDirections(const TChessboard& b, int square, bool straight, bool diagonal)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            if (!((df != 0 && dr != 0) ? diagonal : straight)) continue;
            if (DirectionOffersWayOut(b, f, r, df, dr)) return false;
        }
    return true;
}

// The rook may pass a square covered by a free black pawn when both pawn squares hold black pawns
// or one of them holds a firm one.
bool RookMayPassCoveredSquare(const TChessboard& b, int f, int r)
{
    const bool left = IsOnBoard(f - 1, r + 1) && b.Fields[MakeSquare(f - 1, r + 1)] == BPAWN;
    const bool right = IsOnBoard(f + 1, r + 1) && b.Fields[MakeSquare(f + 1, r + 1)] == BPAWN;
    if (left && right) return true;
    if (left && IsBlackPawnFirm(b, f - 1, r + 1)) return true;
    return right && IsBlackPawnFirm(b, f + 1, r + 1);
}

// The white king on the first rank behind a black pawn that Black guards and no white figure takes:
// the square closes the direction instead of giving a way out.
bool IsKingBehindGuardedPawn(const TChessboard& b, int f, int r)
{
    if (b.Fields[MakeSquare(f, r)] != WKING || r != 0 || b.Fields[MakeSquare(f, r + 1)] != BPAWN) return false;
    if (!b.IsFieldAttackedByBlackExceptKing(f, r + 1)) return false;
    u8 taker;
    return !b.FindWhiteAttackerOfFieldExceptKing(f, r + 1, &taker);
}

// Rook step 4.1: the black unit on S stops the rook in this direction.
bool RookDirectionClosedBy(const TChessboard& b, int f, int r)
{
    const u8 code = b.Fields[MakeSquare(f, r)];
    const bool covered = IsDefendedByFreeBlackPawn(b, f, r);
    if ((code == BBISHOP || code == BKNIGHT) && covered) return true;
    if (code != BPAWN) return false;
    if (covered) return true;
    u8 taker;
    const bool kingHarmless = KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) > 1 || IsFieldAttackedByWhite(b, f, r);
    if (kingHarmless && !b.FindBlackAttackerOfFieldExceptKing(f, r, &taker)) return false;
    u8 list[16];
    return ListWhiteFiguresAttackingFieldExceptKing(b, f, r, list) < 2;
}

// Rook rule for one direction: true when it offers a way out (the rook is not dominated).
bool RookDirectionOffersWayOut(const TChessboard& b, int f, int r, int df, int dr)
{
    int sf = f + df, sr = r + dr;
    if (!IsOnBoard(sf, sr)) return false;
    // Each pass moves one square on, so the walk ends at the edge.
    while (!IsFieldDeadForWhiteFigure(b, sf, sr)) {
        if (RookDirectionClosedBy(b, sf, sr)) return false;
        const bool passes = IsDefendedByFreeBlackPawn(b, sf, sr) && RookMayPassCoveredSquare(b, sf, sr);
        if (!passes) return !IsKingBehindGuardedPawn(b, sf, sr);
        sf += df, sr += dr;
        if (!IsOnBoard(sf, sr)) return false;
    }
    if (b.Fields[MakeSquare(sf, sr)] != EMPTY) return false;
    return SlideFindsWayOut(b, sf, sr, df, dr);
}

bool IsWhiteFigureDominated(const TChessboard& b, int square)
{
    switch (b.Fields[square]) {
    case WBISHOP: return IsWhiteBishopDominatedByBlackPawns(b, square);
    case WROOK: return IsWhiteRookDominatedByBlackPawns(b, square);
    case WQUEEN: return IsWhiteQueenDominatedByBlackPawns(b, square);
    case WKNIGHT: return IsWhiteKnightDominatedByBlackPawns(b, square);
    default: return false;
    }
}

bool CanReachFileBelow(const TChessboard& b, int square, int file, int rank)
{
    for (int y = rank - 1; y >= 0; --y)
        if (CanFigureReachField(b, MakeSquare(file, y), square)) return true;
    return false;
}

// A black figure (not the king) on the square, pinned to its king along a rank or diagonal.
bool IsPinnedBlackBlocker(const TChessboard& b, int f, int r)
{
    const u8 code = b.Fields[MakeSquare(f, r)];
    if (!IsBlackFigure(code) || code == BKING) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (f == kf || !AreOnOneLine(f, r, kf, kr)) return false;
    // An edge figure off its king's edge line has nothing behind it that could pin it.
    const bool edgeFree = (f == 0 && kf != 0) || (f == 7 && kf != 7) || (r == 0 && kr != 0) || (r == 7 && kr != 7);
    if (edgeFree) return false;
    return b.IsPinnedToBlackKing(f, r);
}

bool AreBandFiguresFree(const TChessboard& b, int file, int rank, bool pinnedBlockerTest)
{
    if (rank == 0) return KingDistance(file, rank, b.WhiteKingFile, b.WhiteKingRank) > 1;
    for (int y = rank - 1; y >= 0; --y)
        for (int x = file - 1; x <= file + 1; ++x) {
            if (x < 0 || x > 7) continue;
            if (pinnedBlockerTest && x == file && IsPinnedBlackBlocker(b, x, y)) return false;
            const int sq = MakeSquare(x, y);
            const u8 code = b.Fields[sq];
            if (!IsWhiteFigure(code)) continue;
            if (code == WKING || code == WPAWN) return false;
            if (x != file && !CanReachFileBelow(b, sq, file, rank)) continue;
            if (IsWhiteFigureDominated(b, sq)) return false;
        }
    return true;
}

// Squares of the white figures of one kind: the tracked squares while they are valid, else a scan.
int WhiteFigureSquares(const TChessboard& b, u8 code, int* out)
{
    const int count = code == WQUEEN ? b.WhiteQueens : code == WROOK ? b.WhiteRooks : code == WBISHOP ? b.WhiteBishops : b.WhiteKnights;
    int n = 0;
    if (b.FigureFieldsValid) {
        const i8* tracked = code == WQUEEN ? &b.WhiteQueenField : code == WROOK ? b.WhiteRookFields : code == WBISHOP ? b.WhiteBishopFields : b.WhiteKnightFields;
        const int slots = code == WQUEEN ? 1 : 2;
        for (int i = 0; i < slots && n < count; ++i)
            if (tracked[i] >= 0 && tracked[i] < 64 && b.Fields[tracked[i]] == code) out[n++] = tracked[i];
        if (n == count) return n;
        n = 0;   // more figures than tracked slots: scan instead
    }
    for (int sq = 0; sq < 64 && n < count; ++sq)
        if (b.Fields[sq] == code) out[n++] = sq;
    return n;
}

void AppendUndominated(const TChessboard& b, u8 code, TFieldList<64>& list)
{
    int squares[16];
    const int n = WhiteFigureSquares(b, code, squares);
    for (int i = 0; i < n; ++i)
        if (!IsWhiteFigureDominated(b, squares[i])) list.AddUnique((u8)squares[i]);
}

}  // namespace

bool IsFieldDeadForWhiteFigure(const TChessboard& b, int f, int r)
{
    const u8 code = b.Fields[MakeSquare(f, r)];
    if (code == WPAWN && r < 7 && IsBlackFigure(b.Fields[MakeSquare(f, r + 1)])) {
        if (!HoldsBlackFigureOn(b, f - 1, r + 1) && !HoldsBlackFigureOn(b, f + 1, r + 1)) return true;
    }
    if (code > BPAWN && IsBlackFigure(code)) return false;
    if (r >= 6 || b.BlackPawns == 0) return false;
    return IsFreeBlackPawnTaking(b, f - 1, r + 1, f, r) || IsFreeBlackPawnTaking(b, f + 1, r + 1, f, r);
}

bool IsWhiteKnightDominatedByBlackPawns(const TChessboard& b, int square)
{
    for (int i = 0; i < KnightJumps.Count[square]; ++i) {
        const int t = square + KnightJumps.Offsets[square][i];
        if (!IsFieldDeadForWhiteFigure(b, SquareFile(t), SquareRank(t))) return false;
    }
    return true;
}

bool IsWhiteBishopDominatedByBlackPawns(const TChessboard& b, int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    for (int df : {-1, 1})
        for (int dr : {-1, 1}) {
            const int nf = f + df, nr = r + dr;
            if (!IsOnBoard(nf, nr)) continue;
            if (IsFieldDeadForWhiteFigure(b, nf, nr)) {
                if (b.Fields[MakeSquare(nf, nr)] == EMPTY && SlideFindsWayOut(b, nf, nr, df, dr)) return false;
                continue;
            }
            if (IsCorner(nf, nr)) continue;
            if (!IsEdgeSquare(nf, nr)) return false;
            // On one edge line the bishop turns away from it: a live square off the edge is a way out; a
            // live square on the other edge (near a corner) is judged with the bishop standing on the edge
            // square, on a copy, so the board stays as it is. From there no second turn lies on an edge.
            const int bf = (nf == 0 || nf == 7) ? nf - df : nf + df, br = (nr == 0 || nr == 7) ? nr - dr : nr + dr;
            if (IsFieldDeadForWhiteFigure(b, bf, br)) continue;
            if (!IsEdgeSquare(bf, br)) return false;
            TChessboard moved = b;
            RemoveFigure(moved, square);
            if (moved.Fields[MakeSquare(nf, nr)] != EMPTY) RemoveFigure(moved, MakeSquare(nf, nr));
            moved.PutFigure(MakeSquare(nf, nr), WBISHOP);
            if (!IsWhiteBishopDominatedByBlackPawns(moved, MakeSquare(nf, nr))) return false;
        }
    return true;
}

bool IsWhiteQueenDominatedByBlackPawns(const TChessboard& b, int square) { return IsDominatedAlongDirections(b, square, true, true); }

bool IsWhiteRookDominatedByBlackPawns(const TChessboard& b, int square)
{
    static constexpr int Directions[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : Directions)
        if (RookDirectionOffersWayOut(b, SquareFile(square), SquareRank(square), d[0], d[1])) return false;
    return true;
}

bool AreOtherWhiteFiguresFree(const TChessboard& b, int file, int rank) { return AreBandFiguresFree(b, file, rank, false); }

bool AreOtherWhiteFiguresFreeNoPinnedBlocker(const TChessboard& b, int file, int rank) { return AreBandFiguresFree(b, file, rank, true); }

void CollectUndominatedWhiteFigures(const TChessboard& b, TFieldList<64>& list)
{
    list.Clear();
    AppendUndominated(b, WQUEEN, list);
    if (list.Count) return;
    AppendUndominated(b, WROOK, list);
    if (list.Count) return;
    AppendUndominated(b, WBISHOP, list);
    AppendUndominated(b, WKNIGHT, list);
}

bool IsBlackPawnFirm(const TChessboard& b, int f, int r)
{
    const int sq = MakeSquare(f, r);
    bool defended = false;
    for (int s : {-1, 1})
        if (IsFreeBlackPawnTaking(b, f + s, r + 1, f, r)) defended = true;
    for (int s : {-1, 1})
        if (!defended && IsOnBoard(f + s, r - 1) && b.Fields[MakeSquare(f + s, r - 1)] == BBISHOP) defended = true;
    if (!defended) return false;
    if (IsFieldAttackedByFreeWhitePawn(b, f, r)) return false;
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr) {
                const int from = MakeSquare(x, y);
                if (b.Fields[from] == EMPTY) continue;
                if (b.Fields[from] == WBISHOP && !IsPinnedForCapture(b, true, from, sq)) return false;
                break;
            }
    return !CanWhiteKnightMoveToField(b, f, r);
}

bool IsWhiteUnitOnFieldMobile(const TChessboard& b, int f, int r)
{
    const int sq = MakeSquare(f, r);
    const u8 code = b.Fields[sq];
    if (r < 6 && b.Fields[sq + 8] == BPAWN) {
        // Under SH_DONTLETFIGUREUNBLOCK a unit that blocks a black pawn whose field a listed figure can
        // reach stays where it is.
        if ((b.Heur & SH_DONTLETFIGUREUNBLOCK) && CanUnblockListFigureReachField(b, sq + 8)) return false;
        // Nor does one whose blocked pawn is guarded by a trapped black figure. Every black figure that
        // attacks the pawn's field is looked at, one pinned to its king too (marked, not left out): the rule
        // asks which figures attack the field, not which could take there.
        u8 guards[32];
        const u8 n = ListBlackFiguresAttackingFieldMarkPinned(b, f, r + 1, guards);
        for (int i = 0; i < n; ++i) {
            const int g = guards[i] & 63;
            const u8 t = FigureType(b.Fields[g]);
            if (t != FT_PAWN && t != FT_KING && IsBlackFigureTrapped(b, g, true, true)) return false;
        }
    }
    // The king is lifted for its flight test: a field behind it on a checking line is no flight.
    if (code == WKING) return WhiteKingHasFlightSquare(b);
    TChessboard copy = b;
    return HasWhiteUnitSafeMove(copy, sq);
}

bool CanUnblockListFigureReachField(const TChessboard& b, int field)
{
    if (!b.PlyStack || field < 0 || field > 63) return false;
    const int count = std::min<int>(b.PlyStack->SearchState.Data.UnblockCount, 8);
    for (int i = 0; i < count; ++i) {
        const int from = b.DontLetFigureUnblock[i];
        if (from >= 128 || from > 63 || from == field) continue;
        if (!CanFigureReachField(b, field, from)) continue;
        const u8 code = b.Fields[from];
        const bool free = IsBlackFigure(code) ? MayBlackFigureMove(b, SquareFile(from), SquareRank(from), SquareFile(field), SquareRank(field))
                                              : !IsPinnedForCapture(b, true, from, field);
        if (free) return true;
    }
    return false;
}

bool CanFigureReachUnpinnedUnblockField(const TChessboard& b, int field)
{
    if (!b.PlyStack || field < 0 || field > 63 || b.Fields[field] == EMPTY) return false;
    const int count = std::min<int>(b.PlyStack->SearchState.Data.UnblockCount, 8);
    for (int i = 0; i < count; ++i) {
        const int listed = b.DontLetFigureUnblock[i];
        if (listed > 63 || listed == field || b.Fields[listed] == EMPTY) continue;
        if (!CanFigureReachField(b, listed, field)) continue;
        const int lf = SquareFile(listed), lr = SquareRank(listed);
        const bool pinned = IsBlackFigure(b.Fields[listed]) ? b.IsPinnedToBlackKing(lf, lr) : b.IsPinnedToWhiteKing(lf, lr);
        if (!pinned) return true;
    }
    return false;
}
