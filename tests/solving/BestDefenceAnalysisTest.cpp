// The best-defence analysis against facts: on later positions of short problems its verdict and moves are
// checked by exhaustive play (every legal move of both sides), so that a mate it claims is forced, the defence
// it presents resists longest, and every refutation it lists lets White no mate within the plies left.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "bench/BestDefenceCommand.h"
#include "bench/SolveCommands.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PositionType.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/nodes/FindMate.h"
#include "search/shortsearches/ProbeCopies.h"
#include "search/searchstate/ProgressCallback.h"
#include "solving/control/SolvingControl.h"
#include "solving/progress/ProgressDisplay.h"
#include "solving/progress/StatusText.h"
#include "solving/analysis/AnalysisTurns.h"
#include "solving/analysis/BestDefenceAnalysis.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/solving/SolveTestSupport.h"
#include "tests/support/TestBoards.h"

namespace {

constexpr int NoMate = 1000;

// --- exhaustive play: the oracle ---

bool WhiteMatesWithin(TChessboard& board, int plies);

// Black to move: every legal reply is mated within plies - 1 (checkmate counts; stalemate does not).
bool EveryReplyMated(TChessboard& board, int plies)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    int legal = 0;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (child.MakeBlackMoveForGUIVariant(&m) != 1) continue;
        ++legal;
        if (plies < 2 || !WhiteMatesWithin(child, plies - 1)) return false;
    }
    return legal > 0 || board.BlackKingChecker >= 0;
}

// White to move: a White move forces mate within the plies.
bool WhiteMatesWithin(TChessboard& board, int plies)
{
    if (plies < 1) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateWhiteReplies(board, moves);
    for (u8 i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMoveForGUI(&m)) continue;
        if (EveryReplyMated(child, plies - 1)) return true;
    }
    return false;
}

// Black to move: the plies of the shortest mate after the reply (NoMate when none within maxPlies).
int ResistanceOf(TChessboard& board, const TMove& reply, int maxPlies)
{
    for (int k = 1; k <= maxPlies; k += 2) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = reply;
        m.SortKey = 0;
        if (child.MakeBlackMoveForGUIVariant(&m) != 1) return -1;
        if (WhiteMatesWithin(child, k)) return k;
    }
    return NoMate;
}

std::vector<TMove> LegalBlackMoves(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateBlackReplies(board, moves);
    std::vector<TMove> legal;
    for (u8 i = 0; i < count; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (child.MakeBlackMoveForGUIVariant(&m) == 1) legal.push_back(moves[i]);
    }
    return legal;
}

// --- problems and their later positions ---

TChessboard* PlayFromStart(TProblemContext& problem, const std::vector<std::pair<const char*, const char*>>& moves)
{
    TChessboard* board = problem.StartBoard;
    for (const auto& [from, to] : moves) {
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        *child = *board;
        child->Parent = board;
        TMove move{Sq(from), Sq(to), 0, 0};
        const bool bMade = board->IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&move) : child->MakeBlackMoveForGUI(&move) == 1;
        if (!bMade) return nullptr;
        board = child;
    }
    return board;
}

struct TLaterPosition {
    const char* Fen;  // the problem, White to move
    int Moves;
    std::vector<std::pair<const char*, const char*>> Played;  // ending with Black to move
};

std::string Name(const TChessboard& board, const TMove& m) { return MoveTextInPosition(board, m); }

// Puts a reported refutation into the problem's found-so-far text, as the window's callback does.
void ListAsFoundSoFar(u32 move, const char* text, u32 problemId)
{
    const TMove m{(u8)(move & 0xFF), (u8)((move >> 8) & 0xFF), (u8)((move >> 16) & 0xFF), 0};
    AddSolutionFoundSoFar((int)problemId, &m, text, true);
}

struct TRefutations {
    std::vector<std::string> Texts;
    static TRefutations* Current;
    static void Collect(u32, const char* text, u32, const wchar_t*)
    {
        if (Current && text) Current->Texts.push_back(text);
    }
};
TRefutations* TRefutations::Current = nullptr;

// Runs the analysis on the later position and checks it against exhaustive play.
void CheckAgainstExhaustivePlay(const TLaterPosition& c, bool bAllSolutions)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp(c.Fen, c.Moves, bAllSolutions, false, error)) << error;
    TChessboard* board = PlayFromStart(problem.Problem(), c.Played);
    ASSERT_NE(board, nullptr) << c.Fen;
    ASSERT_FALSE(board->IsWhiteToMove());
    const int plies = board->PliesLeft;
    const TChessboard before = *board;

    TRefutations refutations;
    TRefutations::Current = &refutations;
    TBestDefenceRequest request;
    request.bAllSolutions = bAllSolutions;
    request.RefutationFound = &TRefutations::Collect;
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, request);
    TRefutations::Current = nullptr;
    const std::string where = std::string(c.Fen) + " after " + std::to_string(c.Played.size()) + " moves";
    ASSERT_NE(outcome.End, TBestDefenceEnd::Error) << where << ": " << WideToAnsi(outcome.Message);

    // The board and the problem are as they were.
    EXPECT_EQ(board->Heur, before.Heur) << where;
    EXPECT_EQ(board->RootPliesLeft, before.RootPliesLeft) << where;
    EXPECT_EQ(board->Pass, before.Pass) << where;
    EXPECT_EQ(problem.Problem().DefenceAnalysisActive, 0) << where;
    EXPECT_EQ(problem.Problem().DefenceCallback, nullptr) << where;

    // The oracle.
    const std::vector<TMove> legal = LegalBlackMoves(*board);
    int longest = -1;
    std::vector<int> resistance;
    for (const TMove& m : legal) {
        resistance.push_back(ResistanceOf(*board, m, plies - 1));
        longest = std::max(longest, resistance.back());
    }
    const bool bMate = !legal.empty() && longest != NoMate;
    auto resistanceOf = [&](const TMove& m) {
        for (size_t i = 0; i < legal.size(); ++i)
            if (!IsDifferentMove(legal[i], m)) return resistance[i];
        ADD_FAILURE() << where << ": " << Name(*board, m) << " is no legal move";
        return -1;
    };

    if (outcome.bSingle) {
        ASSERT_EQ(outcome.Moves.size(), 1u) << where;
        if (legal.size() == 1) {
            EXPECT_FALSE(IsDifferentMove(outcome.Moves[0], legal[0])) << where;
        }
        // The only reply that avoids a fast mate does avoid it: no other reply resists as long.
        if (outcome.bFast) {
            for (size_t i = 0; i < legal.size(); ++i) {
                if (IsDifferentMove(legal[i], outcome.Moves[0])) {
                    EXPECT_LT(resistance[i], resistanceOf(outcome.Moves[0])) << where;
                }
            }
        }
        return;
    }
    ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << where << ": " << WideToAnsi(outcome.Headline);
    ASSERT_FALSE(outcome.Moves.empty()) << where;
    const std::string headline = WideToAnsi(outcome.Headline);
    if (bMate) {
        EXPECT_EQ(outcome.Verdict, BDV_MATE) << where << ": " << headline;
        // All solutions: a single reply got the full analysis, and the headline still names it as the only one.
        const char* expected = !outcome.bWasSingle ? "Not found any defence against mate. The best looks: "
                               : outcome.bFast     ? "The only reply that prevents fast mate (not a defence against mate) : "
                                                   : "The only reply (not a defence against mate) : ";
        EXPECT_EQ(headline.rfind(expected, 0), 0u) << where << ": " << headline;
        EXPECT_EQ(resistanceOf(outcome.Moves[0]), longest) << where << ": " << Name(*board, outcome.Moves[0]) << " is no longest defence";
        for (const TMoveText& m : outcome.Equivalent) EXPECT_EQ(resistanceOf(m.Move), longest) << where << ": equivalent " << m.Text;
    } else {
        EXPECT_EQ(outcome.Verdict, BDV_REFUTED) << where << ": " << headline;
        EXPECT_EQ(headline.rfind("Mate in the requested stipulation was refuted with: ", 0), 0u) << where << ": " << headline;
        for (const TMove& m : outcome.Moves) EXPECT_EQ(resistanceOf(m), NoMate) << where << ": " << Name(*board, m) << " refutes nothing";
        for (const TMoveText& m : outcome.Equivalent) EXPECT_EQ(resistanceOf(m.Move), NoMate) << where << ": equivalent " << m.Text;
        // Every refutation reported on the way was proved too.
        EXPECT_FALSE(refutations.Texts.empty()) << where;
        for (const std::string& text : refutations.Texts) {
            bool bFound = false;
            for (size_t i = 0; i < legal.size(); ++i)
                if (Name(*board, legal[i]) == text) {
                    bFound = true;
                    EXPECT_EQ(resistance[i], NoMate) << where << ": reported " << text;
                }
            EXPECT_TRUE(bFound) << where << ": reported " << text;
        }
    }
}

const std::vector<TLaterPosition>& LaterPositions()
{
    static const std::vector<TLaterPosition> cases = {
        // After the keys of short problems: White mates whatever Black does.
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {{"h1", "h3"}}},
        {"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, {{"b2", "c3"}}},
        {"8/8/pQ6/p1P5/P1p5/5p2/2k2P2/R3K3 w Q - 0 1", 3, {{"b6", "f6"}}},
        {"k7/P1p5/1K6/8/N7/8/8/8 w - - 0 1", 2, {{"b6", "a6"}}},
        {"1k6/8/K1R5/2p5/8/8/8/8 w - - 0 1", 2, {{"c6", "c5"}}},
        // After moves that are no keys: Black has a defence.
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {{"a4", "a5"}}},
        {"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, {{"h3", "g4"}}},
        {"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, {{"e6", "c7"}}},
        // Further into the game: a mate in two left after a move of each side.
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {{"h1", "h3"}, {"c3", "b2"}, {"a4", "a5"}}},
    };
    return cases;
}

TEST(BestDefenceAnalysis, VerdictsAndMovesAgreeWithExhaustivePlay)
{
    for (const TLaterPosition& c : LaterPositions()) CheckAgainstExhaustivePlay(c, false);
}

TEST(BestDefenceAnalysis, AllSolutionsModeAgreesWithExhaustivePlayToo)
{
    for (const TLaterPosition& c : LaterPositions()) CheckAgainstExhaustivePlay(c, true);
}

// Black to move from FEN (the developer tool's set-up), for the cases of a single reply.
TBestDefenceOutcome AnalyseFen(const char* fen, int moves, bool bAllSolutions = false)
{
    TFenProblem problem;
    std::string error;
    EXPECT_TRUE(problem.SetUpBlackToMove(fen, moves, error)) << error;
    SetUpTemporaryRegisterForSolve(problem.Problem());
    problem.Problem().SolveState.BeginSolve();
    TBestDefenceRequest request;
    request.bAllSolutions = bAllSolutions;
    return RunBestDefenceAnalysis(problem.Problem(), *problem.Problem().StartBoard, request);
}

// In the all-solutions mode the defence search names every refutation, also beside a reply (the queen's
// capture) after which White can no longer mate. Where the precalculated data decide the question, the data's
// first move alone is presented and the data's others follow "Equivalent moves: ". Checked against exhaustive
// play: the named moves are exactly the replies that no mate within the plies follows, or, from the data,
// refutations among them.
TEST(BestDefenceAnalysis, AllSolutionsModeNamesTheDatasRefutations)
{
    struct TCase {
        const char* Fen;
        int Moves;
    };
    const TCase cases[] = {
        {"r6k/Q7/5K2/8/8/8/8/8 b - - 0 1", 1},  // Ra8:a7, Ra8-f8+ and Ra8-g8 all hold out
        {"r6k/Q7/5K2/8/8/8/8/8 b - - 0 1", 2},
        {"6rk/1Q6/5K2/8/8/8/8/8 b - - 0 1", 2},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.Fen) + " in " + std::to_string(c.Moves));
        const TBestDefenceOutcome outcome = AnalyseFen(c.Fen, c.Moves, true);
        ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
        TFenProblem oracle;
        std::string error;
        ASSERT_TRUE(oracle.SetUpBlackToMove(c.Fen, c.Moves, error)) << error;
        TChessboard& board = *oracle.Problem().StartBoard;
        std::set<std::string> expected, named;
        for (const TMove& m : LegalBlackMoves(board))
            if (ResistanceOf(board, m, 2 * c.Moves - 1) == NoMate) expected.insert(LongAlgebraic(m));
        for (const TMove& m : outcome.Moves) named.insert(LongAlgebraic(m));
        for (const TMoveText& m : outcome.Equivalent) named.insert(LongAlgebraic(m.Move));
        ASSERT_FALSE(expected.empty());
        EXPECT_EQ(outcome.Verdict, BDV_REFUTED);
        if (outcome.GlobalLength == 0xFFFF) {
            EXPECT_EQ(named, expected);
            continue;
        }
        EXPECT_EQ(outcome.Moves.size(), 1u);
        for (const std::string& m : named) EXPECT_TRUE(expected.count(m)) << m << " named but White mates after it";
    }
}

TEST(BestDefenceAnalysis, ASingleLegalReplyIsNamedWithoutASearch)
{
    // Black's king has one square; White mates after it, but a single reply is no defence question.
    const TBestDefenceOutcome outcome = AnalyseFen("7k/5K2/8/8/8/8/8/R7 b - - 0 1", 1);
    ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
    EXPECT_TRUE(outcome.bSingle);
    EXPECT_FALSE(outcome.bFast);
    EXPECT_EQ(WideToAnsi(outcome.Headline), "The only reply: Kh8-h7");
}

TEST(BestDefenceAnalysis, TheOnlyReplyThatAvoidsAFastMateIsNamedAsSuch)
{
    // Kb8-a8 runs into Rh7-h8 mate; Kb8-c8 does not (the king escapes to d7 once the rook leaves h7).
    const TBestDefenceOutcome outcome = AnalyseFen("1k6/7R/1K6/8/8/8/8/8 b - - 0 1", 1);
    ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
    EXPECT_TRUE(outcome.bSingle);
    EXPECT_TRUE(outcome.bFast);
    EXPECT_EQ(WideToAnsi(outcome.Headline), "The only reply that prevents fast mate: Kb8-c8");
}

TEST(BestDefenceAnalysis, AStopBeforeAnyRefutationEndsWithoutAVerdict)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, false, false, error)) << error;
    TChessboard* board = PlayFromStart(problem.Problem(), {{"a4", "a5"}});
    ASSERT_NE(board, nullptr);
    problem.Problem().SolveState.RequestStop();
    TBestDefenceRequest request;
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, request);
    EXPECT_EQ(outcome.End, TBestDefenceEnd::StoppedByUser) << WideToAnsi(outcome.Headline + outcome.Message);
    EXPECT_EQ(outcome.Verdict, BDV_UNDECIDED);
    EXPECT_TRUE(outcome.Moves.empty());
    EXPECT_EQ(WideToAnsi(outcome.Headline), "Analysis stopped by user");
}

// A stop before the search reported any refutation ends the analysis without a verdict, also when the
// solved-position register answered the position: its move is on the list but was never reported, and shown
// after a stop its "mate" or "refuted" would read as the analysis's verdict.
TEST(BestDefenceAnalysis, AStopShowsNoAnswerOfTheSolvedPositionRegister)
{
    struct TCase {
        bool bRefuted;
        bool bStop;
        const char* Headline;  // its start; "" for the stop's text
    };
    const TCase cases[] = {
        {false, false, "Not found any defence against mate. The best looks: "},
        {true, false, "Mate in the requested stipulation was refuted with: Kc3-c4 (from register)"},
        {false, true, ""},
        {true, true, ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.bRefuted ? "refuted" : "mate") + (c.bStop ? ", stopped" : ""));
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, false, false, error)) << error;
        TChessboard* board = PlayFromStart(problem.Problem(), {{"a4", "a5"}});
        ASSERT_NE(board, nullptr);
        TChessboardRegister<bool>* solved = problem.Problem().SolvedProblemRegister;
        ASSERT_NE(solved, nullptr);
        solved->bTemporary = 1;
        const u32 stored = (u32)Sq("c3") | (u32)Sq("c4") << 8;
        solved->InsertDefence(board->PliesLeft, *board, c.bRefuted, &stored, false);
        if (c.bStop) problem.Problem().SolveState.RequestStop();
        TBestDefenceRequest request;
        request.bUseSolvedPositions = true;
        request.RefutationFound = [](u32 move, const char* text, u32 problemId, const wchar_t*) { ListAsFoundSoFar(move, text, problemId); };
        const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, request);
        const std::string headline = WideToAnsi(outcome.Headline);
        if (c.bStop) {
            EXPECT_EQ(outcome.End, TBestDefenceEnd::StoppedByUser) << headline;
            EXPECT_EQ(outcome.Verdict, BDV_UNDECIDED);
            EXPECT_TRUE(outcome.Moves.empty());
            EXPECT_EQ(headline, "Analysis stopped by user");
        } else {
            ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << headline;
            EXPECT_TRUE(outcome.bFromRegister);
            EXPECT_EQ(outcome.Verdict, c.bRefuted ? BDV_REFUTED : BDV_MATE);
            EXPECT_EQ(headline.rfind(c.Headline, 0), 0u) << headline;
            EXPECT_NE(headline.find(" (from register)"), std::string::npos) << headline;
        }
    }
}

TEST(BestDefenceAnalysis, AFailureIsAnErrorWithItsTextAndEverythingComesBack)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, false, false, error)) << error;
    TChessboard* board = PlayFromStart(problem.Problem(), {{"a4", "a5"}});
    ASSERT_NE(board, nullptr);
    TProblemContext& p = problem.Problem();
    TAggregatedTemporaryChessboardRegister* reg = p.TemporaryRegister;
    ASSERT_NE(reg, nullptr);
    // A refutation handler that fails: the failure ends the analysis as an error, never as a verdict.
    TBestDefenceRequest request;
    request.RefutationFound = [](u32, const char*, u32, const wchar_t*) { throw std::runtime_error("refutation list full"); };
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(p, *board, request);
    EXPECT_EQ(outcome.End, TBestDefenceEnd::Error);
    EXPECT_EQ(outcome.Verdict, BDV_UNDECIDED);
    EXPECT_TRUE(outcome.Moves.empty());
    EXPECT_EQ(WideToAnsi(outcome.Message), "refutation list full");
    EXPECT_EQ(p.TemporaryRegister, reg);
    EXPECT_EQ(p.DefenceAnalysisActive, 0);
    EXPECT_EQ(p.DefenceCallback, nullptr);
    EXPECT_EQ(p.bSpecialHeuristicsOff, 0);

    // An unacceptable position is an error with the check's reason.
    TChessboard broken = *board;
    broken.Fields[broken.BlackKingSquare()] = EMPTY;
    const TBestDefenceOutcome invalid = RunBestDefenceAnalysis(p, broken, TBestDefenceRequest{});
    EXPECT_EQ(invalid.End, TBestDefenceEnd::Error);
    EXPECT_FALSE(invalid.Message.empty());
}

// The analysis's scheduler levels are bounded by the plies of the game's search root, not by those of the
// analysed position (a later one), and by the node flag of the analysed board as it comes (the check of the
// position, which clears the node flags, follows the quick answers). Read while the analysis runs: at its
// report of a refutation.
TProblemContext* LevelsProblem = nullptr;
int LevelsSeen = -1;
TEST(BestDefenceAnalysis, TheSchedulerLevelsFollowThePliesOfTheSearchRoot)
{
    struct TLevelsGuard {
        const u8 Saved = EngineSettings.SchedulerLevels;
        ~TLevelsGuard() { EngineSettings.SchedulerLevels = Saved; }
    } guard;
    for (const bool bFlag : {false, true})
    for (const u8 options : {0, 1, 3}) {
        SCOPED_TRACE(std::to_string(options) + (bFlag ? ", node flag 0x2" : ""));
        EngineSettings.SchedulerLevels = options;
        TDriverProblem problem;
        std::string error;
        // Thirteen plies into a mate in ten (19 plies): a lone king in the centre holds out three more moves.
        ASSERT_TRUE(problem.SetUp("R7/8/8/8/3k4/8/8/7K w - - 0 1", 10, false, false, error)) << error;
        problem.Problem().bSpecialHeuristicsOff = 1;
        TChessboard* board = PlayFromStart(problem.Problem(), {{"h1", "g1"}, {"d4", "d5"}, {"g1", "f1"}, {"d5", "d4"}, {"f1", "e1"},
                                                               {"d4", "d5"}, {"e1", "d1"}, {"d5", "d4"}, {"d1", "c1"}, {"d4", "d5"},
                                                               {"c1", "b1"}, {"d5", "d4"}, {"a8", "a7"}});
        ASSERT_NE(board, nullptr);
        ASSERT_EQ(board->RootPliesLeft, 19);
        ASSERT_EQ(board->PliesLeft, 6);
        board->NodeFlags = (u16)(bFlag ? board->NodeFlags | 0x2 : board->NodeFlags & ~0x2);
        const u16 flags = board->NodeFlags;
        const int limit = bFlag ? (19 - 17) / 2 : (19 - 15) / 2;
        LevelsProblem = &problem.Problem();
        LevelsSeen = -1;
        TBestDefenceRequest request;
        request.RefutationFound = [](u32, const char*, u32, const wchar_t*) {
            if (LevelsSeen < 0) LevelsSeen = LevelsProblem->SchedulerLevels;
        };
        const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, request);
        LevelsProblem = nullptr;
        ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
        EXPECT_EQ(outcome.Verdict, BDV_REFUTED);
        EXPECT_EQ(LevelsSeen, std::min(options + 1, limit)) << WideToAnsi(outcome.Headline);
        EXPECT_EQ(problem.Problem().SchedulerLevels, 0) << "the problem's own levels come back";
        EXPECT_EQ(board->NodeFlags, flags) << "and the board's node flags";
    }
}

// Every reply loses: a failure while the best-looking one is chosen is dropped: it leaves the verdict and the
// search's first defence and uses none of the choice's findings (a failure in the search that decides
// the verdict stays an error with no verdict: AFailureIsAnErrorWithItsTextAndEverythingComesBack).
void ThrowInTheChoice(const TChessboard* board, unsigned long long)
{
    // The choice solves the replies for all their keys; the analysis itself looks for one refutation.
    if (board && board->Problem && board->Problem->SolvingMode == SMF_ALLSOLUTIONS) throw std::runtime_error("choice failed");
}
TEST(BestDefenceAnalysis, AFailureInTheChoiceOfTheShownDefenceLeavesTheSearchsResult)
{
    struct TProgressGuard {
        const TProgressCallback Saved = ProgressCallback.load();
        ~TProgressGuard() { ProgressCallback = Saved; }
    } guard;
    const TLaterPosition c{"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {{"h1", "h3"}}};
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp(c.Fen, c.Moves, false, false, error)) << error;
    TChessboard* board = PlayFromStart(problem.Problem(), c.Played);
    ASSERT_NE(board, nullptr);
    ProgressCallback = &ThrowInTheChoice;
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, TBestDefenceRequest{});
    ProgressCallback = guard.Saved;
    ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
    EXPECT_EQ(outcome.Verdict, BDV_MATE);
    EXPECT_TRUE(outcome.Message.empty()) << "the failure is dropped";
    EXPECT_FALSE(outcome.bStopped);
    ASSERT_EQ(outcome.Moves.size(), 1u);
    EXPECT_TRUE(outcome.Equivalent.empty()) << "no candidate of the failed choice is listed";
    EXPECT_EQ(WideToAnsi(outcome.Headline), "Not found any defence against mate. The best looks: " + Name(*board, outcome.Moves[0]));
    // The move shown is a legal reply, and mated within the plies (exhaustive play).
    const std::vector<TMove> legal = LegalBlackMoves(*board);
    EXPECT_TRUE(std::any_of(legal.begin(), legal.end(), [&](const TMove& m) { return !IsDifferentMove(m, outcome.Moves[0]); }));
    EXPECT_NE(ResistanceOf(*board, outcome.Moves[0], board->PliesLeft - 1), NoMate);
    EXPECT_EQ(problem.Problem().SolvingMode, SMF_SINGLESOLUTION) << "the choice's mode comes back";
    EXPECT_EQ(problem.Problem().DefenceAnalysisActive, 0);

    // Without the failure the choice runs.
    TDriverProblem again;
    ASSERT_TRUE(again.SetUp(c.Fen, c.Moves, false, false, error)) << error;
    TChessboard* board2 = PlayFromStart(again.Problem(), c.Played);
    ASSERT_NE(board2, nullptr);
    const TBestDefenceOutcome clean = RunBestDefenceAnalysis(again.Problem(), *board2, TBestDefenceRequest{});
    EXPECT_EQ(clean.End, TBestDefenceEnd::Presented);
}

// The analysis gives the problem's temporary register the bucket count of the problem's size, and a register
// that has it already keeps what it holds.
TEST(BestDefenceAnalysis, TheProblemsRegisterGetsItsSizeAndKeepsItsEntries)
{
    for (const bool bSized : {false, true}) {
        SCOPED_TRACE(bSized ? "sized" : "without buckets");
        TDriverProblem problem;
        std::string error;
        ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, false, false, error)) << error;
        // Ra4-a5 is refuted: no threat is looked for (that search sizes the register too).
        TChessboard* board = PlayFromStart(problem.Problem(), {{"a4", "a5"}});
        ASSERT_NE(board, nullptr);
        TAggregatedTemporaryChessboardRegister& reg = *problem.Problem().TemporaryRegister;
        TChessboard& start = problem.Board();
        if (bSized) {
            reg.SetBucketCount(16384, true);
            ASSERT_TRUE(reg.InsertEntry(start.PliesLeft, start, true));  // Rh1-h3 mates in three
        } else {
            reg.SetBucketCount(0, false);
        }
        const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, TBestDefenceRequest{});
        ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
        EXPECT_EQ(outcome.Verdict, BDV_REFUTED);
        EXPECT_EQ(reg.BucketCount, 16384u);
        if (bSized) {
            EXPECT_EQ(reg.Find(start.PliesLeft, start, 0, 0), TR_MATE) << "the entry stays";
        }
    }
}

TEST(BestDefenceAnalysis, ARepetitionOfTheGameIsFound)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4, false, false, error)) << error;
    // Ra4-a5 Kc3-c2 Ra5-a4 Kc2-c3: the start position again, White to move.
    TChessboard* back = PlayFromStart(problem.Problem(), {{"a4", "a5"}, {"c3", "c2"}, {"a5", "a4"}, {"c2", "c3"}});
    ASSERT_NE(back, nullptr);
    EXPECT_TRUE(IsRepetitionInGame(*back));
    TChessboard* notYet = PlayFromStart(problem.Problem(), {{"a4", "a5"}, {"c3", "c2"}, {"a5", "a4"}});
    ASSERT_NE(notYet, nullptr);
    EXPECT_FALSE(IsRepetitionInGame(*notYet));
    // The start position has no earlier position.
    EXPECT_FALSE(IsRepetitionInGame(*problem.Problem().StartBoard));
}

TEST(BestDefenceAnalysis, PreferQueenPromotionAndMoveComparison)
{
    const TMove underPromotion{Sq("b2"), Sq("b1"), FT_KNIGHT, 0};
    const TMove queenPromotion{Sq("b2"), Sq("b1"), FT_QUEEN, 7};
    const TMove other{Sq("c2"), Sq("c1"), FT_QUEEN, 0};
    std::vector<TDefenceCandidate> candidates = {{underPromotion, "b2-b1N", 0}, {other, "c2-c1Q", 0}, {queenPromotion, "b2-b1Q", 0}};
    EXPECT_EQ(PreferQueenPromotion(candidates).Text, "b2-b1Q");
    EXPECT_EQ(candidates[2].Text, "b2-b1N");
    // A queen promotion answered by the threat alone does not replace one that is not.
    std::vector<TDefenceCandidate> threatOnly = {{underPromotion, "b2-b1N", 0}, {queenPromotion, "b2-b1Q", 1}};
    EXPECT_EQ(PreferQueenPromotion(threatOnly).Text, "b2-b1N");
    std::vector<TDefenceCandidate> bothThreat = {{underPromotion, "b2-b1N", 1}, {queenPromotion, "b2-b1Q", 1}};
    EXPECT_EQ(PreferQueenPromotion(bothThreat).Text, "b2-b1Q");

    EXPECT_FALSE(IsDifferentMove(queenPromotion, TMove{Sq("b2"), Sq("b1"), (u8)(FT_QUEEN | 0x80), 3})) << "sort key and high bits ignored";
    EXPECT_TRUE(IsDifferentMove(queenPromotion, underPromotion));
    EXPECT_TRUE(IsDifferentMove(queenPromotion, other));
}

TEST(BestDefenceCommand, PliesOrMoves)
{
    const struct { const char* Text; bool Ok; int Plies; } cases[] = {
        {"3", true, 6}, {"1", true, 2}, {"8p", true, 8}, {"2p", true, 2}, {"0", false, 0}, {"7p", false, 0},
        {"0p", false, 0}, {"", false, 0}, {"x", false, 0}, {"-2", false, 0}, {"p", false, 0}, {"99999", false, 0},
    };
    for (const auto& c : cases) {
        int plies = -1;
        EXPECT_EQ(ParseBestDefencePlies(c.Text, plies), c.Ok) << c.Text;
        if (c.Ok) {
            EXPECT_EQ(plies, c.Plies) << c.Text;
        }
    }
    TFenProblem white;
    std::string error;
    EXPECT_FALSE(white.SetUpBlackToMove("7k/5K2/8/8/8/8/8/R7 w - - 0 1", 1, error));
    EXPECT_FALSE(error.empty());
}

TEST(AnalysisTurns, AnAnalysisWaitsWhileAnotherKindRuns)
{
    ASSERT_TRUE(EnterAnalysisTurn(TAnalysisKind::Presentation, {}));
    EXPECT_EQ(MovePresentationsRunning.load(), 1);
    // While the presentation runs, the best-defence analysis gets no turn; its stop ends the wait.
    int polls = 0;
    EXPECT_FALSE(EnterAnalysisTurn(TAnalysisKind::BestDefence, [&] { return ++polls > 2; }));
    EXPECT_EQ(BlackDefenceAnalysesRunning.load(), 0);
    // Two of the same kind may run together.
    ASSERT_TRUE(EnterAnalysisTurn(TAnalysisKind::Presentation, {}));
    LeaveAnalysisTurn(TAnalysisKind::Presentation);

    std::atomic<bool> bEntered{false};
    std::thread waiter([&] {
        TAnalysisTurn turn(TAnalysisKind::BestDefence, {});
        bEntered = turn.Entered();
    });
    LeaveAnalysisTurn(TAnalysisKind::Presentation);
    waiter.join();
    EXPECT_TRUE(bEntered.load());
    EXPECT_EQ(BlackDefenceAnalysesRunning.load(), 0);
    EXPECT_EQ(MovePresentationsRunning.load(), 0);
}

}  // namespace

// --- positions covered by generated precalculated data ---

namespace {

class BestDefenceWithPrecalculatedData : public TPrecalcFixture {
protected:
    // Black-to-move placements of a generated type, spread over its indexes, with their table values
    // (1 + White's moves to mate, 0 not lost).
    static std::vector<std::pair<std::string, u8>> Positions(const std::string& type, size_t count, u64 stride)
    {
        const TGeneratedTable& table = *SharedGenerator().Find(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        std::vector<std::pair<std::string, u8>> positions;
        for (u64 k = 0; positions.size() < count && k < table.Black.size(); ++k) {
            const u64 i = (k * stride) % table.Black.size();
            TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
            if (!IndexToBoard(shape, i, board)) continue;
            const TChessboard full = BoardOfFields(board.Fields);
            if (full.WhiteKingChecker >= 0 || table.Black[i] < 2) continue;
            positions.emplace_back(PlacementOfFields(board.Fields), table.Black[i]);
        }
        return positions;
    }
    // White's moves to mate after the reply, by the table (0: no mate).
    static u8 WhiteValueAfter(const std::string& type, TChessboard& board, const TMove& reply)
    {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = reply;
        m.SortKey = 0;
        EXPECT_EQ(child.MakeBlackMoveForGUIVariant(&m), 1);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        return SharedGenerator().Find(type)->White[GetPositionIndex(shape, child)];
    }
};

TEST_F(BestDefenceWithPrecalculatedData, TheLongestDefenceAndTheRefutationsOfTheTable)
{
    int mates = 0, refuted = 0;
    for (const char* type : {"Q", "R"}) {
        WriteGenerated(type);
        for (const auto& [placement, black] : Positions(type, 12, 7919)) {
            const int moves = black - 1;  // White's moves to mate after Black's best reply
            for (const int given : {moves, moves - 1}) {
                if (given < 1) continue;
                SCOPED_TRACE(placement + " b, White to mate in " + std::to_string(given));
                TFenProblem problem;
                std::string error;
                ASSERT_TRUE(problem.SetUpBlackToMove(placement + " b - - 0 1", given, error)) << error;
                TProblemContext& p = problem.Problem();
                SetUpTemporaryRegisterForSolve(p);
                p.SolveState.BeginSolve();
                TChessboard& board = *p.StartBoard;
                ReleaseGlobalSubregister(GetOrLoadSubregisterUnfiltered(board));
                TBestDefenceRequest request;
                request.bAllSolutions = true;
                const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(p, board, request);
                ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(outcome.Headline + outcome.Message);
                EXPECT_NE(outcome.GlobalLength, 0xFFFF) << "answered from the data";
                ASSERT_FALSE(outcome.Moves.empty());
                const std::string headline = WideToAnsi(outcome.Headline);
                if (given == moves) {
                    ++mates;
                    EXPECT_EQ(outcome.Verdict, BDV_MATE) << headline;
                    EXPECT_EQ(WhiteValueAfter(type, board, outcome.Moves[0]), moves) << headline << ": no longest defence";
                    if (!outcome.bWasSingle) {
                        EXPECT_EQ(headline.rfind("Not found any defence against mate. The best looks: ", 0), 0u) << headline;
                    }
                } else {
                    ++refuted;
                    EXPECT_EQ(outcome.Verdict, BDV_REFUTED) << headline;
                    if (!outcome.bSingle) {
                        EXPECT_EQ(headline.rfind("Mate in the requested stipulation was refuted with: ", 0), 0u) << headline;
                    }
                    // Every move named refutes: after it White needs more moves than are left, or cannot mate.
                    const u8 best = WhiteValueAfter(type, board, outcome.Moves[0]);
                    EXPECT_TRUE(best == 0 || best > given) << headline;
                    for (const TMoveText& m : outcome.Equivalent) {
                        const u8 value = WhiteValueAfter(type, board, m.Move);
                        EXPECT_TRUE(value == 0 || value > given) << m.Text;
                    }
                }
            }
        }
    }
    EXPECT_GE(mates, 20);
    EXPECT_GE(refuted, 20);
}

}  // namespace

// --- the thread body ---

namespace {

std::vector<TBestDefenceReport> Reports;
void CollectReport(const TBestDefenceReport& report) { Reports.push_back(report); }

TEST(BlackDefenceThreadProc, RunsTheAnalysisAndHandsItsOutcomeToTheWindow)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, false, false, error)) << error;
    TChessboard* board = PlayFromStart(problem.Problem(), {{"h1", "h3"}});
    ASSERT_NE(board, nullptr);
    TProblemContext& p = problem.Problem();
    Reports.clear();
    SetBestDefenceReportHook(&CollectReport);
    MarkProblemSolving(true, p.Id);
    BlackDefenceThreadProc(&p, board, false, false, true);
    ASSERT_EQ(Reports.size(), 1u);
    const TBestDefenceReport& report = Reports[0];
    EXPECT_EQ(report.Problem, &p);
    EXPECT_EQ(report.Board, board);
    EXPECT_EQ(report.PresentationPauseMs, 100) << "batch mode";
    EXPECT_EQ(report.Outcome.End, TBestDefenceEnd::Presented);
    EXPECT_EQ(report.Outcome.Verdict, BDV_MATE);
    EXPECT_EQ(GetStatusText(), report.Outcome.Headline);
    EXPECT_FALSE(ProblemsBeingSolved.Contains(p.Id)) << "the problem leaves the registry before the window hears of the end";
    EXPECT_EQ(BlackDefenceAnalysesRunning.load(), 0);

    // A stop while a move presentation runs ends the wait for the turn: no analysis, no verdict.
    Reports.clear();
    ASSERT_TRUE(EnterAnalysisTurn(TAnalysisKind::Presentation, {}));
    MarkProblemSolving(true, p.Id);
    p.SolveState.RequestStop();
    BlackDefenceThreadProc(&p, board, false, false, false);
    LeaveAnalysisTurn(TAnalysisKind::Presentation);
    ASSERT_EQ(Reports.size(), 1u);
    EXPECT_EQ(Reports[0].Outcome.End, TBestDefenceEnd::StoppedByUser);
    EXPECT_EQ(Reports[0].Outcome.Verdict, BDV_UNDECIDED);
    EXPECT_TRUE(Reports[0].Outcome.Moves.empty());
    EXPECT_FALSE(ProblemsBeingSolved.Contains(p.Id));
    SetBestDefenceReportHook(nullptr);
}

}  // namespace

// --- longer positions, against the exact search ---

namespace {

// Black to move: the plies of White's shortest mate after the reply by the exact search (NoMate: none within
// maxPlies).
int ExactResistanceOf(TChessboard& board, const TMove& reply, int maxPlies)
{
    for (int k = 1; k <= maxPlies; k += 2) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = reply;
        m.SortKey = 0;
        if (child.MakeBlackMoveForGUIVariant(&m) != 1) return -1;
        child.PliesLeft = child.RootPliesLeft = (u16)k;
        child.Heur = 0;
        child.HeurParams = 0;
        if (FindMate<SM_SOLVE, false>(child, true) == SR_MATE) return k;
    }
    return NoMate;
}

TEST(BestDefenceAnalysis, LongerPositionsAgreeWithTheExactSearch)
{
    const TLaterPosition cases[] = {
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4, {{"h1", "h3"}}},
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4, {{"a4", "a5"}}},
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4, {{"e1", "d1"}}},
        {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 5, {{"e1", "d1"}}},
    };
    for (const TLaterPosition& c : cases) {
        for (const bool bAll : {false, true}) {
            TDriverProblem problem;
            std::string error;
            ASSERT_TRUE(problem.SetUp(c.Fen, c.Moves, bAll, false, error)) << error;
            TChessboard* board = PlayFromStart(problem.Problem(), c.Played);
            ASSERT_NE(board, nullptr);
            const std::string where = std::string(c.Fen) + " #" + std::to_string(c.Moves) + (bAll ? " all" : "");
            const int plies = board->PliesLeft;
            const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, TBestDefenceRequest{bAll, false, nullptr});
            ASSERT_EQ(outcome.End, TBestDefenceEnd::Presented) << where << ": " << WideToAnsi(outcome.Headline + outcome.Message);
            ASSERT_FALSE(outcome.Moves.empty()) << where;
            const std::vector<TMove> legal = LegalBlackMoves(*board);
            int longest = -1;
            for (const TMove& m : legal) longest = std::max(longest, ExactResistanceOf(*board, m, plies - 1));
            if (longest != NoMate) {
                // A single reply is named without a search, so without a verdict.
                if (!outcome.bSingle) {
                    EXPECT_EQ(outcome.Verdict, BDV_MATE) << where;
                }
                if (plies <= 8) {
                    EXPECT_EQ(ExactResistanceOf(*board, outcome.Moves[0], plies - 1), longest) << where << ": no longest defence";
                }
            } else {
                if (!outcome.bSingle) {
                    EXPECT_EQ(outcome.Verdict, BDV_REFUTED) << where;
                }
                for (const TMove& m : outcome.Moves) EXPECT_EQ(ExactResistanceOf(*board, m, plies - 1), NoMate) << where << ": " << Name(*board, m);
                for (const TMoveText& m : outcome.Equivalent) EXPECT_EQ(ExactResistanceOf(*board, m.Move, plies - 1), NoMate) << where << ": " << m.Text;
            }
        }
    }
}

// The analysis searches with the heuristics the problem's solve left (passes with them, then the exact pass):
// its verdict, the refutations it names and those it reports on the way are those of the analysis without any.
TEST(BestDefenceAnalysis, TheHeuristicsOfTheSolveChangeNoVerdictNorRefutation)
{
    struct TCase {
        TLaterPosition Position;
        u32 Heur;
    };
    const TCase cases[] = {
        {{"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, {{"b2", "c3"}}}, SH_KEEPKINGONTHEEDGE},
        {{"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, {{"e6", "c7"}}}, SH_KEEPKINGONTHEEDGE | SH_DONTLOSEANYFIGURES},
        {{"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {{"h1", "h3"}}}, SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK},
        {{"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {{"a4", "a5"}}}, SH_SAVEQUEENROOK | SH_DONTLOSEANYFIGURES},
        {{"k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, {{"h3", "g4"}}}, SH_KEEPKINGONTHEEDGE | SH_DONTRECEDEBLACKKING},
        {{"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4, {{"e1", "d1"}}}, SH_KEEPKINGWITHINEXTEDGE | SH_SAVEQUEENROOK},
    };
    struct TRun {
        TBestDefenceOutcome Outcome;
        std::set<std::string> Named, Reported;
        u32 Shown = 0;
        int Prompts = 0;
    };
    auto run = [](const TLaterPosition& c, bool bAll, u32 heur) {
        TRun r;
        TDriverProblem problem;
        std::string error;
        EXPECT_TRUE(problem.SetUp(c.Fen, c.Moves, bAll, false, error)) << error;
        TChessboard* board = PlayFromStart(problem.Problem(), c.Played);
        if (!board) {
            ADD_FAILURE() << c.Fen;
            return r;
        }
        if (heur) StoreSolvingHeuristics(problem.Problem(), heur);
        else problem.Problem().bSpecialHeuristicsOff = 1;
        const TAnalysisHeuristicsPrompt prompt(problem.Problem(), true);
        TRefutations refutations;
        TRefutations::Current = &refutations;
        r.Outcome = RunBestDefenceAnalysis(problem.Problem(), *board, TBestDefenceRequest{bAll, false, &TRefutations::Collect});
        TRefutations::Current = nullptr;
        for (const TMove& m : r.Outcome.Moves) r.Named.insert(LongAlgebraic(m));
        for (const TMoveText& m : r.Outcome.Equivalent) r.Named.insert(LongAlgebraic(m.Move));
        r.Reported.insert(refutations.Texts.begin(), refutations.Texts.end());
        r.Shown = TAnalysisHeuristicsPrompt::Shown;
        r.Prompts = TAnalysisHeuristicsPrompt::Count;
        return r;
    };
    int searched = 0;
    for (const TCase& c : cases) {
        for (const bool bAll : {false, true}) {
            SCOPED_TRACE(std::string(c.Position.Fen) + " #" + std::to_string(c.Position.Moves) + (bAll ? " all" : ""));
            const TRun plain = run(c.Position, bAll, 0);
            const TRun with = run(c.Position, bAll, c.Heur);
            ASSERT_EQ(plain.Outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(plain.Outcome.Headline + plain.Outcome.Message);
            ASSERT_EQ(with.Outcome.End, TBestDefenceEnd::Presented) << WideToAnsi(with.Outcome.Headline + with.Outcome.Message);
            EXPECT_EQ(with.Outcome.Verdict, plain.Outcome.Verdict);
            EXPECT_EQ(with.Outcome.bSingle, plain.Outcome.bSingle);
            EXPECT_EQ(plain.Prompts, 0) << "a problem solved without heuristics gets no dialog";
            if (plain.Outcome.bSingle) continue;
            // The dialog was shown the heuristics of the solve before the search.
            EXPECT_EQ(with.Prompts, 1);
            EXPECT_EQ(with.Shown, c.Heur);
            ++searched;
            if (plain.Outcome.Verdict != BDV_REFUTED) continue;
            // Refuted: every refutation the analysis names or reports is one of those of the exact analysis, and
            // the all-solutions mode names them all.
            const TRun every = bAll ? plain : run(c.Position, true, 0);
            for (const std::string& m : with.Named) EXPECT_TRUE(every.Named.count(m)) << m << " refutes nothing";
            for (const std::string& t : with.Reported) EXPECT_TRUE(plain.Reported.count(t) || every.Reported.count(t)) << "reported " << t;
            if (bAll) {
                EXPECT_EQ(with.Named, plain.Named);
                EXPECT_EQ(with.Reported, plain.Reported);
            }
        }
    }
    EXPECT_GE(searched, 6);
}

// Cancel in the heuristics dialog before the analysis stops it: no verdict, nothing reported.
TEST(BestDefenceAnalysis, CancelInTheHeuristicsDialogStopsTheAnalysis)
{
    TDriverProblem problem;
    std::string error;
    ASSERT_TRUE(problem.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, true, false, error)) << error;
    TChessboard* board = PlayFromStart(problem.Problem(), {{"a4", "a5"}});
    ASSERT_NE(board, nullptr);
    StoreSolvingHeuristics(problem.Problem(), SH_SAVEQUEENROOK);
    const TAnalysisHeuristicsPrompt prompt(problem.Problem(), false);
    TRefutations refutations;
    TRefutations::Current = &refutations;
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, TBestDefenceRequest{true, false, &TRefutations::Collect});
    TRefutations::Current = nullptr;
    EXPECT_EQ(TAnalysisHeuristicsPrompt::Count, 1);
    EXPECT_EQ(outcome.End, TBestDefenceEnd::StoppedByUser) << WideToAnsi(outcome.Headline);
    EXPECT_EQ(outcome.Verdict, BDV_UNDECIDED);
    EXPECT_TRUE(outcome.Moves.empty());
    EXPECT_TRUE(refutations.Texts.empty());
    // The analysis ends with the state back to run; the user's stop stays for the report.
    EXPECT_FALSE(problem.Problem().SolveState.IsStopped());
    EXPECT_NE(problem.Problem().SolveState.StopRequested.load(), 0);
}

}  // namespace

namespace {

TEST(BestDefenceAnalysis, ReturnsToPositionsOfTheSearchLeaveNoVerdictOpen)
{
    // King and queen against king: after Kh5-h6, the only move, White needs five moves (the generated data
    // say so); lines that come back to positions of the search must not leave the verdict open.
    const TBestDefenceOutcome four = AnalyseFen("8/8/8/7k/8/6Q1/8/3K4 b - - 0 1", 4, true);
    ASSERT_EQ(four.End, TBestDefenceEnd::Presented) << WideToAnsi(four.Headline + four.Message);
    EXPECT_EQ(four.Verdict, BDV_REFUTED);
    EXPECT_EQ(WideToAnsi(four.Headline), "Mate in the requested stipulation was refuted with: Kh5-h6");
    const TBestDefenceOutcome five = AnalyseFen("8/8/8/7k/8/6Q1/8/3K4 b - - 0 1", 5, true);
    ASSERT_EQ(five.End, TBestDefenceEnd::Presented) << WideToAnsi(five.Headline + five.Message);
    EXPECT_EQ(five.Verdict, BDV_MATE);
    EXPECT_EQ(WideToAnsi(five.Headline), "The only reply (not a defence against mate) : Kh5-h6");
}

}  // namespace

namespace {

// The problem that the refutation hook stops at its first report.
TProblemContext* StopOnFirstReport = nullptr;
int ReportsBeforeStop = 0;
void StopAtFirstReport(u32 move, const char* text, u32 problemId, const wchar_t*)
{
    ListAsFoundSoFar(move, text, problemId);
    ++ReportsBeforeStop;
    if (StopOnFirstReport) StopOnFirstReport->SolveState.RequestStop();
}

}  // namespace

// A stop that comes while the defence search runs: whatever the analysis then shows is a fact. A refutation it
// names lets White no mate within the plies (by exhaustive play), a mate it claims is forced; a stop before any
// proved refutation shows no verdict. The stop comes at the search's first report of a reply, which may be a
// reply whose line only came back to a position of the search (no refutation proved).
TEST(BestDefenceAnalysis, AStopDuringTheSearchLeavesOnlyProvedVerdicts)
{
    struct TCase {
        const char* Fen;
        int Moves;
    };
    const TCase cases[] = {
        {"8/8/8/8/8/1k6/8/KQ6 b - - 0 1", 3},
        {"8/8/8/8/3k4/8/8/Q3K3 b - - 0 1", 3},
        {"8/8/8/7k/8/6Q1/6K1/8 b - - 0 1", 3},
        {"7k/8/5K2/8/8/8/8/6Q1 b - - 0 1", 2},
        {"8/8/8/8/8/2k5/8/R3K2R b KQ - 0 1", 3},
        {"k7/P7/K7/5p2/6B1/8/4p1P1/8 b - - 0 1", 3},
    };
    for (const bool bAll : {false, true})
        for (const TCase& c : cases) {
            SCOPED_TRACE(std::string(c.Fen) + " in " + std::to_string(c.Moves) + (bAll ? ", all solutions" : ""));
            TFenProblem problem;
            std::string error;
            ASSERT_TRUE(problem.SetUpBlackToMove(c.Fen, c.Moves, error)) << error;
            SetUpTemporaryRegisterForSolve(problem.Problem());
            problem.Problem().SolveState.BeginSolve();
            TBestDefenceRequest request;
            request.bAllSolutions = bAll;
            request.RefutationFound = &StopAtFirstReport;
            StopOnFirstReport = &problem.Problem();
            ReportsBeforeStop = 0;
            const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *problem.Problem().StartBoard, request);
            StopOnFirstReport = nullptr;
            ASSERT_NE(outcome.End, TBestDefenceEnd::Error) << WideToAnsi(outcome.Message);
            TFenProblem oracle;
            ASSERT_TRUE(oracle.SetUpBlackToMove(c.Fen, c.Moves, error)) << error;
            TChessboard& board = *oracle.Problem().StartBoard;
            const int plies = 2 * c.Moves - 1;
            if (outcome.End != TBestDefenceEnd::Presented) {
                EXPECT_EQ(outcome.Verdict, BDV_UNDECIDED);
                continue;
            }
            if (outcome.Verdict == BDV_REFUTED) {
                for (const TMove& m : outcome.Moves) EXPECT_EQ(ResistanceOf(board, m, plies), NoMate) << LongAlgebraic(m);
            } else if (outcome.Verdict == BDV_MATE) {
                EXPECT_TRUE(EveryReplyMated(board, plies + 1));
            }
        }
}

namespace {

// A stop before the analysis starts: the short mate searches that single out the one reply avoiding a fast
// mate may be cut by it, so no such reply is named; without the stop it is.
TEST(BestDefenceAnalysis, AStopNamesNoReplyByTheShortMateSearchesItCut)
{
    struct TCase {
        const char* Fen;
        const char* From;
        const char* To;
        const char* Headline;
    };
    const TCase cases[] = {
        {"k6n/1R6/2K5/8/8/5p2/8/n6b w - - 0 1", "c6", "c7", "The only reply that prevents fast mate: f3-f2"},
        {"5R2/2K5/1pP5/4k2p/3pp3/2p5/B4N1b/n1R1B2b w - - 0 1", "c1", "c3", "The only reply that prevents fast mate: Bh2-f4"},
        {"k4n2/2Q5/2K5/3B4/1q6/8/8/8 w - - 0 1", "d5", "g2", "The only reply that prevents fast mate: Qb4-b2"},
        {"1N3k2/1R1p1ppK/p1bN1Pp1/4n3/8/4B3/q6b/8 w - - 0 1", "e3", "h6", "The only reply that prevents fast mate: g7:h6"},
    };
    for (const TCase& c : cases) {
        for (const bool bStop : {false, true}) {
            SCOPED_TRACE(std::string(c.Fen) + (bStop ? ", stopped" : ""));
            TDriverProblem problem;
            std::string error;
            ASSERT_TRUE(problem.SetUp(c.Fen, 5, false, false, error)) << error;
            TChessboard* board = PlayFromStart(problem.Problem(), {{c.From, c.To}});
            ASSERT_NE(board, nullptr);
            if (bStop) problem.Problem().SolveState.RequestStop();
            const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, TBestDefenceRequest{});
            const std::string headline = WideToAnsi(outcome.Headline);
            if (!bStop) {
                EXPECT_EQ(outcome.End, TBestDefenceEnd::Presented);
                EXPECT_EQ(headline, c.Headline);
            } else {
                EXPECT_EQ(outcome.End, TBestDefenceEnd::StoppedByUser) << headline;
                EXPECT_TRUE(outcome.Moves.empty());
            }
        }
    }
}

}  // namespace

namespace {

TProblemContext* StopAtReportProblem = nullptr;
int StopAtReportNumber = 0;
int ReportsSeen = 0;
void StopAtTheNthReport(u32 move, const char* text, u32 problemId, const wchar_t*)
{
    ListAsFoundSoFar(move, text, problemId);
    if (++ReportsSeen == StopAtReportNumber && StopAtReportProblem) StopAtReportProblem->SolveState.RequestStop();
}

TBestDefenceOutcome AnalyseAllSolutionsStoppingAt(const char* fen, int moves, int stopAt)
{
    TFenProblem problem;
    std::string error;
    EXPECT_TRUE(problem.SetUpBlackToMove(fen, moves, error)) << error;
    SetUpTemporaryRegisterForSolve(problem.Problem());
    problem.Problem().SolveState.BeginSolve();
    TBestDefenceRequest request;
    request.bAllSolutions = true;
    request.RefutationFound = &StopAtTheNthReport;
    StopAtReportProblem = &problem.Problem();
    StopAtReportNumber = stopAt;
    ReportsSeen = 0;
    const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *problem.Problem().StartBoard, request);
    StopAtReportProblem = nullptr;
    return outcome;
}

// All refutations asked for, the analysis stopped after the defence search named the k-th one: a list shorter
// than the whole says in its headline that a stop cut it.
TEST(BestDefenceAnalysis, ARefutationListCutShortByAStopSaysSo)
{
    struct TCase {
        const char* Fen;
        int Moves;
    };
    const TCase cases[] = {
        {"r6k/Q7/5K2/8/8/8/8/8 b - - 0 1", 1},
        {"r6k/Q7/5K2/8/8/8/8/8 b - - 0 1", 2},
        {"6rk/1Q6/5K2/8/8/8/8/8 b - - 0 1", 2},
    };
    for (const TCase& c : cases) {
        const TBestDefenceOutcome whole = AnalyseAllSolutionsStoppingAt(c.Fen, c.Moves, 0);
        ASSERT_EQ(whole.End, TBestDefenceEnd::Presented);
        // The precalculated data's answer presents their first move alone: no list for a stop to cut.
        if (whole.GlobalLength != 0xFFFF) continue;
        ASSERT_GE(whole.Moves.size(), 2u) << c.Fen;
        EXPECT_EQ(WideToAnsi(whole.Headline).find("stopped"), std::string::npos);
        for (int k = 1; k < (int)whole.Moves.size(); ++k) {
            SCOPED_TRACE(std::string(c.Fen) + " in " + std::to_string(c.Moves) + ", stopped at report " + std::to_string(k));
            const TBestDefenceOutcome cut = AnalyseAllSolutionsStoppingAt(c.Fen, c.Moves, k);
            const std::string headline = WideToAnsi(cut.Headline);
            if (cut.End != TBestDefenceEnd::Presented) continue;
            EXPECT_EQ(cut.Verdict, BDV_REFUTED);
            if (cut.Moves.size() < whole.Moves.size()) {
                EXPECT_TRUE(cut.bStopped) << headline;
                EXPECT_NE(headline.find(" (stopped by user)"), std::string::npos) << headline;
            }
        }
    }
}

}  // namespace
namespace {

// A skip request that no node of the analysis serves makes the searches it meets leave early with "no mate":
// whatever the analysis then shows is still a fact (checked by exhaustive play), at every depth the skip may
// name, the analysed position's own (5 plies) included.
TEST(BestDefenceAnalysis, ASkipRequestLeavesOnlyProvedVerdicts)
{
    for (const TLaterPosition& c : LaterPositions()) {
        if (c.Played.size() != 1) continue;
        for (const bool bAll : {false, true})
            for (const u16 depth : {1, 3, 4, 5}) {
                SCOPED_TRACE(std::string(c.Fen) + (bAll ? ", all solutions" : "") + ", skip at depth " + std::to_string(depth));
                TDriverProblem problem;
                std::string error;
                ASSERT_TRUE(problem.SetUp(c.Fen, c.Moves, bAll, false, error)) << error;
                TChessboard* board = PlayFromStart(problem.Problem(), c.Played);
                ASSERT_NE(board, nullptr);
                const int plies = board->PliesLeft;
                problem.Problem().SolveState.RequestSkip(SS_ALL_THREADS, depth, 0);
                TBestDefenceRequest request;
                request.bAllSolutions = bAll;
                const TBestDefenceOutcome outcome = RunBestDefenceAnalysis(problem.Problem(), *board, request);
                ASSERT_NE(outcome.End, TBestDefenceEnd::Error) << WideToAnsi(outcome.Message);
                if (outcome.End != TBestDefenceEnd::Presented) continue;
                TDriverProblem oracle;
                ASSERT_TRUE(oracle.SetUp(c.Fen, c.Moves, bAll, false, error)) << error;
                TChessboard* position = PlayFromStart(oracle.Problem(), c.Played);
                ASSERT_NE(position, nullptr);
                const std::string headline = WideToAnsi(outcome.Headline);
                if (outcome.Verdict == BDV_REFUTED) {
                    for (const TMove& m : outcome.Moves) EXPECT_EQ(ResistanceOf(*position, m, plies), NoMate) << headline;
                } else if (outcome.Verdict == BDV_MATE) {
                    EXPECT_TRUE(EveryReplyMated(*position, plies + 1)) << headline;
                }
            }
    }
}

}  // namespace
