#include "search/seasnake/IslandPathSearch.h"

#include <algorithm>
#include <map>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/shortsearches/KnownMateProbe.h"
#include "search/seasnake/CandidateFieldSet.h"
#include "search/seasnake/IslandCacheAccess.h"
#include "search/figuretraps/FigureTrapAnalysis.h"
#include "search/kingwalks/WhiteKingWalks.h"
#include "search/quickmates/MateInThreeCandidates.h"
#include "search/shortsearches/QuickMateSupport.h"
#include "search/probes/RegisterBackedMates.h"
#include "search/boardtests/FieldGeometry.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/figuretraps/FigureTrapTests.h"
#include "search/boardfacts/Attackers.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/kingwalks/KingPathSearch.h"
#include "search/boardtests/LineOfPlayTracing.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/boardfacts/WhiteCaptures.h"
#include "platform/System.h"

namespace {

// The deepening of the island walk ends after an iteration from this depth on that took at least
// `IslandDeepeningSlowMs` of the tick count.
constexpr int IslandDeepeningSlowDepth = 16;
constexpr u64 IslandDeepeningSlowMs = 500;

using TMateProbe = bool (*)(TChessboard&);

// White (to move) mates within `cap` plies by `probe`; with one ply left, in one.
bool HasCappedMate(TChessboard& board, u16 cap, TMateProbe probe)
{
    if (board.PliesLeft < 1) return false;
    if (board.PliesLeft == 1) return board.HasWhiteMateInOne();
    return probe(CappedCopy(board, cap));
}

bool HasMateInThreeWithCandidates(TChessboard& b) { return HasWhiteMateInThreeWithCandidates(b); }
bool HasMateInThreeNoLookup(TChessboard& b) { return HasWhiteMateInThreeWithCandidatesNoLookup(b); }
bool HasMateInTwo(TChessboard& b) { return HasWhiteMateInTwo(b); }
bool HasMateInTwoExtended(TChessboard& b) { return HasWhiteMateInTwoExtended(b); }

const TSeaSnakeRecord& PlyStackRecord(const TChessboard& board) { return board.PlyStack->SearchState.Data.SeaSnakeRecord; }

// The board the step tests work on: with White to move, a white pass on the child slot first.
TChessboard& BlackToMove(TChessboard& board)
{
    if (!board.IsWhiteToMove()) return board;
    TChessboard& child = MakeWhitePassChild(board);
    child.WhiteKingChecker = -1;
    return child;
}

// Takes a black pawn off a square for the length of a test.
struct TLiftedPawn {
    TChessboard& Board;
    u8 Square;
    TLiftedPawn(TChessboard& board, u8 square) : Board(board), Square(square)
    {
        Board.Fields[Square] = EMPTY;
        --Board.BlackPawns;
    }
    ~TLiftedPawn()
    {
        Board.Fields[Square] = BPAWN;
        ++Board.BlackPawns;
    }
};

// The black pawn on (file, rank) can take on `target` (it is there and no pin holds it).
bool IsFreeGuardingPawn(const TChessboard& b, int file, int rank, int target)
{
    if (!IsOnBoard(file, rank) || b.Fields[MakeSquare(file, rank)] != BPAWN) return false;
    return !IsPinnedForCapture(b, false, MakeSquare(file, rank), target);
}

template <int Level>
constexpr int TesterWithoutFigure()
{
    return Level == IslandSeaSnakeLevel ? 0 : Level;
}

template <int Level>
constexpr int TesterWithFigure()
{
    return Level == IslandSeaSnakeLevel ? 0 : Level + 1;
}

// The end test of the level a continuation asks after a Black reply.
template <int Tester>
u8 FinishIslandStepOfLevel(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    if constexpr (Tester == 0) return FinishIslandStepForSeaSnake(board, reply, exits, record);
    else if constexpr (Tester == 1) return FinishIslandStep(board, reply, exits, record);
    else if constexpr (Tester == 2) return FinishIslandStepReenteringStepSearch(board, reply, exits, record);
    else if constexpr (Tester == 3) return FinishIslandStepQuietOnly(board, reply, exits, record);
    else return IslandAnswerTest<Tester>(board, reply, exits, record);
}

template <int Level>
u8 IslandStepContinue(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, bool report,
                     u8* conditional)
{
    // Without a ply stack the pass and the replies have no slots to be made in, and the accept squares
    // could not be read: each would go through a null pointer.
    if (!board.PlyStack) return 0;
    TChessboard& b = BlackToMove(board);
    // Black to move with no plies left: a reply would take the ply count below zero, where it wraps round to
    // 65535 and every copy made after it would lie outside the ply stack. No mate can follow, so the king
    // may not stand on the square.
    if (b.PliesLeft == 0) return 0;
    const TChessboard saved = b;
    const bool walled = IsBlackKingWalledByWhitePawns(b);
    const int target = MakeSquare(file, rank);
    const u8 taken = b.Fields[target];
    if (taken != EMPTY && taken != WKING) {
        // The taken figure leaves its counter; when it stood on the first tracked square of a white bishop,
        // rook or knight while two of them were on the board, the second tracked square moves into the
        // first, so the reply tests that read the tracked squares see the figure that is still there.
        UncountFigure(b, taken, (u8)target);
        // A listed figure taken by the king set down here drops the whole heuristic for the replies, where a
        // capture in play only empties that figure's entry: the king's placement is a test position that no
        // move of the line reaches, and the saved board brings the heuristic back once the replies are done.
        if ((b.Heur & SH_DONTLETFIGUREUNBLOCK)) {
            for (u8 square : b.DontLetFigureUnblock)
                if (square == target) {
                    b.Heur &= ~(u32)SH_DONTLETFIGUREUNBLOCK;
                    b.HeurParams = ComputeHeurParams(b);
                    break;
                }
        }
    }
    b.Fields[b.WhiteKingSquare()] = EMPTY;
    b.Fields[target] = WKING;
    b.WhiteKingFile = (i8)file;
    b.WhiteKingRank = (i8)rank;
    // The black king's checker field from the white figures that now attack it: none, one, or a double check.
    u8 checkers[32];
    const u8 attackers = b.ListWhiteFiguresAttackingFieldWithoutBatteries(b.BlackKingFile, b.BlackKingRank, checkers);
    // With attackers the checker is the first one the list gives, also in a double check (the evasions of
    // the first checker, cut by the legality test, are then the king's moves); its pinned mark (+64) is taken
    // off, since the checker field holds a square, and 64 and above there read as a double check, whose
    // replies are the king's moves alone, so a pinned checker would leave its capture untested. With none the field is
    // cleared: a Black-to-move board in check whose check the king set down now blocks would otherwise keep
    // the old checker, and the replies would be that check's evasions, so legal replies that no longer need
    // to parry anything would go untested and the square be accepted on too few replies.
    b.BlackKingChecker = attackers == 0 ? (i8)-1 : (i8)(checkers[0] & 63);
    const u8 figure = FindRecordFigureSquare(b, record, true);
    // The sea snake's accept squares of the ply stack (a list of 23, apart from the ignored squares).
    const auto& accepted = b.PlyStack->SearchState.Data.SeaSnakeAcceptSquares;
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(b, replies);
    u8 result = 1;
    for (int i = 0; i < n && result; ++i) {
        const TMove m = replies[i];
        if (m.From == figure || b.Fields[m.From] == BPAWN || (walled && m.From == b.BlackKingSquare())) continue;
        // A stop or skip: the square counts as not proved (the callers store nothing then).
        if (ShouldLeaveProbe(b)) {
            result = 0;
            break;
        }
        if (accepted.Contains(m.From)) break;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove made = m;
        const i8 r = child.MakeBlackMove(&made, false);
        if (r == 0) continue;
        if (r < 0) {
            result = 0;
            break;
        }
        if (child.PliesLeft >= 1 && child.HasWhiteMateInOne()) continue;
        result = figure == NoSquare ? FinishIslandStepOfLevel<TesterWithoutFigure<Level>()>(child, m, &exits, record)
                                    : FinishIslandStepOfLevel<TesterWithFigure<Level>()>(child, m, &exits, record);
    }
    b = saved;
    if (!report) return result;
    if (result && conditional) *conditional = 1;
    return 0;
}

// Black (to move after White's answer) escapes: a reply that refutes White at once, or one no short mate
// meets. The reply that takes `previous` back is not considered.
template <int Level>
u8 IslandEscapeTest(TChessboard& board, TMove previous)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(board, replies);
    for (int i = 0; i < n; ++i) {
        const TMove m = replies[i];
        if (m.From == previous.To && m.To == previous.From) continue;
        // A stop or skip lands within 100 ms; the escape claimed then only keeps the square out of the walk.
        if (ShouldLeaveProbe(board)) return 1;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = m;
        const i8 r = child.MakeBlackMove(&made, false);
        if (r == 0) continue;
        if (r < 0) return 1;
        if (child.PliesLeft >= 1 && child.HasWhiteMateInOne()) continue;
        if (Level == 4 && child.WhiteKingChecker < 0) return 1;
        bool mate = false;
        if (Level == 0) mate = child.PliesLeft >= 2 && HasMateInTwoExtended(CappedCopy(child, 5));
        else mate = HasCappedMate(child, 3, HasMateInTwo);
        if (mate) continue;
        if (m.To != previous.From || child.PliesLeft <= 1) return 1;
        const u8 avoiding = child.PliesLeft == 3 ? HasBlackFigureMoveAvoidingMateInOne(child) : HasBlackFigureMoveAvoidingMate(child);
        if (avoiding) return 1;
    }
    return 0;
}

// The answer by a capture (the long form's first phase): 1 when some capture leaves Black only replies
// that are met.
template <int Level>
bool HasAnsweringCapture(TChessboard& board, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    constexpr int Reentry = Level == 2 ? 1 : 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsWhiteFigure(board.Fields[sq])) continue;
        TMove captures[64];
        const u8 n = GenerateWhiteFigureCaptures(board, sq, captures);
        for (int i = 0; i < n; ++i) {
            // A stop or skip lands within 100 ms; a test left then proves no answer.
            if (ShouldLeaveProbe(board)) return false;
            const TMove capture = captures[i];
            const u8 takenType = FigureType(board.Fields[capture.To]);
            TChessboard& copy = CopyIntoChildSlot(board);
            TMove made = capture;
            if (!copy.MakeWhiteMove(&made)) continue;
            const int tf = SquareFile(capture.To), tr = SquareRank(capture.To);
            if (copy.BlackKingChecker < 0) {
                if (takenType < FT_BISHOP) continue;
                u8 taker = 0;
                const bool kingTakes = KingDistance(copy.BlackKingSquare(), capture.To) <= 1 && !IsFieldAttackedByWhite(copy, tf, tr);
                if (kingTakes || copy.FindBlackAttackerOfFieldExceptKing(tf, tr, &taker)) continue;
            }
            TMove replies[MaxMovesPerPosition];
            const u8 nr = GenerateBlackReplies(copy, replies);
            bool tested = false, rejected = false;
            for (int j = 0; j < nr && !rejected; ++j) {
                TChessboard& after = CopyIntoChildSlot(copy);
                TMove reply = replies[j];
                const i8 r = after.MakeBlackMove(&reply, false);
                if (r == 0) continue;
                if (r < 0) {
                    rejected = true;
                    break;
                }
                const int to = replies[j].To;
                if (after.WhiteKingChecker == to && after.Fields[to] == BPAWN &&
                    !after.IsFieldAttackedByBlack(SquareFile(to), SquareRank(to))) {
                    TFieldList<23> local;
                    TFieldList<23>& list = exits ? *exits : local;
                    // The king's step onto the pawn is judged with the position's own record, whichever
                    // record the caller is testing.
                    TSeaSnakeRecord stackRecord = after.PlyStack ? PlyStackRecord(after) : record;
                    u8 settled = 0;
                    {
                        TLiftedPawn lifted(after, (u8)to);
                        if constexpr (Reentry == 0)
                            settled = IslandStepSearchForPawnCheck(after, SquareFile(to), SquareRank(to), stackRecord, list, nullptr);
                        else
                            settled = IslandStepSearch<Reentry>(after, SquareFile(to), SquareRank(to), stackRecord, list, nullptr);
                    }
                    if (settled) continue;
                }
                tested = true;
                if (HasCappedMate(after, 9, HasMateInThreeNoLookup)) continue;
                if (takenType >= FT_BISHOP) {
                    // Only the strongest test also takes a mate the registers already know (asked before
                    // the reply test, which reuses the slot the position after the reply stands in).
                    if constexpr (Level == 0) {
                        if (HasWhiteMateWithRegisterLookup(after)) continue;
                    }
                    if (TestBlackRepliesForSeaSnake(copy, &record)) continue;
                }
                rejected = true;
            }
            // A capture that a reply rejects is no answer, also when it gives check: taking it would accept
            // a line a reply was seen to refute (a plainly wrong answer).
            if (rejected) continue;
            if (tested || copy.BlackKingChecker >= 0) return true;
        }
    }
    return false;
}

// Phase two of every answer test: a quiet answer (or a capture of a figure after which every Black reply
// is met) that Black does not escape.
template <int Level>
u8 HasQuietAnswer(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    constexpr int Escape = Level >= 3 ? Level : 0;
    if (board.Parent && board.Parent->Fields[reply.To] != EMPTY) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteReplies(board, moves);
    const int king = board.WhiteKingSquare();
    bool success = false;
    for (int i = 0; i < n; ++i) {
        // A stop or skip lands within 100 ms; a test left then proves no answer.
        if (ShouldLeaveProbe(board)) return 0;
        const TMove m = moves[i];
        const u8 takenType = FigureType(board.Fields[m.To]);
        TChessboard& copy = CopyIntoChildSlot(board);
        TMove made = m;
        if (!copy.MakeWhiteMove(&made)) continue;
        if (takenType >= FT_BISHOP && IsBlackFigure(board.Fields[m.To]) && TestBlackRepliesForSeaSnake(copy, &record)) return 1;
        u8 escapes = 0;
        if constexpr (Escape == 0) escapes = HasBlackEscapeFromShortMate(copy, reply);
        else if constexpr (Escape == 3) escapes = HasBlackEscapeFromMateInTwo(copy, reply);
        else escapes = IslandEscapeTest<Escape>(copy, reply);
        if (escapes) continue;
        if (!exits) return 1;
        success = true;
        // A full list refuses further squares rather than writing past its end.
        if (m.From == king) exits->AddUnique(m.To);
    }
    return success ? 1 : 0;
}

bool IsRecordSquare(const TSeaSnakeRecord& r, int sq)
{
    return sq == r.PendulumField2 || sq == r.PendulumField1 || sq == r.SeaSnakeApproachField;
}

// The present squares of the root figures of the problem (at most 23). The root figures are those of the
// sea snake's figure map, keyed by their squares at the search root: the problem's own set of root figure
// squares (RootFigureSquares) has no step that fills it, and read instead it would always be empty, so the
// island deepening that waits for a root figure would never run.
void CollectPresentSquaresOfRootFigures(const TChessboard& board, TFieldList<23>& out)
{
    out.Clear();
    if (!board.Problem) return;
    // After a look-ahead the search root lies a move or two below the problem's root.
    const bool lookAhead = !board.Problem->SeaSnakeOnlyAfterMoves.empty();
    for (const auto& entry : board.Problem->SeaSnakeFigureMap) {
        const u8 present = lookAhead ? TraceRootFigureSquare(board, entry.first) : board.TraceFigureFromRoot(entry.first);
        if (present < 64) out.AddUnique(present);
    }
}

struct TIslandWalk {
    const TChessboard& Board;
    const TIslandCacheEntry& Island;
    u8 Avoid;
    u32 Tried = 0;
    bool Left = false; // left on a stop or skip: the walk's 255 is then no answer
    u64 PausedMs = 0;  // tick-count time the polls spent waiting out a pause

    // A stop is looked at on every square; the fuller poll (a skip, a pause) every 256, a few microseconds
    // apart. A pause is waited out inside that poll and the walk goes on where it was; the time it took is
    // kept apart, so that the deepening does not count the user's pause as time of the walk (counted, a
    // pause of half a second would end the deepening without a walk, and the pause would change the answer).
    bool ShouldLeave()
    {
        if (Left) return true;
        if (IsThreadStopped(Board)) Left = true;
        else if ((++Tried & 255) == 0) {
            const u64 before = GetTickCountMs();
            Left = ShouldLeaveProbe(Board);
            PausedMs += GetTickCountMs() - before;
        }
        return Left;
    }

    u8 Distance(int sq) const { return (u8)Island.PathResults[sq]; }
    bool Open(int sq) const { return sq >= 0 && sq < 64 && (i8)Island.SquareClasses[sq] > 0; }

    u8 LastStep(int p, u8* firstStep) const
    {
        const int pf = SquareFile(p), pr = SquareRank(p);
        int best = -1;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = pf + df, r = pr + dr;
                if ((!df && !dr) || !IsOnBoard(f, r)) continue;
                const int n = MakeSquare(f, r);
                if (!Open(n) || n == Avoid) continue;
                int candidate = n;
                if (df == 0 || dr == 0) {
                    int side = -1;
                    if (df == 0) {
                        if (pf > 0) side = Open(p - 1) ? p - 1 : (Open(n - 1) ? n - 1 : -1);
                        if (side < 0 && pf < 7) side = Open(p + 1) ? p + 1 : (Open(n + 1) ? n + 1 : -1);
                    } else {
                        if (pr > 0) side = Open(p - 8) ? p - 8 : (Open(n - 8) ? n - 8 : -1);
                        if (side < 0 && pr < 7) side = Open(p + 8) ? p + 8 : (Open(n + 8) ? n + 8 : -1);
                    }
                    if (side < 0) continue;
                    const bool otherColour = ((SquareFile(side) + SquareRank(side)) & 1) != ((pf + pr) & 1);
                    if (otherColour && Distance(side) < Distance(n) && side != Avoid) candidate = side;
                } else {
                    const int across = MakeSquare(pf, r), along = MakeSquare(f, pr);
                    if (Open(across)) candidate = across;
                    else if (Open(along)) candidate = along;
                    else continue;
                }
                if (Distance(candidate) == 255) continue;
                if (best < 0 || Distance(candidate) < Distance(best)) best = candidate;
            }
        if (best < 0) return NoSquare;
        if (firstStep) *firstStep = (u8)best;
        return (u8)best;
    }

    u8 Walk(u16 steps, int p, const TFieldList<64>& visited, u8* firstStep)
    {
        if (p < 0 || p >= 64 || ShouldLeave()) return NoSquare;
        if (steps <= 1) return LastStep(p, firstStep);
        TFieldList<23> allowed;
        const bool limited = Island.VisitedSquares.Find((u8)p, allowed);
        const u8 c = Board.Fields[p];
        TFieldList<64> seen = visited;
        seen.AddUnique((u8)p);
        const int pf = SquareFile(p), pr = SquareRank(p);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = pf + df, r = pr + dr;
                if ((!df && !dr) || !IsOnBoard(f, r)) continue;
                const int n = MakeSquare(f, r);
                if (limited && !allowed.Contains((u8)n)) continue;
                if (!Open(n) && !(c == BPAWN && dr == -1 && df != 0 && Island.SquareClasses[n] == 255)) continue;
                if (seen.Contains((u8)n)) continue;
                const u8 reached = Walk((u16)(steps - 1), n, seen, nullptr);
                if (Left) return NoSquare;
                if (reached != NoSquare) {
                    if (firstStep) *firstStep = (u8)n;
                    return reached;
                }
            }
        return NoSquare;
    }
};

// Steps 1 to 5 of the path search; `deepening` the second run over the root figures' squares. `walked`
// (may be null) receives the island the walk went over, also when the cache did not keep it.
template <int Level>
TIslandPathRecord SearchIsland(TChessboard& board, TSeaSnakeRecord& record, TKingExitMap& exits, bool deepening, bool store,
                               TIslandCache::TSnapshot* walked)
{
    TIslandPathRecord result{};
    u8* grid = result.WalkGrid;
    for (int sq = 0; sq < 64; ++sq) grid[sq] = 255;
    if (record.SeaSnakeApproachField < 64) grid[record.SeaSnakeApproachField] = 1;
    if (record.PendulumField2 < 64) grid[record.PendulumField2] = 0;
    if (record.PendulumField1 < 64) grid[record.PendulumField1] = 0;
    TFieldList<23> rootFigures;
    if (deepening) CollectPresentSquaresOfRootFigures(board, rootFigures);
    std::map<i8, TFieldList<23>> pending;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int sq = MakeSquare(f, r);
            if (rootFigures.Contains((u8)sq)) {
                grid[sq] = 1;
                continue;
            }
            if (IsRecordSquare(record, sq)) continue;
            if (ShouldLeaveProbe(board)) {
                // Left on a stop or skip: the square scan can run far beyond 100 ms, and a stopped search stores
                // nothing, so no island goes to the cache and no square counts as reached.
                record.SeaSnakeTurnBackField = NoSquare;
                return result;
            }
            TFieldList<23> onward;
            u8 conditional = 0;
            const u8 ok = IslandStepSearch<Level>(board, f, r, record, onward, &conditional);
            grid[sq] = ok;
            if (ok == 1 && onward.Count > 0) {
                pending[(i8)sq] = onward;
                grid[sq] = 0;
            } else if (ok == 0 && conditional) {
                grid[sq] = 255;
            }
        }
    const u8 target = record.SeaSnakeApproachField;
    for (bool released = true; released;) {
        released = false;
        for (auto it = pending.begin(); it != pending.end(); ++it) {
            bool reaches = target >= 64;
            u8 walk[64];
            for (int i = 0; i < it->second.Count && !reaches; ++i) {
                const u8 s = it->second.Fields[i];
                reaches = FindKingPath(board, (u8)SquareFile(s), (u8)SquareRank(s), (u8)SquareFile(target), (u8)SquareRank(target), grid,
                                       walk, 0, nullptr, NoKingWalk) != NoKingWalk;
            }
            if (!reaches) continue;
            grid[(u8)it->first] = 1;
            {
                TExclusiveSpinLockGuard guard(exits.Lock);
                exits.Exits[it->first] = it->second;
            }
            // The scan starts again from the first entry: the erased iterator must not be stepped on (that read freed
            // memory and could crash the solve).
            pending.erase(it);
            released = true;
            break;
        }
    }
    // A stop or skip that came during the release scan: the grid may miss squares the scan would have opened, and
    // a stopped search stores nothing, so the island is neither stored nor walked.
    if (ShouldLeaveProbe(board)) {
        record.SeaSnakeTurnBackField = NoSquare;
        return result;
    }
    // The deepening run's island replaces whatever the key holds; the walk goes over the island the cache
    // gives back, and when it kept none there is no island to walk.
    // Without `store` (the sea-snake look-ahead, which tries several candidate positions with the record of the
    // line set aside) the island is only computed and walked: stored there, a candidate that is dropped later
    // would leave a final island under a key that an accepted candidate shares (the key leaves out the white
    // king), and that island, built for the dropped candidate's record, would stand against the accepted one's
    // when its finding is handed over, so the pattern in force would walk another pattern's island.
    TIslandCache::TSnapshot island;
    if (!store) {
        island = ComputeWhiteKingIsland(board, grid, target, exits);
    } else {
        if (deepening) GetWhiteKingIslandRecordForPathSearch(board, grid, record.PendulumField2, record.PendulumField1, target, exits);
        else GetWhiteKingIslandRecord(board, grid, record.PendulumField2, record.PendulumField1, target, exits);
        island = GetWhiteKingIsland(board, record.PendulumField2, record.PendulumField1);
    }
    if (!island) {
        record.SeaSnakeTurnBackField = NoSquare;
        return result;
    }
    if (walked) *walked = island;
    const int limit = std::min(32, board.PliesLeft / 2 + 1);
    // Without an approach square there is no walk to a turning point: a walk started from 255 would begin
    // off the board, so the deepening finds none (255). Where no iteration would run at all, the field keeps
    // its value, as the deepening leaves it then.
    if (target >= 64) {
        if (limit > 1) record.SeaSnakeTurnBackField = NoSquare;
        return result;
    }
    // Each iteration is timed with the tick count (the time spent waiting out a pause left out); from depth
    // 16 on, one that took 500 ms or more ends the deepening. A stop or skip ends it at once, with no square.
    for (int d = 1; d < limit; ++d) {
        const TFieldList<64> none{};
        TIslandWalk walk{board, *island, target};
        const u64 start = GetTickCountMs();
        record.SeaSnakeTurnBackField = walk.Walk((u16)d, target, none, nullptr);
        const u64 took = GetTickCountMs() - start;
        const u64 walked = took > walk.PausedMs ? took - walk.PausedMs : 0;
        if (EndsIslandDeepening(d, record.SeaSnakeTurnBackField != NoSquare, walk.Left, walked)) break;
    }
    return result;
}

} // namespace

u8 FindRecordFigureSquare(const TChessboard& board, const TSeaSnakeRecord& record, bool noneWithoutFirstField)
{
    if (noneWithoutFirstField && record.PendulumField2 >= 64) return NoSquare;
    if (record.PendulumField2 < 64 && board.Fields[record.PendulumField2] == record.PendulumFigure) return record.PendulumField2;
    if (record.PendulumField1 < 64 && board.Fields[record.PendulumField1] == record.PendulumFigure) return record.PendulumField1;
    return FindAdjacentFigureOfRecord(board, record);
}

template <int Level>
u8 IslandStepSearch(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, u8* conditional)
{
    // Without a ply stack the white pass has no slot to be made in and the reply test no accept squares to
    // read: both would read through a null pointer.
    if (!board.PlyStack) return 0;
    TChessboard& b = BlackToMove(board);
    if (conditional) *conditional = 0;
    const int sq = MakeSquare(file, rank);
    const u8 code = b.Fields[sq];
    if (code != EMPTY && code != WKING && code != BPAWN && !(sq == record.PendulumField1 && code == record.PendulumFigure)) return 0;
    const int king = b.WhiteKingSquare();
    b.Fields[king] = EMPTY;
    const bool attacked = b.IsFieldAttackedByBlack(file, rank);
    b.Fields[king] = WKING;
    if (!attacked) {
        if constexpr (Level == 0) return IslandStepContinueForPawnCheck(b, file, rank, record, exits, conditional);
        else return IslandStepContinue<Level>(b, file, rank, record, exits, false, conditional);
    }
    if (!conditional || b.BlackPawns == 0 || rank >= 6) return 0;
    // One template serves every step search, the pawn-check pair of the end tests included; its branch with a
    // conditional flag is the island step search's own: a guarding pawn is held back by the capture pin test,
    // one free guarding pawn is needed, and both pawns are lifted. The end tests call the pawn-check pair
    // without a conditional flag, so for them the search ends above with 0.
    const bool left = IsFreeGuardingPawn(b, file - 1, rank + 1, sq);
    const bool right = IsFreeGuardingPawn(b, file + 1, rank + 1, sq);
    if (!left && (file == 7 || !right)) return 0;
    u8 pawns[2];
    int count = 0;
    for (int f : {file - 1, file + 1})
        if (IsOnBoard(f, rank + 1) && b.Fields[MakeSquare(f, rank + 1)] == BPAWN) pawns[count++] = (u8)MakeSquare(f, rank + 1);
    {
        TLiftedPawn first(b, pawns[0]);
        if (count == 2) {
            TLiftedPawn second(b, pawns[1]);
            if (b.IsFieldAttackedByBlack(file, rank)) return 0;
        } else if (b.IsFieldAttackedByBlack(file, rank)) {
            return 0;
        }
    }
    for (int i = 0; i < count; ++i) {
        if (b.IsFieldAttackedByBlack(SquareFile(pawns[i]), SquareRank(pawns[i]))) return 0;
        TFieldList<23> local;
        u8 flag = 0;
        if (!IslandStepSearch<Level>(b, SquareFile(pawns[i]), SquareRank(pawns[i]), record, local, &flag)) return 0;
    }
    TFieldList<23> local;
    u8 flag = 0;
    TLiftedPawn first(b, pawns[0]);
    if (count == 2) {
        TLiftedPawn second(b, pawns[1]);
        *conditional = IslandStepSearch<Level>(b, file, rank, record, local, &flag);
    } else {
        *conditional = IslandStepSearch<Level>(b, file, rank, record, local, &flag);
    }
    return 0;
}

template <int Level>
u8 IslandAnswerTest(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    if (board.PliesLeft < 1) return 0;
    if constexpr (Level <= 2) {
        if (HasCappedMate(board, 9, HasMateInThreeWithCandidates)) return 1;
        if (HasAnsweringCapture<Level>(board, exits, record)) return 1;
    } else if constexpr (Level == 3) {
        if (HasCappedMate(board, 9, HasMateInThreeWithCandidates)) return 1;
    } else {
        if (HasCappedMate(board, 3, HasMateInTwo)) return 1;
    }
    return HasQuietAnswer<Level>(board, reply, exits, record);
}

// The second run of the path search: the present squares of the root figures open without a step search.
template <int Level>
TIslandPathRecord IslandStepDeepening(TChessboard& board, TSeaSnakeRecord& record, TKingExitMap& exits, bool store,
                                      TIslandCache::TSnapshot* walked)
{
    if (walked) walked->reset();
    return SearchIsland<Level>(board, record, exits, true, store, walked);
}

template <int Level>
TIslandPathRecord IslandPathSearch(TChessboard& board, TSeaSnakeRecord& record, TKingExitMap& exits, bool store,
                                   TIslandCache::TSnapshot* walked)
{
    static_assert(Level >= 1 && Level <= 3, "the path search has three members");
    if (walked) walked->reset();
    TIslandPathRecord result = SearchIsland<Level>(board, record, exits, false, store, walked);
    // After a stop or skip no second run starts: the stop lands at once and the stopped search stores nothing.
    if (record.SeaSnakeTurnBackField == NoSquare && board.Problem && !board.Problem->SeaSnakeFigureMap.empty() && !ShouldLeaveProbe(board))
        return IslandStepDeepening<Level>(board, record, exits, store, walked);
    return result;
}

bool EndsIslandDeepening(int depth, bool reached, bool left, u64 elapsedMs)
{
    if (reached || left) return true;
    return depth >= IslandDeepeningSlowDepth && elapsedMs >= IslandDeepeningSlowMs;
}

TIslandPathRecord IslandPathSearchForPosition(TChessboard& board, TSeaSnakeRecord& record, TKingExitMap& exits,
                                              TIslandCache::TSnapshot* walked)
{
    // The level byte is signed: the island query sends a negative one to the middle member, as it does a 1
    // (the path search's own table names only 0, 1 and 2 or more, and the query is where the byte is read).
    const i8 level = board.PlyStack->SearchState.Data.SeaSnakeOnlyAfterCount;
    if (level == 0) return IslandPathSearch<3>(board, record, exits, true, walked);
    if (level < 0 || level == 1) return IslandPathSearch<2>(board, record, exits, true, walked);
    return IslandPathSearch<1>(board, record, exits, true, walked);
}

TIslandCache::TSnapshot QueryWhiteKingIsland(TChessboard& board, u8 square1, u8 square2)
{
    // The lock is held for the whole query: the search of a missing island and its store included.
    const std::lock_guard<TPlatformRecursiveLock> guard(IslandCacheLock());
    if (TIslandCache::TSnapshot island = GetWhiteKingIsland(board, square1, square2)) return island;
    if (!board.PlyStack) return nullptr;
    TKingExitMap exits;
    // The path search writes the square its walk returned (the turn-back square) into the record it is
    // given; here that is a copy, and the ply stack's record is only read. The query is asked about trial
    // positions (a black pawn stepped down or lifted for a detour, a black move made to see whether the king
    // is caught): a turn-back square written from one of them into the ply stack would stay there for the
    // position itself, and the generator would turn the king back on a square of a position not on the board.
    TSeaSnakeRecord record = PlyStackRecord(board);
    const TIslandPathRecord found = IslandPathSearchForPosition(board, record, exits);
    if (record.SeaSnakeTurnBackField == NoSquare) return nullptr;
    // The island the search walked goes into the cache (a final entry the key holds stays), and the answer
    // is the cache's: null when it could not keep the island.
    GetWhiteKingIslandRecord(board, found.WalkGrid, record.PendulumField2, record.PendulumField1, record.SeaSnakeApproachField, exits);
    return GetWhiteKingIsland(board, record.PendulumField2, record.PendulumField1);
}

u8 SearchIslandPathRecursive(const TChessboard& board, u16 steps, u8 start, const TIslandCacheEntry& island,
                             const TFieldList<64>& visited, u8 avoid, u8* firstStep)
{
    if (start >= 64 || steps < 1) return NoSquare;
    TIslandWalk walk{board, island, avoid};
    return walk.Walk(steps, start, visited, firstStep);
}

bool PushedBlackPawnThreatensWhitePiece(TChessboard& b);
u8 CountMobileBlackPawnsExcept(const TChessboard& b, int except);

bool TestBlackRepliesForSeaSnake(TChessboard& board, const TSeaSnakeRecord* record)
{
    u8 skipped = NoSquare;
    if ((board.Heur & SH_SEASNAKE) && board.PlyStack) {
        skipped = FindRecordFigureSquare(board, PlyStackRecord(board), false);
    } else if (record) {
        skipped = record->PendulumField2;
        if (skipped >= 64 || !IsBlackFigure(board.Fields[skipped])) skipped = record->PendulumField1;
    }
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(board, replies);
    for (int i = 0; i < n; ++i) {
        const TMove m = replies[i];
        if (m.From == skipped) continue;
        // A quiet step stays on its file: an en passant capture lands on an empty square but takes a pawn, and
        // taken for a quiet step it could pass as met without any mate test (a capture accepted unanswered).
        const bool quietPawnStep = board.Fields[m.From] == BPAWN && board.Fields[m.To] == EMPTY && SquareFile(m.From) == SquareFile(m.To) &&
                                   m.PromotionType() == 0;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove made = m;
        const i8 r = child.MakeBlackMove(&made, false);
        if (r == 0) continue;
        if (r < 0) return false;
        if (quietPawnStep) {
            bool whiteBelow = false;
            for (int rank = 0; rank < SquareRank(m.To) && !whiteBelow; ++rank)
                whiteBelow = IsWhiteFigure(child.Fields[MakeSquare(SquareFile(m.To), rank)]);
            if (whiteBelow && !PushedBlackPawnThreatensWhitePiece(child)) continue;
        }
        if (!HasCappedMate(child, 3, HasMateInTwo)) return false;
    }
    return true;
}

// The black pawn that just moved attacks, or will attack after one more step, a white figure above a pawn's
// worth, and the white king cannot stop that step in time.
bool PushedBlackPawnThreatensWhitePiece(TChessboard& b)
{
    const int to = b.LastMove.To;
    if (b.Fields[to] != BPAWN) return false;
    const int f = SquareFile(to), r = SquareRank(to);
    auto whiteFigureOn = [&](int file, int rank) { return IsOnBoard(file, rank) && b.Fields[MakeSquare(file, rank)] >= WBISHOP && IsWhiteFigure(b.Fields[MakeSquare(file, rank)]); };
    if (whiteFigureOn(f - 1, r - 1) || whiteFigureOn(f + 1, r - 1)) return true;
    if (r <= 1 || b.Fields[MakeSquare(f, r - 1)] != EMPTY) return false;
    const int front = MakeSquare(f, r - 1);
    const int d = KingDistance(b.WhiteKingSquare(), front);
    if (!b.IsFieldAttackedByBlack(f, r - 1) && d <= 2) {
        if (d < 2) return false;
        TFieldList<23> common;
        CollectCommonNeighbourFields((i8)b.WhiteKingSquare(), (i8)front, common);
        for (int i = 0; i < common.Count; ++i) {
            u8 attacker = 0;
            if (FindBlackAttackerOfFieldMarkPinned(b, SquareFile(common.Fields[i]), SquareRank(common.Fields[i]), &attacker)) continue;
            if (CountMobileBlackPawnsExcept(b, to) != 0) return false;
            break;
        }
    }
    return whiteFigureOn(f - 1, r - 2) || whiteFigureOn(f + 1, r - 2);
}

// Black pawns, but the one on `except`, with a step or a capture no pin stops.
u8 CountMobileBlackPawnsExcept(const TChessboard& b, int except)
{
    const bool snake = (b.Heur & SH_SEASNAKE) && b.PlyStack;
    const TSeaSnakeRecord* record = snake ? &PlyStackRecord(b) : nullptr;
    u8 count = 0;
    for (int sq = 8; sq < 64; ++sq) {
        if (sq == except || b.Fields[sq] != BPAWN) continue;
        const int f = SquareFile(sq), below = sq - 8;
        const bool blockedByRecord = record && (below == record->PendulumField2 || below == record->PendulumField1);
        if (b.Fields[below] == EMPTY && !blockedByRecord && !IsPinnedForCapture(b, false, sq, below)) {
            ++count;
            continue;
        }
        for (int side : {-1, 1}) {
            if (!IsOnBoard(f + side, SquareRank(below))) continue;
            const int target = below + side;
            if (IsWhiteFigure(b.Fields[target]) && !IsPinnedForCapture(b, false, sq, target)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

namespace {

// Moves the pendulum figure from one field to the other for the length of a test (the watched list of
// SH_DONTLETFIGUREUNBLOCK follows it there and back).
struct TSwungFigure {
    TChessboard& Board;
    u8 From, To;
    bool Moved = false;
    TSwungFigure(TChessboard& board, u8 from, u8 to) : Board(board), From(from), To(to)
    {
        // Only onto an empty square: moved onto a man, the figure would overwrite it and the man would be
        // lost when the figure is moved back.
        if (From >= 64 || To >= 64 || Board.Fields[To] != EMPTY) return;
        Board.Fields[To] = Board.Fields[From];
        Board.Fields[From] = EMPTY;
        Follow(From, To);
        Moved = true;
    }
    ~TSwungFigure()
    {
        if (!Moved) return;
        Board.Fields[From] = Board.Fields[To];
        Board.Fields[To] = EMPTY;
        Follow(To, From);
    }
    void Follow(u8 from, u8 to)
    {
        if (!(Board.Heur & SH_DONTLETFIGUREUNBLOCK)) return;
        for (u8& square : Board.DontLetFigureUnblock)
            if (square == from) square = to;
    }
};

} // namespace

u8 FindSeaSnakeTargetSquare(TChessboard& board, u8 a, u8 b, TSeaSnakeRecord& record)
{
    const u8 code = record.PendulumFigure;
    // The record's first field `a` is a square: the record is completed only for a pattern.
    u8 figureSquare = NoSquare, otherSquare = NoSquare;
    if (board.Fields[record.PendulumField2] == code) {
        figureSquare = record.PendulumField2;
        otherSquare = record.PendulumField1;
    } else if (record.PendulumField1 < 64 && board.Fields[record.PendulumField1] == code) {
        figureSquare = record.PendulumField1;
        otherSquare = record.PendulumField2;
    }
    u8 grid[64];
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            const int sq = MakeSquare(f, r);
            if (ShouldLeaveProbe(board)) return NoSquare;
            TSeaSnakeRecord copy = record;
            TFieldList<23> exits;
            grid[sq] = !board.IsFieldAttackedByBlack(f, r) && IslandStepSearch<1>(board, f, r, copy, exits, nullptr) ? 1 : 0;
        }
    if (a < 64) grid[a] = 0;
    if (b < 64) grid[b] = 0;
    const int king = board.WhiteKingSquare();
    u8 taken = NoSquare;
    for (u8 centre : {a, b}) {
        if (centre >= 64) continue;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = SquareFile(centre) + df, r = SquareRank(centre) + dr;
                if ((!df && !dr) || !IsOnBoard(f, r)) continue;
                const int s = MakeSquare(f, r);
                if (IsWhiteFigure(board.Fields[s]) && s != king) continue;
                if (ShouldLeaveProbe(board)) return NoSquare;
                if (board.IsFieldAttackedByBlack(f, r)) {
                    if (s == otherSquare) continue;
                    if (figureSquare < 64 && otherSquare < 64) {
                        TSwungFigure swung(board, figureSquare, otherSquare);
                        if (board.IsFieldAttackedByBlack(f, r)) continue;
                    }
                    const u8 there = board.Fields[s];
                    if (there == EMPTY || there == WKING || there == BPAWN) {
                        TSwungFigure swung(board, figureSquare == record.PendulumField2 ? figureSquare : NoSquare, record.PendulumField1);
                        TFieldList<23> exits;
                        grid[s] = IslandStepContinue<1>(board, f, r, record, exits, false, nullptr);
                    }
                }
                bool openBeside = false;
                for (int ef = -1; ef <= 1 && !openBeside; ++ef)
                    for (int er = -1; er <= 1 && !openBeside; ++er)
                        openBeside = (ef || er) && IsOnBoard(f + ef, r + er) && grid[MakeSquare(f + ef, r + er)] != 0;
                if (!openBeside) continue;
                u8 walk[64];
                if (FindKingPath(board, (u8)board.WhiteKingFile, (u8)board.WhiteKingRank, (u8)f, (u8)r, grid, walk, 0, nullptr, NoKingWalk) ==
                    NoKingWalk)
                    continue;
                u8 attacker = 0;
                const u8 held = board.Fields[record.PendulumField2];
                board.Fields[record.PendulumField2] = EMPTY;
                // The answer is compared as it comes, marks included: a pinned attacker (+64) is never s itself.
                const bool otherAttacker =
                    FindBlackAttackerOfFieldMarkPinned(board, SquareFile(centre), SquareRank(centre), &attacker) && attacker != s;
                board.Fields[record.PendulumField2] = held;
                if (otherAttacker) continue;
                if (taken == NoSquare || KingDistance(s, king) < KingDistance(taken, king)) taken = (u8)s;
            }
    }
    if (taken != NoSquare) return taken;
    const u8 first = a < 64 && board.Fields[a] != EMPTY ? a : b;
    if (first < 64 && board.Fields[first] == BKNIGHT) return NoSquare;
    for (u8 centre : {a, b}) {
        if (centre >= 64) continue;
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int uf = SquareFile(centre) + df, ur = SquareRank(centre) + dr;
                if ((!df && !dr) || !IsOnBoard(uf, ur)) continue;
                const int u = MakeSquare(uf, ur);
                if (!IsBlackFigure(board.Fields[u]) || KingDistance(u, board.BlackKingSquare()) != 1 || !IsFieldAttackedByWhite(board, uf, ur))
                    continue;
                for (int ef = -1; ef <= 1; ++ef)
                    for (int er = -1; er <= 1; ++er) {
                        const int vf = uf + ef, vr = ur + er;
                        if ((!ef && !er) || !IsOnBoard(vf, vr)) continue;
                        const int v = MakeSquare(vf, vr);
                        if ((board.Fields[v] != EMPTY && v != king) || board.IsFieldAttackedByBlack(vf, vr)) continue;
                        u8 walk[64];
                        if (v == king || FindKingPath(board, (u8)board.WhiteKingFile, (u8)board.WhiteKingRank, (u8)vf, (u8)vr, grid, walk, 0,
                                                      nullptr, NoKingWalk) != NoKingWalk)
                            return (u8)v;
                    }
            }
    }
    return NoSquare;
}

TIslandPathRecord PrepareSeaSnakeIslandPath(TChessboard& board, TSeaSnakeRecord& record, const TFieldList<23>& listed,
                                            TKingExitMap& exits, bool store)
{
    TIslandPathRecord result{};
    for (u8& g : result.WalkGrid) g = 254;
    auto list = [&] {
        result.ListedSquareCount = (u8)std::min<int>(8, listed.Count);
        for (int i = 0; i < result.ListedSquareCount; ++i) result.ListedSquares[i] = listed.Fields[i];
    };
    list();
    // A record without the figure's second field would have it found by `FindSeaSnakeSquareB` (from the first
    // field and two values the caller hands through). That search is not defined anywhere, only named: it is
    // not built and answers as one that finds none (255), so the second field stays unknown and the record
    // goes on to the approach-field search with it unknown, as after such an answer. The first field is
    // always known here: the analysis hands over only a record with a pattern.
    const u8 figureAt = record.PendulumField2;
    record.SeaSnakeApproachField = FindSeaSnakeTargetSquare(board, record.PendulumField2, record.PendulumField1, record);
    // A second choice of the approach field when the search finds none (`FindSeaSnakeTargetFallback`, from
    // the board alone) is not defined anywhere, only named: it is not built and answers as one that finds
    // none (255), so the record is rejected, as after such an answer.
    if (record.SeaSnakeApproachField == NoSquare) {
        record.PendulumField2 = NoSquare;
        return result;
    }
    const u8 target = record.SeaSnakeApproachField;
    // Turned round without a second field, the record's first field is unknown (255), the mark of a rejected
    // record: the take-back test and the island search still run on it, and the analysis reads the record
    // as rejected afterwards.
    if (KingDistance(target, record.PendulumField2) <= 1) std::swap(record.PendulumField2, record.PendulumField1);
    if (record.PendulumField1 < 64 && KingDistance(target, record.PendulumField1) == 1) {
        u8 takers[32];
        const u8 n = ListBlackFiguresAttackingFieldWithXRayMarkPinned(board, SquareFile(record.PendulumField1), SquareRank(record.PendulumField1), takers);
        // The entries are compared as they stand: one marked pinned (+64) or x-ray (+128) equals no square, so
        // it is neither dropped as the target nor taken for the figure's own first field.
        int others = 0;
        u8 last = NoSquare;
        for (int i = 0; i < n; ++i)
            if (takers[i] != target) {
                ++others;
                last = takers[i];
            }
        if (others > 1 || (others == 1 && last != figureAt)) {
            record.PendulumField2 = NoSquare;
            return result;
        }
    }
    result = IslandPathSearch<1>(board, record, exits, store);
    list();
    if (record.SeaSnakeTurnBackField < 64) {
        // Copied whole into the ply stack's path area: squares past the walk must not be left to chance.
        u8 walk[64] = {};
        result.TargetWalkLength = FindKingPath(board, (u8)SquareFile(record.SeaSnakeTurnBackField), (u8)SquareRank(record.SeaSnakeTurnBackField),
                                               (u8)SquareFile(target), (u8)SquareRank(target), result.WalkGrid, walk, 0, &exits, NoKingWalk);
        std::copy(walk, walk + 64, result.TargetWalk);
    }
    return result;
}

u8 FinishIslandStepForSeaSnake(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    return IslandAnswerTest<0>(board, reply, exits, record);
}

u8 FinishIslandStep(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    return IslandAnswerTest<1>(board, reply, exits, record);
}

u8 FinishIslandStepReenteringStepSearch(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    return IslandAnswerTest<2>(board, reply, exits, record);
}

u8 FinishIslandStepQuietOnly(TChessboard& board, TMove reply, TFieldList<23>* exits, TSeaSnakeRecord& record)
{
    return IslandAnswerTest<3>(board, reply, exits, record);
}

u8 HasBlackEscapeFromShortMate(TChessboard& board, TMove previous) { return IslandEscapeTest<0>(board, previous); }

u8 HasBlackEscapeFromMateInTwo(TChessboard& board, TMove previous) { return IslandEscapeTest<3>(board, previous); }

u8 IslandStepSearchForPawnCheck(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, u8* conditional)
{
    return IslandStepSearch<0>(board, file, rank, record, exits, conditional);
}

u8 IslandStepContinueForPawnCheck(TChessboard& board, int file, int rank, TSeaSnakeRecord& record, TFieldList<23>& exits, u8* conditional)
{
    return IslandStepContinue<0>(board, file, rank, record, exits, false, conditional);
}

template u8 IslandStepSearch<0>(TChessboard&, int, int, TSeaSnakeRecord&, TFieldList<23>&, u8*);
template u8 IslandStepSearch<1>(TChessboard&, int, int, TSeaSnakeRecord&, TFieldList<23>&, u8*);
template u8 IslandStepSearch<2>(TChessboard&, int, int, TSeaSnakeRecord&, TFieldList<23>&, u8*);
template u8 IslandStepSearch<3>(TChessboard&, int, int, TSeaSnakeRecord&, TFieldList<23>&, u8*);
template u8 IslandStepSearch<IslandSeaSnakeLevel>(TChessboard&, int, int, TSeaSnakeRecord&, TFieldList<23>&, u8*);
template u8 IslandAnswerTest<0>(TChessboard&, TMove, TFieldList<23>*, TSeaSnakeRecord&);
template u8 IslandAnswerTest<4>(TChessboard&, TMove, TFieldList<23>*, TSeaSnakeRecord&);
template TIslandPathRecord IslandPathSearch<1>(TChessboard&, TSeaSnakeRecord&, TKingExitMap&, bool, TIslandCache::TSnapshot*);
template TIslandPathRecord IslandPathSearch<2>(TChessboard&, TSeaSnakeRecord&, TKingExitMap&, bool, TIslandCache::TSnapshot*);
template TIslandPathRecord IslandPathSearch<3>(TChessboard&, TSeaSnakeRecord&, TKingExitMap&, bool, TIslandCache::TSnapshot*);

namespace {

// The sea snake's candidates for the position, when the heuristics dialog asked for the analysis: the
// figure-trap record (with the white king on its safe junction field while the kings stand close), then
// the candidate analysis of White's figures. `candidates` gets their duties; false on a stop or skip.
bool AnalyseSeaSnakeCandidates(TChessboard& board, TSeaSnakeFigureMap& candidates)
{
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    // The relocation is made on a copy, so the board is restored whatever happens below. The junction field
    // must be empty: a king written over a figure would wipe that figure from the analysis.
    TChessboard analysed = board;
    bool relocated = false;
    if (board.IsWhiteToMove() && KingDistance(board.WhiteKingSquare(), board.BlackKingSquare()) <= 2) {
        const u8 j = FindSafeJunctionFieldForWhiteKing(board);
        if (j < 64 && analysed.Fields[j] == EMPTY) {
            analysed.Fields[analysed.WhiteKingSquare()] = EMPTY;
            analysed.Fields[j] = WKING;
            analysed.WhiteKingFile = (i8)SquareFile(j);
            analysed.WhiteKingRank = (i8)SquareRank(j);
            relocated = true;
        }
    }
    TSeaSnakeRecord record = EmptySeaSnakeRecord();
    TFigureTrapLists lists{};
    const bool trapAnalysed = !relocated || !IsFieldAttackedByWhite(analysed, analysed.BlackKingFile, analysed.BlackKingRank);
    if (trapAnalysed) FillFigureTrapAnalysisRecord(analysed, record, 9, lists);
    if (ShouldLeaveProbe(board)) return false;
    // From here on the king stands on its own square again.
    if (record.PendulumField2 < 64) record.PendulumFigure = board.Fields[record.PendulumField2];
    if ((record.PendulumField1 < 64 && IsWhiteFigure(board.Fields[record.PendulumField1])) ||
        (record.PendulumField2 < 64 && IsBlackStalematedWithoutFigure(board, record.PendulumField2)))
        record.PendulumField2 = record.PendulumField1 = NoSquare;
    // The candidate analysis runs on the record as it stands, also when the checks above cleared its fields.
    // Its skip lists are the trap analysis's lists C and F; its targets are the held figures' squares, as
    // in the heuristic choice (see CollectHeldFigureTargets).
    // Without a trap analysis (the king relocated and White then attacking the black king) all three lists
    // stay empty, the targets too.
    TCandidateFieldSet set;
    set.Guards = &lists.C;
    set.PawnGuards = &lists.F;
    if (trapAnalysed) CollectHeldFigureTargets(board, record, set.Targets);
    AnalyseCandidateFieldSet(board, record, set);
    if (ShouldLeaveProbe(board)) return false;
    // The ply stack's square list becomes the analysis's: emptied, then each of its squares appended.
    d.SeaSnakeSquareList.Count = 0;
    for (int i = 0; i < set.StuckPawns.Count; ++i) d.SeaSnakeSquareList.Fields[d.SeaSnakeSquareList.Count++] = set.StuckPawns.Fields[i];
    candidates = std::move(set.FigureMap);
    return true;
}

} // namespace

void PrepareSeaSnakePendulumData(TChessboard& board)
{
    if (!board.PlyStack) return;
    const TSeaSnakeRecord& record = PlyStackRecord(board);
    if (record.PendulumField2 >= 64 || record.PendulumField1 >= 64) return;
    if (GetWhiteKingIsland(board, record.PendulumField2, record.PendulumField1)) return;
    TSeaSnakeFigureMap candidates;
    if (board.PlyStack->SearchState.Data.bSeaSnakeDetection && !AnalyseSeaSnakeCandidates(board, candidates)) return;
    u8 map[64];
    TSeaSnakeRecord copy = record;
    for (int f = 0; f < 8; ++f)
        for (int r = 0; r < 8; ++r) {
            // Left on a stop or skip: nothing stored.
            if (ShouldLeaveProbe(board)) return;
            TFieldList<23> scratch{};
            map[MakeSquare(f, r)] = !board.IsFieldAttackedByBlack(f, r) && IslandStepSearch<1>(board, f, r, copy, scratch, nullptr) ? 1 : 0;
        }
    if (ShouldLeaveProbe(board)) return;
    const TKingExitMap none;
    GetWhiteKingIslandRecord(board, map, record.PendulumField2, record.PendulumField1, record.SeaSnakeApproachField, none);
    // The candidates replace the problem's: empty unless the analysis above ran. No search thread of the
    // solve reads them yet.
    if (board.Problem) board.Problem->SeaSnakeFigureMap = std::move(candidates);
}
