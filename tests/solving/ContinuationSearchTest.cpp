// The continuation search of a later position: it lists exactly the White moves that mate within the plies left
// (checked by plain exhaustive play), each under the smallest depth of the ladder at which it mates, quickest
// first; a stop never adds a move; and the texts it builds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "core/MoveText.h"
#include "core/SpecialHeuristicNames.h"
#include "platform/TextUtils.h"
#include "platform/Threads.h"
#include "search/probes/HeuristicHooks.h"
#include "search/boardtests/GlobalRegisterCoverage.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/searchstate/ProgressCallback.h"
#include "solving/analysis/GuiMateChecks.h"
#include "solving/analysis/ContinuationSearch.h"
#include "solving/results/SolveReportTexts.h"
#include "tests/solving/SolveTestSupport.h"

namespace {

// The depths the continuation analysis searches for a position with n plies left (White to move), without the
// depths that its register or its heuristics add.
DepthLadder LadderFor(u16 n)
{
    DepthLadder ladder{n};
    if (n > 1) ladder.insert(1);
    if (n >= 5) ladder.insert(3);
    if (n >= 7) ladder.insert(5);
    if (n > 9) ladder.insert(7);
    if (n > 11) ladder.insert(9);
    if (n > 13) ladder.insert(11);
    return ladder;
}

// Plays the moves (long algebraic, White first) in the ply stack of the start board; the last board made.
TChessboard* PlayFromStart(TProblemContext& problem, const std::vector<TMove>& moves)
{
    TChessboard* board = problem.StartBoard;
    for (const TMove& m : moves) {
        TChessboard* child = board->PlyStack->ChildSlot(board->PliesLeft);
        *child = *board;
        child->Parent = board;
        TMove move = m;
        const bool bMade = board->IsWhiteToMove() ? child->MakeWhiteMoveForGUI(&move) : child->MakeBlackMoveForGUI(&move) == 1;
        if (!bMade) return nullptr;
        board = child;
    }
    return board;
}

TMove ParseMove(const std::string& name)
{
    TMove m{Sq(name.c_str()), Sq(name.c_str() + 2), 0, 0};
    if (name.size() > 4) m.Promotion = (u8)(FigureCodeByLetter[(u8)std::toupper((unsigned char)name[4])] & FT_TYPE_MASK);
    return m;
}

// Black's legal replies on a board with Black to move.
std::vector<TMove> LegalBlackReplies(TChessboard& board)
{
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullBlackMoveList(board, moves);
    std::vector<TMove> legal;
    for (int i = 0; i < count; ++i) {
        TChessboard child = board;
        child.Parent = &board;
        if (child.PliesLeft == 0) child.PliesLeft = 2;
        TMove m = moves[i];
        if (child.MakeBlackMoveForGUIVariant(&m) != 0) legal.push_back(moves[i]);
    }
    return legal;
}

// For every legal White move of the board: the smallest depth of the ladder within which it mates by
// exhaustive play; moves that mate within none are left out. The board keeps its plies.
std::map<TMove, u16, TMoveOrder> ExactMateDepths(TChessboard& board, const DepthLadder& ladder)
{
    const u16 plies = board.PliesLeft;
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(board, moves);
    std::map<TMove, u16, TMoveOrder> depths;
    for (int i = 0; i < count; ++i) {
        for (const u16 d : ladder) {
            board.PliesLeft = d;
            TChessboard& child = *board.PlyStack->ChildSlot(d);
            child = board;
            child.Parent = &board;
            TMove m = moves[i];
            if (!child.MakeWhiteMoveForGUI(&m)) break;
            if (IsMatedByExhaustivePlay(child)) {
                depths[moves[i]] = d;
                break;
            }
        }
    }
    board.PliesLeft = plies;
    return depths;
}

// The moves ordered as the search lists them: by depth, then by from, to and promotion type.
std::vector<std::string> OrderedByDepth(const std::map<TMove, u16, TMoveOrder>& depths)
{
    std::vector<std::pair<u16, TMove>> order;
    for (const auto& [m, d] : depths) order.emplace_back(d, m);
    std::stable_sort(order.begin(), order.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<std::string> names;
    for (const auto& [d, m] : order) names.push_back(MoveName(m));
    return names;
}

std::vector<std::string> Names(const std::vector<TMove>& moves)
{
    std::vector<std::string> names;
    for (const TMove& m : moves) names.push_back(MoveName(m));
    return names;
}

// A later position of a problem prepared as the continuation analysis hands it to the search: searched by this
// thread alone, without special heuristics, with the board as its own search root.
struct TLaterPosition {
    TDriverProblem Driver;
    TChessboard* Board = nullptr;

    bool SetUp(const std::string& fen, int n, const std::vector<TMove>& played, bool all, std::string& error)
    {
        if (!Driver.SetUp(fen, n, all, true, error)) return false;
        TProblemContext& p = Driver.Problem();
        p.Threads = 1;
        p.MultithreadingLevels = 0;
        p.bSpecialHeuristicsOff = 1;
        p.ContinuationAnalysisActive = 1;
        Board = PlayFromStart(p, played);
        if (!Board) {
            error = "a move of the line was refused";
            return false;
        }
        Board->Heur = 0;
        Board->HeurParams = 0;
        Board->RootPliesLeft = Board->PliesLeft;
        return true;
    }

    struct TOutcome {
        bool Found = false;
        TSolveResult List;
        std::wstring Text;
    };

    TOutcome Run(const DepthLadder& ladder)
    {
        TOutcome out;
        out.List.Flag = 1;
        const u16 plies = Board->PliesLeft;
        FindContinuations(Driver.Problem(), *Board, Driver.Problem().StartBoard, ladder, false, Board->NodeFlags, out.Found,
                          out.List, out.Text);
        Board->PliesLeft = Board->RootPliesLeft = plies;
        return out;
    }
};

struct TCorpusCase {
    const char* fen;
    int n;
    const char* key;
    int replies;  // how many of Black's legal replies to the key are analysed (all when 0)
};

// Direct mates of the corpus with their keys; after the key and a Black reply, White mates within 2n - 3 plies.
const TCorpusCase CorpusCases[] = {
    {"8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, "h1h3", 0},
    {"5Q2/8/2P1pP2/4k3/4P3/8/4N3/R3K2R w KQ - 0 1", 3, "f8e7", 0},
    {"4Q3/8/8/3pP3/3p1BN1/4p2P/6k1/4K2R w K - 0 1", 3, "e8c6", 0},
    {"k3n3/P7/K1p1N3/8/8/2p5/1P6/8 w - - 0 1", 3, "b2c3", 0},
    {"5k2/7R/8/Pn6/8/8/8/R3K3 w Q - 0 1", 4, "e1c1", 4},
    {"2n1k2r/R2R2p1/2P1K2p/8/8/8/8/8 w k - 0 1", 4, "d7d8", 3},
};

// Every continuation after a key and a reply, in the all-solutions mode: exactly the moves that mate within the
// plies left, each under its smallest ladder depth, quickest first; the text groups them by depth.
TEST(ContinuationSearch, AllSolutionsListsExactlyTheMatingMovesAtTheirSmallestDepth)
{
    for (const TCorpusCase& c : CorpusCases) {
        std::string error;
        TLaterPosition probe;
        ASSERT_TRUE(probe.SetUp(c.fen, c.n, {ParseMove(c.key)}, true, error)) << c.fen << ": " << error;
        std::vector<TMove> replies = LegalBlackReplies(*probe.Board);
        ASSERT_FALSE(replies.empty()) << c.fen;
        if (c.replies > 0 && replies.size() > (size_t)c.replies) replies.resize(c.replies);
        for (const TMove& reply : replies) {
            TLaterPosition later;
            ASSERT_TRUE(later.SetUp(c.fen, c.n, {ParseMove(c.key), reply}, true, error)) << c.fen << ": " << error;
            const u16 plies = later.Board->PliesLeft;
            ASSERT_EQ(plies, 2 * c.n - 3);
            const DepthLadder ladder = LadderFor(plies);
            const auto expected = ExactMateDepths(*later.Board, ladder);
            const auto out = later.Run(ladder);
            const std::string where = std::string(c.fen) + " after " + c.key + " " + MoveName(reply);
            EXPECT_EQ(Names(out.List.KeyMoves), OrderedByDepth(expected)) << where;
            EXPECT_EQ(out.Found, !expected.empty()) << where;
            EXPECT_FALSE(expected.empty()) << where << ": the key forces mate, so some continuation mates";

            // The text: one group per depth (in any order within it), each but the last labelled with its length.
            std::map<u16, std::vector<std::wstring>> groups;
            TChessboard copy = *later.Board;
            for (const auto& [m, d] : expected) {
                copy.PliesLeft = d;
                groups[d].push_back(FormatKeyMovesText(copy, {m}, nullptr));
            }
            std::wstring rest = out.Text;
            for (auto it = groups.begin(); it != groups.end(); ++it) {
                const bool last = std::next(it) == groups.end();
                const size_t bar = rest.find(L" | ");
                std::wstring group = last ? rest : rest.substr(0, bar == std::wstring::npos ? rest.size() : bar);
                if (!last) {
                    ASSERT_NE(bar, std::wstring::npos) << where;
                    const std::wstring label = L" (#" + std::to_wstring(it->first / 2 + 1) + L") ";
                    ASSERT_GE(group.size(), label.size()) << where;
                    EXPECT_EQ(group.substr(group.size() - label.size()), label) << where;
                    group.resize(group.size() - label.size());
                    rest = rest.substr(bar + 3);
                }
                std::vector<std::wstring> texts;
                for (size_t at = 0;;) {
                    const size_t comma = group.find(L", ", at);
                    texts.push_back(group.substr(at, comma == std::wstring::npos ? std::wstring::npos : comma - at));
                    if (comma == std::wstring::npos) break;
                    at = comma + 2;
                }
                std::sort(texts.begin(), texts.end());
                std::sort(it->second.begin(), it->second.end());
                EXPECT_EQ(texts, it->second) << where;
            }
        }
    }
}

// In the normal mode one continuation is enough: the first depth that yields a move ends the search, so the
// one move listed mates within the smallest depth at which any move mates.
TEST(ContinuationSearch, NormalModeListsOneMoveOfTheSmallestMatingDepth)
{
    for (const TCorpusCase& c : CorpusCases) {
        std::string error;
        TLaterPosition probe;
        ASSERT_TRUE(probe.SetUp(c.fen, c.n, {ParseMove(c.key)}, false, error)) << c.fen << ": " << error;
        std::vector<TMove> replies = LegalBlackReplies(*probe.Board);
        if (c.replies > 0 && replies.size() > (size_t)c.replies) replies.resize(c.replies);
        for (const TMove& reply : replies) {
            TLaterPosition later;
            ASSERT_TRUE(later.SetUp(c.fen, c.n, {ParseMove(c.key), reply}, false, error)) << c.fen << ": " << error;
            const DepthLadder ladder = LadderFor(later.Board->PliesLeft);
            const auto expected = ExactMateDepths(*later.Board, ladder);
            const auto out = later.Run(ladder);
            const std::string where = std::string(c.fen) + " after " + c.key + " " + MoveName(reply);
            ASSERT_FALSE(expected.empty()) << where;
            u16 smallest = 65535;
            for (const auto& [m, d] : expected) smallest = std::min(smallest, d);
            ASSERT_EQ(out.List.KeyMoves.size(), 1u) << where;
            EXPECT_TRUE(out.Found) << where;
            const TMove m = out.List.KeyMoves[0];
            const auto it = expected.find(m);
            ASSERT_NE(it, expected.end()) << where << ": " << MoveName(m) << " does not mate";
            EXPECT_EQ(it->second, smallest) << where << ": " << MoveName(m);
            TChessboard copy = *later.Board;
            copy.PliesLeft = smallest;
            EXPECT_EQ(out.Text, FormatKeyMovesText(copy, {m}, nullptr)) << where;
        }
    }
}

// A position without a mate within its plies: nothing is found, nothing listed, no text.
TEST(ContinuationSearch, NoMateWithinThePliesFindsNothing)
{
    // The corpus problem without a solution: White cannot mate in three.
    for (const bool all : {false, true}) {
        TLaterPosition later;
        std::string error;
        ASSERT_TRUE(later.SetUp("k7/P7/K7/5p2/8/7B/4p1P1/8 w - - 0 1", 3, {}, all, error)) << error;
        const auto out = later.Run(LadderFor(5));
        EXPECT_FALSE(out.Found);
        EXPECT_TRUE(out.List.KeyMoves.empty());
        EXPECT_TRUE(out.Text.empty());
    }
}

// A stop requested before the search: no depth runs, so no move is found.
TEST(ContinuationSearch, AStopBeforeTheSearchFindsNothing)
{
    TLaterPosition later;
    std::string error;
    ASSERT_TRUE(later.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {}, true, error)) << error;
    later.Driver.Problem().SolveState.RequestStop();
    const auto out = later.Run(LadderFor(5));
    EXPECT_FALSE(out.Found);
    EXPECT_TRUE(out.List.KeyMoves.empty());
    EXPECT_TRUE(out.Text.empty());
}

// A pause holds the search between its depths: resumed, it searches as if never paused; stopped while paused, it
// finds nothing.
TEST(ContinuationSearch, APauseHoldsUntilResumedOrStopped)
{
    for (const bool resume : {true, false}) {
        TLaterPosition later;
        std::string error;
        ASSERT_TRUE(later.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 3, {}, true, error)) << error;
        TSolveState& state = later.Driver.Problem().SolveState;
        ASSERT_TRUE(state.Pause(SS_ALL_THREADS));
        std::thread user([&] {
            SleepMilliseconds(150);
            if (resume) state.Resume();
            else state.RequestStop();
        });
        const auto out = later.Run(LadderFor(5));
        user.join();
        if (resume) {
            const auto exact = ExactMateDepths(*later.Board, LadderFor(5));
            EXPECT_EQ(Names(out.List.KeyMoves), OrderedByDepth(exact));
            EXPECT_TRUE(out.Found);
        } else {
            EXPECT_FALSE(out.Found);
            EXPECT_TRUE(out.List.KeyMoves.empty());
            EXPECT_TRUE(out.Text.empty());
        }
    }
}

// The progress of a ladder whose only depth above the short ones is the full depth: one unit for the full depth's
// passes (no heuristic to relax) and one for the pass without heuristics; the percentage is held until the full
// depth runs.
TEST(ContinuationSearch, ProgressUnitsOfTheFullDepth)
{
    TLaterPosition later;
    std::string error;
    ASSERT_TRUE(later.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 5, {}, true, error)) << error;
    TProblemContext& p = later.Driver.Problem();
    p.ProgressUnitTotal = 0x8000;
    p.ContinuationAnalysisPhase = 1;
    const bool finalPass = later.Board->PlyStack->SearchState.Data.FinalPassFlag != 0;
    const auto out = later.Run(LadderFor(9));
    EXPECT_TRUE(out.Found);
    EXPECT_EQ(p.ProgressUnitTotal, 1u + (finalPass ? 1u : 0u));
    EXPECT_EQ(p.ContinuationAnalysisPhase, 0);
}

TProblemContext* StopTarget = nullptr;
int StopAfterCalls = 0;
int ProgressCalls = 0;

void StopAfterSomeProgress(const TChessboard*, unsigned long long)
{
    if (++ProgressCalls == StopAfterCalls && StopTarget) StopTarget->SolveState.RequestStop();
}

// A stop that comes while a depth is searched: whatever is listed was proved to mate (by exhaustive play) within
// the depth under which it is listed; nothing found after the stop is reported, and found tells the truth.
TEST(ContinuationSearch, AStopDuringTheSearchListsOnlyProvedMates)
{
    const TCorpusCase& c = CorpusCases[4];
    for (const int calls : {1, 2, 5, 12, 40}) {
        TLaterPosition later;
        std::string error;
        ASSERT_TRUE(later.SetUp(c.fen, c.n, {ParseMove(c.key)}, true, error)) << error;
        std::vector<TMove> replies = LegalBlackReplies(*later.Board);
        ASSERT_FALSE(replies.empty());
        ASSERT_TRUE(later.SetUp(c.fen, c.n, {ParseMove(c.key), replies[0]}, true, error)) << error;
        const DepthLadder ladder = LadderFor(later.Board->PliesLeft);
        const auto exact = ExactMateDepths(*later.Board, ladder);

        StopTarget = &later.Driver.Problem();
        StopAfterCalls = calls;
        ProgressCalls = 0;
        const TProgressCallback saved = ProgressCallback.exchange(&StopAfterSomeProgress);
        const auto out = later.Run(ladder);
        ProgressCallback.store(saved);
        StopTarget = nullptr;

        EXPECT_EQ(out.Found, !out.List.KeyMoves.empty()) << calls;
        for (const TMove& m : out.List.KeyMoves) {
            const auto it = exact.find(m);
            EXPECT_NE(it, exact.end()) << calls << ": " << MoveName(m) << " listed without a mate";
        }
        ASSERT_GE(ProgressCalls, calls) << "the stop came during the search";
        EXPECT_TRUE(later.Driver.Problem().SolveState.IsStopped());
        EXPECT_LE(out.List.KeyMoves.size(), exact.size()) << calls;
    }
}

// A depth whose search leaves moves undecided (its heuristic pass decides none and the final pass is not run at
// the depths below the full one) has found nothing: the search goes on to the depths that decide.
TEST(ContinuationSearch, UndecidedDepthIsNoFind)
{
    // Mate in three (5 plies) analysed with 7 plies left: the depths 1 and 3 find no mate.
    TLaterPosition later;
    std::string error;
    ASSERT_TRUE(later.SetUp("8/8/8/8/R7/2k5/8/4K2R w K - 0 1", 4, {}, false, error)) << error;
    // Zugzwang without a first-move map holds every first move back in the heuristic pass.
    later.Board->Heur = SH_ZUGZWANG;
    later.Board->HeurParams = ComputeHeurParams(*later.Board);
    const DepthLadder ladder = LadderFor(7);
    const auto exact = ExactMateDepths(*later.Board, ladder);
    ASSERT_FALSE(exact.empty());
    const auto out = later.Run(ladder);
    ASSERT_EQ(out.List.KeyMoves.size(), 1u);
    EXPECT_TRUE(out.Found);
    EXPECT_NE(exact.find(out.List.KeyMoves[0]), exact.end()) << MoveName(out.List.KeyMoves[0]);
}

// The text helpers: marks cut, a move's text moved between depths, groups joined with and without labels.
TEST(ContinuationSearch, TextHelpers)
{
    const struct {
        const wchar_t* text;
        const wchar_t* stripped;
    } strips[] = {
        {L"Qh5+", L"Qh5"},       {L"Qh5x model mate", L"Qh5"}, {L"Rh1x", L"Rh1"}, {L"Bb2=", L"Bb2"},
        {L"Qa1:a8+", L"Qa1:a8"}, {L"e7-e8Q", L"e7-e8Q"},       {L"", L""},        {L"Kc2++", L"Kc2"},
    };
    for (const auto& s : strips) EXPECT_EQ(StripMoveMark(s.text), s.stripped) << s.text;

    TDepthTexts texts{{3, {L"Ra1-a2", L"Rh3-h2+"}}, {5, {L"Ra4-a8x", L"Rh3-c3"}}, {9, {L"Kf2-e3"}}};
    EXPECT_EQ(JoinContinuationTexts(texts, false), L"Ra1-a2, Rh3-h2+ (#2)  | Ra4-a8x, Rh3-c3 (#3)  | Kf2-e3");
    EXPECT_EQ(JoinContinuationTexts(texts, true), L"Ra1-a2, Rh3-h2+ | Ra4-a8x, Rh3-c3 | Kf2-e3");

    // A move found again at a smaller depth leaves its earlier depth; the text matches without its mark.
    RemoveMoveTextAtDepth(texts, L"Ra4-a8", 5);
    RemoveMoveTextAtDepth(texts, L"Rh3-c3", 7);   // no entry at 7: nothing
    RemoveMoveTextAtDepth(texts, L"Qd1-d8", 9);   // not in the list: nothing
    EXPECT_EQ(texts[5], std::vector<std::wstring>{L"Rh3-c3"});
    EXPECT_EQ(texts[9], std::vector<std::wstring>{L"Kf2-e3"});
    // An emptied group still names its depth in the label of the group after it.
    RemoveMoveTextAtDepth(texts, L"Rh3-c3+", 5);
    EXPECT_TRUE(texts[5].empty());
    EXPECT_EQ(JoinContinuationTexts(texts, false), L"Ra1-a2, Rh3-h2+ (#3)  | Kf2-e3");
    EXPECT_TRUE(texts.count(7) == 0);
    EXPECT_EQ(JoinContinuationTexts({}, false), L"");

    // The same in every language: the marks and labels are the program's own.
    const int saved = LanguageId;
    for (const int language : {0, 1, 2}) {
        LanguageId = language;
        EXPECT_EQ(JoinContinuationTexts({{1, {L"Qh5x"}}, {3, {L"Qd1+"}}}, false), L"Qh5x (#1)  | Qd1+") << language;
    }
    LanguageId = saved;
}

// The list rebuilt from the depths: quickest first, within a depth by from, to and promotion type, each once.
TEST(ContinuationSearch, FoundMovesSortedByDepthThenMove)
{
    TMoveDepthMap depths;
    depths[TMove{Sq("h7"), Sq("h8"), 12, 3}] = 5;
    depths[TMove{Sq("h7"), Sq("h8"), 16, 0}] = 3;
    depths[TMove{Sq("a1"), Sq("a8"), 0, 9}] = 5;
    depths[TMove{Sq("b2"), Sq("b3"), 0, 0}] = 9;
    depths[TMove{Sq("a1"), Sq("h1"), 0, 0}] = 3;
    depths[TMove{Sq("a1"), Sq("a8"), 0, 0}] = 1;  // the same move as a1a8 above: its depth is replaced
    TSolveResult list;
    list.Flag = 1;
    list.KeyMoves.push_back(TMove{Sq("c1"), Sq("c2"), 0, 0});  // rebuilt: what the list held goes
    SortFoundMovesByDepth(list, depths);
    EXPECT_EQ(Names(list.KeyMoves), (std::vector<std::string>{"a1a8", "a1h1", "h7h8n", "h7h8q", "b2b3"}));
}

// The register pass: after a solve of the problem has filled the temporary register, the moves it proves come
// without a search, under the depths 11 and 13 (never less), and each is a real mate within its depth.
// The precalculated data stay out of these tests (only the temporary register's facts are to prove a move), so
// that what the register proves does not depend on which tables another search has loaded.
struct TRegisterScenario {
    static constexpr const char* Fen = "8/8/8/8/R7/2k5/8/4K2R w - - 0 1";
    TRegisterScenario() { GlobalRegisterCoverageSuppressed = true; }
    ~TRegisterScenario() { GlobalRegisterCoverageSuppressed = false; }
    TLaterPosition Later;
    std::vector<TMove> At11, At13;  // what the register proves within 11 plies, and the others within 13

    bool SetUp(std::string& error, bool bSecondDepth = false)
    {
        if (!Later.SetUp(Fen, 8, {}, true, error)) return false;
        TProblemContext& p = Later.Driver.Problem();
        p.ContinuationAnalysisActive = 0;
        Later.Driver.Solve(false, false, false);
        p.ContinuationAnalysisActive = 1;
        Later.Board = PlayFromStart(p, {ParseMove("h1h3"), ParseMove("c3c2")});
        if (!Later.Board) return false;
        Later.Board->Heur = 0;
        Later.Board->HeurParams = 0;
        Later.Board->RootPliesLeft = Later.Board->PliesLeft;
        At11 = Listed(11);
        if (bSecondDepth) {
            // One more move whose replies the register knows mated only within 11 plies (a true fact: every
            // move of this position mates within 7 moves); the register then proves it within 13 alone.
            TChessboard& b = *Later.Board;
            TMove moves[MaxMovesPerPosition];
            const u8 count = GenerateFullWhiteMoveList(b, moves);
            for (int i = 0; i < count && Extra.From == Extra.To; ++i) {
                if (std::any_of(At11.begin(), At11.end(), [&](const TMove& x) { return IsSameMove(x, moves[i]); })) continue;
                TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
                child = b;
                child.Parent = &b;
                TMove m = moves[i];
                if (!child.MakeWhiteMoveForGUI(&m)) continue;
                Extra = moves[i];
                for (const TMove& r : LegalBlackReplies(child)) {
                    TChessboard& after = *child.PlyStack->ChildSlot(child.PliesLeft);
                    after = child;
                    after.Parent = &child;
                    TMove reply = r;
                    if (after.MakeBlackMoveForGUI(&reply) != 1) continue;
                    p.TemporaryRegister->InsertEntry(11, after, true);
                }
            }
        }
        for (const TMove& m : Listed(13))
            if (std::none_of(At11.begin(), At11.end(), [&](const TMove& x) { return IsSameMove(x, m); })) At13.push_back(m);
        Later.Board->PliesLeft = Later.Board->RootPliesLeft = 13;
        return true;
    }

    std::vector<TMove> Listed(u16 d)
    {
        Later.Board->PliesLeft = Later.Board->RootPliesLeft = d;
        std::vector<TMove> listed;
        u8 count = 0;
        ListWhiteMovesWithKnownMate(*Later.Board, &listed, &count);
        return listed;
    }

    TMove Extra{0, 0, 0, 0};

    // The analysis adds the quickest mate the register knows (11 plies here) to the ladder of 13 plies.
    static DepthLadder Ladder()
    {
        DepthLadder ladder = LadderFor(13);
        ladder.insert(11);
        return ladder;
    }

    // "Rh3-h8" and its mark as the register pass writes it.
    std::wstring RegisterText(const TMove& m) const
    {
        TChessboard copy = *Later.Board;
        copy.PliesLeft = 11;
        return FormatKeyMovesText(copy, {m}, nullptr);
    }
};

std::vector<std::string> SortedNames(std::vector<TMove> moves)
{
    std::sort(moves.begin(), moves.end(), TMoveOrder{});
    return Names(moves);
}

std::vector<std::string> ExactKeys(const TChessboard& board, int n)
{
    TDriverProblem reference;
    std::string error;
    EXPECT_TRUE(reference.SetUp(FieldsText(board) + " - - 0 1", n, true, true, error)) << error;
    reference.Problem().bSpecialHeuristicsOff = 1;
    reference.Solve();
    return reference.KeyNames();
}

int ProgressCount = 0;
void CountProgress(const TChessboard*, unsigned long long) { ++ProgressCount; }

std::vector<TMove> Reported;
TProblemContext* ReportTarget = nullptr;
size_t StopAfterReports = 0;
void RecordReport(u32 move, const char* text, u32, const wchar_t*)
{
    TMove m;
    std::memcpy(&m, &move, sizeof m);
    ASSERT_NE(text, nullptr);
    EXPECT_EQ(std::string(text).find_first_of("+x="), std::string::npos) << text << ": a report names the plain move";
    Reported.push_back(m);
    if (Reported.size() == StopAfterReports && ReportTarget) ReportTarget->SolveState.RequestStop();
}

TEST(ContinuationSearch, RegisterPassAnswersWithoutSearch)
{
    TRegisterScenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.SetUp(error)) << error;
    ASSERT_FALSE(scenario.At11.empty()) << "the solve has left proofs in the register";
    const std::vector<std::string> keys6 = ExactKeys(*scenario.Later.Board, 6);
    const std::vector<std::string> keys7 = ExactKeys(*scenario.Later.Board, 7);
    for (const TMove& m : scenario.At11)
        EXPECT_TRUE(std::binary_search(keys6.begin(), keys6.end(), MoveName(m))) << MoveName(m) << " does not mate in 6";
    for (const TMove& m : scenario.At13)
        EXPECT_TRUE(std::binary_search(keys7.begin(), keys7.end(), MoveName(m))) << MoveName(m) << " does not mate in 7";

    // The normal mode: the register's first depth (11) answers, and nothing is searched.
    TProblemContext& p = scenario.Later.Driver.Problem();
    p.SolvingMode = SMF_SINGLESOLUTION;
    ProgressCount = 0;
    const TProgressCallback saved = ProgressCallback.exchange(&CountProgress);
    const auto out = scenario.Later.Run(TRegisterScenario::Ladder());
    ProgressCallback.store(saved);
    EXPECT_EQ(ProgressCount, 0) << "no search ran";
    EXPECT_TRUE(out.Found);
    EXPECT_EQ(Names(out.List.KeyMoves), SortedNames(scenario.At11));
    std::wstring expected;
    for (const TMove& m : scenario.At11) expected += (expected.empty() ? L"" : L", ") + scenario.RegisterText(m);
    EXPECT_EQ(out.Text, expected);
}

// In the all-solutions mode every register move is reported at once; stopped after the register pass, the text
// carries its groups with their "or less" labels in the user's language.
TEST(ContinuationSearch, RegisterPassTextsInEveryLanguage)
{
    TRegisterScenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.SetUp(error, true)) << error;
    ASSERT_FALSE(scenario.At11.empty());
    ASSERT_FALSE(scenario.At13.empty()) << "the register proves some moves only within 13 plies";
    const std::vector<std::string> keys7 = ExactKeys(*scenario.Later.Board, 7);
    for (const TMove& m : scenario.At13)
        EXPECT_TRUE(std::binary_search(keys7.begin(), keys7.end(), MoveName(m))) << MoveName(m) << " does not mate in 7";
    TProblemContext& p = scenario.Later.Driver.Problem();
    p.SolvingMode = SMF_ALLSOLUTIONS;
    p.SolutionFoundCallback = &RecordReport;
    const int savedLanguage = LanguageId;
    const wchar_t* tails[] = {L" lub mniej) ", L" or less) ", L" \u0430\u0431\u043e \u043c\u0435\u043d\u0448) "};
    for (const int language : {0, 1, 2}) {
        LanguageId = language;
        Reported.clear();
        ReportTarget = &p;
        StopAfterReports = scenario.At11.size() + scenario.At13.size();
        p.SolveState.BeginSolve();
        const auto out = scenario.Later.Run(TRegisterScenario::Ladder());
        ReportTarget = nullptr;
        std::wstring expected;
        for (const TMove& m : scenario.At11) expected += (expected.empty() ? L"" : L", ") + scenario.RegisterText(m);
        expected += std::wstring(L" (#6") + tails[language] + L" | ";
        for (size_t i = 0; i < scenario.At13.size(); ++i) expected += (i ? L", " : L"") + scenario.RegisterText(scenario.At13[i]);
        EXPECT_EQ(out.Text, expected) << language;
        std::vector<TMove> all = scenario.At11;
        all.insert(all.end(), scenario.At13.begin(), scenario.At13.end());
        EXPECT_EQ(Names(Reported), Names(all)) << language;
        // Quickest first, within a depth by move.
        std::vector<std::string> order = SortedNames(scenario.At11);
        const std::vector<std::string> later = SortedNames(scenario.At13);
        order.insert(order.end(), later.begin(), later.end());
        EXPECT_EQ(Names(out.List.KeyMoves), order) << language;
    }
    LanguageId = savedLanguage;
    p.SolutionFoundCallback = nullptr;
}

// Run to its end, the all-solutions search moves each register move to the smallest depth at which the search
// proves it: the list is that of a search without any register knowledge, and the text carries no labels.
TEST(ContinuationSearch, RegisterMovesMoveToTheirSmallestSearchedDepth)
{
    TRegisterScenario scenario;
    std::string error;
    ASSERT_TRUE(scenario.SetUp(error)) << error;
    ASSERT_FALSE(scenario.At11.empty());
    scenario.Later.Driver.Problem().SolvingMode = SMF_ALLSOLUTIONS;
    const auto out = scenario.Later.Run(TRegisterScenario::Ladder());

    TLaterPosition fresh;
    ASSERT_TRUE(fresh.SetUp(TRegisterScenario::Fen, 8, {ParseMove("h1h3"), ParseMove("c3c2")}, true, error)) << error;
    const auto searched = fresh.Run(TRegisterScenario::Ladder());
    EXPECT_EQ(Names(out.List.KeyMoves), Names(searched.List.KeyMoves));
    EXPECT_EQ(out.Text.find(L"(#"), std::wstring::npos) << "labels only when the register found nothing";
    std::vector<std::string> names = Names(out.List.KeyMoves);
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, ExactKeys(*scenario.Later.Board, 7));
}

}  // namespace
