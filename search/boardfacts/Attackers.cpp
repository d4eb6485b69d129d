// Attackers of a square and the queries built on them. The walks themselves are the attacker scan
// of core (AttackScan::TScanner); the members here choose the side, the king, the pin handling and
// the batteries.
#include "search/boardfacts/Attackers.h"

#include "core/AttacksInternal.h"
#include "core/MoveWriter.h"
#include "core/PlyStack.h"
#include "search/boardfacts/AttackAndReach.h"

using namespace AttackScan;

namespace {

// Works on a full copy, so the caller's board stays untouched. Only the Fields entry changes here:
// king coordinates, figure counts and tracked slots are not updated, so code that reads those
// still sees the lifted figure.
TChessboard WithFieldEmptied(const TChessboard& board, int square)
{
    TChessboard copy = board;
    copy.Fields[square] = EMPTY;
    return copy;
}

// A type beyond the table is worth 0 instead of being read out of range. The bound is sizeof in
// bytes, which equals the number of entries only while the table holds one-byte elements.
u8 FigureValue(u8 code)
{
    const u8 type = FigureType(code);
    return type < sizeof FigureValueByType ? FigureValueByType[type] : 0;
}

// The product is 2 only for steps of 1 by 2 or 2 by 1. Two squares along a diagonal give 2 * 2 = 4
// and any straight move gives 0.
bool IsKnightJump(int a, int b) { return AbsInt(SquareFile(a) - SquareFile(b)) * AbsInt(SquareRank(a) - SquareRank(b)) == 2; }

} // namespace

bool FindBlackAttackerOfField(const TChessboard& board, int file, int rank, u8* out)
{
    // The template arguments are, in order: White attacks (false for Black), the king is included,
    // how pinned figures are treated, and whether batteries are looked through. The wrappers below
    // differ only in these four.
    return FindAttacker<false, true, EPinned::LeaveOut, false>(board, file, rank, out);
}

bool FindBlackAttackerOfFieldMarkPinned(const TChessboard& board, int file, int rank, u8* out)
{
    return FindAttacker<false, true, EPinned::Mark, false>(board, file, rank, out);
}

bool FindWhiteAttackerOfFieldExceptKingMarkPinned(const TChessboard& board, int file, int rank, u8* out)
{
    return FindAttacker<true, false, EPinned::Mark, false>(board, file, rank, out);
}

u8 ListBlackFiguresAttackingFieldMarkPinned(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<false, true, EPinned::Mark, false>(board, file, rank, list);
}

u8 ListBlackFiguresAttackingFieldExceptKingWithXRay(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<false, false, EPinned::LeaveOut, true>(board, file, rank, list);
}

u8 ListBlackFiguresAttackingFieldExceptKingWithXRayMarkPinned(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<false, false, EPinned::Mark, true>(board, file, rank, list);
}

bool FindWhiteAttackerOfFieldKnightsFirst(const TChessboard& board, int file, int rank, u8* out)
{
    return FindAttacker<true, true, EPinned::LeaveOut, false>(board, file, rank, out);
}

u8 ListWhiteFiguresAttackingFieldLegal(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<true, true, EPinned::LeaveOut, false>(board, file, rank, list);
}

u8 ListWhiteFiguresAttackingFieldWithXRay(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<true, true, EPinned::LeaveOut, true>(board, file, rank, list);
}

u8 ListWhiteFiguresAttackingFieldExceptKingMarkPinned(const TChessboard& board, int file, int rank, u8* list)
{
    return ListAttackers<true, false, EPinned::Mark, false>(board, file, rank, list);
}

// The strict comparison keeps the first of equal values: with values 5, 3, 3 the second entry is
// returned. A count of 0, or a list of marked entries only, gives 255, which must not be used as a
// square.
u8 GetCheapestAttacker(const TChessboard& board, int count, const u8* list)
{
    u8 best = 255;
    int bestValue = 99;
    for (int i = 0; i < count; ++i) {
        // Marks sit above the six bits of the square, so an entry of 64 or more is a marked
        // figure. Skipping it also keeps the index into Fields within the board.
        if (list[i] >= 64) continue;
        const int value = FigureValue(board.Fields[list[i]]);
        if (value < bestValue) bestValue = value, best = list[i];
    }
    return best;
}

bool IsFieldAttackedByBlackExceptKingWithoutFigure(const TChessboard& board, int file, int rank, int emptiedField)
{
    return WithFieldEmptied(board, emptiedField).IsFieldAttackedByBlackExceptKing(file, rank);
}

bool FindBlackAttackerOfFieldMarkPinnedWithoutFigure(const TChessboard& board, int file, int rank, u8* out, int emptiedField)
{
    return FindBlackAttackerOfFieldMarkPinned(WithFieldEmptied(board, emptiedField), file, rank, out);
}

// Collects the candidates first, then filters them in place. Each attacker is lifted off its
// square before the recapture is tested, so lines it was blocking open for both sides, as they
// would once it has moved.
u8 ListWhiteFiguresAttackingFieldSafeFromRecapture(const TChessboard& board, int file, int rank, u8* list)
{
    int count = ListWhiteFiguresAttackingFieldExceptKing(board, file, rank, list);
    // The king is lifted for this test because it would otherwise shield the square behind it.
    // With the king on e4, a black rook on e8 and the target e3, the rook's ray stops at e4 while
    // the king stands there, yet the rook could take on e3 after the step.
    if (board.WhiteKingFile >= 0 && KingDistance(board.WhiteKingFile, board.WhiteKingRank, file, rank) <= 1 &&
        !WithFieldEmptied(board, board.WhiteKingSquare()).IsFieldAttackedByBlack(file, rank))
        list[count++] = board.WhiteKingSquare();
    const bool blackKingNear = board.BlackKingFile >= 0 && KingDistance(board.BlackKingFile, board.BlackKingRank, file, rank) <= 1;
    int kept = 0;
    for (int i = 0; i < count; ++i) {
        const u8 entry = list[i];
        const TChessboard lifted = WithFieldEmptied(board, entry & 63);
        u8 defender;
        if (lifted.FindBlackAttackerOfFieldExceptKing(file, rank, &defender)) continue;
        // Next to the black king the capture holds only while White still guards the square after it.
        if (blackKingNear && !lifted.IsFieldAttackedByWhiteByScan(file, rank)) continue;
        // kept never runs ahead of i, so writing into the list being read overwrites only entries
        // already judged.
        list[kept++] = entry;
    }
    return (u8)kept;
}

// A pawn counts as a defender only if its own square is defended by the same rule. A pawn on d5
// guards e4, a pawn on c6 guards d5 and a bishop on b7 guards c6, so e4 is defended. The recursion
// ends because a black pawn stands one rank above the square it guards, so each call climbs a
// rank.
bool IsFieldDefendedByBlackFigureOrPawnChain(const TChessboard& board, int file, int rank)
{
    u8 list[16];
    const u8 count = ListBlackFiguresAttackingFieldLegal(board, file, rank, list);
    for (int i = 0; i < count; ++i) {
        const int s = list[i] & 63;
        const u8 code = board.Fields[s];
        if (code == BKING) continue;
        if (!IsPawnOf<false>(code)) return true;
        if (IsFieldDefendedByBlackFigureOrPawnChain(board, SquareFile(s), SquareRank(s))) return true;
    }
    return false;
}

u8 GetCheapestWhiteAttackerFigureExceptKing(const TChessboard& board, int file, int rank)
{
    return GetCheapestWhiteAttackerCode(board, file, rank);
}

namespace {

// The casts to i8 restore the sign of each byte. 0xFF01 gives a file step of 1 from the low byte
// and a rank step of -1 from the high byte 0xFF.
TStep DirectionOf(u16 direction) { return TStep{(i8)(direction & 0xFF), (i8)(direction >> 8)}; }

// A white figure on the neighbour N blocks the direction when a free pawn guards N, or when White
// guards N (S emptied) while Black cannot take there.
bool IsNeighbourHeldByWhite(const TChessboard& board, const TChessboard& withoutS, int nf, int nr)
{
    if (IsFieldAttackedByFreeWhitePawn(board, nf, nr)) return true;
    u8 list[16];
    // With S emptied, lines running through S reach N for both sides. The list is scratch space
    // here; only its count matters.
    return withoutS.IsFieldAttackedByWhiteByScan(nf, nr) && ListBlackFiguresAttackingFieldLegal(withoutS, nf, nr, list) == 0;
}

// Answers 1 if the direction offers a way on and 0 if not, so the caller adds up directions, not
// squares. The walk starts two steps out because the caller has already judged the neighbour; from
// d4 upwards it begins at d6. Leaving the board without a hit gives 0.
int QueenWalkBeyond(const TChessboard& board, const TChessboard& withoutS, int sf, int sr, TStep d)
{
    for (int x = sf + 2 * d.File, y = sr + 2 * d.Rank; IsOnBoard(x, y); x += d.File, y += d.Rank) {
        const u8 code = board.Fields[MakeSquare(x, y)];
        if (IsBlackFigure(code)) return 0;
        if (code == WQUEEN) return 1;
        // This test has to come before the one that stops at a white figure: an unguarded white
        // figure counts as a way on, a guarded one ends the walk.
        if (!withoutS.IsFieldAttackedByWhiteByScan(x, y)) return 1;
        // A square White guards still counts when Black covers it and White's cheapest capturer is
        // the queen.
        if (withoutS.IsFieldAttackedByBlackExceptKing(x, y) && GetCheapestWhiteAttackerFigureExceptKing(board, x, y) == WQUEEN) return 1;
        if (IsWhiteFigure(code)) return 0;
    }
    return 0;
}

} // namespace

// Adds at most one per direction. A black neighbour closes its direction, a white queen there
// counts at once even when guarded, and another white figure closes it only if White holds it. An
// empty neighbour or an unheld white figure passes the decision to the walk behind it.
u8 CountQueenControlledFieldsAroundNeighbour(const TChessboard& board, int square, u16 excludedDirection)
{
    const TStep e = DirectionOf(excludedDirection);
    const int sf = SquareFile(square), sr = SquareRank(square);
    const TChessboard withoutS = WithFieldEmptied(board, square);
    int count = 0;
    for (const TStep& d : AllDirections) {
        // Skips the whole line of the excluded direction: for (0, 1) both (0, 1) and (0, -1) are
        // left out.
        if ((d.File == e.File && d.Rank == e.Rank) || (d.File == -e.File && d.Rank == -e.Rank)) continue;
        const int nf = sf + d.File, nr = sr + d.Rank;
        if (!IsOnBoard(nf, nr)) continue;
        const u8 code = board.Fields[MakeSquare(nf, nr)];
        if (IsBlackFigure(code)) continue;
        if (code == WQUEEN) { ++count; continue; }
        if (IsWhiteFigure(code) && IsNeighbourHeldByWhite(board, withoutS, nf, nr)) continue;
        count += QueenWalkBeyond(board, withoutS, sf, sr, d);
    }
    return (u8)count;
}

u8 CountRookControlledFieldsAroundNeighbour(const TChessboard& board, int square, u16 excludedDirection)
{
    const TStep e = DirectionOf(excludedDirection);
    const int sf = SquareFile(square), sr = SquareRank(square);
    const TChessboard withoutS = WithFieldEmptied(board, square);
    int count = 0;
    for (const TStep& d : StraightRays) {
        // Unlike the queen's count, the opposite direction stays in.
        if (d.File == e.File && d.Rank == e.Rank) continue;
        const int nf = sf + d.File, nr = sr + d.Rank;
        if (!IsOnBoard(nf, nr)) continue;
        const u8 code = board.Fields[MakeSquare(nf, nr)];
        if (IsBlackFigure(code)) continue;
        // Relies on the order of the figure codes: WROOK and the white codes above it count at
        // once, without asking whether the neighbour is guarded.
        if (IsWhiteFigure(code) && code >= WROOK) { ++count; continue; }
        if (IsWhiteFigure(code) && IsNeighbourHeldByWhite(board, withoutS, nf, nr)) continue;
        // Only the square two steps out decides.
        const int tf = sf + 2 * d.File, tr = sr + 2 * d.Rank;
        // From d4 upwards d6 decides. From d7 the second step leaves the board, so the direction
        // adds nothing.
        if (IsOnBoard(tf, tr) && !IsBlackFigure(board.Fields[MakeSquare(tf, tr)])) ++count;
    }
    return (u8)count;
}

// The count is the distance out has moved from start, so it depends on Put advancing out with each
// move written.
u8 ListWhiteCapturesOnFieldWithKing(const TChessboard& board, int square, TMove* out)
{
    using MoveWriter::Put;
    TMove* const start = out;
    const int file = SquareFile(square), rank = SquareRank(square);
    const bool kingNext = board.WhiteKingFile >= 0 && KingDistance(board.WhiteKingFile, board.WhiteKingRank, file, rank) == 1;
    // While a checker stands on another square, a capture here by any other figure would leave it
    // giving check, so only the king's step is considered. If the checker stands on this very
    // square, the normal list below applies.
    if (board.WhiteKingChecker >= 0 && board.WhiteKingChecker != square) {
        if (kingNext && !WithFieldEmptied(board, board.WhiteKingSquare()).IsFieldAttackedByBlack(file, rank))
            Put(out, board.WhiteKingSquare(), square);
        return (u8)(out - start);
    }
    u8 list[16];
    const u8 count = ListWhiteFiguresAttackingFieldLegal(board, file, rank, list);
    for (int i = 0; i < count; ++i) {
        const int from = list[i] & 63;
        // Squares from 56 up are the last rank, where a pawn's capture must name a promotion
        // figure; all other captures pass 0.
        Put(out, from, square, board.Fields[from] == WPAWN && square >= 56 ? (u8)FT_KNIGHT : (u8)0);
    }
    return (u8)(out - start);
}

// Walks up the file and answers true at the first contested square. From rank 7 there is nothing
// above, so the answer is false.
bool IsFilePathAboveFieldContestedByBlack(const TChessboard& board, int file, int rank, int ignoreField,
                                          const TFieldList<64>* ignored)
{
    // The black figures the sea-snake analysis set aside: the list the pattern's guards and retakes are
    // ignored by (SeaSnakeSafeFields, one list of 64 squares that the analysis fills), read from this
    // thread's own ply stack unless the caller names a list.
    const auto* own = !ignored && board.PlyStack ? &board.PlyStack->SearchState.Data.SeaSnakeSafeFields : nullptr;
    for (int q = rank + 1; q <= 7; ++q) {
        // A black figure directly above the field does not count as a blocker; with rank 3 the
        // occupants are tested from rank 5 on. Attacks are tested from rank 4 on.
        if (q >= rank + 2 && IsBlackFigure(board.Fields[MakeSquare(file, q)])) return true;
        u8 list[16];
        // The black king cannot step onto a square White attacks, so there the list without the
        // king is used.
        const u8 count = IsFieldAttackedByWhite(board, file, q) ? board.ListBlackFiguresAttackingFieldExceptKing(file, q, list)
                                                              : ListBlackFiguresAttackingFieldLegal(board, file, q, list);
        for (int i = 0; i < count; ++i) {
            const u8 s = list[i] & 63;
            // One attacker outside every exemption is enough. When the caller names a list, own is
            // null and the ply stack's list plays no part.
            if (s != ignoreField && !(ignored && ignored->Contains(s)) && !(own && own->Contains(s))) return true;
        }
    }
    return false;
}

namespace {

// Gathers the figures that can step onto Target, which must be empty: its content is not checked
// here, and pawns are looked for by their advances, not their captures. Every find goes through
// Offer, which alone applies the pin test and the limit of 16.
template <bool White>
class TMoveToFieldLister {
public:
    TMoveToFieldLister(const TChessboard& board, int file, int rank, u8* pairs)
        : B(board), File(file), Rank(rank), Target(MakeSquare(file, rank)), Pairs(pairs)
    {
    }

    u8 Run()
    {
        ListPawn();
        ListKnights();
        // The tracked slots hold one queen, two rooks and two bishops. A second queen or a third rook or
        // bishop (promoted) has no slot, and a slot left stale holds no figure: reading the slots alone would
        // miss those sliders, so the rays are scanned then.
        if (White && B.FigureFieldsValid && B.WhiteQueens <= 1 && B.WhiteRooks <= 2 && B.WhiteBishops <= 2 && TrackedSlotsHold())
            ListTrackedSliders();
        else
            ListSlidersByRays();
        return (u8)Count;
    }

private:
    const TChessboard& B;
    int File, Rank, Target;
    u8* Pairs;
    int Count = 0;

    // Pairs are packed as file then rank, so the third find lands in bytes 4 and 5. Finds beyond
    // the sixteenth are dropped silently.
    void Offer(int square)
    {
        if (Count >= 16 || IsPinnedForCapture(B, White, square, Target)) return;
        Pairs[2 * Count] = (u8)SquareFile(square);
        Pairs[2 * Count + 1] = (u8)SquareRank(square);
        ++Count;
    }

    void ListPawn()
    {
        const int dir = White ? -1 : 1;  // from the target back to the pawn
        // No pawn can stand behind these ranks to advance. The guard also keeps both lookups below
        // on the board: for White on rank 2 they read ranks 1 and 0.
        if (White ? Rank < 2 : Rank > 5) return;
        // The plain pawn code only: a black pawn with the blocked mark may capture but not advance, and listed
        // here it would name a step onto the square that Black cannot make.
        const u8 pawn = White ? WPAWN : BPAWN;
        const int one = MakeSquare(File, Rank + dir);
        // A pawn directly behind the target also blocks any double step from further back, so the
        // search ends here.
        if (B.Fields[one] == pawn) { Offer(one); return; }
        const int doubleRank = White ? 3 : 4;
        const int two = MakeSquare(File, Rank + 2 * dir);
        // The double step needs the square in between empty: for a white target on rank 3, rank 2
        // must be empty and the pawn on rank 1.
        if (Rank == doubleRank && B.Fields[one] == EMPTY && B.Fields[two] == pawn) Offer(two);
    }

    void ListKnights()
    {
        if ((White ? B.WhiteKnights : B.BlackKnights) == 0) return;
        if (White && UseTrackedWhiteKnights(B)) {
            for (int i = 0; i < B.WhiteKnights; ++i) {
                const int sq = B.WhiteKnightFields[i];
                // Each slot is checked against the board, so a stale one is passed over.
                if (sq >= 0 && sq < 64 && B.Fields[sq] == WKNIGHT && IsKnightJump(sq, Target)) Offer(sq);
            }
            return;
        }
        // Knight jumps are symmetric, so the jumps leading away from the target find the knights
        // that can reach it.
        for (int i = 0; i < KnightJumps.Count[Target]; ++i) {
            const int sq = Target + KnightJumps.Offsets[Target][i];
            if (B.Fields[sq] == KnightOf<White>()) Offer(sq);
        }
    }

    void ListSlidersByRays()
    {
        if (HasDiagonalSliders<White>(B))
            for (const TStep& s : WhiteDiagonalRays) OfferFirstAlong(s, true);
        if (HasLineSliders<White>(B))
            for (const TStep& s : StraightRays) OfferFirstAlong(s, false);
    }

    // Only the first figure on the ray can reach the target; whatever it is, it hides those behind
    // it.
    void OfferFirstAlong(TStep s, bool diagonal)
    {
        for (int x = File + s.File, y = Rank + s.Rank; IsOnBoard(x, y); x += s.File, y += s.Rank) {
            const u8 code = B.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (diagonal ? IsDiagonalSliderOf<White>(code) : IsLineSliderOf<White>(code)) Offer(MakeSquare(x, y));
            return;
        }
    }

    void OfferTracked(int sq, u8 code, bool lines, bool diagonals)
    {
        // Rejects a slot that no longer matches the board, and a figure already on the target,
        // which would otherwise pass as aligned.
        if (sq < 0 || sq > 63 || B.Fields[sq] != code || sq == Target) return;
        const int f = SquareFile(sq), r = SquareRank(sq);
        const bool straight = f == File || r == Rank;
        const bool diagonal = AbsInt(f - File) == AbsInt(r - Rank);
        if (((straight && lines) || (diagonal && diagonals)) && IsPathEmpty(B, f, r, File, Rank)) Offer(sq);
    }

    // Run calls this after its limits on the counts, and that order matters: the counts bound
    // these loops, and there are only two slots each for rooks and bishops.
    bool TrackedSlotsHold() const
    {
        const auto holds = [&](int sq, u8 code) { return sq >= 0 && sq < 64 && B.Fields[sq] == code; };
        if (B.WhiteQueens && !holds(B.WhiteQueenField, WQUEEN)) return false;
        for (int i = 0; i < B.WhiteRooks; ++i)
            if (!holds(B.WhiteRookFields[i], WROOK)) return false;
        for (int i = 0; i < B.WhiteBishops; ++i)
            if (!holds(B.WhiteBishopFields[i], WBISHOP)) return false;
        return true;
    }

    // Writes queen, rooks, bishops, whereas the ray scan writes diagonal finds before straight
    // ones. The order of the pairs therefore depends on which path ran.
    void ListTrackedSliders()
    {
        if (B.WhiteQueens) OfferTracked(B.WhiteQueenField, WQUEEN, true, true);
        for (int i = 0; i < B.WhiteRooks; ++i) OfferTracked(B.WhiteRookFields[i], WROOK, true, false);
        for (int i = 0; i < B.WhiteBishops; ++i) OfferTracked(B.WhiteBishopFields[i], WBISHOP, false, true);
    }
};

} // namespace

u8 ListBlackFiguresThatCanMoveToField(const TChessboard& board, int file, int rank, u8* pairs)
{
    return TMoveToFieldLister<false>(board, file, rank, pairs).Run();
}

u8 ListWhiteFiguresThatCanMoveToField(const TChessboard& board, int file, int rank, u8* pairs)
{
    return TMoveToFieldLister<true>(board, file, rank, pairs).Run();
}
