// The move-level tests of the special heuristics in the core node: they set a White move aside only in
// the first pass with one of their heuristics, each only for what its heuristic forbids; without
// heuristics, or in the other passes, every move passes and the child is left as it was made.
#include <cstring>
#include <string>

#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/probes/MoveLevelHeuristicTests.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/search/SeededMatePositions.h"
#include "tests/support/CorpusMates.h"

namespace {

constexpr u32 MoveLevelBits = SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL | SH_DONTLETFIGUREUNBLOCK |
                              SH_DONTLETPROMOTEDQUEENMOVE | SH_ASSERTBLACKKINGSURROUNDED | SH_DONTLETPROMOTEDFIGUREMOVE;

struct TOutcome {
    bool Made = false;
    bool Passes = true;
    u32 Reason = 0;
    u32 ChildHeur = 0;
    u16 ChildPositionFlags = 0;
};

// Makes `name` on a child of `board` (in the board's child slot) and runs the test on it.
TOutcome TryMove(TChessboard& board, const std::string& name, u8 pass, u32 heur)
{
    TOutcome outcome;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        if (MoveName(moves[i]) != name) continue;
        board.Pass = pass;
        board.Heur = heur;
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        outcome.Made = true;
        child.Heur = heur;
        outcome.Passes = PassesMoveLevelHeuristicTests(board, child, &outcome.Reason);
        outcome.ChildHeur = child.Heur;
        outcome.ChildPositionFlags = child.PositionFlags;
        return outcome;
    }
    return outcome;
}

// Plays a Black move (by name) on a child of the Black-to-move board; null when it is not legal.
TChessboard* PlayBlack(TChessboard& board, const std::string& name)
{
    for (int sq = 0; sq < 64; ++sq) {
        if (!IsBlackFigure(board.Fields[sq])) continue;
        TMove moves[64];
        const u8 n = GenerateBlackFigureMoves(board, sq, moves);
        for (int i = 0; i < n; ++i) {
            if (MoveName(moves[i]) != name) continue;
            TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
            child = board;
            child.Parent = &board;
            TMove m = moves[i];
            if (child.MakeBlackMove(&m, false) > 0) return &child;
        }
    }
    return nullptr;
}

TChessboard* PlayWhite(TChessboard& board, const std::string& name)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(board, moves);
    for (int i = 0; i < n; ++i) {
        if (MoveName(moves[i]) != name) continue;
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        child.Parent = &board;
        TMove m = moves[i];
        if (child.MakeWhiteMove(&m)) return &child;
    }
    return nullptr;
}

// Heur 0 in the first pass, and every move-level bit in the passes 0 and 2: no move of the corpus and of
// seeded positions is set aside, and the child keeps its heuristics and flags.
TEST(MoveLevelHeuristicTests, EveryMovePassesWithoutHeuristicsOrOutsideTheFirstPass)
{
    std::vector<std::string> fens = SeededPositions(20261217u, 60);
    for (const TMateCase& c : kCorpusMates) fens.push_back(c.Fen);
    int tried = 0;
    for (const std::string& fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
        p.State().KeepKingOnTheEdgeStrict = 1;
        p.State().SurroundedKingStrict = 0;
        for (const TMove& move : p.LegalFirstMoves()) {
            const std::string name = MoveName(move);
            const TOutcome plain = TryMove(p.Root(), name, 1, 0);
            ASSERT_TRUE(plain.Made) << fen << " " << name;
            EXPECT_TRUE(plain.Passes) << fen << " " << name;
            EXPECT_EQ(plain.ChildHeur, 0u);
            for (u8 pass : {(u8)0, (u8)2}) {
                const TOutcome other = TryMove(p.Root(), name, pass, MoveLevelBits);
                EXPECT_TRUE(other.Passes) << fen << " " << name << " pass " << (int)pass;
                EXPECT_EQ(other.ChildHeur, MoveLevelBits) << fen << " " << name;
            }
            ++tried;
        }
    }
    EXPECT_GT(tried, 500);
}

struct TMoveCase {
    const char* Fen;
    const char* Move;
    u32 Heur;
    bool Strict;  // strict form of SH_KEEPKINGONTHEEDGE
    bool Passes;
    u32 Reason;
    const char* Why;
};

TEST(MoveLevelHeuristicTests, EachHeuristicSetsAsideOnlyWhatItForbids)
{
    constexpr u32 Diagonal = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    const TMoveCase cases[] = {
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e2", Diagonal, true, false, SH_DONTLEAVEMAINDIAGONAL,
         "the bishop leaves the black king's diagonal"},
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e4", Diagonal, true, true, 0, "the bishop stays on the diagonal"},
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e2", Diagonal, false, true, 0, "the edge heuristic is not strict"},
        {"8/7k/6p1/8/8/3B4/8/R3K3 w - - 0 1", "d3e2", SH_DONTLEAVEMAINDIAGONAL, true, true, 0, "the edge heuristic is off"},
        {"8/7k/6p1/8/8/8/3B4/R3K3 w - - 0 1", "d2e3", Diagonal, true, true, 0, "the bishop starts off the diagonals"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "a5e5", SH_SWEEPINGWHITEROOK, false, false, SH_SWEEPINGWHITEROOK,
         "a black knight takes the rook"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "a5a6", SH_SWEEPINGWHITEROOK, false, true, 0, "the rook is safe"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "a5e5", SH_DONTLEAVEMAINDIAGONAL, false, true, 0, "no rook heuristic"},
        {"7k/6n1/8/R7/8/8/2p5/4K3 w - - 0 1", "a5b5", SH_SWEEPINGWHITEROOK, false, false, SH_SWEEPINGWHITEROOK,
         "a black pawn stands below the rook's new rank"},
        {"7k/6n1/8/R7/8/8/2p5/4K3 w - - 0 1", "a5a1", SH_SWEEPINGWHITEROOK, false, true, 0,
         "a rook move to the first rank is never set aside"},
        {"7k/8/6n1/R7/8/8/8/4K3 w - - 0 1", "e1d2", SH_SWEEPINGWHITEROOK, false, true, 0, "not a rook move"},
        {"7k/6n1/8/4p3/8/8/p7/4R1K1 w - - 0 1", "e1e5", SH_SWEEPINGWHITEROOK, false, false, SH_SWEEPINGWHITEROOK,
         "a pawn taken while a black pawn stands on the second rank, and no mate follows a black pass"},
        {"7k/6n1/8/4p3/8/8/8/4R1K1 w - - 0 1", "e1e5", SH_SWEEPINGWHITEROOK, false, true, 0, "no black pawn low on the board"},
        {"4k3/8/8/8/4B3/8/8/4RK2 w - - 0 1", "e4c6", SH_ASSERTBLACKKINGSURROUNDED, false, true, 0,
         "a double check always passes"},
        {"8/8/8/3k4/8/8/8/R3K3 w - - 0 1", "a1a2", SH_ASSERTBLACKKINGSURROUNDED, false, false, SH_ASSERTBLACKKINGSURROUNDED,
         "the black king keeps eight free squares"},
        {"k7/8/1K6/8/8/8/8/7R w - - 0 1", "h1h7", SH_ASSERTBLACKKINGSURROUNDED, false, true, 0,
         "the cornered king has no free square"},
    };
    for (const TMoveCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << c.Fen << ": " << error;
        p.State().KeepKingOnTheEdgeStrict = c.Strict ? 1 : 0;
        const TOutcome outcome = TryMove(p.Root(), c.Move, 1, c.Heur);
        ASSERT_TRUE(outcome.Made) << c.Fen << " " << c.Move;
        EXPECT_EQ(outcome.Passes, c.Passes) << c.Why;
        if (!c.Passes) EXPECT_EQ(outcome.Reason, c.Reason) << c.Why;
        // The same move outside the first pass always passes.
        EXPECT_TRUE(TryMove(p.Root(), c.Move, 2, c.Heur).Passes) << c.Why;
    }
}

// A rook that takes a black officer where no black figure takes back, away from a black king that still
// has a flight, loses the sweeping-rook heuristic instead of being set aside. The material after the move
// decides whether the heuristic is tested at all: the capture of Black's last officer is not.
TEST(MoveLevelHeuristicTests, SafeCaptureDropsTheSweepingRookHeuristic)
{
    const struct {
        const char* Fen;
        const char* Move;
        u32 ChildHeur;
        const char* Why;
    } cases[] = {
        {"7k/8/8/8/n7/8/8/R3K2b w - - 0 1", "a1a4", SH_KEEPKINGONTHEEDGE, "Black keeps a bishop: the capture drops it"},
        {"7k/8/8/8/n7/8/8/R3K3 w - - 0 1", "a1a4", SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE,
         "Black's last officer taken: not tested, the heuristic stays"},
        {"7k/8/8/8/n7/8/8/R3K3 w - - 0 1", "a1a3", SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE, "nothing taken"},
    };
    for (const auto& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        const TOutcome outcome = TryMove(p.Root(), c.Move, 1, SH_SWEEPINGWHITEROOK | SH_KEEPKINGONTHEEDGE);
        ASSERT_TRUE(outcome.Made) << c.Why;
        EXPECT_TRUE(outcome.Passes) << c.Why;
        EXPECT_EQ(outcome.ChildHeur, c.ChildHeur) << c.Why;
    }
}

// The rules on Black's marked last move. The chain: White's first move, Black's reply (marked), White's
// move under test.
struct TMarkedChain {
    TSearchProblem P;
    TChessboard* B = nullptr;
    bool SetUp(const char* fen, const char* white, const char* black, bool mark)
    {
        std::string error;
        if (!P.SetUp(fen, 4, error)) return false;
        TChessboard* c1 = PlayWhite(P.Root(), white);
        if (!c1) return false;
        B = PlayBlack(*c1, black);
        if (!B) return false;
        if (mark) B->LastMove.Promotion |= 0x80;
        return true;
    }
};

TEST(MoveLevelHeuristicTests, FigureLossIsMarkedButNeverSetAside)
{
    constexpr u32 Heur = SH_DONTLOSEANYFIGURES | SH_KEEPKINGONTHEEDGE;
    for (bool mark : {true, false}) {
        TMarkedChain chain;
        ASSERT_TRUE(chain.SetUp("1r2k3/8/8/8/8/8/8/RN2K3 w - - 0 1", "e1f2", "b8b1", mark));
        const TOutcome outcome = TryMove(*chain.B, "a1b1", 1, Heur);
        ASSERT_TRUE(outcome.Made);
        EXPECT_TRUE(outcome.Passes);
        EXPECT_EQ((outcome.ChildPositionFlags & 0x2000) != 0, mark) << "marked: " << mark;
    }
}

// A black queen move that was marked is set aside when the position the solve started from had no black
// queen (the queen came by promotion), whatever the problem's own board holds.
TEST(MoveLevelHeuristicTests, PromotedQueenRuleReadsTheQueensOfTheSolvesStart)
{
    const struct {
        u8 StartQueens;
        bool Passes;
    } cases[] = {{1, true}, {0, false}};
    for (const auto& c : cases) {
        TMarkedChain chain;
        ASSERT_TRUE(chain.SetUp("3k4/8/8/3q4/8/8/1PP5/R3K3 w - - 0 1", "e1f1", "d5d6", true));
        // The problem's own board holds a black queen in both cases.
        if (chain.P.Problem.StartBoard) chain.P.Problem.StartBoard->BlackQueens = 1;
        chain.P.Problem.StartMaterial[9] = c.StartQueens;
        chain.P.State().PromotedFiguresStrict = 1;
        chain.B->PositionFlags |= PF_BLACK_PROMOTIONS_MASK;
        const TOutcome outcome = TryMove(*chain.B, "a1a2", 1, SH_DONTLETPROMOTEDQUEENMOVE);
        ASSERT_TRUE(outcome.Made);
        EXPECT_EQ(outcome.Passes, c.Passes) << "black queens at the start: " << (int)c.StartQueens;
        if (!c.Passes) EXPECT_EQ(outcome.Reason, (u32)SH_DONTLETPROMOTEDQUEENMOVE);
    }
}

// The unblock rule compares the child's eight watched squares with the recorded ones, never more: a
// recorded count above eight must not read past the board's list.
TEST(MoveLevelHeuristicTests, UnblockListReadsOnlyItsEightPlaces)
{
    TMarkedChain chain;
    ASSERT_TRUE(chain.SetUp("1r2k3/p7/8/8/8/8/8/RN2K3 w - - 0 1", "e1f2", "e8d8", true));
    TSearchStateData& s = chain.P.State();
    s.PromotedFiguresStrict = 1;
    std::memset(chain.B->DontLetFigureUnblock, NoSquare, 8);
    chain.B->DontLetFigureUnblock[0] = 48;  // the a7 pawn
    s.UnblockRootFields[0] = 48;
    for (int i = 1; i < 8; ++i) s.UnblockRootFields[i] = NoSquare;
    s.UnblockCount = 12;
    TOutcome outcome = TryMove(*chain.B, "a1a2", 1, SH_DONTLETFIGUREUNBLOCK);
    ASSERT_TRUE(outcome.Made);
    EXPECT_TRUE(outcome.Passes) << "every listed figure stands where it stood at the root";
    // A listed figure away from its root square sets the move aside.
    chain.B->DontLetFigureUnblock[0] = 40;
    outcome = TryMove(*chain.B, "a1a2", 1, SH_DONTLETFIGUREUNBLOCK);
    EXPECT_FALSE(outcome.Passes);
    EXPECT_EQ(outcome.Reason, (u32)SH_DONTLETFIGUREUNBLOCK);
    // Without the mark on Black's move nothing is compared.
    chain.B->LastMove.Promotion &= 0x7F;
    EXPECT_TRUE(TryMove(*chain.B, "a1a2", 1, SH_DONTLETFIGUREUNBLOCK).Passes);
}

} // namespace

// The kept lifted-king count answers as a fresh count on every board, asked twice in a row (a hit), after a
// byte of the squares or a counter outside them changes (a white rook the counters no longer hold is not
// asked about, so the count rises), and back on the first board.
TEST(MoveLevelHeuristicTests, KeptLiftedKingCountAnswersAsAFreshCount)
{
    std::vector<std::string> fens = SeededPositions(20261231u, 40);
    for (const TMateCase& c : kCorpusMates) fens.push_back(c.Fen);
    fens.push_back("7k/8/8/8/8/8/8/K5R1 w - - 0 1");
    int changed = 0;
    for (const std::string& fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
        const TChessboard board = p.Root();
        const int fresh = FreeFieldsOfLiftedBlackKing(board);
        EXPECT_EQ(MemoisedFreeFieldsOfLiftedBlackKing(board), fresh) << fen;
        EXPECT_EQ(MemoisedFreeFieldsOfLiftedBlackKing(board), fresh) << fen;
        TChessboard noRooks = board;
        noRooks.WhiteRooks = 0;
        const int freshNoRooks = FreeFieldsOfLiftedBlackKing(noRooks);
        EXPECT_EQ(MemoisedFreeFieldsOfLiftedBlackKing(noRooks), freshNoRooks) << fen;
        changed += freshNoRooks != fresh;
        for (int sq = 0; sq < 64; ++sq) {
            if (board.Fields[sq] != EMPTY || sq == board.BlackKingSquare()) continue;
            TChessboard moved = board;
            moved.Fields[sq] = BPAWN;
            EXPECT_EQ(MemoisedFreeFieldsOfLiftedBlackKing(moved), FreeFieldsOfLiftedBlackKing(moved)) << fen << " " << sq;
        }
        EXPECT_EQ(MemoisedFreeFieldsOfLiftedBlackKing(board), fresh) << fen;
    }
    EXPECT_GT(changed, 0);
}
