// Figure locators, pawn questions and king-approach measures of the white move-list preparation.
#include <initializer_list>
#include <optional>

#include "search/boardmeasures/WhiteMoveListLocators.h"
#include "search/boardmeasures/SliderSquareCounts.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/PawnDomination.h"
#include "search/boardfacts/KingZoneProximity.h"
#include "search/boardmeasures/BoardScans.h"

namespace {

// Read in pairs: entry k of both arrays together is one king step, going round the square from the
// lower left. Reordering one array alone would give wrong steps to the flight tests and the
// distance map.
constexpr int KingStepFile[8] = {-1, -1, -1, 0, 1, 1, 1, 0};
constexpr int KingStepRank[8] = {-1, 0, 1, 1, 1, 0, -1, -1};

// The squares that hold a black figure (colour bit 0x80, the top bit of the square's code).
u64 BlackFigureSquares(const u8* fields)
{
#if defined(__SSE2__) || defined(_M_X64)
    u64 black = 0;
    // Each pass turns 16 square codes into 16 mask bits by their top bits; pass i = 1 covers
    // squares 16 to 31, so its bits are shifted up by 16.
    for (int i = 0; i < 4; ++i)
        black |= (u64)(u32)_mm_movemask_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i))) << (16 * i);
    return black;
#else
    u64 black = 0;
    for (int sq = 0; sq < 64; ++sq)
        if (IsBlackFigure(fields[sq])) black |= 1ull << sq;
    return black;
#endif
}

// CountsWhite tells whose slider is meant, not whose men are taken. Nothing checks that the field
// really holds such a slider, so a caller can also ask about a figure it only imagines there.
template <bool CountsWhite, bool Diagonals, bool Straights>
u8 CountSliderReach(const TChessboard& b, int field)
{
    // A bishop of White counts a black man at the end of its line, and the other way round.
    const u64 takeable = CountsWhite ? BlackFigureSquares(b.Fields) : WhiteFigureSquares(b.Fields);
    return SliderReach::CountOnSquares<Diagonals, Straights>(OccupiedSquares(b.Fields), takeable, field);
}

// True when the black king itself guards the field: it stands beside it and no white attack keeps
// it from capturing there. The king's own square has distance 0 and gives false.
bool IsBlackKingNeighbourUnprotected(const TChessboard& b, int field)
{
    return KingDistance(field, b.BlackKingSquare()) == 1 && !IsFieldAttackedByWhite(b, SquareFile(field), SquareRank(field));
}

template <bool Central>
bool HasBlackKingFlight(const TChessboard& b)
{
    for (int i = 0; i < 8; ++i) {
        const int f = b.BlackKingFile + KingStepFile[i], r = b.BlackKingRank + KingStepRank[i];
        if (!IsOnBoard(f, r) || IsFieldAttackedByWhite(b, f, r)) continue;
        // The central form asks for an edge distance of at least 2 in both directions, the inner
        // form only leaves out the outer ring of the board. Occupancy is not looked at: a square
        // is judged by its place and by White's attacks.
        if (Central ? (EdgeDistance[f] >= 2 && EdgeDistance[r] >= 2) : (f >= 1 && f <= 6 && r >= 1 && r <= 6)) return true;
    }
    return false;
}

} // namespace

u8 CountBishopMovesFromFieldForWhite(const TChessboard& board, int field)
{
    return CountSliderReach<true, true, false>(board, field);
}

u8 CountBishopMovesFromFieldForBlack(const TChessboard& board, int field)
{
    return CountSliderReach<false, true, false>(board, field);
}

u8 CountRookMovesFromFieldForBlack(const TChessboard& board, int field)
{
    return CountSliderReach<false, false, true>(board, field);
}

// Keeps only the entries equal to the field, packed to the front in their old order; duplicates
// stay. With 12, 30, 12 listed and field 12 the list becomes 12, 12 and the count 2. Packing in
// place works because the write index never passes the read index.
void RestrictUnblockListToField(TChessboard& board, int field)
{
    // The list's three rows: the board's squares and the ply stack's current and root squares, one entry
    // per listed figure; they stay in step.
    TSearchStateData* d = board.PlyStack ? &board.PlyStack->SearchState.Data : nullptr;
    // The rows are handled as eight entries, so a larger stored count is cut to 8. Without a ply
    // stack there is no count, and all eight board entries are looked at.
    const int count = d ? (d->UnblockCount > 8 ? 8 : d->UnblockCount) : 8;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        if (board.DontLetFigureUnblock[i] != field) continue;
        board.DontLetFigureUnblock[kept] = board.DontLetFigureUnblock[i];
        if (d) {
            d->UnblockCurrentFields[kept] = d->UnblockCurrentFields[i];
            d->UnblockRootFields[kept] = d->UnblockRootFields[i];
        }
        ++kept;
    }
    // The freed tail is set to 255, the value that readers of the list skip as no square;
    // otherwise removed figures would still stand behind the kept ones.
    for (int i = kept; i < 8; ++i) {
        board.DontLetFigureUnblock[i] = 255;
        if (d) d->UnblockCurrentFields[i] = d->UnblockRootFields[i] = 255;
    }
    if (d) d->UnblockCount = (u8)kept;
}

// Distance 0 counts too, so a listed figure on the field itself gives true. The list is read only
// while its heuristic flag is set and a ply stack supplies the count.
bool IsUnblockListFigureNextToField(const TChessboard& board, int field)
{
    if (!(board.Heur & SH_DONTLETFIGUREUNBLOCK) || !board.PlyStack || field < 0 || field > 63) return false;
    const int count = board.PlyStack->SearchState.Data.UnblockCount;
    for (int i = 0; i < count && i < 8; ++i) {
        const u8 sq = board.DontLetFigureUnblock[i];
        if (sq < 64 && KingDistance(sq, field) <= 1) return true;
    }
    return false;
}

void CollectBlackPawnsBlockingPassedWhitePawns(const TChessboard& board, TFieldList<23>& list)
{
    list.Clear();
    // The passed-pawn test lifts the black pawn for a moment: it works on a copy of the caller's board.
    std::optional<TChessboard> work;
    // Starts at 16 because the white pawn must stand at least one rank below, and its lowest rank
    // begins at 8.
    for (int sq = 16; sq < 64; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        int white = -1;
        // The white pawn stands directly below or two squares below with an empty square between.
        // For a black pawn on 35 with 27 empty and a white pawn on 19, white becomes 19. The bound
        // of 24 keeps the two-step case off the first rank.
        if (board.Fields[sq - 8] == WPAWN) white = sq - 8;
        else if (sq >= 24 && board.Fields[sq - 8] == EMPTY && board.Fields[sq - 16] == WPAWN) white = sq - 16;
        if (white < 0 || board.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq))) continue;
        // The copy is made only when a first candidate gets this far, and later candidates share
        // it, so boards without one cost no copy.
        if (!work) work.emplace(board);
        if (IsWhitePawnPassedWithoutFigure(*work, white, sq)) list.AddUnique((u8)sq);
    }
}

// Has three kinds of answer: 0 as soon as one promotion field has no black attacker besides the
// king, otherwise the square of a lone defender that is itself unguarded, otherwise 255.
u8 FindSoleDefenderOfWhitePromotionField(const TChessboard& board)
{
    u8 result = 255;
    for (int p = 48; p < 56; ++p) {
        if (board.Fields[p] != WPAWN) continue;
        const int x = p + 8;
        // The step's pin test is the white one of the capture tests (IsPinnedForCapture): off every line with
        // the white king, on an edge line the king does not share, or along the line through the king (a pawn
        // on the king's own file steps along its pin) the pawn is free; otherwise the pin walk decides. The
        // edge-mode bits of the position flags belong to the black king and play no part for White. Every step
        // is not let through: a pawn pinned on a diagonal or a rank cannot step, and counting it as promoting
        // would name a defender of a field no pawn can reach.
        if (board.Fields[x] != EMPTY || IsPinnedForCapture(board, true, p, x)) continue;
        u8 attackers[16];
        const u8 n = ListBlackFiguresAttackingFieldExceptKingWithXRay(board, SquareFile(x), SquareRank(x), attackers);
        if (n == 0) return 0;
        if (n >= 2) continue;
        const int a = attackers[0] & 63;
        // The attacker list leaves out the king, so it is tested separately: where it can capture
        // on the promotion field, the listed figure is not the only defender.
        if (IsBlackKingNeighbourUnprotected(board, x)) continue;
        // The defender must not be guarded either, by another black figure or by the king.
        if (board.IsFieldAttackedByBlackExceptKing(SquareFile(a), SquareRank(a)) || IsBlackKingNeighbourUnprotected(board, a)) continue;
        // The loop goes on, since a later pawn may still give the answer 0; among several lone
        // defenders the one of the highest file remains.
        result = (u8)a;
    }
    return result;
}

// Pass null to get the count alone. Otherwise the array needs room for 16 squares, the limit at
// which the scan stops.
u8 CountWhiteFiguresDominatedByBlackPawns(const TChessboard& board, u8* fields)
{
    u8 n = 0;
    for (int sq = 0; sq < 64 && n < 16; ++sq) {
        bool dominated = false;
        switch (board.Fields[sq]) {
        case WBISHOP: dominated = IsWhiteBishopDominatedByBlackPawns(board, sq); break;
        case WROOK: dominated = IsWhiteRookDominatedByBlackPawns(board, sq); break;
        case WQUEEN: dominated = IsWhiteQueenDominatedByBlackPawns(board, sq); break;
        case WKNIGHT: dominated = IsWhiteKnightDominatedByBlackPawns(board, sq); break;
        default: continue;
        }
        if (!dominated) continue;
        if (fields) fields[n] = (u8)sq;
        ++n;
    }
    return n;
}

bool IsFieldBetweenMoveTargetAndBlackSlider(const TChessboard& board, const TMove& move, int field)
{
    const int t = move.To;
    // Target and field must differ: equal squares would give a step of 0, 0, and the walk below
    // would never leave an empty square.
    if (t > 63 || field < 0 || field > 63 || t == field) return false;
    const int tf = SquareFile(t), tr = SquareRank(t), ff = SquareFile(field), fr = SquareRank(field);
    if (!IsLineBetweenEmpty(board.Fields, tf, tr, ff, fr)) return false;
    const int df = Sign(ff - tf), dr = Sign(fr - tr);
    // The walk starts behind the field, so what stands on the field plays no part. From target 0
    // through field 18 the step is 1, 1 and the squares are 27, 36 and so on. The first figure met
    // decides, and it must be a slider that moves along this kind of line.
    for (int f = ff + df, r = fr + dr; IsOnBoard(f, r); f += df, r += dr) {
        const u8 code = board.Fields[MakeSquare(f, r)];
        if (code == EMPTY) continue;
        return (df != 0 && dr != 0) ? IsBlackDiagonalSlider(code) : IsBlackLineSlider(code);
    }
    return false;
}

u8 GetWhiteBishopField(const TChessboard& board)
{
    if (board.WhiteBishops == 0) return 255;
    // The stored square is used only if the board still shows a bishop there; otherwise the scan
    // finds the lowest one.
    if (board.FigureFieldsValid && board.WhiteBishopFields[0] >= 0 && board.Fields[board.WhiteBishopFields[0]] == WBISHOP)
        return (u8)board.WhiteBishopFields[0];
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == WBISHOP) return (u8)sq;
    return 255;
}

// Square a must share a file or rank with the black king. Candidates c run through a at right
// angles to that line and must lie on a diagonal with both the king and b, with clear lines from a
// to c and from c to b. With the king on e8, a on e5 and b on e2, c runs along the fifth rank and
// b5 fits if c5, d5, c4 and d3 are empty.
bool HasDiagonalForkFieldOnKingLine(const TChessboard& board, int a, int b)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    const int af = SquareFile(a), ar = SquareRank(a);
    const bool onRank = ar == kr && af != kf;
    if (!onRank && af != kf) return false;
    for (int i = 0; i < 8; ++i) {
        const int cf = onRank ? af : i, cr = onRank ? i : ar;
        const int c = MakeSquare(cf, cr);
        if (AbsInt(cf - kf) != AbsInt(cr - kr) || c == board.BlackKingSquare()) continue;
        if (AbsInt(cf - SquareFile(b)) != AbsInt(cr - SquareRank(b))) continue;
        if (c != a && !IsLineBetweenEmpty(board.Fields, af, ar, cf, cr)) continue;
        if (c != b && !IsLineBetweenEmpty(board.Fields, cf, cr, SquareFile(b), SquareRank(b))) continue;
        return true;
    }
    return false;
}

u8 GetFirstBlackFigureField(const TChessboard& board)
{
    // The type is chosen by the counts in the order bishop, knight, rook. The queen is the
    // fallback without a count test, so with none of these on the board the scan ends in 255.
    const u8 wanted = board.BlackBishops ? BBISHOP : board.BlackKnights ? BKNIGHT : board.BlackRooks ? BROOK : BQUEEN;
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == wanted) return (u8)sq;
    return 255;
}

bool HasBlackKingInnerFlightField(const TChessboard& board) { return HasBlackKingFlight<false>(board); }

bool HasBlackKingCentralFlightField(const TChessboard& board) { return HasBlackKingFlight<true>(board); }

bool IsEdgeFieldTakenOnlyByBlackKnight(const TChessboard& board, int field)
{
    const int f = SquareFile(field), r = SquareRank(field);
    if (!IsEdgeSquare(f, r)) return false;
    u8 attackers[16];
    const u8 n = ListBlackFiguresAttackingFieldLegal(board, f, r, attackers);
    if (n == 0) return false;
    bool knight = false;
    for (int i = 0; i < n && i < 16; ++i) {
        const u8 code = board.Fields[attackers[i] & 63];
        if (code == BKNIGHT) knight = true;
        else if (code != BKING) return false;
    }
    if (!knight) return false;
    // The king may be among the attackers only if it cannot really take: it is not beside the
    // field, or White covers the field.
    return KingDistance(field, board.BlackKingSquare()) > 1 || IsFieldAttackedByWhite(board, f, r);
}

// Looks at black pawns on the second to fourth ranks, the most advanced rank first. Several
// findings end the whole search with 255 instead of just passing over one pawn, even when another
// pawn was already found.
u8 FindUnstoppableBlackPawn(const TChessboard& board)
{
    u8 found = 255;
    for (int sq = 8; sq < 32; ++sq) {
        if (board.Fields[sq] != BPAWN) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        const u8 below = board.Fields[sq - 8];
        if (IsWhiteFigure(below)) {
            if (below == WQUEEN) return 255;
            continue;
        }
        // A pawn found on a lower rank is returned only now, because the other pawns of its own
        // rank could still turn the answer into 255.
        if (found != 255 && r > SquareRank(found)) return found;
        if (!HasWhitePawnInArea(board, f > 0 ? f - 1 : 0, 0, f < 7 ? f + 1 : 7, r - 1)) {
            // A pawn on rank index r needs r single steps to promote. With r = 3 the white king
            // must be at least 5 king steps away from the pawn.
            if (KingDistance(board.WhiteKingFile, board.WhiteKingRank, f, r) > r + 1) {
                if (board.IsFieldAttackedByBlack(f, r - 1)) return 255;
                if (found == 255) found = (u8)sq;
            }
        } else {
            // A white pawn diagonally in front stands in mutual capture with the black pawn, which
            // ends the search; white pawns elsewhere in the area only rule out this one.
            for (int df : {-1, 1})
                if (IsOnBoard(f + df, r - 1) && board.Fields[MakeSquare(f + df, r - 1)] == WPAWN) return 255;
        }
    }
    return found;
}

// The field itself is not tested, and a field on the first rank has no path and gives true.
bool IsPathBelowFieldFreeOfWhite(const TChessboard& board, int field)
{
    const int f = SquareFile(field);
    for (int r = SquareRank(field) - 1; r >= 0; --r)
        if (board.Fields[MakeSquare(f, r)] != EMPTY || IsFieldAttackedByWhite(board, f, r)) return false;
    return true;
}

// Spreads in rounds from the frontier, whose squares must already have their distance while all
// others hold 255. A round finishes one distance before the next begins, so the first value a
// square gets is its shortest. White figures block the way; black ones do not.
void FillWhiteKingDistanceMap(const TChessboard& board, u8 distances[64], TFieldList<64>& frontier)
{
    // Each round assigns distances only to squares still at 255, so at most 64 rounds run.
    for (int round = 0; frontier.Count > 0 && round < 64; ++round) {
        TFieldList<64> next;
        for (int i = 0; i < frontier.Count; ++i) {
            const int from = frontier.Fields[i];
            for (int k = 0; k < 8; ++k) {
                const int f = SquareFile(from) + KingStepFile[k], r = SquareRank(from) + KingStepRank[k];
                if (!IsOnBoard(f, r)) continue;
                const int sq = MakeSquare(f, r);
                if (IsWhiteFigure(board.Fields[sq]) || distances[sq] != 255) continue;
                distances[sq] = (u8)(distances[from] + 1);
                // A square attacked by a black figure other than the king gets a distance but is
                // not passed on, so it can end a path but never lie inside one.
                if (!board.IsFieldAttackedByBlackExceptKing(f, r)) next.AddUnique((u8)sq);
            }
        }
        frontier = next;
    }
}

u8 GetWhiteKingApproachDistance(TChessboard& board)
{
    u8 distances[64];
    for (u8& d : distances) d = 255;
    const int black = board.BlackKingSquare(), white = board.WhiteKingSquare();
    distances[black] = 0;
    TFieldList<64> frontier;
    frontier.AddUnique((u8)black);
    // The white king is lifted because the map does not enter squares of white figures, so its own
    // square would never get a distance. It must be put back before returning, as this is the
    // caller's board.
    board.Fields[white] = EMPTY;
    FillWhiteKingDistanceMap(board, distances, frontier);
    board.Fields[white] = WKING;
    // An unreached square holds 255, which becomes -1 here and so falls under the 255 answer.
    // Otherwise 2 is taken off, the nearest the kings may stand: with e1 and e8 and a free way, 7
    // gives 5.
    const i8 d = (i8)distances[white];
    return d < 2 ? (u8)255 : (u8)(d - 2);
}

// The pawn is alone when no white figure stands beside it and no black figure stands beside the
// given field one rank higher. On an edge file only the one existing side is tested.
bool IsLoneWhitePawnBelowField(const TChessboard& board, int file, int rank)
{
    if (!IsOnBoard(file, rank - 1) || board.Fields[MakeSquare(file, rank - 1)] != WPAWN) return false;
    for (int df : {-1, 1}) {
        if (!IsOnBoard(file + df, rank)) continue;
        if (IsWhiteFigure(board.Fields[MakeSquare(file + df, rank - 1)])) return false;
        if (IsBlackFigure(board.Fields[MakeSquare(file + df, rank)])) return false;
    }
    return true;
}
