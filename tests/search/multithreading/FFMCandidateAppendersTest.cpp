// The candidate appenders of the forced-mate passes: on seeded positions (many queens and pawns about to
// promote among them) every appender adds only legal moves, never one twice, never past the list's room
// and never over the entries it was given; hand positions for the rules of the pawn builders and the
// capture appenders.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

#include "search/probes/FFMCandidateAppenders.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/searchstate/CandidateListAppend.h"
#include "search/boardfacts/FFMPawnCandidates.h"
#include "search/probes/ThreatCandidateAppenders.h"
#include "search/probes/WhiteMovesRestrictingBlack.h"
#include "tests/search/SearchTestSupport.h"
#include "tests/support/RandomPositions.h"

namespace {

using TAppender = std::function<u8(TChessboard&, u8, TMove*)>;

struct TNamedAppender {
    const char* Name;
    TAppender Append;
    // The captures onto a square: listed as the listing onto a square gives them, pseudo-legal.
    bool Listed = false;
};

const std::vector<TNamedAppender>& Appenders()
{
    static const std::vector<TNamedAppender> all = {
        {"SeventhRankPawns", AppendWhiteSeventhRankPawnCandidates},
        {"SixthRankPawns", AppendWhiteSixthRankPawnCandidates},
        {"Exceptions", AppendFFMExceptionCandidates},
        {"FirstException", FindFirstFFMExceptionCandidate},
        {"FirstRestricting", FindFirstMoveRestrictingBlack},
        {"Restricting", CollectWhiteMovesRestrictingBlack},
        {"Restricting2", CollectWhiteMovesRestrictingBlack2},
        {"NearKingCaptures", AppendCapturesNearBlackKing, true},
        {"LoneQueenCaptures", AppendCapturesOfLoneBlackQueen, true},
        {"PawnRuns3", AppendPawnAdvancesAfterQueenCapture<3>},
        {"PawnRuns5", AppendPawnAdvancesAfterQueenCapture<5>},
        {"PawnRuns9", AppendPawnAdvancesAfterQueenCapture<9>},
        {"FirstSafeCapture", FindFirstSafeCaptureCandidate},
        {"FirstThreat", FindFirstFFMThreatCandidate<true>},
        {"FirstThreatLevel7", FindFirstFFMThreatCandidateForLevel<7, false>},
    };
    return all;
}

// White's legal moves (the move maker's plain form accepts them), compared as candidates.
std::vector<TMove> LegalWhiteMoves(TChessboard& b)
{
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    std::vector<TMove> legal;
    for (int i = 0; i < n; ++i) {
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        child = b;
        child.Parent = &b;
        TMove m = moves[i];
        if (child.MakeWhiteMoveForGUI(&m)) legal.push_back(moves[i]);
    }
    return legal;
}

bool IsLegal(const std::vector<TMove>& legal, const TMove& m)
{
    for (const TMove& l : legal)
        if (IsSameCandidate(l, m)) return true;
    return false;
}

// A move of the listing onto its target square.
bool IsListedOntoItsSquare(const TChessboard& b, const TMove& m)
{
    TMove onto[64];
    const u8 n = b.FigureFieldsValid ? b.ListWhiteMovesToFieldVariant(onto, m.To) : b.ListWhiteMovesToField(onto, m.To);
    for (int i = 0; i < n; ++i)
        if (IsSameCandidate(onto[i], m)) return true;
    return false;
}

// Distinct filler moves no position here can play (from == to on squares 0-63, promotion types 0-3).
void FillWithUnplayableMoves(TMove* list, int count)
{
    for (int i = 0; i < count; ++i) list[i] = TMove{(u8)(i % 64), (u8)(i % 64), (u8)(i / 64), 0};
}

void CheckAppender(const TNamedAppender& a, TChessboard& b, const std::string& where)
{
    SCOPED_TRACE(std::string(a.Name) + " on " + where);
    const std::vector<TMove> legal = LegalWhiteMoves(b);
    const TChessboard before = b;
    // From an empty list.
    TMove list[CandidateListCapacity + 1];
    std::memset(list, 0xEE, sizeof list);
    const u8 n = a.Append(b, 0, list);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << "board changed";
    for (int i = 0; i < n; ++i) {
        EXPECT_TRUE(IsLegal(legal, list[i]) || (a.Listed && IsListedOntoItsSquare(b, list[i]))) << MoveName(list[i]) << " is not legal";
        for (int k = 0; k < i; ++k) EXPECT_FALSE(IsSameCandidate(list[i], list[k])) << MoveName(list[i]) << " twice";
    }
    // Given its own output again, a full appender adds nothing; a first-found form at most one move more.
    const bool firstFound = std::string(a.Name).rfind("First", 0) == 0;
    if (firstFound) {
        EXPECT_LE(n, 1);
        EXPECT_LE(a.Append(b, n, list), n + 1);
    } else {
        EXPECT_EQ(a.Append(b, n, list), n);
    }
    // Behind given entries: those stay, and nothing passes the room of the list.
    for (int given : {1, 200, CandidateListCapacity - 1, CandidateListCapacity}) {
        TMove full[CandidateListCapacity + 1];
        FillWithUnplayableMoves(full, given);
        full[CandidateListCapacity] = TMove{0xAB, 0xCD, 0xEF, 0x12};
        TMove copy[CandidateListCapacity + 1];
        std::memcpy(copy, full, sizeof full);
        const u8 m = a.Append(b, (u8)given, full);
        EXPECT_GE(m, given);
        EXPECT_LE(m, CandidateListCapacity);
        EXPECT_EQ(std::memcmp(copy, full, sizeof(TMove) * given), 0) << "given entries changed";
        EXPECT_EQ(full[CandidateListCapacity].From, 0xAB) << "written past the list";
        for (int i = given; i < m; ++i) EXPECT_TRUE(IsLegal(legal, full[i]) || (a.Listed && IsListedOntoItsSquare(b, full[i])));
    }
}

// Heavy material, pawns on the sixth and seventh ranks, and several queens of either side: six seeded
// positions of each, numbered in the order drawn.
const char* const kSeededMaterials[] = {"QQQQQrbn", "QQQPPPPrq", "PPPPPPPPqr", "QRBNPPPPqrbnpp", "RRPPPqbn", "QQqqrrBBNN"};
constexpr int kSamplesPerMaterial = 6;
constexpr int kSeededPositions = (int)std::size(kSeededMaterials) * kSamplesPerMaterial;

std::string SeededPositionName(int index)
{
    return std::string(kSeededMaterials[index / kSamplesPerMaterial]) + "_" + std::to_string(index % kSamplesPerMaterial);
}

// Calls `check` with the seeded position `only` (-1: each of them) where it sets up; returns how many did. The
// positions before it are drawn and passed over, so that it is the same position whichever are checked.
int ForEachSeededPosition(int only, const std::function<void(TChessboard&, int)>& check)
{
    std::mt19937 random(20261217);
    int placed = 0;
    for (int index = 0; index < kSeededPositions && (only < 0 || index <= only); ++index) {
        TSearchProblem p;
        p.Problem.SetStipulation(6);
        if (!SetUpRandomPosition(p.Position, random, kSeededMaterials[index / kSamplesPerMaterial], 11)) continue;
        if (only >= 0 && index != only) continue;
        p.Root().Problem = &p.Problem;
        check(p.Root(), index);
        ++placed;
    }
    return placed;
}

// Most of the seeded positions set up (the appenders are checked on each of them below).
TEST(FFMCandidateAppenders, SeededPositionsSetUp)
{
    EXPECT_GT(ForEachSeededPosition(-1, [](TChessboard&, int) {}), 20);
}

// One test per appender and seeded position that sets up (some take seconds), so that CTest's shares run
// them side by side.
struct TAppenderPart {
    int Appender;
    int Position;
};

std::string AppenderPartName(const TAppenderPart& part)
{
    return std::string(Appenders()[part.Appender].Name) + "_" + SeededPositionName(part.Position);
}

void PrintTo(const TAppenderPart& part, std::ostream* out) { *out << AppenderPartName(part); }

std::vector<TAppenderPart> AppenderParts()
{
    std::vector<int> positions;
    ForEachSeededPosition(-1, [&](TChessboard&, int index) { positions.push_back(index); });
    std::vector<TAppenderPart> parts;
    for (int a = 0; a < (int)Appenders().size(); ++a)
        for (const int position : positions) parts.push_back({a, position});
    return parts;
}

class FFMCandidateAppender : public ::testing::TestWithParam<TAppenderPart> {};

TEST_P(FFMCandidateAppender, SeededPositionsGiveLegalDistinctBoundedMoves)
{
    const TNamedAppender& a = Appenders()[GetParam().Appender];
    const int checked = ForEachSeededPosition(GetParam().Position, [&](TChessboard& b, int index) {
        CheckAppender(a, b, SeededPositionName(index));
    });
    EXPECT_EQ(checked, 1);
}

INSTANTIATE_TEST_SUITE_P(FFMCandidateAppenders, FFMCandidateAppender, ::testing::ValuesIn(AppenderParts()),
                         [](const ::testing::TestParamInfo<TAppenderPart>& info) { return AppenderPartName(info.param); });

// A full list takes nothing more and its count does not wrap.
TEST(CandidateListAppend, BoundAndDuplicates)
{
    TMove list[CandidateListCapacity + 1];
    FillWithUnplayableMoves(list, CandidateListCapacity);
    EXPECT_EQ(AppendCandidate(list, CandidateListCapacity, TMove{8, 16, 0, 0}), CandidateListCapacity);
    EXPECT_EQ(AppendCandidate(list, 3, list[1]), 3);
    // The sort key and the marks of the promotion byte do not make another candidate.
    EXPECT_EQ(AppendCandidate(list, 3, TMove{list[2].From, list[2].To, (u8)(list[2].Promotion | KeepMark), 99}), 3);
    EXPECT_EQ(AppendCandidate(list, 3, TMove{8, 16, 0, 7}), 4);
    EXPECT_EQ(list[3].SortKey, 0);
}

struct TPawnCase {
    const char* Fen;
    const char* Builder;   // "7th" or "6th"
    std::vector<std::string> Expected;
};

std::vector<std::string> Names(const TMove* list, int n)
{
    std::vector<std::string> names;
    for (int i = 0; i < n; ++i) names.push_back(MoveName(list[i]));
    return names;
}

TEST(FFMPawnCandidates, Rules)
{
    const TPawnCase cases[] = {
        // A promotion square a rook guards is still a candidate.
        {"r6k/1P6/8/8/8/8/8/K7 w - -", "7th", {"b7b8q", "b7a8q"}},
        // A black queen with fewer than three moves guarding the square drops the move: the push and the
        // capture of the knight go, the capture of the queen (guarded by a rook only) stays.
        {"q1n4k/rP6/p7/8/8/8/8/K7 w - -", "7th", {"b7a8q"}},
        // Pinned on a diagonal the pawn may only take along it; unpinned on the king's file it pushes.
        {"3b3k/4P3/8/8/7K/8/8/8 w - -", "7th", {"e7d8q"}},
        {"5b1k/4P3/8/2K5/8/8/8/8 w - -", "7th", {"e7f8q"}},
        {"7k/4P3/8/8/8/8/8/4K3 w - -", "7th", {"e7e8q"}},
        // Double check: nothing.
        {"7k/1P6/8/8/8/8/r7/K5q1 w - -", "7th", {}},
        // The sixth-rank push after which b8=Q would check along the rank; next to the king only when guarded.
        {"k7/8/1P6/8/8/8/8/7K w - -", "6th", {}},
        {"k7/8/1P6/8/8/8/8/1R5K w - -", "6th", {"b6b7"}},
        {"4k3/8/1P6/8/8/8/8/7K w - -", "6th", {"b6b7"}},
        // The rook guards b7, so no push; taking the rook brings the pawn to a7, from where a8=Q checks.
        {"4k3/r7/1P6/8/8/8/8/7K w - -", "6th", {"b6a7"}},
        // A bishop guards b7 and the capture square is empty: nothing.
        {"4k3/8/1P6/8/4b3/8/8/7K w - -", "6th", {}},
    };
    for (const TPawnCase& c : cases) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        TMove list[CandidateListCapacity + 1];
        const bool seventh = std::string(c.Builder) == "7th";
        const u8 n = seventh ? AppendWhiteSeventhRankPawnCandidates(p.Root(), 0, list) : AppendWhiteSixthRankPawnCandidates(p.Root(), 0, list);
        EXPECT_EQ(Names(list, n), c.Expected);
        // Twice appends nothing.
        EXPECT_EQ(seventh ? AppendWhiteSeventhRankPawnCandidates(p.Root(), n, list) : AppendWhiteSixthRankPawnCandidates(p.Root(), n, list), n);
    }
}

TEST(FFMCandidateAppenders, LoneQueenCapturesOnlyWithoutRookOrSecondQueen)
{
    const std::pair<const char*, int> cases[] = {
        {"7k/8/8/3q4/8/8/3R4/K2Q4 w - -", 1},    // the rook takes on d5 (the queen behind it cannot)
        {"7k/8/8/3q4/8/8/3R4/K2Q2q1 w - -", 0},  // two black queens
        {"7k/r7/8/3q4/8/8/3R4/K2Q4 w - -", 0},   // queen and rook
    };
    for (const auto& [fen, expected] : cases) {
        SCOPED_TRACE(fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 3, error)) << error;
        TMove list[CandidateListCapacity + 1];
        EXPECT_EQ(AppendCapturesOfLoneBlackQueen(p.Root(), 0, list), expected);
    }
}

TEST(FFMCandidateAppenders, NearKingCapturesOfUndefendedDefenders)
{
    const std::pair<const char*, std::vector<std::string>> cases[] = {
        // An undefended rook three files from the king on its rank.
        {"4r2k/8/8/8/8/8/8/K3R3 w - -", {"e1e8"}},
        // The same rook guarded by the king is no target.
        {"6rk/8/8/8/8/8/8/K5R1 w - -", {}},
        // A knight three files away is too far.
        {"4n2k/8/8/8/8/8/8/K3R3 w - -", {}},
    };
    for (const auto& [fen, expected] : cases) {
        SCOPED_TRACE(fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(fen, 9, error)) << error;
        TMove list[CandidateListCapacity + 1];
        EXPECT_EQ(Names(list, AppendCapturesNearBlackKing(p.Root(), 0, list)), expected);
    }
}

// A capture by a pinned white figure is listed by the services onto a square though it is illegal: both
// forms take the moves as listed (the searched lists make every move, and the move maker refuses it;
// the depth-limited search reads such a list as an empty one).
TEST(FFMCandidateAppenders, PinnedCapturesListedInBothForms)
{
    struct TCase {
        const char* Fen;
        bool NearKing;  // AppendCapturesNearBlackKing, else AppendCapturesOfLoneBlackQueen
        std::vector<std::string> Listed;
        bool Legal;     // the listed move is legal
    };
    const TCase cases[] = {
        // The knight d2, pinned by the bishop b4, is the only figure onto the queen's square b3.
        {"7k/8/8/8/1b6/1q6/3N4/4K3 w - -", false, {"d2b3"}, false},
        {"7k/8/8/8/8/1q6/3N4/4K3 w - -", false, {"d2b3"}, true},
        // The rook f3, pinned by the bishop c6 against the king g2, is the only figure onto the undefended
        // rook f8 beside the black king.
        {"5r1k/8/2b5/8/8/5R2/6K1/8 w - -", true, {"f3f8"}, false},
        {"5r1k/8/8/8/8/5R2/6K1/8 w - -", true, {"f3f8"}, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.Fen);
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 9, error)) << error;
        TMove list[CandidateListCapacity + 1];
        const u8 searched = c.NearKing ? AppendCapturesNearBlackKing(p.Root(), 0, list) : AppendCapturesOfLoneBlackQueen(p.Root(), 0, list);
        EXPECT_EQ(Names(list, searched), c.Listed);
        TMove kept[CandidateListCapacity + 1];
        std::copy(list, list + searched, kept);
        EXPECT_EQ(KeepLegalWhiteMoves(p.Root(), kept, searched), c.Legal ? searched : 0);
        const u8 counted = c.NearKing ? AppendCapturesNearBlackKingForReplyFilter(p.Root(), 0, list)
                                      : AppendCapturesOfLoneBlackQueenForReplyFilter(p.Root(), 0, list);
        EXPECT_EQ(Names(list, counted), c.Listed);
    }
}

TEST(FFMCandidateAppenders, PawnRunsNeedFourPlies)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp("7k/1P6/8/8/8/8/8/K5R1 w - -", 2, error)) << error;   // 3 plies
    TMove list[CandidateListCapacity + 1];
    EXPECT_EQ(AppendPawnAdvancesAfterQueenCapture<3>(p.Root(), 0, list), 0);
}

// Each first-found form adds exactly the first move its counterpart adds, also behind given entries
// (the counterpart's own first moves, which it then passes over), and never more than one.
TEST(FFMCandidateAppenders, FirstFoundFormTakesTheFirstMove)
{
    const std::vector<std::pair<TNamedAppender, TAppender>> pairs = {
        {{"Exceptions", AppendFFMExceptionCandidates}, FindFirstFFMExceptionCandidate},
        {{"Restricting", CollectWhiteMovesRestrictingBlack}, FindFirstMoveRestrictingBlack},
        {{"SafeCaptures", AppendSafeCaptureCandidates}, FindFirstSafeCaptureCandidate},
        {{"PawnPushThreats", AppendPawnPushThreatCandidates}, FindFirstPawnPushThreatCandidate},
        {{"SafeBishops", AppendSafeBishopCandidates}, FindFirstSafeBishopCandidate},
        {{"QueenCaptures", AppendBlackQueenCaptureCandidates}, FindFirstBlackQueenCaptureCandidate},
        {{"Threats", AppendFFMThreatCandidates<true>}, FindFirstFFMThreatCandidate<true>},
        {{"ThreatsNo", AppendFFMThreatCandidates<false>}, FindFirstFFMThreatCandidate<false>},
        {{"ThreatsLevel4", AppendFFMThreatCandidatesForLevel<4, true>},
         FindFirstFFMThreatCandidateForLevel<4, true>},
        {{"ThreatsLevel5", AppendFFMThreatCandidatesForLevel<5, false>},
         FindFirstFFMThreatCandidateForLevel<5, false>},
        {{"ThreatsLevel7", AppendFFMThreatCandidatesForLevel<7, false>},
         FindFirstFFMThreatCandidateForLevel<7, false>},
        {{"ThreatsLevel8", AppendFFMThreatCandidatesForLevel<8, true>},
         FindFirstFFMThreatCandidateForLevel<8, true>},
        {{"ThreatsLevel9", AppendFFMThreatCandidatesForLevel<9, false>},
         FindFirstFFMThreatCandidateForLevel<9, false>},
    };
    for (const auto& [full, first] : pairs) {
        SCOPED_TRACE(full.Name);
        std::mt19937 random(7);
        int compared = 0;
        for (int sample = 0; sample < 24; ++sample) {
            TSearchProblem p;
            p.Problem.SetStipulation(3);
            if (!SetUpRandomPosition(p.Position, random, "QRBNPPqrbnp", 6)) continue;
            p.Root().Problem = &p.Problem;
            TMove all[CandidateListCapacity + 1], found[CandidateListCapacity + 1];
            const u8 n = full.Append(p.Root(), 0, all);
            // The safe-bishop forms do not compare with the list: given the first moves, the first-found form
            // takes the first move again.
            const bool comparesWithList = std::string(full.Name) != "SafeBishops";
            for (u8 given = 0; given <= std::min<u8>(n, 2); ++given) {
                std::memcpy(found, all, sizeof(TMove) * given);
                const u8 f = first(p.Root(), given, found);
                ASSERT_EQ(f, comparesWithList ? (n > given ? given + 1 : given) : (n > 0 ? given + 1 : given));
                if (f > given) {
                    EXPECT_TRUE(IsSameCandidate(found[given], all[comparesWithList ? given : 0]));
                    ++compared;
                }
            }
        }
        if (std::string(full.Name) != "PawnPushThreats" && std::string(full.Name) != "SafeBishops") EXPECT_GT(compared, 0);
    }
}

} // namespace
