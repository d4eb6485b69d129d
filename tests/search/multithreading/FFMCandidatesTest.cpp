// The candidate lists of the forced-mate passes: every generator, reply-filter form, root builder and
// appender on seeded and crafted positions (many queens, promotions, White in check) lists only legal
// moves (the reply-filter forms, which only count, excepted), none twice (but a safe bishop move at levels
// 1 and 2), within 255 entries and without touching the board; the appenders keep the entries they are
// given and stop at a full list; the levels' own rules (checks only at level 0, in the checking-move order
// in check, the threat appender raised by the repetition flag, levels 10 to 12 as 9); the threat tests;
// the root's kept move.
#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "bench/Perft.h"
#include "search/forcedmaterequest/FFMRootCandidates.h"
#include "search/probes/FindForcedMateBoardHelpers.h"
#include "search/probes/CandidateThreatTests.h"
#include "search/probes/FFMCandidateAppenders.h"
#include "search/probes/FFMCandidateGenerators.h"
#include "search/probes/ThreatCandidateAppenders.h"
#include "search/probes/FindForcedMateSliderHelpers.h"
#include "search/shortsearches/PassProbes.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/PositionSampler.h"

namespace {

constexpr int Capacity = 255;
constexpr int GuardEntries = 16;

// A candidate array of 255 entries and a guard behind it, every entry a distinct move that no position
// can make (from and to the same square).
struct TCandidateBuffer {
    TMove Moves[Capacity + GuardEntries];
    TCandidateBuffer()
    {
        for (int i = 0; i < Capacity + GuardEntries; ++i) Moves[i] = Filler(i);
    }
    static TMove Filler(int i) { return {(u8)(i % 64), (u8)(i % 64), (u8)(i / 64), 0x5A}; }
    bool KeepsFiller(int from, int to) const
    {
        for (int i = from; i < to; ++i) {
            const TMove f = Filler(i);
            if (std::memcmp(&Moves[i], &f, sizeof f) != 0) return false;
        }
        return true;
    }
};

bool Same(const TMove& a, const TMove& b) { return a.From == b.From && a.To == b.To && a.PromotionType() == b.PromotionType(); }

bool Contains(const std::vector<TMove>& moves, const TMove& m)
{
    for (const TMove& x : moves)
        if (Same(x, m)) return true;
    return false;
}

std::vector<TMove> Listed(const TMove* list, int from, int to) { return std::vector<TMove>(list + from, list + to); }

// A move of the listing onto its target square (the captures onto a square are listed as it gives them,
// pseudo-legal: every list they join makes its moves before trying them).
bool IsListedOntoItsSquare(const TChessboard& board, const TMove& m)
{
    TMove onto[64];
    const u8 n = board.FigureFieldsValid ? board.ListWhiteMovesToFieldVariant(onto, m.To) : board.ListWhiteMovesToField(onto, m.To);
    for (int i = 0; i < n; ++i)
        if (Same(onto[i], m)) return true;
    return false;
}

// Entries [from, count) are legal moves of the board, or moves the listing onto a square gives, and no move
// stands twice in [0, count); with `bishopAgain` a white bishop's move may (the safe-bishop step of levels 1
// and 2 does not compare). Without `legalOnly` the entries are not checked at all: the reply filters' lists
// only count.
void ExpectLegalAndUnique(TChessboard& board, const TMove* list, int from, int count, const std::string& what,
                          bool bishopAgain = false, bool legalOnly = true)
{
    const std::vector<TMove> legal = ListLegalMoves(board);
    for (int i = from; i < count && legalOnly; ++i)
        EXPECT_TRUE(Contains(legal, list[i]) || IsListedOntoItsSquare(board, list[i]))
            << what << ": " << MoveName(list[i]) << " is not legal";
    for (int i = 0; i < count; ++i)
        for (int j = i + 1; j < count; ++j)
            if (!(bishopAgain && board.Fields[list[i].From] == WBISHOP))
                EXPECT_FALSE(Same(list[i], list[j])) << what << ": " << MoveName(list[i]) << " twice";
}

// White's legal moves that give check.
std::vector<TMove> LegalChecks(TChessboard& board)
{
    std::vector<TMove> checks;
    for (const TMove& m : ListLegalMoves(board)) {
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        if (MakeMoveAsChess(board, child, m) && child.BlackKingChecker >= 0) checks.push_back(m);
    }
    return checks;
}

using TListBuilder = std::function<u8(TChessboard&, TMove*)>;

struct TNamedBuilder {
    std::string Name;
    TListBuilder Build;
};

template <int L>
void AddLevel(std::vector<TNamedBuilder>& out)
{
    const std::string l = std::to_string(L);
    if constexpr (L == 0) {
        out.push_back({"level 0", [](TChessboard& b, TMove* m) { return GenerateFFMCandidates<0, false>(b, m, false); }});
        out.push_back({"root 0", [](TChessboard& b, TMove* m) {
                           const TMove kept = ListLegalMoves(b).back();
                           return GenerateFFMRootCandidates<0, false>(b, m, &kept, false);
                       }});
    } else {
        for (bool flag : {false, true}) {
            const std::string f = flag ? " flag" : "";
            out.push_back({"level " + l + " yes" + f, [flag](TChessboard& b, TMove* m) { return GenerateFFMCandidates<L, true>(b, m, flag); }});
            out.push_back({"level " + l + " no" + f, [flag](TChessboard& b, TMove* m) { return GenerateFFMCandidates<L, false>(b, m, flag); }});
            out.push_back({"reply filter " + l + " yes" + f,
                           [flag](TChessboard& b, TMove* m) { return GenerateFFMCandidatesForReplyFilter<L, true>(b, m, flag); }});
            out.push_back({"reply filter " + l + " no" + f,
                           [flag](TChessboard& b, TMove* m) { return GenerateFFMCandidatesForReplyFilter<L, false>(b, m, flag); }});
            out.push_back({"root " + l + " yes" + f, [flag](TChessboard& b, TMove* m) {
                               const TMove kept = ListLegalMoves(b).front();
                               return GenerateFFMRootCandidates<L, true>(b, m, &kept, flag);
                           }});
            out.push_back({"root " + l + " no" + f, [flag](TChessboard& b, TMove* m) {
                               const TMove kept = ListLegalMoves(b).back();
                               return GenerateFFMRootCandidates<L, false>(b, m, &kept, flag);
                           }});
        }
    }
}

std::vector<TNamedBuilder> AllListBuilders()
{
    std::vector<TNamedBuilder> out;
    AddLevel<0>(out);
    AddLevel<1>(out);
    AddLevel<2>(out);
    AddLevel<3>(out);
    AddLevel<4>(out);
    AddLevel<5>(out);
    AddLevel<6>(out);
    AddLevel<7>(out);
    AddLevel<8>(out);
    AddLevel<9>(out);
    return out;
}

using TAppender = std::function<u8(TChessboard&, u8, TMove*)>;

// What an appender does with checks: the threat members list every legal check, the small appenders
// never list one.
enum class TChecks { AllListed, NoneListed, Either };

struct TNamedAppender {
    const char* Name;
    TAppender Append;
    TChecks Checks;
};

const std::vector<TNamedAppender>& AllAppenders()
{
    static const std::vector<TNamedAppender> appenders = {
        {"threat yes", AppendFFMThreatCandidates<true>, TChecks::AllListed},
        {"threat no", AppendFFMThreatCandidates<false>, TChecks::AllListed},
        {"threat 4 yes", AppendFFMThreatCandidatesForLevel<4, true>, TChecks::AllListed},
        {"threat 4 no", AppendFFMThreatCandidatesForLevel<4, false>, TChecks::AllListed},
        {"threat 5 yes", AppendFFMThreatCandidatesForLevel<5, true>, TChecks::AllListed},
        {"threat 5 no", AppendFFMThreatCandidatesForLevel<5, false>, TChecks::AllListed},
        {"threat 7 yes", AppendFFMThreatCandidatesForLevel<7, true>, TChecks::AllListed},
        {"threat 7 no", AppendFFMThreatCandidatesForLevel<7, false>, TChecks::AllListed},
        {"threat 8 yes", AppendFFMThreatCandidatesForLevel<8, true>, TChecks::AllListed},
        {"threat 8 no", AppendFFMThreatCandidatesForLevel<8, false>, TChecks::AllListed},
        {"threat 9 yes", AppendFFMThreatCandidatesForLevel<9, true>, TChecks::AllListed},
        {"threat 9 no", AppendFFMThreatCandidatesForLevel<9, false>, TChecks::AllListed},
        {"root threat", AppendFFMRootThreatCandidates, TChecks::Either},
        {"queen captures", AppendBlackQueenCaptureCandidates, TChecks::NoneListed},
        {"safe captures", AppendSafeCaptureCandidates, TChecks::NoneListed},
        {"pawn pushes", AppendPawnPushThreatCandidates, TChecks::NoneListed},
        {"safe bishops", AppendSafeBishopCandidates, TChecks::NoneListed},
        {"evasions with counter-threat",
         [](TChessboard& b, u8 n, TMove* m) { return b.WhiteKingChecker >= 0 ? AppendCheckEvasionsWithCounterThreat(b, n, m) : n; },
         TChecks::Either},
        {"battery sliders", [](TChessboard& b, u8 n, TMove* m) { return AppendWhiteBatterySliderMoves(b, n, m); }, TChecks::Either},
    };
    return appenders;
}

// Crafted positions besides the sampled ones: many white queens, pawns on the 7th rank that promote
// also by capture, White in check, a queen of each side.
const char* const CraftedPositions[] = {
    "7k/1P2P3/2Q3q1/8/1Q6/3Q4/Q3Q3/K4Q2 w - - 0 1",
    "r1q1k3/1PP5/8/3Q4/2Q5/8/5PPP/QQ4K1 w - - 0 1",
    "4k3/PP4PP/8/8/8/8/4q3/QQ2K2Q w - - 0 1",
    "k2B4/pp6/8/8/8/8/8/3R3K w - - 0 1",
    "6k1/5ppp/8/8/8/8/1q3PPP/1Q1R2K1 w - - 0 1",
    "2r4k/6pp/8/3B4/8/8/5PPP/3RR1K1 w - - 0 1",
};

std::vector<std::string> SweepPositions()
{
    std::vector<std::string> fens(std::begin(CraftedPositions), std::end(CraftedPositions));
    TPositionSampler sampler(3217, 16);
    for (int i = 0; i < 24; ++i) fens.push_back(sampler.NextFen(true));
    return fens;
}

TEST(FFMCandidateLists, EveryListLegalUniqueBoundedAndTheBoardUntouched)
{
    const std::vector<TNamedBuilder> builders = AllListBuilders();
    for (const std::string& fen : SweepPositions()) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
        TChessboard& root = p.Root();
        if (ListLegalMoves(root).empty()) continue;
        for (const TNamedBuilder& builder : builders) {
            const std::string what = fen + " " + builder.Name;
            const TChessboard before = root;
            TCandidateBuffer buffer;
            const u8 n = builder.Build(root, buffer.Moves);
            EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0) << what << ": the board was changed";
            EXPECT_TRUE(buffer.KeepsFiller(Capacity, Capacity + GuardEntries)) << what;
            const bool bishopAgain = builder.Name.rfind("level 1 ", 0) == 0 || builder.Name.rfind("level 2 ", 0) == 0 ||
                                     builder.Name.rfind("root 1 ", 0) == 0 || builder.Name.rfind("root 2 ", 0) == 0;
            const bool replyFilter = builder.Name.rfind("reply filter ", 0) == 0;
            ExpectLegalAndUnique(root, buffer.Moves, 0, n, what, bishopAgain, !replyFilter);
        }
    }
}

// Appenders given 0, 200, 254 and 255 entries: those stay, the count neither wraps nor passes 255,
// nothing is written behind the list, and what is added is legal and not yet listed. Given an empty
// list, the threat members list every legal check, the small appenders none.
TEST(FFMCandidateLists, AppendersKeepTheirEntriesAndStopAtAFullList)
{
    for (const std::string& fen : SweepPositions()) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
        TChessboard& root = p.Root();
        const std::vector<TMove> checks = LegalChecks(root);
        for (const TNamedAppender& appender : AllAppenders()) {
            for (int given : {0, 200, 254, 255}) {
                const std::string what = fen + " " + appender.Name + " given " + std::to_string(given);
                TCandidateBuffer buffer;
                const int n = appender.Append(root, (u8)given, buffer.Moves);
                EXPECT_GE(n, given) << what;
                EXPECT_LE(n, Capacity) << what;
                EXPECT_TRUE(buffer.KeepsFiller(0, given)) << what;
                EXPECT_TRUE(buffer.KeepsFiller(std::max(n, given), Capacity + GuardEntries)) << what;
                ExpectLegalAndUnique(root, buffer.Moves, given, std::max(n, given), what);
                if (given != 0) continue;
                const std::vector<TMove> listed = Listed(buffer.Moves, 0, n);
                for (const TMove& c : checks) {
                    if (appender.Checks == TChecks::AllListed) {
                        EXPECT_TRUE(Contains(listed, c)) << what << ": check " << MoveName(c);
                    } else if (appender.Checks == TChecks::NoneListed) {
                        EXPECT_FALSE(Contains(listed, c)) << what << ": check " << MoveName(c);
                    }
                }
            }
        }
    }
}

// White in check with two evasions that check back: a list nearly full on entry stays within 255.
TEST(FFMCandidateLists, CheckEvasionsStopAtAFullList)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k2r4/8/8/5Q2/8/1Q6/8/3K4 w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    ASSERT_GE(root.WhiteKingChecker, 0);
    TCandidateBuffer free;
    const u8 all = AppendCheckEvasionsWithCounterThreat(root, 0, free.Moves);
    ASSERT_GE(all, 2);   // Qb3-d5 and Qf5-d5 block the rook with check
    TCandidateBuffer nearlyFull;
    const u8 n = AppendCheckEvasionsWithCounterThreat(root, 254, nearlyFull.Moves);
    EXPECT_EQ(n, 255);
    EXPECT_TRUE(nearlyFull.KeepsFiller(0, 254));
    EXPECT_TRUE(nearlyFull.KeepsFiller(255, Capacity + GuardEntries));
}

// White in check from the rook on a1, with a pawn on c7 that promotes with a line check on the black king:
// every king step that does not check back is kept for that threat; with c8 covered by a black knight none.
TEST(FFMCandidateLists, CheckEvasionsKeptForASafeCheckingPromotion)
{
    const struct { const char* Fen; std::vector<std::string> Kept; const char* What; } kCases[] = {
        {"4k3/2P5/8/8/8/8/8/r5K1 w - - 0 1", {"g1f2", "g1g2", "g1h2"}, "c8 is safe"},
        {"4k3/2P5/1n6/8/8/8/8/r5K1 w - - 0 1", {}, "the knight on b6 takes on c8"},
    };
    for (const auto& c : kCases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        TChessboard& root = p.Root();
        ASSERT_GE(root.WhiteKingChecker, 0);
        TCandidateBuffer buffer;
        const u8 n = AppendCheckEvasionsWithCounterThreat(root, 0, buffer.Moves);
        std::vector<std::string> kept;
        for (int i = 0; i < n; ++i) kept.push_back(MoveName(buffer.Moves[i]));
        std::sort(kept.begin(), kept.end());
        EXPECT_EQ(kept, c.Kept) << c.What;
    }
}

// The safe-bishop appender does not compare its moves with the list: a bishop move already listed is
// appended again (the bishop d8 opens the d-file for Rd8 mate).
TEST(FFMCandidateLists, SafeBishopMovesAreListedEvenWhenListed)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k2B4/pp6/8/8/8/8/8/3R3K w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    TMove list[Capacity];
    const u8 alone = AppendSafeBishopCandidates(root, 0, list);
    std::vector<std::string> names;
    for (int i = 0; i < alone; ++i) names.push_back(MoveName(list[i]));
    EXPECT_EQ(names, (std::vector<std::string>{"d8e7", "d8f6", "d8g5", "d8h4", "d8c7", "d8a5"}));   // b6 is guarded by a7
    TMove again[Capacity];
    again[0] = list[4];
    const u8 n = AppendSafeBishopCandidates(root, 1, again);
    ASSERT_EQ(n, alone + 1);
    for (int i = 0; i < alone; ++i) EXPECT_EQ(MoveName(again[i + 1]), names[i]);
    EXPECT_EQ(MoveName(again[0]), "d8c7");
    TMove first[Capacity];
    first[0] = list[0];
    EXPECT_EQ(FindFirstSafeBishopCandidate(root, 1, first), 2);
    EXPECT_EQ(MoveName(first[1]), "d8e7") << "the first-found form does not compare either";
}

// Level 0 lists the legal checks and nothing else while White has fewer than two queens; with two or
// more it may add captures of a black queen that give no check.
TEST(FFMCandidateLevels, LevelZeroGivesChecksOnly)
{
    std::vector<std::string> fens = SweepPositions();
    for (const std::string& fen : fens) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << fen << ": " << error;
        TChessboard& root = p.Root();
        TCandidateBuffer buffer;
        const u8 n = GenerateFFMCandidates<0, false>(root, buffer.Moves, false);
        const std::vector<TMove> checks = LegalChecks(root);
        const std::vector<TMove> listed = Listed(buffer.Moves, 0, n);
        for (const TMove& c : checks) EXPECT_TRUE(Contains(listed, c)) << fen << ": check " << MoveName(c) << " missing";
        for (const TMove& m : listed) {
            if (Contains(checks, m)) continue;
            EXPECT_GE(root.WhiteQueens, 2) << fen << ": " << MoveName(m) << " is no check";
            EXPECT_TRUE(root.Fields[m.To] == BQUEEN || m.To == root.WhiteKingChecker)
                << fen << ": " << MoveName(m) << " takes neither a queen nor the checker";
        }
        if (root.WhiteQueens < 2) {
            EXPECT_EQ(n, checks.size()) << fen;
        }
    }
}

// In check, level 0 lists the legal checks in the checking-move generator's order (figure by figure from
// a1 up), not in the order of the check evasions: the queen's block with check comes before the king's
// steps that uncover the rook g1. The reply-filter form starts with the same list.
TEST(FFMCandidateLevels, LevelZeroInCheckKeepsTheCheckingMoveOrder)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("6k1/8/2b5/8/8/8/6K1/3Q2R1 w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    ASSERT_GE(root.WhiteKingChecker, 0);
    TCandidateBuffer buffer;
    const u8 n = GenerateFFMCandidates<0, false>(root, buffer.Moves, false);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(MoveName(buffer.Moves[i]));
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names.front(), "d1d5") << ::testing::PrintToString(names);
    for (int i = 1; i < n; ++i) EXPECT_LE(buffer.Moves[i - 1].From, buffer.Moves[i].From) << ::testing::PrintToString(names);
    const std::vector<TMove> checks = LegalChecks(root);
    EXPECT_EQ(n, checks.size()) << ::testing::PrintToString(names);
    for (const TMove& c : checks) EXPECT_TRUE(Contains(Listed(buffer.Moves, 0, n), c)) << MoveName(c);
    TCandidateBuffer filter;
    const u8 early = GenerateFFMCandidatesForReplyFilter<1, false>(root, filter.Moves, false);
    ASSERT_EQ(early, n);
    for (int i = 0; i < n; ++i) EXPECT_TRUE(Same(filter.Moves[i], buffer.Moves[i])) << MoveName(filter.Moves[i]);
}

// With two white queens and no check to give, level 0 offers the capture of the black queen.
TEST(FFMCandidateLevels, LevelZeroTakesTheBlackQueenWithTwoQueens)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/pp6/8/8/8/8/1q6/1Q1Q3K w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    TCandidateBuffer buffer;
    const u8 n = GenerateFFMCandidates<0, false>(root, buffer.Moves, false);
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(MoveName(buffer.Moves[i]));
    const std::vector<TMove> checks = LegalChecks(root);
    EXPECT_EQ(n, checks.size() + 1) << ::testing::PrintToString(names);
    EXPECT_EQ(names.back(), "b1b2");
}

// The repetition flag (a knight check cycle) raises levels 1 and 2 by the threat appender's moves: the
// quiet rook move Rd1 threatens Rd8 mate and is listed only with the flag.
TEST(FFMCandidateLevels, RepetitionFlagAddsTheThreatMoves)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/pp6/8/8/8/8/8/4R2K w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    const TMove quiet{4, 3, 0, 0};   // e1d1
    struct TCase {
        const char* Name;
        u8 (*Generate)(TChessboard&, TMove*, bool);
    };
    const TCase cases[] = {
        {"1 yes", GenerateFFMCandidates<1, true>}, {"1 no", GenerateFFMCandidates<1, false>},
        {"2 yes", GenerateFFMCandidates<2, true>}, {"2 no", GenerateFFMCandidates<2, false>},
    };
    for (const TCase& c : cases) {
        TCandidateBuffer plain, raised;
        const u8 np = c.Generate(root, plain.Moves, false);
        const u8 nr = c.Generate(root, raised.Moves, true);
        const std::vector<TMove> without = Listed(plain.Moves, 0, np), with = Listed(raised.Moves, 0, nr);
        EXPECT_FALSE(Contains(without, quiet)) << c.Name;
        EXPECT_TRUE(Contains(with, quiet)) << c.Name;
        for (const TMove& m : without) EXPECT_TRUE(Contains(with, m)) << c.Name << " " << MoveName(m);
        EXPECT_GT(nr, np) << c.Name;
    }
}

// The run-time selectors: 0 to 9 their level, 10 to 12 the level-9 list, above that nothing (the list
// untouched).
TEST(FFMCandidateLevels, SelectorsTakeLevelsTenToTwelveAsNine)
{
    for (const char* fen : {"k7/pp6/8/8/8/8/8/4R2K w - - 0 1", "6k1/5ppp/8/8/8/8/1q3PPP/1Q1R2K1 w - - 0 1"}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << error;
        TChessboard& root = p.Root();
        for (bool group : {false, true}) {
            auto select = [&](u8 level, TMove* list) {
                return group ? SelectFFMCandidateGenerator<true>(root, level, list, false)
                             : SelectFFMCandidateGenerator<false>(root, level, list, false);
            };
            TCandidateBuffer nine;
            const u8 n9 = group ? GenerateFFMCandidates<9, true>(root, nine.Moves, false) : GenerateFFMCandidates<9, false>(root, nine.Moves, false);
            for (u8 level : {9, 10, 11, 12}) {
                TCandidateBuffer same;
                ASSERT_EQ(select(level, same.Moves), n9) << fen << " level " << (int)level;
                EXPECT_EQ(std::memcmp(same.Moves, nine.Moves, n9 * sizeof(TMove)), 0) << fen << " level " << (int)level;
            }
            TCandidateBuffer zero, levelZero;
            const u8 n0 = GenerateFFMCandidates<0, false>(root, levelZero.Moves, false);
            EXPECT_EQ(select(0, zero.Moves), n0);
            for (u8 level : {13, 20, 255}) {
                TCandidateBuffer none;
                EXPECT_EQ(select(level, none.Moves), 0) << (int)level;
                EXPECT_TRUE(none.KeepsFiller(0, Capacity + GuardEntries));
            }
        }
    }
}

// The reply filters' dispatcher: level 1 answers with the legal checks at once (the first early step),
// a level above 9 with nothing.
TEST(FFMCandidateLevels, ReplyFilterDispatchStopsAtTheChecks)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/pp6/8/8/8/8/8/4R2K w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    TSearchStateData& d = p.State();
    TMove moves[WhiteMoveListCapacity];
    for (u8 group : {0, 1}) {
        d.VerifyHeuristics = group;
        for (u8 level : {1, 2}) {
            d.FFMThreatLevel = level;
            EXPECT_EQ(DispatchFFMCandidateGenerator(root, moves, 1), LegalChecks(root).size()) << (int)level;
        }
        d.FFMThreatLevel = 10;
        EXPECT_EQ(DispatchFFMCandidateGenerator(root, moves, 1), 0);
    }
}

// The after-pass threat tests: nothing while Black is in check; all true with a mate in one after the
// pass; the deeper ones alone with a mate in two only; none without a threat.
TEST(FFMThreatTests, AfterPassTestsByDepth)
{
    struct TCase {
        const char* Fen;   // Black to move
        bool MateInOne, MateInTwo;
    };
    const TCase cases[] = {
        {"k2R4/pp6/8/8/8/8/8/7K b - - 0 1", false, false},   // in check
        {"k7/pp6/8/8/8/8/8/3R3K b - - 0 1", true, true},     // Rd8 mate after a pass
        {"7k/8/5K2/8/8/8/8/1Q6 b - - 0 1", false, true},      // Kg6 and Qb8 mate
        {"7k/8/8/8/8/8/8/K5R1 b - - 0 1", false, false},
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 4, error)) << error;
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(IsMateThreatAfterBlackPass(b), c.MateInOne) << c.Fen;
        EXPECT_EQ(IsMateThreatWithMakeMoveAfterBlackPass(b), c.MateInOne) << c.Fen;
        EXPECT_EQ(IsMateInTwoExtendedThreatAfterBlackPass(b), c.MateInTwo) << c.Fen;
        EXPECT_EQ(IsMateInThreeThreatAfterBlackPass(b), c.MateInTwo) << c.Fen;
        EXPECT_EQ(HasMateThreatWithinRemainingPlies(b), c.MateInTwo) << c.Fen;
        EXPECT_EQ(IsNinePlyMateThreatAfterBlackPass(b), c.MateInTwo) << c.Fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.Fen;
    }
}

// The renewal test: false with 2 plies or fewer, true when Black has no legal move.
TEST(FFMThreatTests, RenewalByPliesAndWithoutBlackMoves)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", 3, error)) << error;   // stalemate
    TChessboard& b = p.Root();
    EXPECT_TRUE(CanWhiteRenewThreatAfterEveryBlackMove<IsMateThreatWithMakeMoveAfterBlackPass>(b));
    EXPECT_TRUE(CanWhiteRenewThreatAfterEveryBlackMove<HasMateThreatWithinRemainingPlies>(b));
    b.PliesLeft = 2;
    EXPECT_FALSE(CanWhiteRenewThreatAfterEveryBlackMove<IsMateThreatWithMakeMoveAfterBlackPass>(b));
}

// Black's only defence against a quick mate: none when Black has no move or every move is mated.
TEST(FFMThreatTests, OnlyDefenceAgainstQuickMate)
{
    struct TCase {
        const char* Fen;
        bool One;
        const char* Defence;
    };
    const TCase cases[] = {
        {"k7/2Q5/1K6/8/8/8/8/8 b - - 0 1", false, ""},       // stalemate: no move at all
        {"k7/P7/1K6/2p5/8/8/8/8 b - - 0 1", true, "c5c4"},   // the pawn's step, the only move, is safe
        {"k7/P7/1K6/2p5/8/8/8/7R b - - 0 1", false, ""},     // ... but here Rh8 mates after it
    };
    for (const TCase& c : cases) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        TMove defence{};
        EXPECT_EQ(FindOnlyBlackDefenceAgainstQuickMate(p.Root(), defence), c.One) << c.Fen;
        if (c.One) {
            EXPECT_EQ(MoveName(defence), c.Defence) << c.Fen;
        }
    }
}

// The pass root lists its kept move when it threatens mate, once, and never an illegal or harmless one.
TEST(FFMRootCandidates, KeptMoveByItsThreat)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/pp6/8/8/8/8/8/4R2K w - - 0 1", 3, error)) << error;
    TChessboard& root = p.Root();
    struct TCase {
        TMove Kept;
        int Level;
        bool Listed;
    };
    const TCase cases[] = {
        {{4, 3, 0, 0}, 0, true},     // Rd1: Rd8 mate after a pass
        {{4, 3, 0, 0}, 3, true},
        {{4, 60, 0, 0}, 0, true},    // Re8+: a check, listed by the first step
        {{4, 0, 0, 0}, 0, false},    // Ra1: the a-file is shut
        {{4, 0, 0, 0}, 3, false},
        {{7, 23, 0, 0}, 0, false},   // Kh1-h3 is no move
        {{7, 23, 0, 0}, 3, false},
    };
    for (const TCase& c : cases) {
        TCandidateBuffer buffer;
        const u8 n = c.Level == 0 ? GenerateFFMRootCandidates<0, false>(root, buffer.Moves, &c.Kept, false)
                                  : GenerateFFMRootCandidates<3, false>(root, buffer.Moves, &c.Kept, false);
        const std::vector<TMove> listed = Listed(buffer.Moves, 0, n);
        EXPECT_EQ(Contains(listed, c.Kept), c.Listed) << MoveName(c.Kept) << " level " << c.Level;
        ExpectLegalAndUnique(root, buffer.Moves, 0, n, MoveName(c.Kept));
    }
}

} // namespace
