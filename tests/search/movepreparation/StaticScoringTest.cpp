// The static scoring of White's moves: it only reorders and cuts exactly the illegal moves, its keys
// are clamped and sorted stably, a stop gives the list back whole, and the root's forced-mate probe logs
// its solutions and drops only the shared register's results under heuristics.
#include <cstdio>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/SpecialHeuristicNames.h"
#include "temporaryregister/TemporaryRegister.h"
#include "search/movepreparation/WhiteMovePreparation.h"
#include "search/movepreparation/NodeAnalysis.h"
#include "search/movepreparation/WhiteMoveStaticScoring.h"
#include "search/shortsearches/FullMoveLists.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/CorpusMates.h"
#include "tests/support/TestFolder.h"

namespace {

using TMoveKey = std::tuple<u8, u8, u8>;
TMoveKey KeyOf(const TMove& m) { return {m.From, m.To, m.PromotionType()}; }

bool IsLegal(TChessboard& b, const TMove& move)
{
    TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
    child = b;
    child.Parent = &b;
    TMove m = move;
    return child.MakeWhiteMove(&m);
}

// A line of random legal move pairs from a root; the boards live on the heap so that the ply stack's
// slots stay free for the code under test.
struct TLine {
    std::vector<std::unique_ptr<TChessboard>> Boards;
    TChessboard* Play(TChessboard& root, int pairs, std::mt19937& rng)
    {
        TChessboard* current = &root;
        for (int ply = 0; ply < 2 * pairs; ++ply) {
            TMove moves[MaxMovesPerPosition];
            const bool white = current->IsWhiteToMove();
            const u8 n = white ? GenerateFullWhiteMoveList(*current, moves) : GenerateFullBlackMoveList(*current, moves);
            std::vector<std::unique_ptr<TChessboard>> options;
            for (int i = 0; i < n; ++i) {
                auto next = std::make_unique<TChessboard>(*current);
                next->Parent = current;
                TMove m = moves[i];
                if (white ? next->MakeWhiteMove(&m) : next->MakeBlackMove(&m, false) == 1) options.push_back(std::move(next));
            }
            if (options.empty()) return nullptr;
            Boards.push_back(std::move(options[rng() % options.size()]));
            current = Boards.back().get();
        }
        return current;
    }
};

// Every corpus root and seeded lines from it, under no heuristic and under a few that steer the rules
// (the key figure of the one-colour play, the two rooks on the edge, the knight capture with its probe).
TEST(StaticScoring, KeepsAPermutationAndCutsExactlyTheIllegalMoves)
{
    // The knight capture's probe logs the mates it finds in the working folder.
    TTestFolder folder;
    TWorkingFolder working(folder.Path());
    const u32 heuristics[] = {0, SH_AREKINGSNEAR | SH_ONECOLORPLAYPOSSIBLE, SH_KEEPKINGWITHINEXTEDGE, SH_CAPTUREKNIGHT};
    int positions = 0;
    for (const TMateCase& c : kCorpusMates) {
        for (int seed = 0; seed < 3; ++seed) {
            for (u32 heur : heuristics) {
                TSearchProblem p;
                std::string error;
                ASSERT_TRUE(p.SetUp(c.Fen, c.N + 3, error)) << error;
                TLine line;
                std::mt19937 rng(77u + (unsigned)seed);
                TChessboard* board = seed == 0 ? &p.Root() : line.Play(p.Root(), seed, rng);
                if (!board) continue;
                board->Heur = heur;
                const u8 safeMode = p.Problem.SafeMode;
                TMove moves[MaxMovesPerPosition];
                const u8 n = GenerateFullWhiteMoveList(*board, moves);
                std::multiset<TMoveKey> all, legal;
                for (int i = 0; i < n; ++i) {
                    all.insert(KeyOf(moves[i]));
                    if (IsLegal(*board, moves[i])) legal.insert(KeyOf(moves[i]));
                }
                const u8 kept = ScoreWhiteMovesStatically(*board, n, moves);
                std::multiset<TMoveKey> prefix, whole;
                for (int i = 0; i < n; ++i) whole.insert(KeyOf(moves[i]));
                for (int i = 0; i < kept; ++i) prefix.insert(KeyOf(moves[i]));
                EXPECT_EQ(whole, all) << c.Fen << " seed " << seed;
                EXPECT_EQ(prefix, legal) << c.Fen << " seed " << seed << " heur " << heur;
                for (int i = 1; i < n; ++i) EXPECT_LE((i8)moves[i - 1].SortKey, (i8)moves[i].SortKey) << c.Fen;
                for (int i = kept; i < n; ++i) EXPECT_EQ((i8)moves[i].SortKey, 127);
                EXPECT_EQ(board->Heur, heur);
                EXPECT_EQ(p.Problem.SafeMode, safeMode);
                ++positions;
            }
        }
    }
    EXPECT_GT(positions, 100);
}

// A pinned figure's moves are generated but illegal: they go behind every legal move, and only they.
TEST(StaticScoring, PinnedFigureMovesGoLast)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4r2k/8/8/8/8/8/4B3/4K1R1 w - - 0 1", 3, error)) << error;
    TChessboard& b = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    int illegal = 0;
    for (int i = 0; i < n; ++i) illegal += !IsLegal(b, moves[i]);
    ASSERT_GT(illegal, 0);
    const u8 kept = ScoreWhiteMovesStatically(b, n, moves);
    EXPECT_EQ(kept, n - illegal);
    for (int i = 0; i < n; ++i) EXPECT_EQ(i < kept, IsLegal(b, moves[i])) << LongAlgebraic(moves[i]);
}

// Plays the named moves (long algebraic) from the board; null when one is not legal there.
TChessboard* PlayNamed(TLine& line, TChessboard& root, std::initializer_list<const char*> names)
{
    TChessboard* current = &root;
    for (const char* name : names) {
        TMove moves[MaxMovesPerPosition];
        const bool white = current->IsWhiteToMove();
        const u8 n = white ? GenerateFullWhiteMoveList(*current, moves) : GenerateFullBlackMoveList(*current, moves);
        TChessboard* next = nullptr;
        for (int i = 0; i < n && !next; ++i) {
            if (LongAlgebraic(moves[i]) != name) continue;
            auto b = std::make_unique<TChessboard>(*current);
            b->Parent = current;
            TMove m = moves[i];
            if (white ? b->MakeWhiteMove(&m) : b->MakeBlackMove(&m, false) == 1) {
                line.Boards.push_back(std::move(b));
                next = line.Boards.back().get();
            }
        }
        if (!next) return nullptr;
        current = next;
    }
    return current;
}

// A sort indication puts its move in front, but not inside a nested probe, which searches a question of
// its own.
TEST(StaticScoring, IndicationsOrderTheNodeButNotANestedProbe)
{
    for (const u8 nesting : {0, 1}) {
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp("4r2k/8/8/8/8/8/4B3/4K1R1 w - - 0 1", 5, error)) << error;
        SortIndication first{};
        first.To = Sq("d1");
        first.From = Sq("e1");
        first.Capture = 255;
        first.CheckLine = 0;
        p.Problem.ActiveSortIndications[1].push_back(first);
        TChessboard& root = p.Root();
        root.PlyStack->SearchState.Data.MateProbeNesting = nesting;
        TMove moves[MaxMovesPerPosition];
        const u8 n = GenerateFullWhiteMoveList(root, moves);
        ScoreWhiteMovesStatically(root, n, moves);
        const bool front = moves[0].From == Sq("e1") && moves[0].To == Sq("d1") && (i8)moves[0].SortKey == -128;
        EXPECT_EQ(front, nesting == 0) << "nesting " << (int)nesting;
    }
}

// The line of the safe-mode tests: Rg1-g2 Kf8, Rg2-g1 Ke8 back to the start, White to move; null when the
// problem does not set up or a move is refused.
TChessboard* PlayRookReturnLine(TSearchProblem& p, TLine& line, u8 safeMode)
{
    std::string error;
    if (!p.SetUp("4r2k/8/8/8/8/8/4B3/4K1R1 w - - 0 1", 5, error)) return nullptr;
    p.Problem.SafeMode = safeMode;
    return PlayNamed(line, p.Root(), {"g1g2", "e8f8", "g2g1", "f8e8"});
}

// The scored key of the rook's return g1-g2 at the node, or nothing when the move is not among those kept.
std::optional<i8> ScoredKeyOfRookReturn(TChessboard& node)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(node, moves);
    const u8 kept = ScoreWhiteMovesStatically(node, n, moves);
    for (int i = 0; i < kept; ++i)
        if (LongAlgebraic(moves[i]) == "g1g2") return (i8)moves[i].SortKey;
    return std::nullopt;
}

// Sort indications that match no move take their unit back from every key, the fixed ones too: the
// repeating move's 126 becomes 125 and an illegal move's 127 becomes 126, so an illegal move still stands
// behind every legal one and the cut drops only illegal moves.
TEST(StaticScoring, UnmatchedIndicationsLowerEveryKeyAndKeepTheCut)
{
    TSearchProblem p;
    TLine line;
    TChessboard* node = PlayRookReturnLine(p, line, 1);
    ASSERT_NE(node, nullptr);
    SortIndication nowhere{};
    nowhere.To = Sq("a8");
    nowhere.From = 255;
    nowhere.Capture = 255;
    p.Problem.ActiveSortIndications[3].push_back(nowhere);
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(*node, moves);
    std::multiset<TMoveKey> legal;
    for (int i = 0; i < n; ++i)
        if (IsLegal(*node, moves[i])) legal.insert(KeyOf(moves[i]));
    ASSERT_LT(legal.size(), n) << "the pinned bishop's moves are illegal";
    const u8 kept = ScoreWhiteMovesStatically(*node, n, moves);
    std::multiset<TMoveKey> prefix;
    for (int i = 0; i < kept; ++i) {
        prefix.insert(KeyOf(moves[i]));
        EXPECT_LE((i8)moves[i].SortKey, 125) << LongAlgebraic(moves[i]);
        if (LongAlgebraic(moves[i]) == "g1g2") EXPECT_EQ((i8)moves[i].SortKey, 125) << "g1-g2 repeats the position after the first move";
    }
    for (int i = kept; i < n; ++i) EXPECT_EQ((i8)moves[i].SortKey, 126) << LongAlgebraic(moves[i]);
    EXPECT_EQ(prefix, legal);
}

// In safe mode a move back to an earlier position of the line goes last (126) whenever that position has
// plies left within the stipulation, also when it stands above the root of the search the node belongs to
// (a sub-search rooted at the node); without safe mode the repetition is not looked at.
TEST(StaticScoring, SafeModePutsReturnsAboveTheSearchRootLast)
{
    for (const u8 safe : {1, 0}) {
        TSearchProblem p;
        TLine line;
        TChessboard* node = PlayRookReturnLine(p, line, safe);
        ASSERT_NE(node, nullptr);
        // The node is the root of its own search: the position after g1-g2 lies above it.
        node->RootPliesLeft = node->PliesLeft;
        const std::optional<i8> key = ScoredKeyOfRookReturn(*node);
        ASSERT_TRUE(key.has_value());
        EXPECT_EQ(*key == 126, safe == 1) << "safe mode " << (int)safe;
    }
}

// The safe-mode return counts whatever the plies left of the earlier board: here the position after g1-g2
// carries plies of the other parity, as a nested search that numbered it afresh would leave them.
TEST(StaticScoring, SafeModeReturnCountsOverAnyNumbering)
{
    TSearchProblem p;
    TLine line;
    TChessboard* node = PlayRookReturnLine(p, line, 1);
    ASSERT_NE(node, nullptr);
    TChessboard* earlier = node->Parent->Parent->Parent;
    earlier->PliesLeft = (u16)(earlier->PliesLeft - 1);
    const std::optional<i8> key = ScoredKeyOfRookReturn(*node);
    ASSERT_TRUE(key.has_value());
    EXPECT_EQ(*key, 126);
}

// A stop that comes while the moves are scored ends the loop at once and gives the whole list back as it
// stands, illegal moves included: no sort by keys not yet written, no cut of moves whose legality was not
// looked at, and never a count that reads as "no move left".
TEST(StaticScoring, StopGivesTheWholeListBackAsItStands)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("4r2k/8/8/8/8/8/4B3/4K1R1 w - - 0 1", 5, error)) << error;
    TChessboard& b = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    std::vector<TMoveKey> original;
    for (int i = 0; i < n; ++i) {
        // Keys left from an earlier scoring, falling along the list: a sort would turn it round.
        moves[i].SortKey = (u8)(100 - i);
        original.push_back(KeyOf(moves[i]));
    }
    p.Problem.SolveState.State.store(SS_STOP);
    const u8 kept = ScoreWhiteMovesStatically(b, n, moves);
    p.Problem.SolveState.State.store(SS_RUN);
    EXPECT_EQ(kept, n);
    for (int i = 0; i < n; ++i) EXPECT_EQ(KeyOf(moves[i]), original[i]) << i;
}

struct TKeyCase {
    int T, S, Indication;
    u8 Saved;
    i8 Key;
};

TEST(StaticScoring, KeysAreComposedAndClamped)
{
    const TKeyCase cases[] = {
        {0, 0, 0, 255, 0},        {-3, 2, 0, 255, -10},    {-50, 0, 0, 255, -127},  // -200 clamps to -127
        {50, 0, 0, 255, 125},     // +200 clamps to 125: 126 and 127 keep their meanings
        {1, 1, 0, 5, 5},          // a saved key of 5 adds nothing
        {1, 1, 0, 9, 9},          {0, 0, 1, 255, 1},       // the indication mode's unit
        {0, 127, 1, 255, -127},  // s + the unit wraps to -128 as a signed byte, clamped
        {31, 127, 1, 255, -4},   // the wrap comes before t is added
        {-40, 0, 0, 0, -127},    // a saved key of 0 lowers by 5 before the clamp
    };
    for (const TKeyCase& c : cases)
        EXPECT_EQ(ComposeStaticKey(c.T, c.S, c.Indication, c.Saved), c.Key) << c.T << " " << c.S << " " << c.Indication;
}

// Equal keys keep the order they came in: the sort is stable, so every build orders alike.
TEST(StaticScoring, EqualKeysKeepTheirOrder)
{
    TSearchProblem p;
    std::string error;
    // Bare kings and a rook far away: many rook moves share a key.
    ASSERT_TRUE(p.SetUp("7k/8/8/8/8/8/8/R3K3 w - - 0 1", 5, error)) << error;
    TChessboard& b = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    std::vector<TMoveKey> original;
    for (int i = 0; i < n; ++i) original.push_back(KeyOf(moves[i]));
    const u8 kept = ScoreWhiteMovesStatically(b, n, moves);
    int ties = 0;
    for (int i = 1; i < kept; ++i) {
        if (moves[i - 1].SortKey != moves[i].SortKey) continue;
        ++ties;
        const auto a = std::find(original.begin(), original.end(), KeyOf(moves[i - 1]));
        const auto c = std::find(original.begin(), original.end(), KeyOf(moves[i]));
        EXPECT_LT(a, c) << LongAlgebraic(moves[i - 1]) << " " << LongAlgebraic(moves[i]);
    }
    EXPECT_GT(ties, 0);
}

// The static key of the named move (long algebraic) at a root of the position.
i8 StaticKeyOf(const char* fen, const char* move)
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, 5, error)) << error;
    TChessboard& b = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    const u8 kept = ScoreWhiteMovesStatically(b, n, moves);
    for (int i = 0; i < kept; ++i)
        if (LongAlgebraic(moves[i]) == move) return (i8)moves[i].SortKey;
    ADD_FAILURE() << move << " not kept in " << fen;
    return 0;
}

// A check that also attacks a black rook that Black cannot keep defended is keyed well before the same
// check in a twin position where the rook stands out of its reach: the knight's fork of king and rook,
// the rook's check along the rank that skewers a rook behind the king.
TEST(StaticScoring, ChecksThatWinAFigureComeFirst)
{
    struct TCase {
        const char* Wins;
        const char* Twin;
        const char* Move;
    } cases[] = {
        {"r3k3/6pp/1P6/1N6/8/8/8/6K1 w - - 0 1", "4k2r/6pp/1P6/1N6/8/8/8/6K1 w - - 0 1", "b5c7"},
        {"4k2r/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/7r/R3K3 w - - 0 1", "a1a8"},
    };
    // Both checks win the rook back after every reply; only the rook's own loss adds its value (5 score
    // units of 4) on top of that.
    for (const TCase& c : cases) EXPECT_LE(StaticKeyOf(c.Wins, c.Move) + 28, StaticKeyOf(c.Twin, c.Move)) << c.Wins;
}

// A pawn offered where its capture lets another white pawn run to promotion is keyed before the same
// offer when the other pawn stands too far back: the offer costs a pawn (3 score units of 4 with it).
TEST(StaticScoring, PawnOfferAnsweredByPromotionComesFirst)
{
    EXPECT_LE(StaticKeyOf("1k6/5p2/8/4P1P1/8/8/8/K7 w - - 0 1", "e5e6") + 12,
              StaticKeyOf("1k6/5p2/8/4P3/8/8/6P1/K7 w - - 0 1", "e5e6"));
}

// The evaluator's key of the named move at a root of the position, with the list it keeps.
u8 EvaluatorKeyOf(const char* fen, const char* move, int plies)
{
    TSearchProblem p;
    std::string error;
    EXPECT_TRUE(p.SetUp(fen, plies, error)) << error;
    TChessboard& b = p.Root();
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    i32 proved = 0;
    const u8 kept = PrepareWhiteMoveList(b, n, moves, &proved, nullptr, false, nullptr);
    for (int i = 0; i < kept; ++i)
        if (LongAlgebraic(moves[i]) == move) return moves[i].SortKey;
    ADD_FAILURE() << move << " not kept in " << fen;
    return 0;
}

// A rook check that also attacks Black's only piece, undefended and far from its king, is keyed before
// the same check in a twin position where the knight stands off the rook's line.
TEST(EvaluatorScoring, CheckThreateningTheOnlyBlackPieceComesEarlier)
{
    EXPECT_LT(EvaluatorKeyOf("1n5k/8/5K2/8/8/8/8/3R4 w - - 0 1", "d1d8", 9), EvaluatorKeyOf("7k/8/1n3K2/8/8/8/8/3R4 w - - 0 1", "d1d8", 9));
}

// With the lone queen against a lone knight, taking the knight where the queen stays safe gains two
// key units over the same position scored outside that mode, and taking the lone minor while Black
// leaves it unguarded 7 score units (28 key units) more; a capture of a guarded knight that loses the
// queen gains none.
TEST(StaticScoring, LoneQueenTakesTheLoneMinorSafely)
{
    struct TCase {
        const char* Fen;
        const char* Move;
        int Gain;
    } cases[] = {
        {"k7/8/8/3n4/8/8/8/K2Q4 w - - 0 1", "d1d5", 30},
        {"k7/8/4p3/3n4/8/8/8/K2Q4 w - - 0 1", "d1d5", 0},
    };
    for (const TCase& c : cases) {
        int keys[2] = {};
        for (int mode = 0; mode < 2; ++mode) {
            TSearchProblem p;
            std::string error;
            ASSERT_TRUE(p.SetUp(c.Fen, 5, error)) << error;
            TChessboard& b = p.Root();
            TMove moves[MaxMovesPerPosition];
            const u8 n = GenerateFullWhiteMoveList(b, moves);
            TNodeAnalysis analysis;
            analysis.LoneQueenMode = (u8)mode;
            const u8 kept = ScoreWhiteMovesStatically(b, n, moves, &analysis, nullptr);
            for (int i = 0; i < kept; ++i)
                if (LongAlgebraic(moves[i]) == c.Move) keys[mode] = (i8)moves[i].SortKey;
        }
        EXPECT_EQ(keys[0] - keys[1], c.Gain) << c.Fen;
    }
}

// A lone rook against a lone bishop that Black does not guard: the check that skewers the bishop
// behind the king is keyed far earlier than the same check with the bishop off the line. The white king
// on a3 stands below b7, so the rook earns no credit of a free mover there and the move counts as a quiet
// one, which the lone-figure rule asks for.
TEST(StaticScoring, LoneFigureSkewerComesFirst)
{
    const i8 skewer = StaticKeyOf("8/7R/8/1k6/8/K7/8/1b6 w - - 0 1", "h7b7");
    const i8 offLine = StaticKeyOf("8/7R/8/1k6/8/K7/8/b7 w - - 0 1", "h7b7");
    // The check that wins the bishop and the regain weigh 48 key units; the skewer of the lone figure
    // alone 28 more.
    EXPECT_LE(skewer + 60, offLine);
}

// Taking the only guard of a square on a white pawn's way frees the pawn: the capture is keyed well
// before the same capture in a twin position where a black bishop guards that square too (the rest of
// the difference, 8 key units, comes from the material rules; the freed way adds 12).
TEST(StaticScoring, CaptureThatFreesAPawnPathComesFirst)
{
    EXPECT_LE(StaticKeyOf("2n4k/8/P7/5B2/8/8/8/4K3 w - - 0 1", "f5c8") + 14,
              StaticKeyOf("2n4k/8/P7/5B2/8/8/8/4K1b1 w - - 0 1", "f5c8"));
}

// Two files that black pawns block (node flag 0x40 of the choice, with its watched left file): a move onto
// them below both pawns is keyed earlier; one that already stood there below both pawns, and a move
// elsewhere, keep their keys.
TEST(StaticScoring, MovesOntoTwoBlockedPawnFilesComeEarlier)
{
    auto keyOf = [](const char* fen, const char* move, bool blockedFiles) {
        TSearchProblem p;
        std::string error;
        EXPECT_TRUE(p.SetUp(fen, 5, error)) << error;
        TChessboard& b = p.Root();
        if (blockedFiles) {
            b.NodeFlags |= 0x0040;
            b.PlyStack->SearchState.Data.PawnBlockFileLeft = 2;
        }
        TMove moves[MaxMovesPerPosition];
        const u8 kept = ScoreWhiteMovesStatically(b, GenerateFullWhiteMoveList(b, moves), moves);
        for (int i = 0; i < kept; ++i)
            if (LongAlgebraic(moves[i]) == move) return (int)(i8)moves[i].SortKey;
        ADD_FAILURE() << move << " not kept in " << fen;
        return 0;
    };
    const char* far = "k7/2pp4/8/8/8/8/8/4K1B1 w - - 0 1";
    EXPECT_LE(keyOf(far, "g1c5", true) + 15, keyOf(far, "g1c5", false));
    EXPECT_EQ(keyOf(far, "g1f2", true), keyOf(far, "g1f2", false));
    const char* near = "k7/2pp4/8/8/2B5/8/8/4K3 w - - 0 1";
    EXPECT_EQ(keyOf(near, "c4d5", true), keyOf(near, "c4d5", false));
}

// The probe writes its log into the program folder, the working folder: each test runs in a scratch folder.
class ForcedMateProbe : public ::testing::Test {
protected:
    std::string LogName() { return "P" + std::to_string(p.Problem.GetProblemId()) + ".log"; }
    long LogSize()
    {
        FILE* f = std::fopen(LogName().c_str(), "rb");
        if (!f) return -1;
        std::fseek(f, 0, SEEK_END);
        const long size = std::ftell(f);
        std::fclose(f);
        return size;
    }
    TTestFolder folder;
    TWorkingFolder working{folder.Path()};
    TSearchProblem p;
};

// Queen against knight at the root (the knight's moves keep Black from stalemate): the probe finds the
// mate in two with its first move and appends the solution to the probe log, a line of dashes and then one
// line per move, a second success after the first.
TEST_F(ForcedMateProbe, FindsTheMateAndAppendsItToTheLog)
{
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/2K5/8/8/8/6n1/7Q w - - 0 1", 4, error)) << error;
    TChessboard& b = p.Root();
    b.Heur = SH_CAPTUREKNIGHT;
    ASSERT_EQ(b.PlyStack->SearchState.Data.MovesLogFile, nullptr);
    TMove found{};
    ASSERT_TRUE(RunStaticScoringForcedMateProbe(b, found));
    EXPECT_NE(found.From, found.To);
    EXPECT_TRUE(IsLegal(b, found)) << LongAlgebraic(found);
    EXPECT_EQ(b.PlyStack->SearchState.Data.bGlobRegMissed, 0);
    const std::string once = TTestFolder::ReadBytes(LogName());
    ASSERT_FALSE(once.empty());
    // The file is opened as text: Windows ends its lines with "\r\n".
    const std::string dashes(58, '-');
    EXPECT_TRUE(once.rfind(dashes + "\n", 0) == 0 || once.rfind(dashes + "\r\n", 0) == 0) << once;
    const std::string first = LongAlgebraic(found);
    const std::string line = std::string(1, first[0]) + first[1] + "-" + first[2] + first[3];
    EXPECT_NE(once.find(line), std::string::npos) << once;
    ASSERT_TRUE(RunStaticScoringForcedMateProbe(b, found));
    EXPECT_EQ(TTestFolder::ReadBytes(LogName()), once + once);
}

// The log stops growing at its bound however often the probe succeeds, and a log that cannot be opened (a
// folder of its name) is left alone: the probe still gives its move.
TEST_F(ForcedMateProbe, LogStaysBoundedAndAFailedOpenWritesNothing)
{
    std::string error;
    ASSERT_TRUE(p.SetUp("k7/8/2K5/8/8/8/6n1/7Q w - - 0 1", 4, error)) << error;
    TChessboard& b = p.Root();
    b.Heur = SH_CAPTUREKNIGHT;
    TTestFolder::WriteBytes(LogName(), std::string(1 << 20, 'x'));
    const long full = LogSize();
    TMove found{};
    for (int i = 0; i < 3; ++i) ASSERT_TRUE(RunStaticScoringForcedMateProbe(b, found));
    EXPECT_EQ(LogSize(), full);
    std::filesystem::remove(LogName());
    std::filesystem::create_directory(LogName());
    ASSERT_TRUE(RunStaticScoringForcedMateProbe(b, found));
    EXPECT_NE(found.From, found.To);
    EXPECT_TRUE(std::filesystem::is_directory(LogName()));
    EXPECT_TRUE(std::filesystem::is_empty(LogName()));
}

// The probe serves the ordinary variant of SH_CAPTUREKNIGHT only: the scoring of a rook or a queen against a
// knight at the root runs it there (its depth fields show it), and not under another variant byte; the key
// figure's line kind, a byte of its own, does not gate it.
TEST_F(ForcedMateProbe, RunsOnlyInThePlainModeOfTheKnightCapture)
{
    std::string error;
    ASSERT_TRUE(p.SetUp("1k6/8/1K6/8/8/8/6n1/7R w - - 0 1", 4, error)) << error;
    TChessboard& b = p.Root();
    b.Heur = SH_CAPTUREKNIGHT;
    TSearchStateData& d = b.PlyStack->SearchState.Data;
    auto probed = [&](u8 variant, u8 keyRook = 0) {
        d.CaptureKnightVariant = variant;
        d.KeyWhiteFigureIsRook = keyRook;
        d.StaticProbePlies[0] = 0;
        TMove moves[MaxMovesPerPosition];
        EXPECT_GT(ScoreWhiteMovesStatically(b, GenerateFullWhiteMoveList(b, moves), moves), 0);
        return d.StaticProbePlies[0] != 0;
    };
    EXPECT_TRUE(probed(0));
    EXPECT_FALSE(probed(1));
    EXPECT_TRUE(probed(0, 1));
    // A queen as White's one piece gets the probe as the rook does.
    TSearchProblem q;
    ASSERT_TRUE(q.SetUp("k7/8/2K5/8/8/8/6n1/7Q w - - 0 1", 4, error)) << error;
    q.Root().Heur = SH_CAPTUREKNIGHT;
    TSearchStateData& qd = q.Root().PlyStack->SearchState.Data;
    qd.StaticProbePlies[0] = 0;
    TMove moves[MaxMovesPerPosition];
    EXPECT_GT(ScoreWhiteMovesStatically(q.Root(), GenerateFullWhiteMoveList(q.Root(), moves), moves), 0);
    EXPECT_NE(qd.StaticProbePlies[0], 0);
}

// A depth without a mate drops the shared register's results under special heuristics and gives the
// register the bucket count of a solve of the start board: the proved results stay when it has that count
// already, and a register of another size takes the start board's.
TEST_F(ForcedMateProbe, FailedDepthsDropHeuristicResultsAndKeepProvedOnes)
{
    std::string error;
    // Rook against knight, far apart: no mate within the probe's depths.
    ASSERT_TRUE(p.SetUp("n6k/8/8/8/8/8/8/R3K3 w - - 0 1", 6, error)) << error;
    TChessboard& b = p.Root();
    b.Heur = SH_CAPTUREKNIGHT;
    const TChessboard* start = p.Problem.GetStartBoard();
    ASSERT_LT(start ? start->RootPliesLeft : b.RootPliesLeft, 15);
    TAggregatedTemporaryChessboardRegister& reg = *p.Problem.TemporaryRegister;
    reg.SetMemoryBudget(64ull << 20);
    TLine line;
    std::mt19937 rng(5);
    TChessboard* proved = line.Play(b, 1, rng);
    TLine other;
    TChessboard* heuristic = other.Play(b, 2, rng);
    ASSERT_NE(proved, nullptr);
    ASSERT_NE(heuristic, nullptr);
    for (const u32 before : {SmallRegisterBucketCount, 1u << 12}) {
        reg.Clear(0, true);
        reg.SetBucketCount(before, false);
        ASSERT_TRUE(reg.InsertEntry(proved->PliesLeft, *proved, true));
        reg.Add(heuristic->PliesLeft, *heuristic, SH_CAPTUREKNIGHT, 7);
        ASSERT_EQ(reg.Find(heuristic->PliesLeft, *heuristic, SH_CAPTUREKNIGHT, 7), TR_DOUBTFUL);
        TMove found{};
        EXPECT_FALSE(RunStaticScoringForcedMateProbe(b, found));
        EXPECT_EQ(reg.BucketCount, SmallRegisterBucketCount);
        EXPECT_EQ(reg.GetDoubtfulElementsCount(), 0u);
        EXPECT_EQ(reg.Find(heuristic->PliesLeft, *heuristic, SH_CAPTUREKNIGHT, 7), TR_NO_ANSWER);
        EXPECT_EQ(reg.Find(proved->PliesLeft, *proved, 0, 0), before == SmallRegisterBucketCount ? TR_MATE : TR_NO_ANSWER);
    }
}

}  // namespace

namespace {

// A lone rook against two knights and the king boxed in by its pawns and the white king: after a waiting
// rook move only the pawn moves escape the back-rank mate, and the evaluator finds the heuristics
// untrustworthy. In quick mode that switches the running solve to safe mode and marks the node.
TEST(EvaluatorSafeModeRule, SwitchesTheRunningSolveToSafeMode)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/5Kpp/8/8/8/8/3n3n/R7 w - - 0 1", 2, error)) << error;
    p.Problem.SafeMode = 0;
    TChessboard& b = p.Root();
    b.Heur = 0;
    // The problem's start board is the position (the rule asks it for the white rook).
    TChessboard* start = p.Problem.GetStartBoard();
    ASSERT_NE(start, nullptr);
    std::copy(std::begin(b.Fields), std::end(b.Fields), start->Fields);
    start->RecomputeFromSquares(false);
    TMove moves[MaxMovesPerPosition];
    const u8 count = GenerateFullWhiteMoveList(b, moves);
    i32 proved = 0;
    PrepareWhiteMoveList(b, count, moves, &proved, nullptr, false, nullptr);
    EXPECT_EQ(p.Problem.SafeMode.load(), 1);
    EXPECT_TRUE(b.NodeFlags & 0x0200);
}

}  // namespace
