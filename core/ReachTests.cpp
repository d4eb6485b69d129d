// Figures and moves that reach one square: interposition candidates, White's moves onto a square,
// a black figure that can block, and a white capture that Black cannot answer by retaking.
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"

using namespace AttackScan;

namespace {

// Up-right, down-right, up-left, down-left: the order of the reach lists.
constexpr TStep ReachDiagonalRays[4] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
// White's moves onto a square: diagonals up-right, down-right, down-left, up-left; lines right, left, up, down.
constexpr TStep MoveToDiagonalRays[4] = {{1, 1}, {1, -1}, {-1, -1}, {-1, 1}};
constexpr TStep MoveToStraightRays[4] = {{1, 0}, {-1, 0}, {0, 1}, {0, -1}};
// The capture promotions of the moves-onto-a-square list.
constexpr u8 CapturePromotionOrder[4] = {FT_QUEEN, FT_KNIGHT, FT_ROOK, FT_BISHOP};

struct TPairWriter {
    u8* Pairs;
    int Count = 0;
    void Add(int square)
    {
        Pairs[2 * Count] = (u8)SquareFile(square);
        Pairs[2 * Count + 1] = (u8)SquareRank(square);
        ++Count;
    }
};

struct TMoveWriter {
    TMove* Out;
    int Count = 0;
    void Add(int from, int to, u8 promotion = 0)
    {
        Out[Count].From = (u8)from;
        Out[Count].To = (u8)to;
        Out[Count].Promotion = promotion;
        ++Count;
    }
};

// Square of the first figure along the ray from `square` when it passes `matches`, else -1 (`occupied`
// the board's OccupiedSquares).
template <typename Pred>
int FirstFigureSquareAlong(const TChessboard& b, u64 occupied, int square, TStep s, Pred matches)
{
    const int d = DirectionOfStep(s.File, s.Rank);  // the rays of this file are steps of one
    if (d < 0) return -1;
    const u64 met = occupied & RayTables.Ray[square][d];
    if (!met) return -1;
    const int first = NearestOnRay(met, d);
    return matches(b.Fields[first]) ? first : -1;
}

// A tracked slider on `square` reaches the target along a free line of its kind. The square must still hold
// the figure, so that the tracked list and the scan give the same moves: a stale tracked square would list a
// move from a square the figure has left.
bool TrackedSliderReaches(const TChessboard& b, int square, u8 code, int target)
{
    if (square < 0 || square > 63 || square == target || b.Fields[square] != code) return false;
    const int ff = SquareFile(square), fr = SquareRank(square), tf = SquareFile(target), tr = SquareRank(target);
    const bool straight = ff == tf || fr == tr;
    const bool diagonal = AbsInt(ff - tf) == AbsInt(fr - tr);
    const bool kindFits = (straight && (code & FT_ROOK)) || (diagonal && (code & FT_BISHOP));
    return kindFits && IsPathEmpty(b, ff, fr, tf, tr);
}

bool TrackedKnightReaches(const TChessboard& b, int square, int target)
{
    if (square < 0 || square > 63 || b.Fields[square] != WKNIGHT) return false;
    return AbsInt(SquareFile(square) - SquareFile(target)) * AbsInt(SquareRank(square) - SquareRank(target)) == 2;
}

// The tracked squares cover every white queen, rook, bishop and knight.
bool TrackingCoversAll(const TChessboard& b)
{
    return b.FigureFieldsValid && b.WhiteQueens <= 1 && b.WhiteRooks <= 2 && b.WhiteBishops <= 2 && b.WhiteKnights <= 2;
}

template <bool White>
void ListSlidersAndKnightsByScan(const TChessboard& b, int file, int rank, TPairWriter& w)
{
    const int target = MakeSquare(file, rank);
    if ((White ? b.WhiteKnights : b.BlackKnights) != 0) {
        for (int i = 0; i < KnightJumps.Count[target]; ++i) {
            const int sq = target + KnightJumps.Offsets[target][i];
            if (b.Fields[sq] == KnightOf<White>()) w.Add(sq);
        }
    }
    const u64 occupied = HasDiagonalSliders<White>(b) || HasLineSliders<White>(b) ? OccupiedSquares(b.Fields) : 0;
    if (HasDiagonalSliders<White>(b)) {
        for (const TStep& s : ReachDiagonalRays) {
            const int sq = FirstFigureSquareAlong(b, occupied, target, s, IsDiagonalSliderOf<White>);
            if (sq >= 0) w.Add(sq);
        }
    }
    if (HasLineSliders<White>(b)) {
        for (const TStep& s : StraightRays) {
            const int sq = FirstFigureSquareAlong(b, occupied, target, s, IsLineSliderOf<White>);
            if (sq >= 0) w.Add(sq);
        }
    }
}

void AddPawnCaptureMoves(const TChessboard& b, int target, TMoveWriter& w)
{
    const int file = SquareFile(target), rank = SquareRank(target);
    if (rank < 2 || b.WhitePawns == 0) return;
    for (int df : {-1, 1}) {
        if (!IsOnBoard(file + df, rank - 1)) continue;
        const int from = MakeSquare(file + df, rank - 1);
        if (b.Fields[from] != WPAWN) continue;
        if (rank == 7) {
            for (u8 p : CapturePromotionOrder) w.Add(from, target, p);
        } else {
            w.Add(from, target);
        }
    }
    // En passant of a black pawn that has just made its double step onto the target.
    if (rank == 4 && b.Fields[target] == BPAWN && b.Parent && b.LastMove.From == target + 16 && b.LastMove.To == target) {
        for (int df : {-1, 1})
            if (IsOnBoard(file + df, 4) && b.Fields[MakeSquare(file + df, 4)] == WPAWN) w.Add(MakeSquare(file + df, 4), target + 8);
    }
}

void AddKingMove(const TChessboard& b, int target, TMoveWriter& w)
{
    if (b.WhiteKingFile < 0) return;
    const int king = b.WhiteKingSquare();
    if (KingDistance(king, target) <= 1) w.Add(king, target);
}

} // namespace

u8 TChessboard::ListBlackFiguresReachingField(int file, int rank, u8* pairs) const
{
    TPairWriter w{pairs};
    if (rank < 6) {
        const int above = MakeSquare(file, rank + 1);
        // Any black pawn is a candidate, one carrying the blocked mark (0xA2) too: the caller makes each move,
        // and the move maker refuses that pawn's advance.
        if (IsBlackPawnCode(Fields[above])) w.Add(above);
        else if (rank == 4 && Fields[above] == EMPTY && IsBlackPawnCode(Fields[above + 8])) w.Add(above + 8);
    }
    ListSlidersAndKnightsByScan<false>(*this, file, rank, w);
    return (u8)w.Count;
}

AttackScan::TBlackReachSets AttackScan::BlackReachSetsOf(const TChessboard& b)
{
    TBlackReachSets sets;
    if (b.BlackKnights != 0) sets.Knights = SquaresWithCode(b.Fields, BKNIGHT);
    const bool diagonals = HasDiagonalSliders<false>(b), lines = HasLineSliders<false>(b);
    if (diagonals || lines) sets.Occupied = OccupiedSquares(b.Fields);
    if (diagonals) sets.DiagonalSliders = SquaresWithBits(b.Fields, 0x84);
    if (lines) sets.LineSliders = SquaresWithBits(b.Fields, 0x88);
    return sets;
}

// The same pawn step and the same jumps and rays, in the same order, as ListBlackFiguresReachingField and its
// scan. A knight is asked for only when one stands on a jump of the target, a diagonal (line) ray only when a
// black figure moving along diagonals (lines) stands on one of the target's diagonals (lines): where none
// does, no jump finds a knight and no ray's first figure is a slider of its kind, so nothing is left out.
u8 AttackScan::ListBlackFiguresReachingFieldWithSets(const TChessboard& b, int file, int rank, const TBlackReachSets& sets,
                                                     u8* pairs)
{
    TPairWriter w{pairs};
    const int target = MakeSquare(file, rank);
    if (rank < 6) {
        const int above = target + 8;
        if (IsBlackPawnCode(b.Fields[above])) w.Add(above);
        else if (rank == 4 && b.Fields[above] == EMPTY && IsBlackPawnCode(b.Fields[above + 8])) w.Add(above + 8);
    }
    if (StepTargets.Knight[target] & sets.Knights) {
        for (int i = 0; i < KnightJumps.Count[target]; ++i) {
            const int sq = target + KnightJumps.Offsets[target][i];
            if (b.Fields[sq] == BKNIGHT) w.Add(sq);
        }
    }
    if (LineTables.Diagonals[target] & sets.DiagonalSliders) {
        for (const TStep& s : ReachDiagonalRays) {
            const int sq = FirstFigureSquareAlong(b, sets.Occupied, target, s, IsDiagonalSliderOf<false>);
            if (sq >= 0) w.Add(sq);
        }
    }
    if (LineTables.Straights[target] & sets.LineSliders) {
        for (const TStep& s : StraightRays) {
            const int sq = FirstFigureSquareAlong(b, sets.Occupied, target, s, IsLineSliderOf<false>);
            if (sq >= 0) w.Add(sq);
        }
    }
    return (u8)w.Count;
}

u8 TChessboard::ListWhiteFiguresReachingField(int file, int rank, u8* pairs) const
{
    TPairWriter w{pairs};
    if (rank >= 2) {
        const int below = MakeSquare(file, rank - 1);
        if (Fields[below] == WPAWN) w.Add(below);
        else if (rank == 3 && Fields[below] == EMPTY && Fields[below - 8] == WPAWN) w.Add(below - 8);
    }
    if (!TrackingCoversAll(*this)) {
        ListSlidersAndKnightsByScan<true>(*this, file, rank, w);
        return (u8)w.Count;
    }
    const int target = MakeSquare(file, rank);
    for (int i = 0; i < WhiteKnights; ++i)
        if (TrackedKnightReaches(*this, WhiteKnightFields[i], target)) w.Add(WhiteKnightFields[i]);
    if (WhiteQueens && TrackedSliderReaches(*this, WhiteQueenField, WQUEEN, target)) w.Add(WhiteQueenField);
    for (int i = 0; i < WhiteRooks; ++i)
        if (TrackedSliderReaches(*this, WhiteRookFields[i], WROOK, target)) w.Add(WhiteRookFields[i]);
    for (int i = 0; i < WhiteBishops; ++i)
        if (TrackedSliderReaches(*this, WhiteBishopFields[i], WBISHOP, target)) w.Add(WhiteBishopFields[i]);
    return (u8)w.Count;
}

u8 TChessboard::ListWhiteMovesToField(TMove* out, int target) const
{
    TMoveWriter w{out};
    AddPawnCaptureMoves(*this, target, w);
    if (WhiteKnights != 0) {
        for (int i = 0; i < KnightJumps.Count[target]; ++i) {
            const int sq = target + KnightJumps.Offsets[target][i];
            if (Fields[sq] == WKNIGHT) w.Add(sq, target);
        }
    }
    const u64 occupied = WhiteBishops + WhiteRooks + WhiteQueens != 0 ? OccupiedSquares(Fields) : 0;
    if (WhiteBishops + WhiteQueens != 0) {
        for (const TStep& s : MoveToDiagonalRays) {
            const int sq = FirstFigureSquareAlong(*this, occupied, target, s, IsWhiteDiagonalSlider);
            if (sq >= 0) w.Add(sq, target);
        }
    }
    if (WhiteRooks + WhiteQueens != 0) {
        for (const TStep& s : MoveToStraightRays) {
            const int sq = FirstFigureSquareAlong(*this, occupied, target, s, IsWhiteLineSlider);
            if (sq >= 0) w.Add(sq, target);
        }
    }
    AddKingMove(*this, target, w);
    return (u8)w.Count;
}

u8 TChessboard::ListWhiteMovesToFieldVariant(TMove* out, int target) const
{
    if (!TrackingCoversAll(*this)) return ListWhiteMovesToField(out, target);
    TMoveWriter w{out};
    AddPawnCaptureMoves(*this, target, w);
    for (int i = 0; i < WhiteKnights; ++i)
        if (TrackedKnightReaches(*this, WhiteKnightFields[i], target)) w.Add(WhiteKnightFields[i], target);
    if (WhiteQueens && TrackedSliderReaches(*this, WhiteQueenField, WQUEEN, target)) w.Add(WhiteQueenField, target);
    for (int i = 0; i < WhiteRooks; ++i)
        if (TrackedSliderReaches(*this, WhiteRookFields[i], WROOK, target)) w.Add(WhiteRookFields[i], target);
    // Every tracked bishop (the tracking holds at most two, on squares of both colours), as the scan of
    // ListWhiteMovesToField finds them: both routines give the same moves.
    for (int i = 0; i < WhiteBishops; ++i)
        if (TrackedSliderReaches(*this, WhiteBishopFields[i], WBISHOP, target)) w.Add(WhiteBishopFields[i], target);
    AddKingMove(*this, target, w);
    return (u8)w.Count;
}

bool TChessboard::FindBlackFigureMovingToField(int file, int rank, u8* out) const
{
    const int target = MakeSquare(file, rank);
    auto found = [&](int square) {
        out[0] = (u8)SquareFile(square);
        out[1] = (u8)SquareRank(square);
        return true;
    };
    if (rank <= 5) {
        const int above = target + 8;
        int pawn = -1;
        // Code 0x82 only: a pawn with the blocked mark (0xA2) cannot move there, and an answer naming it would
        // be an interposition Black cannot make.
        if (Fields[above] == BPAWN) pawn = above;
        else if (rank == 4 && Fields[above] == EMPTY && Fields[above + 8] == BPAWN) pawn = above + 8;
        if (pawn >= 0 && !MoveBreaksPin<false>(*this, pawn, target)) return found(pawn);
    }
    if (BlackKnights != 0) {
        for (int i = 0; i < KnightJumps.Count[target]; ++i) {
            const int sq = target + KnightJumps.Offsets[target][i];
            if (Fields[sq] == BKNIGHT && !IsFieldPinnedToBlackKing(*this, sq)) return found(sq);
        }
    }
    const u64 occupied = BlackBishops + BlackRooks + BlackQueens != 0 ? OccupiedSquares(Fields) : 0;
    if (BlackBishops + BlackQueens != 0) {
        for (const TStep& s : ReachDiagonalRays) {
            const int sq = FirstFigureSquareAlong(*this, occupied, target, s, IsBlackDiagonalSlider);
            if (sq >= 0 && !MoveBreaksPin<false>(*this, sq, target)) return found(sq);
        }
    }
    if (BlackRooks + BlackQueens != 0) {
        for (const TStep& s : StraightRays) {
            const int sq = FirstFigureSquareAlong(*this, occupied, target, s, IsBlackLineSlider);
            if (sq >= 0 && !MoveBreaksPin<false>(*this, sq, target)) return found(sq);
        }
    }
    return false;
}

bool TChessboard::FindSafeWhiteCaptureOnField(int file, int rank, u8* list) const
{
    int count = ListWhiteFiguresAttackingFieldExceptKing(*this, file, rank, list);
    const int target = MakeSquare(file, rank);
    if (WhiteKingFile >= 0 && KingDistance(WhiteKingSquare(), target) <= 1) {
        TChessboard copy = *this;
        copy.Fields[WhiteKingSquare()] = EMPTY;
        if (!copy.IsFieldAttackedByBlack(file, rank)) list[count++] = WhiteKingSquare();
    }
    // Black's king next to the square could take back whatever captured there.
    if (BlackKingFile >= 0 && KingDistance(BlackKingSquare(), target) <= 1) return false;
    for (int i = 0; i < count; ++i) {
        // With the capturer lifted, a black slider behind it on the same line counts as a defender.
        u8 retaker;
        if (!FindBlackAttackerOfFieldWithoutFigure(file, rank, &retaker, list[i] & 63)) {
            list[0] = list[i];
            return true;
        }
    }
    return false;
}
