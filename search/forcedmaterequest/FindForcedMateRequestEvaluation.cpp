// The FindForcedMate request of a position: the pre-analysis, then the patterns of a white queen
// against a crowded black king, the material comparison corrected for promotions, pins and hampered
// rooks, and Black's counterplay on a colour-swapped copy; the range class gives the final range.
#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/probes/HeuristicHooks.h"
#include "core/MaterialCounts.h"
#include "core/PlyStack.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/boardfacts/BlackKingWindow.h"
#include "search/probes/CandidateLookAheads.h"
#include "search/forcedmaterequest/FindForcedMateRequest.h"
#include "search/probes/ForcingMateInOne.h"
#include "search/boardfacts/KingZone.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/PromotionRaces.h"
#include "search/boardmeasures/ShutInFigures.h"
#include "search/boardtests/UnblockList.h"
#include "search/probes/WhiteSafeChecks.h"

namespace {

constexpr int kKingSteps[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};

// The white rooks: the tracked fields while the figure fields are valid, else an ascending scan.
int ListWhiteRooks(const TChessboard& b, int* rooks)
{
    int n = 0;
    if (b.FigureFieldsValid) {
        for (int i = 0; i < b.WhiteRooks && i < 2; ++i)
            if (b.WhiteRookFields[i] >= 0 && b.Fields[b.WhiteRookFields[i]] == WROOK) rooks[n++] = b.WhiteRookFields[i];
        return n;
    }
    for (int sq = 0; sq < 64 && n < 8; ++sq)
        if (b.Fields[sq] == WROOK) rooks[n++] = sq;
    return n;
}

int FirstFieldHolding(const TChessboard& b, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (b.Fields[sq] == code) return sq;
    return -1;
}

// Neighbours of the black king that hold a black man.
int CountBlackNeighboursOfBlackKing(const TChessboard& b)
{
    int n = 0;
    for (const auto& s : kKingSteps) {
        const int f = b.BlackKingFile + s[0], r = b.BlackKingRank + s[1];
        if (IsOnBoard(f, r) && IsBlackFigure(b.Fields[MakeSquare(f, r)])) ++n;
    }
    return n;
}

int CountLiftedBlackKingFreeFields(const TChessboard& b)
{
    TChessboard lifted = b;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    return CountBlackKingFreeFields(lifted);
}

// The colour-swapped copy answers for Black only where both sides' castling carries over: the copy's
// rights are read from the line's unmirrored reference board.
bool DoesMirrorKeepCastling(const TChessboard& b, const TChessboard& mirrored)
{
    for (const bool kingSide : {false, true})
        if (mirrored.HasWhiteCastlingRight(kingSide) != b.HasBlackCastlingRight(kingSide)
            || mirrored.HasBlackCastlingRight(kingSide) != b.HasWhiteCastlingRight(kingSide))
            return false;
    return true;
}

// The board mirrored with colours swapped, its derived fields recomputed, without the line's special
// heuristics, one-colour mode or en-passant capture; false when the copy is no legal position. The
// mirror itself turns only the squares over; what it leaves belongs to the unmirrored side: heuristics,
// one-colour mode and the wrong-bishop mark were chosen for White's attack on the real board, and the
// last move, read on the copy, would offer an en-passant capture of a move the copy never made. So the
// copy drops them (the flag of the recompute resets heuristics and node flags) and its last move is a
// null move on the king's square.
bool MakeColourSwappedCopy(const TChessboard& b, TChessboard& mirrored)
{
    mirrored = b;
    mirrored.MirrorAndSwapColours();
    if (!mirrored.RecomputeFromSquares(true)) return false;
    const u8 king = mirrored.BlackKingSquare();
    mirrored.LastMove = TMove{king, king, 0, 0};
    mirrored.ModeFlags &= (u8)~MF_ONE_COLOUR_MODE_MASK;
    mirrored.PositionFlags &= (u16)~PF_WRONG_BISHOP_ENDING;
    mirrored.HeurParams = ComputeHeurParams(mirrored);
    return true;
}

// Black's legal moves, counted on the colour-swapped copy (castling left out where the copy would
// misread it).
int CountBlackLegalMovesByMirror(const TChessboard& b)
{
    TChessboard mirrored;
    if (!MakeColourSwappedCopy(b, mirrored)) return 0;
    TMove moves[MaxMovesPerPosition];
    int n = mirrored.GenerateWhiteMovesWithCastling(moves);
    if (!DoesMirrorKeepCastling(b, mirrored)) {
        int kept = 0;
        for (int i = 0; i < n; ++i)
            if (!(mirrored.Fields[moves[i].From] == WKING && AbsInt(SquareFile(moves[i].To) - SquareFile(moves[i].From)) == 2))
                moves[kept++] = moves[i];
        n = kept;
    }
    return KeepLegalWhiteMoves(mirrored, moves, n);
}

// Black, were it to move, would mate in one (or force mate by a check): asked of the colour-swapped copy
// with an odd number of plies. The copy's trial moves may reuse the ply-stack slot the board itself
// lives in, so the board is put back byte for byte afterwards.
bool WouldBlackMateInOneByMirror(TChessboard& b)
{
    if (!b.PlyStack) return false;
    const TChessboard saved = b;
    TChessboard mirrored;
    bool mates = false;
    if (MakeColourSwappedCopy(b, mirrored)) {
        if ((mirrored.PliesLeft & 1) == 0) ++mirrored.PliesLeft;
        // Where the copy would misread castling, only castling is left out: every other mate stays seen.
        mates = DoesMirrorKeepCastling(b, mirrored) ? HasWhiteMateInOneWithMakeMove(mirrored)
                                                    : HasWhiteMateInOneWithMakeMoveWithoutCastling(mirrored);
    }
    b = saved;
    return mates;
}

void AddBlackKingRegion(const TChessboard& b, const TChessboard& lifted, int start, TFieldList<64>& region)
{
    int found[8];
    int n = 0;
    for (const auto& s : kKingSteps) {
        const int f = SquareFile(start) + s[0], r = SquareRank(start) + s[1];
        if (!IsOnBoard(f, r)) continue;
        const u8 sq = (u8)MakeSquare(f, r);
        if (IsBlackFigure(b.Fields[sq]) || region.Contains(sq)) continue;
        if (lifted.IsFieldAttackedByWhiteByScan(f, r)) continue;
        region.AddUnique(sq);
        found[n++] = sq;
    }
    for (int i = 0; i < n; ++i) AddBlackKingRegion(b, lifted, found[i], region);
}

// The range from the class: never 0, so a classified position always gets its passes.
u16 RangeFromClass(u8 c) { return c == 0 ? 1 : (u16)(c + 1); }

u16 FinalRange(TChessboard& b, int W, int B, bool rooksHampered)
{
    if (b.WhiteBishops == 0) return 0;
    return RangeFromClass(ClassifyFindForcedMateRange(b, (u16)W, (u16)B, rooksHampered));
}

} // namespace

void CollectBlackKingRegion(const TChessboard& b, int start, TFieldList<64>& region)
{
    TChessboard lifted = b;
    lifted.Fields[lifted.BlackKingSquare()] = EMPTY;
    AddBlackKingRegion(b, lifted, start, region);
}

u8 CountOccupiedFieldsNearBlackKing(const TChessboard& b, u8 radius)
{
    return (u8)(CountInBlackKingWindow(b, radius, [](u8 c) { return c != EMPTY; }) - 1);
}

bool CannotWhiteRookReachBlackKingLines(const TChessboard& b, int square)
{
    if (GetRookReachToBlackKingZone(b, square) != 0) return false;
    TChessboard lifted = b;
    {
        // The tracked rook fields follow the lift, so the attack tests do not see the rook.
        TRemovedFigure rook(&lifted, (u8)square);
        static constexpr int lines[4][2] = {{0, 1}, {0, -1}, {1, 0}, {-1, 0}};
        const int bk = lifted.BlackKingSquare();
        for (const auto& d : lines) {
            for (int f = SquareFile(square) + d[0], r = SquareRank(square) + d[1]; IsOnBoard(f, r); f += d[0], r += d[1]) {
                const u8 c = lifted.Fields[MakeSquare(f, r)];
                if (IsWhiteFigure(c)) break;
                u8 taker = 0;
                const bool nextToKing = KingDistance(MakeSquare(f, r), bk) == 1;
                if (!lifted.FindBlackAttackerOfFieldExceptKing(f, r, &taker)
                    && (!nextToKing || IsFieldAttackedByWhite(lifted, f, r))
                    && GetRookReachToBlackKingZone(lifted, MakeSquare(f, r)) != 0)
                    return false;
                if (c != EMPTY) break;
            }
        }
    }
    return true;
}

bool IsWhiteRookHampered(const TChessboard& b, int square)
{
    if (CannotWhiteRookReachBlackKingLines(b, square)) return true;
    if ((b.NodeFlags & 0x2) != 0 || CountAllMen(b) < 18) return false;
    const int c1 = CountOccupiedFieldsNearBlackKing(b, 1), c2 = CountOccupiedFieldsNearBlackKing(b, 2);
    if (c1 < 3 || (c1 == 3 && c2 < 13)) return false;
    return (b.PositionFlags & PF_BLACK_KING_EDGE_MASK) != 0 ? c2 >= 7 : c2 >= 6;
}

u16 EvaluateFindForcedMateRequest(TChessboard& b, i16 white, i16 black, u8 F)
{
    const int W = white, B = black;
    const u16 v = PreEvaluateFindForcedMateRequest(b, (u16)white, (u16)black, F);
    if (v != 0) return v < 256 ? (u16)(v + 2) : (u16)(v + 0x200);

    int rooks[8];
    const int rookCount = ListWhiteRooks(b, rooks);
    bool rooksHampered = b.WhiteQueens == 0 && (b.WhiteRooks == 1 || b.WhiteRooks == 2) && rookCount > 0;
    for (int i = 0; i < rookCount && rooksHampered; ++i) rooksHampered = IsWhiteRookHampered(b, rooks[i]);

    const int bk = b.BlackKingSquare();
    const int men = CountAllMen(b);
    if (F == 0) {
        const bool heavy = b.WhiteRooks + b.WhiteQueens > 0;
        if (!heavy || (rooksHampered && B - SumDontLetFigureUnblockValuesNearField(b, bk) >= W))
            if (b.WhiteKnights + b.WhiteBishops + (rooksHampered ? 1 : 0) >= 3 && men >= 10)
                return RangeFromClass(ClassifyFindForcedMateRange(b, (u16)W, GetBlackMaterialWithPromotions(b, (u16)B), rooksHampered));
    }

    const int officers = WhiteOfficers(b);
    if (b.WhiteQueens > 0) {
        if (b.WhitePawns == 0 && b.WhiteKnights == 0 && b.WhiteRooks == 0 && b.BlackBishops > 0 && officers == 2 && B >= 3 * W / 2) {
            TFieldList<23> defenders;
            if (ListBlackDefendersOfBlackKingZone(b, defenders) == 0 && CountBlackFiguresNearBlackKing(b) == 0) return 3;
        }
        const int nb = CountBlackNeighboursOfBlackKing(b);
        if (nb >= 5 && officers <= 3 && b.WhiteQueens + b.WhiteRooks == 1 && !CanSomeWhiteQueenMoveSafely(b)) {
            TFieldList<23> defenders;
            if (ListBlackDefendersOfBlackKingZoneExceptPawns(b, defenders) >= 3) {
                TFieldList<64> region;
                CollectBlackKingRegion(b, bk, region);
                if (region.Count > 28) return 4;
            }
        }
        const u8 fixed = b.PlyStack ? b.PlyStack->SearchState.Data.FixedBlackFigureCount : 0;
        if ((u8)(b.BlackQueens - fixed + b.BlackRooks + b.BlackBishops + b.BlackKnights) < 3) return 0;
        if (men < 13) return 0;
        if (CountBlackMenNearBlackKing(b, 2) == 0 && officers < 3) return 0;
        if (nb >= 4 && W < 4 * B / 3 && CountLiftedBlackKingFreeFields(b) < 2) {
            TFieldList<23> defenders;
            if (ListBlackDefendersOfBlackKingZone(b, defenders) > CountWhiteFiguresControllingBlackKingZone(b)) return 2;
        }
    }

    const int Bp = (i16)GetBlackMaterialWithPromotions(b, (u16)B);
    int Wp = (i16)GetWhiteMaterialWithPromotions(b, (u16)W);
    const bool corner = IsCornerField(b.BlackKingFile, b.BlackKingRank);
    if (corner ? Wp <= Bp : 4 * Wp / 3 <= Bp) return FinalRange(b, Wp, Bp, rooksHampered);

    TFieldList<23> pinned;
    CollectPinnedWhiteFigures(b, pinned);
    for (int i = 0; i < pinned.Count; ++i) Wp -= FigureValueByType[FigureType(b.Fields[pinned.Fields[i]])] - 1;

    if (b.WhiteQueens == 0) {
        if (b.WhiteRooks == 0) Wp -= 2;
        else if (b.WhiteRooks == 1) {
            Wp -= 1;
            const int rook = FirstFieldHolding(b, WROOK);
            if (rook >= 0 && IsWhiteRookHampered(b, rook)) {
                Wp -= 2;
                if (Wp <= Bp) return FinalRange(b, Wp, Bp, rooksHampered);
            }
        }
    }
    if (4 * Wp / 3 <= Bp) return FinalRange(b, Wp, Bp, rooksHampered);

    const TSearchStateData* data = b.PlyStack ? &b.PlyStack->SearchState.Data : nullptr;
    const int trappedQ = data ? data->TrappedQueenCount : 0, trappedR = data ? data->TrappedRookCount : 0;
    const int trappedB = data ? data->TrappedBishopCount : 0, trappedN = data ? data->TrappedKnightCount : 0;
    if (b.BlackQueens - trappedQ >= 1 && b.BlackRooks - trappedR >= 2 && b.BlackBishops - trappedB >= 2
        && b.BlackKnights - trappedN >= 2) {
        if (b.WhiteKingChecker >= 0 || CountBlackLegalMovesByMirror(b) >= 2) return FinalRange(b, Wp, Bp, rooksHampered);
    }

    if (b.WhiteKingChecker < 0 && WouldBlackMateInOneByMirror(b)) return FinalRange(b, Wp, Bp, rooksHampered);

    if (F == 0 && b.WhiteQueens == 0 && b.WhiteRooks <= 1) {
        if (Bp < Wp) return 0;
        if (CountMobileWhitePawns(b) < 3 || Bp >= 5 * Wp / 4) return 2;
        const int heavy = b.BlackRooks + b.BlackQueens;
        if (heavy >= 2 || (heavy == 1 && b.BlackKnights + b.BlackBishops >= 3)) return 2;
        if (b.WhiteRooks == 1) {
            const int rook = FirstFieldHolding(b, WROOK);
            if (rook >= 0 && IsWhiteRookHampered(b, rook)) return 2;
        }
    }

    if (Bp <= Wp || b.WhiteQueens != 1) return 0;
    const int queen = b.FigureFieldsValid && b.Fields[b.WhiteQueenField] == WQUEEN ? b.WhiteQueenField : FirstFieldHolding(b, WQUEEN);
    if (queen < 0) return 0;
    u8 onlyByChecker = 0;
    const bool endangered = IsWhiteQueenEndangered(b, onlyByChecker) != 0;
    if (KingDistance(queen, bk) == 2 && !HasWhiteFigureSafeMoveAfterPass(b, queen)) return endangered ? 3 : 2;
    return endangered ? 3 : 0;
}
