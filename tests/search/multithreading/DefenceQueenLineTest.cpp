// The queen-line search of the defence analysis, in both of its modes: its position gates; that a short
// direct mate is left to the ordinary search; and that however it ends (a stop, a skip or a thrown error
// while Black's pawn moves are blocked) it leaves the block level and the board's heuristics as it found
// them, so that the next boards of the ply stack may move Black's pawns again.
#include <cstring>
#include <stdexcept>

#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/SolveState.h"
#include "search/quickermate/DefenceQueenLine.h"
#include "search/quickermate/DefenceQuickerMate.h"
#include "search/searchstate/ProgressCallback.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

u8 QueenLineSearch(int mode, TChessboard& board)
{
    return mode == SM_DEFENCEROOT ? TryQueenLineSearchInDefenceAnalysis<SM_DEFENCEROOT>(board)
                                  : TryQueenLineSearchInDefenceAnalysis(board);
}

// The board's state that a call that proves nothing must leave alone.
struct TEntryState {
    u32 Heur, HeurParams;
    i16 Level;
    u8 TriangleRunning, TriangleActive;
    explicit TEntryState(TSearchProblem& p)
        : Heur(p.Root().Heur), HeurParams(p.Root().HeurParams), Level(p.State().BlockBlackPawnsPly),
          TriangleRunning(p.State().ZugzwangTriangles.bTriangleSearchRunning),
          TriangleActive(p.State().ZugzwangTriangles.bTriangleActive)
    {
    }
    void ExpectSame(TSearchProblem& p, const std::string& name) const
    {
        EXPECT_EQ(p.Root().Heur, Heur) << name;
        EXPECT_EQ(p.Root().HeurParams, HeurParams) << name;
        EXPECT_EQ(p.State().BlockBlackPawnsPly, Level) << name;
        EXPECT_EQ((u16)p.State().BlockBlackPawnsPly, 65535) << name;
        EXPECT_EQ(p.State().ZugzwangTriangles.bTriangleSearchRunning, TriangleRunning) << name;
        EXPECT_EQ(p.State().ZugzwangTriangles.bTriangleActive, TriangleActive) << name;
    }
};

// Whether the search went past its gates: its first step builds the position after a White pass in the
// slot of the board's ply. A stop raised before the call then ends it after its first search.
bool RanPastTheGates(TSearchProblem& p)
{
    const TChessboard& root = p.Root();
    const TChessboard& pass = *root.PlyStack->ChildSlot(root.PliesLeft);
    return pass.Parent == &root && pass.PliesLeft == root.PliesLeft - 1 && pass.LastMove.From == pass.LastMove.To &&
           pass.LastMove.From == root.WhiteKingSquare();
}

// The slot the pass would use holds what an earlier problem left at the same address: it is cleared, so
// that only this call can have written the pass.
void ClearPassSlot(TSearchProblem& p)
{
    TChessboard& slot = *p.Root().PlyStack->ChildSlot(p.Root().PliesLeft);
    slot.Parent = nullptr;
    slot.LastMove = TMove{};
}

std::string Name(const char* what, int mode) { return std::string(what) + ", mode " + std::to_string(mode); }

TEST(DefenceQueenLine, GatesOfThePattern)
{
    const struct {
        const char* Name;
        const char* Fen;
        int Moves;
        bool Passes;
    } cases[] = {
        {"queen h1 pins rook c6 against king b7", "8/1k6/2r5/8/8/8/K7/7Q w - - 0 1", 11, true},
        {"ten moves are too few", "8/1k6/2r5/8/8/8/K7/7Q w - - 0 1", 10, false},
        {"a second black rook on e4", "8/1k6/2r5/8/4r3/8/K7/7Q w - - 0 1", 11, true},
        {"a white figure on e4", "8/1k6/2r5/8/4N3/8/K7/7Q w - - 0 1", 11, false},
        {"a black bishop on e4", "8/1k6/2r5/8/4b3/8/K7/7Q w - - 0 1", 11, false},
        {"the only rook on d5, not next to the king", "8/1k6/8/3r4/8/8/K7/7Q w - - 0 1", 11, false},
        {"queen on the king's rank", "8/Q4rk1/8/8/8/8/8/2K5 w - - 0 1", 11, false},
        {"queen on the king's file", "6Q1/8/8/8/8/8/6r1/2K3k1 w - - 0 1", 11, false},
        {"a black pawn can take", "8/6k1/5r2/8/8/8/1p6/Q2K4 w - - 0 1", 11, false},
        {"White in check", "8/6k1/5r2/8/8/8/8/Q1K1r3 w - - 0 1", 11, false},
    };
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        for (const auto& c : cases) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, c.Moves, error)) << c.Name << ": " << error;
            ASSERT_TRUE(p.Root().FigureFieldsValid) << c.Name;
            ClearPassSlot(p);
            const TEntryState entry(p);
            p.Problem.SolveState.StopAllThreads();
            EXPECT_EQ(QueenLineSearch(mode, p.Root()), 0) << Name(c.Name, mode);
            EXPECT_EQ(RanPastTheGates(p), c.Passes) << Name(c.Name, mode);
            entry.ExpectSame(p, Name(c.Name, mode));
        }
        // While a triangle search runs on the ply stack, a call from below it does nothing.
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("8/1k6/2r5/8/8/8/K7/7Q w - - 0 1", 11, error)) << error;
        p.State().ZugzwangTriangles.bTriangleSearchRunning = 1;
        ClearPassSlot(p);
        const TEntryState entry(p);
        p.Problem.SolveState.StopAllThreads();
        EXPECT_EQ(QueenLineSearch(mode, p.Root()), 0);
        EXPECT_FALSE(RanPastTheGates(p));
        entry.ExpectSame(p, Name("triangle search running", mode));
        // Nor while the ply stack's second block is in use: the probe boards and their children would share
        // its one slot.
        TSearchProblem q;
        ASSERT_TRUE(q.SetUp("8/1k6/2r5/8/8/8/K7/7Q w - - 0 1", 11, error)) << error;
        q.State().SecondBlockLimit = 5;
        ClearPassSlot(q);
        const TEntryState secondBlockEntry(q);
        q.Problem.SolveState.StopAllThreads();
        EXPECT_EQ(QueenLineSearch(mode, q.Root()), 0);
        EXPECT_FALSE(RanPastTheGates(q));
        secondBlockEntry.ExpectSame(q, Name("second block in use", mode));
        q.State().SecondBlockLimit = SecondBlockUnused;
    }
}

// Qa1 pins Rg7 against Kh8 and Kf8 guards g7: after a White pass Kh7, Black's only move, allows Qxg7 mate (a
// threat at two plies), but White mates at once anyway. That short mate is the ordinary search's: the
// search answers 0 after its direct probe and leaves the triangle record and the queen target alone.
TEST(DefenceQueenLine, ADirectMateWithinTheThreatDepthIsLeftToTheOrdinarySearch)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("5K1k/6r1/8/8/8/8/8/Q7 w - - 0 1", 11, error)) << error;
        const TEntryState entry(p);
        const TZugzwangTriangleRecord record = p.State().ZugzwangTriangles;
        const i8 queenTarget = p.State().TargetField;
        EXPECT_EQ(QueenLineSearch(mode, p.Root()), 0) << mode;
        // The direct search ran on a copy re-rooted at five plies (threat depth two and three plies more).
        const TChessboard& direct = p.Root().PlyStack->Snapshots[6];
        EXPECT_EQ(direct.PliesLeft, 5) << mode;
        EXPECT_EQ(direct.RootPliesLeft, 5) << mode;
        EXPECT_EQ(std::memcmp(direct.Fields, p.Root().Fields, 64), 0) << mode;
        entry.ExpectSame(p, Name("direct mate", mode));
        EXPECT_EQ(std::memcmp(&p.State().ZugzwangTriangles, &record, sizeof record), 0) << mode;
        EXPECT_EQ(p.State().TargetField, queenTarget) << mode;
        EXPECT_EQ(p.Root().NodeFlags & 0x200, 0) << mode;
    }
}

// The progress hook acts once, on its first call while Black's pawn moves are blocked: it records the block
// level and then stops the solve, asks to skip the move, or throws.
enum class TInterruption { Stop, Skip, Throw };
struct THookState {
    TProblemContext* Problem = nullptr;
    TInterruption Action = TInterruption::Stop;
    int LevelSeen = -1;
};
THookState Hook;

void InterruptWhilePawnsBlocked(const TChessboard* board, unsigned long long)
{
    if (!board || Hook.LevelSeen >= 0) return;
    const i16 level = board->PlyStack->SearchState.Data.BlockBlackPawnsPly;
    if ((u16)level == 65535) return;
    Hook.LevelSeen = level;
    switch (Hook.Action) {
    case TInterruption::Stop: Hook.Problem->SolveState.StopAllThreads(); break;
    case TInterruption::Skip: EXPECT_TRUE(Hook.Problem->SolveState.RequestSkip(SS_ALL_THREADS, board->PliesLeft, 0)); break;
    case TInterruption::Throw: throw std::runtime_error("interrupted");
    }
}

// A black pawn move made on a board of the ply stack at the level the hook saw blocked, with the board under
// SH_USEBLOCKBLACKPAWNSLEVEL: accepted unless the level is still in force.
bool IsPawnMoveAcceptedAtLevel(TSearchProblem& p, int level)
{
    TChessboard& root = p.Root();
    TChessboard& white = CopyIntoChildSlot(root);
    const u8 king = white.WhiteKingSquare();
    white.LastMove = TMove{king, king, 0, 0};
    white.PliesLeft = (u16)level;
    white.Heur |= SH_USEBLOCKBLACKPAWNSLEVEL;
    white.BlackKingChecker = -1;
    TChessboard& black = CopyIntoChildSlot(white);
    TMove push{Sq("h7"), Sq("h6"), 0, 0};
    return black.MakeBlackMove(&push, false) > 0;
}

// Queen and rook, with a black pawn: no threat of a mate within eight plies after a White pass, so the
// threat search reaches ten plies, where its nodes pass a progress point.
TEST(DefenceQueenLine, AnInterruptionLeavesTheBlockLevelAsItWas)
{
    for (const int mode : {SM_DEFENCEROOT, SM_DEFENCE}) {
        for (const TInterruption action : {TInterruption::Stop, TInterruption::Skip, TInterruption::Throw}) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp("8/6kp/5r2/8/8/8/8/Q1K5 w - - 0 1", 13, error)) << error;
            const TEntryState entry(p);
            Hook = THookState{&p.Problem, action, -1};
            const std::string name =
                Name(action == TInterruption::Stop ? "stop" : action == TInterruption::Skip ? "skip" : "throw", mode);
            {
                const TGlobalGuard progressHook(ProgressCallback, InterruptWhilePawnsBlocked);
                bool thrown = false;
                u8 mate = 0;
                try {
                    mate = QueenLineSearch(mode, p.Root());
                } catch (const std::runtime_error&) {
                    thrown = true;
                }
                EXPECT_EQ(mate, 0) << name;
                EXPECT_EQ(thrown, action == TInterruption::Throw) << name;
            }
            ASSERT_GT(Hook.LevelSeen, 0) << name << ": the hook never ran with the pawns blocked";
            entry.ExpectSame(p, name);
            // The ply stack's next boards at that level move Black's pawns again.
            p.Problem.SolveState.BeginSolve();
            EXPECT_TRUE(IsPawnMoveAcceptedAtLevel(p, Hook.LevelSeen)) << name;
            p.State().BlockBlackPawnsPly = (i16)Hook.LevelSeen;
            EXPECT_FALSE(IsPawnMoveAcceptedAtLevel(p, Hook.LevelSeen)) << name << ": the level refuses them while in force";
            p.State().BlockBlackPawnsPly = -1;
        }
    }
}

} // namespace
