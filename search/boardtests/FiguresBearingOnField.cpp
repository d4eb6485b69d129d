// Figures of one side coming to bear on a square with one move. White and Black follow the same
// rules mirrored rank for rank; one class parameterised by the colour serves both, with the few
// differences of order and of pre-filtering spelt out where they occur.
#include "search/boardtests/FiguresBearingOnField.h"

#include "core/AttacksInternal.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/LegalityFilters.h"

using namespace AttackScan;

// Treats one given square as empty, which lets a caller ask about a line as it is after a figure
// has left that square. Squares that share neither a line nor a knight's jump give false.
bool IsLineOrKnightPathClear(const u8* fields, int emptyFile, int emptyRank, int fromFile, int fromRank, int toFile,
                             int toRank)
{
    const int df = AbsInt(toFile - fromFile), dr = AbsInt(toRank - fromRank);
    // The product of the differences is 2 only for one and two, a knight's jump, where nothing can
    // stand in the way.
    if (df * dr == 2) return true;
    if (df == 0 && dr == 0) return true;  // nothing lies between a square and itself
    if (!(df == 0 || dr == 0 || df == dr)) return false;
    return IsLineBetweenEmpty(fields, fromFile, fromRank, toFile, toRank, MakeSquare(emptyFile, emptyRank));
}

// Writes the promotions of one pawn move whose new figure attacks the target. `out` needs room for
// two moves, and the return value tells how many were written.
u8 AppendPromotionMovesAttackingField(const u8* fields, int pawnFile, int pawnRank, int promoFile, int promoRank,
                                      int targetFile, int targetRank, TMove* out)
{
    const int from = MakeSquare(pawnFile, pawnRank), to = MakeSquare(promoFile, promoRank);
    const int df = AbsInt(targetFile - promoFile), dr = AbsInt(targetRank - promoRank);
    // The sort-key bytes of the caller's buffer are left as they were.
    auto write = [&](TMove& m, u8 promotion) {
        m.From = (u8)from;
        m.To = (u8)to;
        m.Promotion = promotion;
    };
    // A knight's jump shares no rank, file or diagonal with the target, so a knight is the only
    // promotion that fits and the line cases need not be tried.
    if (df * dr == 2) {
        write(out[0], FT_KNIGHT);
        return 1;
    }
    if ((df == 0 && dr == 0) || !(df == 0 || dr == 0 || df == dr)) return 0;
    // The pawn's old square counts as empty because the pawn has left it. After b7-b8 the new
    // queen sees down the b-file through b7.
    if (!IsLineBetweenEmpty(fields, promoFile, promoRank, targetFile, targetRank, from)) return 0;
    write(out[0], FT_QUEEN);
    // The queen fits either kind of line and the second figure follows the line: from b8 to e5
    // both differences are 3, giving queen and bishop, while b8 to b1 gives queen and rook.
    write(out[1], df == dr ? FT_BISHOP : FT_ROOK);
    return 2;
}

// Compares only the signs of the move with the step, so the length does not matter and both senses
// of the line count. Knight jumps and moves that stay on their square are refused.
bool IsMoveAlongDirection(const TMove& move, int fileStep, int rankStep)
{
    const int df = SquareFile(move.To) - SquareFile(move.From), dr = SquareRank(move.To) - SquareRank(move.From);
    if (!(df == 0 || dr == 0 || AbsInt(df) == AbsInt(dr)) || (df == 0 && dr == 0)) return false;
    const int sf = Sign(df), sr = Sign(dr);
    return (sf == fileStep && sr == rankStep) || (sf == -fileStep && sr == -rankStep);
}

namespace {

// The order of these tables is the order in which moves are found. It decides the order of a list
// and, once the capacity is reached, which moves are still in it.
constexpr TStep BishopOrder[4] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr TStep QueenOrder[8] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, -1}, {0, 1}, {1, -1}, {1, 0}, {1, 1}};
constexpr TStep RookOrder[4] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool IsKnightJump(int a, int b) { return AbsInt(SquareFile(a) - SquareFile(b)) * AbsInt(SquareRank(a) - SquareRank(b)) == 2; }
bool OnStraight(int a, int b) { return a != b && (SquareFile(a) == SquareFile(b) || SquareRank(a) == SquareRank(b)); }
bool OnDiagonal(int a, int b)
{
    return a != b && AbsInt(SquareFile(a) - SquareFile(b)) == AbsInt(SquareRank(a) - SquareRank(b));
}
bool ClearBetween(const TChessboard& b, int a, int c) { return a == c || IsPathEmpty(b, SquareFile(a), SquareRank(a), SquareFile(c), SquareRank(c)); }

// Where the found moves go: the first one ends a yes-or-no question, a list takes them all (up to
// its capacity).
struct TMoveSink {
    TMove* Out = nullptr;
    int Capacity = 0;
    int Count = 0;
    bool StopAtFirst = true;

    // A list sink; the count travels back as an unsigned byte, so it holds at most 255 moves.
    static TMoveSink List(TMove* out, int capacity) { return TMoveSink{out, capacity < 0 ? 0 : capacity > 255 ? 255 : capacity, 0, false}; }

    // True when the search is to stop.
    bool Put(int from, int to, u8 promotion = 0)
    {
        // In yes-or-no mode nothing is written, so `Out` may stay null; the caller only needs the
        // true that travels back up.
        if (StopAtFirst) { ++Count; return true; }
        // A full list drops further moves without a sign and the search runs on, as false is
        // returned either way.
        if (Count < Capacity) {
            Out[Count].From = (u8)from;
            Out[Count].To = (u8)to;
            Out[Count].Promotion = promotion;
            ++Count;
        }
        return false;
    }

    // Copies a generated move with all its members, where Put sets only three and leaves the
    // others in the buffer untouched.
    bool PutWhole(const TMove& m)
    {
        if (StopAtFirst) { ++Count; return true; }
        if (Count < Capacity) Out[Count++] = m;
        return false;
    }
};

// Looks for moves of the figure on S after which its side bears on T. The caller must make sure
// that S holds a figure of the template's colour and differs from T. The true passed up through
// the methods means only that the search may stop: with a list sink they return false throughout,
// and the result is read from the sink's count. This is also why the chained conditions below
// still try every alternative when a list is filled.
template <bool White>
class TBearing {
public:
    TBearing(const TChessboard& board, int square, int target, TMoveSink& sink)
        : B(board), S(square), T(target), SF(SquareFile(square)), SR(SquareRank(square)), TF(SquareFile(target)),
          TR(SquareRank(target)), Sink(sink)
    {
    }

    // Direct approach, then the discovered one; true when the sink asked to stop.
    bool Run()
    {
        if (Direct()) return true;
        // A queen is left out because Discovered needs a clear line from S to T, and along such a
        // line the queen already attacks T herself.
        return FigureType(B.Fields[S]) != FT_QUEEN && Discovered();
    }

    // The direct approach alone: the figure's own moves onto a square from which it reaches the target.
    bool RunDirect() { return Direct(); }

private:
    const TChessboard& B;
    const int S, T, SF, SR, TF, TR;
    TMoveSink& Sink;

    static constexpr int Up = White ? 1 : -1;
    static bool Own(u8 code) { return White ? IsWhiteFigure(code) : IsBlackFigure(code); }
    static bool Enemy(u8 code) { return White ? IsBlackFigure(code) : IsWhiteFigure(code); }
    // The pin is asked about per destination, so a pinned figure is not ruled out as a whole.
    bool Free(int to) const { return !IsPinnedForCapture(B, White, S, to); }
    bool EnemyAttacks(const TChessboard& b, int sq) const
    {
        return White ? b.IsFieldAttackedByBlack(SquareFile(sq), SquareRank(sq)) : IsFieldAttackedByWhite(b, SquareFile(sq), SquareRank(sq));
    }
    // The king's destination is safe with the king lifted from its square.
    bool KingStepSafe(int to) const
    {
        // Left on its square, the king would shield the field behind him: with an enemy rook on e8
        // and the king on e4, e3 looks unattacked until the king is lifted. Only the field array
        // of the copy is changed; its other members still describe the king on the old square.
        TChessboard lifted = B;
        lifted.Fields[S] = EMPTY;
        return White ? !lifted.IsFieldAttackedByBlack(SquareFile(to), SquareRank(to))
                     : !lifted.IsFieldAttackedByWhiteByScan(SquareFile(to), SquareRank(to));
    }

    bool Direct()
    {
        switch (FigureType(B.Fields[S])) {
        case FT_KING: return King();
        case FT_PAWN: return Pawn();
        case FT_KNIGHT: return Knight();
        case FT_BISHOP: return Slide(BishopOrder, 4, false, true);
        case FT_QUEEN: return Slide(QueenOrder, 8, true, true);
        case FT_ROOK: return Rook();
        default: return false;
        }
    }

    bool King()
    {
        // A king bears on T from a neighbouring field, so a single step can bring him there only
        // from distance 2. Castling is tried at every distance, since there the rook does the
        // bearing.
        if (KingDistance(S, T) == 2) {
            TFieldList<23> common;
            CollectCommonNeighbourFields((i8)S, (i8)T, common);
            // Tested with the king on its square: the predicate does not look at a check on its own king.
            for (int i = 0; i < common.Count; ++i) {
                const int c = common.Fields[i];
                if (!Own(B.Fields[c]) && !EnemyAttacks(B, c) && Sink.Put(S, c)) return true;
            }
        }
        return Castlings();
    }

    bool Castlings()
    {
        const int home = White ? 4 : 60, backRank = White ? 0 : 7;
        const int checker = White ? B.WhiteKingChecker : B.BlackKingChecker;
        // The king must be at home and not in check. The rook lands on file 3 or 5 of the back
        // rank, so T has to lie on that rank or on one of these two files.
        if (S != home || checker >= 0 || !(TR == backRank || TF == 3 || TF == 5)) return false;
        const u8 rook = White ? WROOK : BROOK;
        TChessboard open = B;
        open.Fields[home] = EMPTY;  // the walk from the rook's new square may pass the king's old one
        const bool shortRight = White ? B.HasWhiteCastlingRight(true) : B.HasBlackCastlingRight(true);
        // The rook lands on home + 1 and its line to T is walked on the copy without the king.
        // With White castling short and T on d1, the rook on f1 sees d1 through the vacated e1.
        if ((TR == backRank || TF == 5) && B.Fields[home + 3] == rook && B.Fields[home + 1] == EMPTY && B.Fields[home + 2] == EMPTY &&
            shortRight && !EnemyAttacks(B, home + 1) && !EnemyAttacks(B, home + 2) && ClearBetween(open, home + 1, T) &&
            Sink.Put(home, home + 2))
            return true;
        const bool longRight = White ? B.HasWhiteCastlingRight(false) : B.HasBlackCastlingRight(false);
        // The long side needs three empty squares, but only the two that the king crosses or lands
        // on must be free from attack; home - 3 is passed by the rook alone.
        return (TR == backRank || TF == 3) && B.Fields[home - 4] == rook && B.Fields[home - 1] == EMPTY &&
               B.Fields[home - 2] == EMPTY && B.Fields[home - 3] == EMPTY && longRight && !EnemyAttacks(B, home - 1) &&
               !EnemyAttacks(B, home - 2) && ClearBetween(open, home - 1, T) && Sink.Put(home, home - 2);
    }

    bool PawnCaptureTo(int f, int r)
    {
        // Callers pass files such as SF - 1 without a check, so the edge must be caught before a
        // square is made of them.
        if (!IsOnBoard(f, r)) return false;
        const int to = MakeSquare(f, r);
        return Enemy(B.Fields[to]) && Free(to) && Sink.Put(S, to);
    }

    // With T two files and two ranks ahead, one capture towards it is enough: a pawn on e4 taking
    // on f5 attacks g6.
    bool PawnFarSide()
    {
        return AbsInt(TF - SF) == 2 && TR - SR == 2 * Up && PawnCaptureTo(SF + Sign(TF - SF), SR + Up);
    }
    // With T two ranks straight ahead, a capture to either side works: from e4, both d5 and f5
    // attack e6.
    bool PawnFromTargetFile() { return TF == SF && TR - SR == 2 * Up && (PawnCaptureTo(SF - 1, SR + Up) || PawnCaptureTo(SF + 1, SR + Up)); }
    bool PawnSinglePush()
    {
        const int ahead = S + 8 * Up;
        // A pawn on e4 stepping to e5 attacks d6 and f6. The rank condition stands before the
        // field access and guarantees that the square ahead is on the board.
        return AbsInt(TF - SF) == 1 && TR - SR == 2 * Up && B.Fields[ahead] == EMPTY && Free(ahead) && Sink.Put(S, ahead);
    }
    bool PawnDoublePush()
    {
        const int start = White ? 1 : 6;
        const int ahead = S + 8 * Up, two = S + 16 * Up;
        // Testing the start rank first keeps both squares ahead inside the board. A pawn going
        // from e2 to e4 attacks d5 and f5, which are three ranks from where it began.
        return SR == start && AbsInt(TF - SF) == 1 && TR - SR == 3 * Up && B.Fields[ahead] == EMPTY && B.Fields[two] == EMPTY &&
               Free(two) && Sink.Put(S, two);
    }

    bool Promotion(int to)
    {
        // Landing on T is not counted, as the new figure would stand on the target instead of
        // attacking it.
        if (to == T || !Free(to)) return false;
        const int pf = SquareFile(to), pr = SquareRank(to);
        // Turns away promotion squares with no clear way to T, with the pawn's old square taken as
        // empty. What passes yields either one knight move or two slider moves below.
        if (!IsLineOrKnightPathClear(B.Fields, SF, SR, pf, pr, TF, TR)) return false;
        TMove moves[2] = {};
        const u8 n = AppendPromotionMovesAttackingField(B.Fields, SF, SR, pf, pr, TF, TR, moves);
        for (int i = 0; i < n; ++i)
            if (Sink.Put(moves[i].From, moves[i].To, moves[i].Promotion)) return true;
        return false;
    }

    bool Promotions()
    {
        if (SR != (White ? 6 : 1)) return false;
        const int ahead = S + 8 * Up;
        if (B.Fields[ahead] == EMPTY && Promotion(ahead)) return true;
        // The edge test must come before the field access: for a pawn on a7 the square ahead is
        // 56, and 55 is h7, not a capture square.
        for (int df : {-1, 1})
            if (IsOnBoard(SF + df, SR + Up) && Enemy(B.Fields[ahead + df]) && Promotion(ahead + df)) return true;
        return false;
    }

    bool Pawn()
    {
        // A white pawn stands on rank index 2 or higher after its move and attacks from index 3
        // up; for Black this is mirrored. The ordinary moves cannot reach the last rank, because
        // they need T at least one rank beyond their destination, so promotions are found only by
        // Promotions.
        const bool ordinary = White ? TR >= 3 : TR <= 4;
        if (ordinary) {
            // White and Black try the same four moves in different orders, which shows in the
            // order of a filled list but not in a yes-or-no answer.
            if (White ? (PawnFarSide() || PawnFromTargetFile() || PawnSinglePush() || PawnDoublePush())
                      : (PawnFarSide() || PawnSinglePush() || PawnDoublePush() || PawnFromTargetFile()))
                return true;
        }
        return Promotions();
    }

    bool Knight()
    {
        for (int i = 0; i < KnightJumps.Count[S]; ++i) {
            const int to = S + KnightJumps.Offsets[S][i];
            // Only destinations one further knight's jump from T count, so a knight that already
            // attacks T is listed only for moves that attack it again.
            if (IsKnightJump(to, T) && !Own(B.Fields[to]) && Free(to) && Sink.Put(S, to)) return true;
        }
        return false;
    }

    bool AttacksFrom(int sq, bool straight, bool diagonal) const
    {
        // A slider that can move onto T itself counts as bearing on it. Otherwise the line is read
        // on the unchanged board, so a way back through S counts as blocked.
        if (sq == T) return true;
        return ((straight && OnStraight(sq, T)) || (diagonal && OnDiagonal(sq, T))) && ClearBetween(B, sq, T);
    }

    bool Slide(const TStep* dirs, int n, bool straight, bool diagonal)
    {
        for (int i = 0; i < n; ++i) {
            const TStep d = dirs[i];
            // The pin is tested once per direction, on the first square: all squares of a ray lie
            // on the same line through S, so they stand or fall together.
            if (!IsOnBoard(SF + d.File, SR + d.Rank) || !Free(MakeSquare(SF + d.File, SR + d.Rank))) continue;
            for (int x = SF + d.File, y = SR + d.Rank; IsOnBoard(x, y); x += d.File, y += d.Rank) {
                const int sq = MakeSquare(x, y);
                const u8 code = B.Fields[sq];
                if (Own(code)) break;
                // This comes after the test for own figures and before the stop at an occupied
                // square, so taking an enemy figure is tried as the last move of the ray.
                if (AttacksFrom(sq, straight, diagonal) && Sink.Put(S, sq)) return true;
                if (code != EMPTY) break;
            }
        }
        return false;
    }

    bool Rook()
    {
        // On a shared line the rook improves only by taking the single enemy figure that blocks
        // it. With none in between it bears on T already, and with two or more one capture does
        // not open the line. A rook on a1 with T on a8 and a lone black pawn on a5 gets the move
        // to a5.
        if (SF == TF || SR == TR) {
            int between = 0, only = -1;
            const int sf = Sign(TF - SF), sr = Sign(TR - SR);
            for (int x = SF + sf, y = SR + sr; x != TF || y != TR; x += sf, y += sr)
                if (B.Fields[MakeSquare(x, y)] != EMPTY) ++between, only = MakeSquare(x, y);
            return between == 1 && Enemy(B.Fields[only]) && Free(only) && Sink.Put(S, only);
        }
        // Off the line there are two squares that see T, the crossings of the rook's and the
        // target's lines: for a rook on a1 and T on d5 these are d1 and a5. The path tests leave
        // out the end squares, hence the separate look at what stands on the corner.
        for (const int corner : {MakeSquare(TF, SR), MakeSquare(SF, TR)}) {
            if (ClearBetween(B, S, corner) && ClearBetween(B, corner, T) && !Own(B.Fields[corner]) && Free(corner) &&
                Sink.Put(S, corner))
                return true;
        }
        return false;
    }

    // Finds moves that open the line of a slider standing behind S. S must be the only figure
    // between that slider and T, so the part in front is checked first and then the walk goes away
    // from T to the first figure.
    bool Discovered()
    {
        if (!OnStraight(S, T) && !OnDiagonal(S, T)) return false;
        if (!ClearBetween(B, S, T)) return false;
        const bool straight = OnStraight(S, T);
        // Skips the walk when the side has no slider of the kind that could use this line.
        if (straight ? !HasLineSliders<White>(B) : !HasDiagonalSliders<White>(B)) return false;
        const int bf = -Sign(TF - SF), br = -Sign(TR - SR);
        int x = SF + bf, y = SR + br;
        while (IsOnBoard(x, y) && B.Fields[MakeSquare(x, y)] == EMPTY) x += bf, y += br;
        if (!IsOnBoard(x, y)) return false;
        const u8 behind = B.Fields[MakeSquare(x, y)];
        if (straight ? !IsLineSliderOf<White>(behind) : !IsDiagonalSliderOf<White>(behind)) return false;
        switch (FigureType(B.Fields[S])) {
        case FT_KING:
        case FT_PAWN:
        case FT_KNIGHT: return DiscoveredByGeneratedMoves(straight, MakeSquare(x, y));
        // A bishop is asked only on ranks and files, where each of its moves leaves the line; on a
        // diagonal with a clear way to T it attacks T itself. For the rook below the same holds
        // with the kinds exchanged.
        case FT_BISHOP: return straight && StepOffLine(BishopOrder);
        case FT_ROOK: return !straight && StepOffLine(RookOrder);
        default: return false;
        }
    }

    // A step back towards the slider behind still blocks its line: the destination must leave the
    // whole stretch from that slider to T, not only the part in front of the figure.
    bool DiscoveredByGeneratedMoves(bool straight, int slider)
    {
        TMove moves[MaxMovesPerPosition];
        const u8 n = White ? B.GenerateWhiteFigureMoves(S, moves) : GenerateBlackFigureMoves(B, S, moves);
        const bool king = FigureType(B.Fields[S]) == FT_KING;
        for (int i = 0; i < n; ++i) {
            const int to = moves[i].To;
            // The king is judged by whether the new field is attacked, the other figures by their
            // pin.
            if (king ? !KingStepSafe(to) : !Free(to)) continue;
            // On a shared rank the move must change rank, on a shared file it must change file. A
            // pawn pushed along the file therefore opens nothing. On a diagonal any field outside
            // the stretch between slider and T will do.
            const bool leaves = straight ? (SR == TR ? SquareRank(to) != TR : SquareFile(to) != TF) : !IsFieldBetweenFields(to, slider, T);
            if (leaves && Sink.PutWhole(moves[i])) return true;
        }
        return false;
    }

    bool StepOffLine(const TStep (&dirs)[4])
    {
        for (const TStep& d : dirs) {
            const int f = SF + d.File, r = SR + d.Rank;
            if (!IsOnBoard(f, r) || Own(B.Fields[MakeSquare(f, r)]) || !Free(MakeSquare(f, r))) continue;
            // For a yes-or-no question the first open step is enough; a list goes on along the
            // whole ray, as every square on it is off the line.
            if (Sink.StopAtFirst) return Sink.Put(S, MakeSquare(f, r));
            for (int x = f, y = r; IsOnBoard(x, y); x += d.File, y += d.Rank) {
                const u8 code = B.Fields[MakeSquare(x, y)];
                if (Own(code)) break;
                // The return value can be ignored, because only a list sink gets this far and it
                // never asks to stop.
                Sink.Put(S, MakeSquare(x, y));
                if (code != EMPTY) break;
            }
        }
        return false;
    }
};

// The pin pre-filter of the scans: a figure pinned so that it cannot move along its pin line at all
// is skipped, except a pawn on its king's file with the square ahead empty, and a pawn diagonally in
// front of its king whose next square on that diagonal holds an enemy figure or lies off the board.
template <bool White>
bool PassesPinPreFilter(const TChessboard& b, int sq)
{
    // This is only a coarse sieve that saves work: a figure let through still has its moves tested
    // against the pin, or the king's safety, in TBearing.
    const int f = SquareFile(sq), r = SquareRank(sq);
    const u8 code = b.Fields[sq];
    if (FigureType(code) == FT_KING) return true;
    const bool frozen = White ? b.IsWhiteFigureFrozenByPin(f, r) : IsBlackFigurePinnedImmobile(b, f, r);
    if (!frozen) return true;
    if (FigureType(code) != FT_PAWN) return false;
    const int kf = KingFileOf<White>(b), kr = KingRankOf<White>(b), up = White ? 1 : -1;
    if (f == kf && IsOnBoard(f, r + up) && b.Fields[MakeSquare(f, r + up)] == EMPTY) return true;
    if (r == kr + up && AbsInt(f - kf) == 1) {
        // Steps once more away from the king: with the king on e1 and the pawn on d2 this is c3.
        // An enemy figure there can be taken along the pin line, so the pawn may still have a
        // move.
        const int nf = f + (f - kf), nr = r + up;
        if (!IsOnBoard(nf, nr)) return true;
        const u8 next = b.Fields[MakeSquare(nf, nr)];
        return White ? IsBlackFigure(next) : IsWhiteFigure(next);
    }
    return false;
}

// Goes through the side's figures in square order, so a list is sorted by from-square. The figure
// on the target is left out, and `skipAttackers` also drops those that can reach the target
// already. The result is true only for a sink that stops at the first move.
template <bool White>
bool ScanOtherFigures(const TChessboard& b, int target, TMoveSink& sink, bool skipAttackers)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = b.Fields[sq];
        if (sq == target || !(White ? IsWhiteFigure(code) : IsBlackFigure(code))) continue;
        if (!PassesPinPreFilter<White>(b, sq)) continue;
        if (skipAttackers && CanFigureReachField(b, target, sq)) continue;
        if (TBearing<White>(b, sq, target, sink).Run()) return true;
    }
    return false;
}

} // namespace

bool CanOtherWhiteFigureBearOnField(const TChessboard& board, int file, int rank)
{
    TMoveSink sink;
    return ScanOtherFigures<true>(board, MakeSquare(file, rank), sink, false);
}

u8 GenerateOtherWhiteMovesBearingOnField(const TChessboard& board, int file, int rank, TMove* out, int capacity)
{
    TMoveSink sink = TMoveSink::List(out, capacity);
    ScanOtherFigures<true>(board, MakeSquare(file, rank), sink, false);
    // The cast loses nothing, since a list sink holds at most 255 moves.
    return (u8)sink.Count;
}

bool CanBlackFigureBearOnField(const TChessboard& board, int square, int target)
{
    TMoveSink sink;
    // TBearing reads the figure on S as one of its own colour and expects S and T to differ, so
    // both conditions must come before it is built.
    return IsBlackFigure(board.Fields[square]) && square != target && TBearing<false>(board, square, target, sink).Run();
}

u8 GenerateBlackFigureMovesBearingOnField(const TChessboard& board, int square, int target, TMove* out, int capacity)
{
    TMoveSink sink = TMoveSink::List(out, capacity);
    if (IsBlackFigure(board.Fields[square]) && square != target) TBearing<false>(board, square, target, sink).Run();
    return (u8)sink.Count;
}

u8 GenerateBlackFigureLegalMoves(const TChessboard& board, int square, int target, TMove* out, int capacity)
{
    TMoveSink sink = TMoveSink::List(out, capacity);
    // Only the figure's own approach is asked for; moves that merely open a line for another
    // figure are left out.
    if (IsBlackFigure(board.Fields[square]) && square != target) TBearing<false>(board, square, target, sink).RunDirect();
    // The filter works on the caller's buffer, so after the call only the returned number of
    // entries counts.
    return KeepLegalBlackMoves(board, out, sink.Count);
}

// The scan asks the per-figure test for each black figure that passes the pin pre-filter.
bool CanOtherBlackFigureBearOnField(const TChessboard& board, int file, int rank)
{
    const int target = MakeSquare(file, rank);
    for (int sq = 0; sq < 64; ++sq) {
        // Unlike GenerateOtherBlackMovesBearingOnField, this scan does not skip figures that can
        // reach the target already, so a yes here can go with an empty list there.
        if (sq == target || !IsBlackFigure(board.Fields[sq]) || !PassesPinPreFilter<false>(board, sq)) continue;
        if (CanBlackFigureBearOnField(board, sq, target)) return true;
    }
    return false;
}

bool CanBlackFigureReachField(const TChessboard& board, int file, int rank)
{
    const int target = MakeSquare(file, rank);
    TMove moves[MaxMovesPerPosition];
    // A black unit on the field: no other black unit can step onto it, so only its own move counts.
    if (IsBlackFigure(board.Fields[target]))
        return KeepLegalBlackMoves(board, moves, GenerateBlackFigureMoves(board, target, moves)) > 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackFigure(board.Fields[sq])) continue;
        const u8 n = GenerateBlackFigureMoves(board, sq, moves);
        // Moves onto the target are gathered at the front of the same buffer. `onto` never runs
        // ahead of the reading index, so no move is overwritten before it was looked at.
        int onto = 0;
        for (int i = 0; i < n; ++i)
            if (moves[i].To == target) moves[onto++] = moves[i];
        // The legality filter drops the moves of a unit pinned against this one.
        if (onto > 0 && KeepLegalBlackMoves(board, moves, onto) > 0) return true;
    }
    return false;
}

u8 GenerateOtherBlackMovesBearingOnField(const TChessboard& board, int file, int rank, TMove* out, int capacity)
{
    TMoveSink sink = TMoveSink::List(out, capacity);
    // The last argument leaves out black figures that can reach the field already, so the list
    // holds only moves of figures that would join in; the White counterpart keeps them.
    ScanOtherFigures<false>(board, MakeSquare(file, rank), sink, true);
    return (u8)sink.Count;
}
