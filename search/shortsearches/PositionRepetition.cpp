#include "search/shortsearches/PositionRepetition.h"

#include <algorithm>
#include <bit>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/ShortMateSearches.h"

namespace {

constexpr int E8 = 60, A8 = 56, H8 = 63;

bool IsReversible(const TChessboard& board) { return TChildRepetitionCandidates::IsReversibleLastMove(board); }

// A quiet move, the move the FindForcedMate step's walk and the tempo walk go over: no pawn of either colour
// stands on its to square after the move, and that square was empty before. A promotion without capture is
// quiet: no board above it can equal a board below it (the material differs), so a walk goes on across it
// and finds what it would find there anyway.
bool IsQuietMove(const TChessboard& board)
{
    const TMove& m = board.LastMove;
    if (m.From > 63 || m.To > 63) return false;
    return FigureType(board.Fields[m.To]) != FT_PAWN && board.Parent->Fields[m.To] == EMPTY;
}

bool HasBlackCastlingSetUp(const TChessboard& b)
{
    return b.Fields[E8] == BKING && (b.Fields[A8] == BROOK || b.Fields[H8] == BROOK);
}

const TChessboard* RootBoardOf(const TChessboard& board)
{
    const TChessboard* root = board.PlyStack ? board.PlyStack->SearchState.Data.RootBoard : nullptr;
    return root ? root : board.GetChainRootBoard();
}

// Bit s set where the squares s of a and b differ.
u64 DifferingSquares(const u8* a, const u8* b)
{
#if defined(__SSE2__)
    u64 equal = 0;
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(a + 16 * i));
        const __m128i y = _mm_loadu_si128(reinterpret_cast<const __m128i*>(b + 16 * i));
        equal |= (u64)(u32)_mm_movemask_epi8(_mm_cmpeq_epi8(x, y)) << (16 * i);
    }
    return ~equal;
#else
    constexpr u64 Low7 = 0x7F7F7F7F7F7F7F7FULL, High = 0x8080808080808080ULL;
    // Gathers the low bit of each byte into the top byte, byte i to bit 56 + i.
    constexpr u64 Gather = 0x0102040810204080ULL;
    u64 mask = 0;
    for (int w = 0; w < 8; ++w) {
        u64 x, y;
        std::memcpy(&x, a + 8 * w, 8);
        std::memcpy(&y, b + 8 * w, 8);
        const u64 d = x ^ y;
        const u64 nonzero = (((d & Low7) + Low7) | d) & High;
        mask |= (((nonzero >> 7) * Gather) >> 56) << (8 * w);
    }
    return mask;
#endif
}

// A move of the board's line, the last move of every board up to the topmost one included, ended on the square.
bool WasSquareEnteredOnWholeLine(const TChessboard& board, int square)
{
    for (const TChessboard* b = &board; b; b = b->Parent)
        if (b->LastMove.To == square) return true;
    return false;
}

// The queen return search's black castling value: 0 without the black king on e8 at the root or after a move
// of the line onto e8; else 2 for a black rook on a8 that stood there at the root and saw no move end there,
// plus 1 for the same on h8. Unlike the rights of the register key, the topmost board's own last move counts
// too: a king that came to e8 by the move into the root has lost its castling, whatever the rooks do after.
u8 WholeLineBlackCastlingValue(const TChessboard& board)
{
    const TChessboard& root = *RootBoardOf(board);
    if (root.Fields[E8] != BKING || WasSquareEnteredOnWholeLine(board, E8)) return 0;
    u8 value = 0;
    for (const int corner : {A8, H8})
        if (board.Fields[corner] == BROOK && root.Fields[corner] == BROOK && !WasSquareEnteredOnWholeLine(board, corner))
            value = (u8)(value + (corner == A8 ? 2 : 1));
    return value;
}

// Equal squares, and equal black castling rights where both positions could still castle. With
// `wholeLine` the rights are the queen return search's value above.
bool IsSamePosition(const TChessboard& a, const TChessboard& b, bool wholeLine = false)
{
    if (DifferingSquares(a.Fields, b.Fields) != 0) return false;
    if (!HasBlackCastlingSetUp(a) || !HasBlackCastlingSetUp(b) || RootBoardOf(a)->Fields[E8] != BKING) return true;
    if (wholeLine) return WholeLineBlackCastlingValue(a) == WholeLineBlackCastlingValue(b);
    return GetBlackCastlingRights(a) == GetBlackCastlingRights(b);
}

// FindEarlierEqualPosition's walk for one kind of move walked over, its test inline.
template <bool QuietPromotion>
const TChessboard* FindEarlierEqualPositionOver(const TChessboard& board, u16 horizon, int& steps, bool wholeLine,
                                                bool sameParity)
{
    const auto walkable = [](const TChessboard& x) { return QuietPromotion ? IsQuietMove(x) : IsReversible(x); };
    const TChessboard* x = &board;
    steps = 0;
    // The board's last move left its to-square's figure: an equal board holds that figure there too, a
    // one-byte test before the squares are compared (read only once the first step showed the move walkable,
    // with its square on the board).
    int to = -1;
    for (;;) {
        const TChessboard* parent = x->Parent;
        if (!parent || !walkable(*x)) return nullptr;
        if (to < 0) to = board.LastMove.To;
        const TChessboard* grandparent = parent->Parent;
        if (!grandparent || !walkable(*parent)) return nullptr;
        x = grandparent;
        steps += 2;
        if (steps < 4 || x->Fields[to] != board.Fields[to] || !IsSamePosition(*x, board, wholeLine)) continue;
        // The earlier board's plies left must have the board's parity: with the same side to move (the walk
        // goes up two plies at a time) the other parity means that a nested search numbered that board afresh,
        // and its plies left then say nothing in this line's numbering. Taken as the repetition bound they
        // would set a wrong bound for the line: the nodes between would take a "no mate" that holds only for
        // this line (it rests on the return) for a verdict on their position and store it as a fact, which can
        // refute a key in a later search of that position.
        const u16 e = x->PliesLeft;
        const bool counts = (!sameParity || ((e ^ board.PliesLeft) & 1) == 0) && e > 0 && e <= horizon;
        return counts ? x : nullptr;
    }
}

// The first position 4, 6, 8 ... plies above the board, over reversible moves only, that equals it
// and lies within the stipulation; null when there is none. steps: plies walked up to it.
// With `quietPromotion` the moves walked over are those of IsQuietMove. Without `sameParity` the earlier
// board's plies left need not have the board's parity.
const TChessboard* FindEarlierEqualPosition(const TChessboard& board, u16 horizon, int& steps, bool wholeLine = false,
                                            bool quietPromotion = false, bool sameParity = true)
{
    return quietPromotion ? FindEarlierEqualPositionOver<true>(board, horizon, steps, wholeLine, sameParity)
                          : FindEarlierEqualPositionOver<false>(board, horizon, steps, wholeLine, sameParity);
}

// The plies of the earliest position a line may return to with its verdict sound. A return refutes the
// line only for the position it returned to: if White mates from there at all, White mates without
// coming back to it. That says nothing about the first moves of the search root: a first move is a key
// when it mates in the moves left, whether or not a defence goes back to the root position. So the root
// (and any position of the game before it) never counts, and every key of an all-solutions solve stays.
// The same holds below the root of a search run inside a line (a probe, a look-ahead): a return to a position
// above its root says nothing about its own position, whose mate through that return is a mate all the same;
// refuted there, the search would answer "no mate" for its position, an answer that may be stored as a fact.
u16 RepetitionHorizon(const TChessboard& board)
{
    const u16 stipulation = board.Problem->StipulationPlies;
    const u16 belowRoot = board.RootPliesLeft > 0 ? (u16)(board.RootPliesLeft - 1) : 0;
    return std::min(stipulation, belowRoot);
}

// More than four bits set (one popcnt instruction at the build's processor level).
inline bool HasMoreThanFourBits(u64 mask) { return std::popcount(mask) > 4; }

} // namespace

namespace {

// The rule of IsRepetitionOfEarlierPosition for the earlier equal position the walk found, `steps` plies up.
bool CountsAsRepetition(const TChessboard& child, u16 nodePlies, const TChessboard* earlier, int steps, u16& earlierPlies)
{
    if (!earlier) return false;
    earlierPlies = earlier->PliesLeft;
    if (!child.Problem->SafeMode) return true;
    // Safe mode: short lines are searched through, so that no mate is missed by a cut too early.
    if (nodePlies <= 13) return false;
    // The distance is measured as the rule defines it for each case: outside a deepening the difference of
    // plies, inside one the steps walked up the chain (there the plies do not follow the chain). The limit of 4
    // holds for the distance so measured; the inside measure exists only for this test, and a limit read as
    // holding outside deepenings alone would leave it unused.
    const bool inDeepening = child.PlyStack->SearchState.Data.DeepeningNesting != 0;
    const int distance = inDeepening ? steps : earlierPlies - child.PliesLeft;
    if (distance <= 4 || nodePlies > 15) return true;
    int furtherSteps = 0;
    return FindEarlierEqualPosition(*earlier, RepetitionHorizon(child), furtherSteps) != nullptr;
}

} // namespace

bool IsRepetitionOfEarlierPosition(const TChessboard& child, u16 nodePlies, u16& earlierPlies)
{
    int steps = 0;
    const TChessboard* earlier = FindEarlierEqualPosition(child, RepetitionHorizon(child), steps);
    return CountsAsRepetition(child, nodePlies, earlier, steps, earlierPlies);
}

bool IsRepetitionOfEarlierPositionAmongCandidates(const TChessboard& child, u16 nodePlies, u16& earlierPlies,
                                                  TChildRepetitionCandidates& candidates)
{
    int steps = 0;
    const TChessboard* earlier = candidates.FindRepeatedPositionOfChild(child, steps);
    return CountsAsRepetition(child, nodePlies, earlier, steps, earlierPlies);
}

bool RepeatsEarlierPosition(const TChessboard& child)
{
    if (!child.Problem) return false;
    int steps = 0;
    return FindEarlierEqualPosition(child, RepetitionHorizon(child), steps) != nullptr;
}

bool IsRepeatedInLine(const TChessboard& board)
{
    if (!board.Problem) return false;
    int steps = 0;
    return FindEarlierEqualPosition(board, RepetitionHorizon(board), steps, false, true) != nullptr;
}

bool RepeatsEarlierPositionOverWholeLine(const TChessboard& child)
{
    if (!child.Problem) return false;
    int steps = 0;
    return FindEarlierEqualPosition(child, RepetitionHorizon(child), steps, true) != nullptr;
}

bool RepeatsEarlierPositionOverWholeLine(const TChessboard& child, u16 horizon)
{
    // Its caller, the queen manoeuvre search, stores no verdict: an equal earlier board counts whatever the
    // parity of its plies (the parity condition guards only stored verdicts).
    int steps = 0;
    return FindEarlierEqualPosition(child, horizon, steps, true, false, false) != nullptr;
}

bool RepeatsEarlierPosition(const TChessboard& child, u16 horizon)
{
    int steps = 0;
    return FindEarlierEqualPosition(child, horizon, steps) != nullptr;
}

bool RepeatsEarlierPositionForOrdering(const TChessboard& child, u16 horizon)
{
    int steps = 0;
    return FindEarlierEqualPosition(child, horizon, steps, false, false, false) != nullptr;
}

const TChessboard* FindRepeatedPositionOfLine(const TChessboard& child, int& steps)
{
    return FindEarlierEqualPosition(child, RepetitionHorizon(child), steps);
}

int FindTempoLossOfLine(const TChessboard& board, const TChessboard*& equal, bool ownMoveWaivedAtRoot)
{
    equal = nullptr;
    const TChessboard* x = &board;
    // The move into the search root came from the game before it: the walk may start across it.
    const bool waived = ownMoveWaivedAtRoot && board.PliesLeft == board.RootPliesLeft;
    for (int distance = 1; distance <= 9; ++distance) {
        // The moves walked over are the quiet ones, a promotion among them: it changes the material, so no
        // board across it can equal the walk's board, and the walk goes on to its end instead of giving up there.
        if (!x->Parent || (!(waived && distance == 1) && !IsQuietMove(*x))) return -1;
        x = x->Parent;
        if (distance < 3 || (distance & 1) == 0) continue;
        if (IsSamePosition(*x, board)) {
            equal = x;
            return 1;
        }
    }
    return 0;
}

// The node's 64 squares held once for a walk that compares many boards with them (in four SSE registers
// where the build has them, since a square written through a board pointer could otherwise be the node's
// and force a reload for every board compared).
class TSquaresOfNode {
public:
    explicit TSquaresOfNode(const u8* fields)
    {
#if defined(__SSE2__)
        for (int i = 0; i < 4; ++i) Rows[i] = _mm_loadu_si128(reinterpret_cast<const __m128i*>(fields + 16 * i));
#else
        std::memcpy(Fields, fields, 64);
#endif
    }
    // DifferingSquares(other, node's squares).
    u64 DifferingFrom(const u8* other) const
    {
#if defined(__SSE2__)
        u64 equal = 0;
        for (int i = 0; i < 4; ++i) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(other + 16 * i));
            equal |= (u64)(u32)_mm_movemask_epi8(_mm_cmpeq_epi8(x, Rows[i])) << (16 * i);
        }
        return ~equal;
#else
        return DifferingSquares(other, Fields);
#endif
    }

private:
#if defined(__SSE2__)
    __m128i Rows[4];
#else
    u8 Fields[64];
#endif
};

// The same walk as FindEarlierEqualPosition's above the child's parent, which does not depend on the child.
// The list is filled through a local count, stored once at the end (Count stays at Capacity on overflow).
void TChildRepetitionCandidates::Gather(const TChessboard& node)
{
    Node = &node;
    Count = 0;
    Overflow = false;
    GuardColour = 0;
    // The first earlier position, two plies up, is never equal to a reply; the walk goes on from it.
    if (!node.Parent || !IsReversible(node)) return;
    const TChessboard* x = node.Parent;
    int steps = 2, count = 0;
    // The parent's line, where the parent keeps one that holds the whole walk: its boards in walk order.
    int lineCount = 0, lineIndex = 0;
    const TChessboard* const* line = LineAboveParent ? LineAboveParent->BoardsAbove(*node.Parent, lineCount) : nullptr;
    // Two plies further up over reversible moves, or false where the walk ends.
    const auto stepUp = [&x, &steps, line, lineCount, &lineIndex]() {
        if (line) {
            if (lineIndex == lineCount) return false;
            x = line[lineIndex++];
            steps += 2;
            return true;
        }
        const TChessboard* parent = x->Parent;
        if (!parent || !IsReversible(*x)) return false;
        const TChessboard* grandparent = parent->Parent;
        if (!grandparent || !IsReversible(*parent)) return false;
        x = grandparent;
        steps += 2;
        return true;
    };
    if (!stepUp()) return;
    // The guards, as the node's squares below, are set up only for a walk that compares at least one board.
    // The node's last move was reversible: a figure of the side that made it stands on its to-square (none
    // after a pass), and that side's king on its own square. A child of the other side leaves both as they are.
    const int guard = node.LastMove.To;
    const u8 guardFigure = node.Fields[guard];
    const u8 colour = guardFigure & FC_COLOUR_MASK;
    const bool white = colour == FC_WHITE;
    const int king = white ? node.WhiteKingSquare() : node.BlackKingSquare();
    const u8 kingFigure = white ? (u8)WKING : (u8)BKING;
    const bool guarded = (colour == FC_WHITE || colour == FC_BLACK) && king < 64 && node.Fields[king] == kingFigure;
    GuardColour = guarded ? colour : 0;
    const TSquaresOfNode squares(node.Fields);
    do {
        if (guarded && (x->Fields[guard] != guardFigure || x->Fields[king] != kingFigure)) continue;
        const u64 differing = squares.DifferingFrom(x->Fields);
        if (HasMoreThanFourBits(differing)) continue;
        if (count == Capacity) {
            Overflow = true;
            break;
        }
        Candidates[count++] = {x, differing, steps};
    } while (stepUp());
    Count = count;
}

const TChessboard* TChildRepetitionCandidates::FindAmongCandidates(const TChessboard& child, int& steps)
{
    // A capture or a pawn move repeats nothing (the walk of the line stops at it at once).
    const TChessboard* found = nullptr;
    if (!ReadyFor(child, found, steps)) return found;
    // No earlier position close enough to the node: no reply repeats one.
    if (Count == 0) return nullptr;
    // Equal to the child, an earlier position differs from the node in exactly the child's squares.
    const u64 moved = DifferingSquares(child.Fields, child.Parent->Fields);
    if (HasMoreThanFourBits(moved)) return FindRepeatedPositionOfLine(child, steps);
    for (int i = 0; i < Count; ++i)
        if (Candidates[i].DifferingSquares == moved && EqualsCandidate(i, child, found, steps)) return found;
    return nullptr;
}

bool TChildRepetitionCandidates::EqualsCandidate(int i, const TChessboard& child, const TChessboard*& found, int& steps) const
{
    const TCandidate& c = Candidates[i];
    if (!IsSamePosition(*c.Board, child)) return false;
    steps = c.Steps;
    // The same parity test as the plain walk's, for the same reason (a board numbered afresh is no bound).
    const u16 e = c.Board->PliesLeft;
    const bool counts = ((e ^ child.PliesLeft) & 1) == 0 && e > 0 && e <= RepetitionHorizon(child);
    found = counts ? c.Board : nullptr;
    return true;
}

void TGrandchildRepetitionLine::Gather(const TChessboard& node)
{
    Node = &node;
    Overflow = false;
    int count = 0;
    // FindEarlierEqualPositionOver's steps above the node: two plies at a time while both moves are reversible.
    for (const TChessboard* x = &node;;) {
        const TChessboard* parent = x->Parent;
        if (!parent || !IsReversible(*x)) break;
        const TChessboard* grandparent = parent->Parent;
        if (!grandparent || !IsReversible(*parent)) break;
        if (count == Capacity) {
            Overflow = true;
            break;
        }
        x = grandparent;
        Boards[count++] = x;
    }
    Count = count;
}

const TChessboard* TGrandchildRepetitionLine::FindRepeatedPositionOfGrandchild(const TChessboard& grandchild, int& steps)
{
    const TChessboard* child = grandchild.Parent;
    const TChessboard* node = child ? child->Parent : nullptr;
    if (!node) return FindRepeatedPositionOfLine(grandchild, steps);
    // The walk's first step, from the grandchild to the node; the node itself lies 2 plies up, too close to count.
    steps = 0;
    if (!IsReversible(grandchild) || !IsReversible(*child)) return nullptr;
    if (node != Node) Gather(*node);
    if (Overflow) return FindRepeatedPositionOfLine(grandchild, steps);
    const int to = grandchild.LastMove.To;
    const u8 figure = grandchild.Fields[to];
    for (int i = 0; i < Count; ++i) {
        const TChessboard* x = Boards[i];
        if (x->Fields[to] != figure || !IsSamePosition(*x, grandchild)) continue;
        steps = 4 + 2 * i;
        // The plain walk's parity and horizon test of the first equal board.
        const u16 e = x->PliesLeft;
        const bool counts = ((e ^ grandchild.PliesLeft) & 1) == 0 && e > 0 && e <= RepetitionHorizon(grandchild);
        return counts ? x : nullptr;
    }
    steps = 2 + 2 * Count;
    return nullptr;
}
