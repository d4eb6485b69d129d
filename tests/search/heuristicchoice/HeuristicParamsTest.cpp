// The parameter code of the special heuristics, bit for bit: HeurParams keys the register's
// sub-registers and the saved register files, so a change of its packing is a change of file format.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/HeuristicParams.h"
#include "tests/search/SearchTestSupport.h"

namespace {

// Black units in square order: rook b8 (0), king f8 (1), rook g8 (2); no corner rook, which the castling reference would drop; two black officers.
constexpr const char* kTwoRooks = "1r3kr1/8/8/8/8/8/8/4K3 w - - 0 1";

// One row of the table: a position, the heuristics set on its root, and the parameter values that
// ComputeHeurParams has to pack into Expected.
struct TParamsCase {
    const char* Name;
    const char* Fen;
    u32 Heur;
    // Runs after ClearParameters, so it names only the parameters in which the row differs from
    // that baseline.
    std::function<void(TChessboard&, TSearchStateData&)> Set;
    // The first field packed stands highest, so leading zeros only show the layout: 0b0111 is a
    // prefix of 0 and four edge bits, yet equals 0b111.
    u32 Expected;
};

// Gives every row the same baseline for these parameters. Fields not reset here keep what SetUp
// left, so a row that depends on one of them has to set it itself.
void ClearParameters(TSearchStateData& d)
{
    d.bDLFUDynamic = 0;
    d.KeepKingOnTheEdgeStrict = 0;
    d.bSaveQueenRookOption = 0;
    // 255 packs as group 1 of the FindForcedMate bits, while 1 packs as group 3.
    d.VerifyHeuristics = 255;
    // The level is packed less 2, so this baseline adds 0; level 5 adds 3 and level 9 adds 7.
    d.FFMThreatLevel = 2;
    d.CustomThreatLevel = 0;
    d.PreliminaryPass = 0;
}

// Entry i of both lists stands for the same figure: its field now and its field when the list was
// set. The count comes from current alone, so root must have the same length.
void SetList(TSearchStateData& d, bool atRoot, std::initializer_list<const char*> current, std::initializer_list<const char*> root)
{
    d.UnblockCount = (u8)current.size();
    int i = 0;
    // A null name stores 255, which is no board square.
    for (const char* s : current) d.UnblockCurrentFields[i++] = s ? Sq(s) : 255;
    i = 0;
    for (const char* s : root) d.UnblockRootFields[i++] = s ? Sq(s) : 255;
    d.bUnblockListSetAtRoot = atRoot ? 1 : 0;
}

// Fields are joined by shifting and adding, without masking, so a value outside its field changes
// the neighbour before it. Pawn mode 4 in two bits after a prefix of 1 gives 4 + 4 = 0b1000, and
// corner distance -3, which counts as -1 in three bits, gives 8 - 1 = 0b111.
const TParamsCase kCases[] = {
    {"no heuristic packs to 0 even when dynamic", kTwoRooks, 0, [](TChessboard&, TSearchStateData& d) { d.bDLFUDynamic = 1; }, 0},
    {"a heuristic without parameters: the dynamic bit", kTwoRooks, SH_AREKINGSNEAR,
     [](TChessboard&, TSearchStateData& d) { d.bDLFUDynamic = 1; }, 1},
    {"a heuristic without parameters, not dynamic", kTwoRooks, SH_AREKINGSNEAR, [](TChessboard&, TSearchStateData&) {}, 0},
    // prefix 1; edge bits 1000; then level 5 (3 bits 011), group "Yes" (011), not preliminary.
    {"the worked layout: strict edge and FindForcedMate #2", kTwoRooks, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE,
     [](TChessboard&, TSearchStateData& d) {
         // Joined, the fields read 1 1000 011 011 0, which is 3126.
         d.bDLFUDynamic = 1;
         d.KeepKingOnTheEdgeStrict = 1;
         d.FFMThreatLevel = 5;
         d.VerifyHeuristics = 1;
     },
     3126},
    {"strict edge under the sea-snake flag counts as not strict", kTwoRooks, SH_KEEPKINGONTHEEDGE,
     [](TChessboard& b, TSearchStateData& d) {
         // The strict bit comes out as 0 although it is set here; the other three edge bits are 1.
         d.KeepKingOnTheEdgeStrict = 1;
         d.bKeepKingAllowExceptions = 1;
         d.bInclCorner = 1;
         b.PositionFlags |= 0x8000 | 0x100;
     },
     0b0111},
    // root marker at n + 1 = 3, figures 0 and 2: 1101; the dynamic bit after it.
    {"list set at the root: mask and root marker", kTwoRooks, SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         SetList(d, true, {"b8", "g8"}, {"b8", "g8"});
     },
     0b11011},
    {"the relaxed list adds 1 and carries into bit 1", kTwoRooks, SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         // The 1 is added to the finished list code, not given a bit of its own: 1101 + 1 = 1110,
         // and the dynamic bit makes it 11101.
         d.bUnblockListPerBoard = 1;
         SetList(d, true, {"b8", "g8"}, {"b8", "g8"});
     },
     0b11101},
    {"a listed square without a counted unit takes the total as its index", kTwoRooks, SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard&, TSearchStateData& d) { SetList(d, true, {"b8", "a1"}, {"b8", "a1"}); }, 0b10010},
    {"pawns counted: they take part in the numbering and in n", "1r3kr1/p7/8/8/8/8/8/4K3 w - - 0 1", SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard&, TSearchStateData& d) {
         // With pawns counted, a7 (square 48) comes before b8 (57), so the pawn becomes unit 0 and
         // the rooks and king each move up by one.
         d.bUnblockListHasPawns = 1;
         SetList(d, true, {"a7"}, {"a7"});
     },
     // n = 3: marker bit 4; a7 is unit 0.
     0b100010},
    {"list set below the root, nothing moved: ends with a 1 bit", kTwoRooks, SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         // There is no root marker here: b8 gives mask 1, the next 1 says that both lists agree,
         // and the dynamic bit ends the code.
         SetList(d, false, {"b8"}, {"b8"});
     },
     0b111},
    {"list set below the root, a figure moved: a 0 bit and its square", kTwoRooks, SH_DONTLETFIGUREUNBLOCK,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         // The mask comes from the root fields, where the board still has its rooks. Only c8
         // differs from its root field, so g8 adds no square; the whole is (640 + 58) * 2 + 1 =
         // 1397.
         SetList(d, false, {"c8", "g8"}, {"b8", "g8"});
     },
     // mask 101 (figures 0 and 2), 0, c8 = 58 in 6 bits, the dynamic bit.
     ((0b101u << 7) + 58) * 2 + 1},
    {"key white figure: 6 bits first after the prefix", kTwoRooks, SH_KEYWHITEFIGURE | SH_SKIPWORSTWHITEMOVES,
     [](TChessboard&, TSearchStateData& d) { d.KeyWhiteFigureField = 12; }, (12u << 1) + 1},
    {"one-colour mode 3", kTwoRooks, SH_ONECOLORPLAYPOSSIBLE,
     [](TChessboard& b, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         b.ModeFlags = (u8)((b.ModeFlags & ~MF_ONE_COLOUR_MODE_MASK) | 3);
     },
     0b111},
    {"zugzwang triangles: queen start square, then rook square", kTwoRooks, SH_ZUGZWANGTRIANGLES,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         // The 64 in the expected value is the prefix 1 moved up by the six bits of the queen's
         // square.
         d.ZugzwangTriangles.QueenHomeField = 10;
         d.ZugzwangTriangles.RookField = 20;
     },
     ((64u + 10) << 6) + 20},
    {"extended edge: captures, corner, not strict, deferred check pending", kTwoRooks, SH_KEEPKINGWITHINEXTEDGE,
     [](TChessboard& b, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         // The value 2 still fills a single bit: prefix 1, captures 1, corner 1, strict 0, pending
         // 1.
         d.DynRelaxCaptures = 2;
         d.bInclCorner = 1;
         b.PositionFlags |= 0x100;
     },
     0b11101},
    {"save queen or rook: option and the exception flag", kTwoRooks, SH_SAVEQUEENROOK,
     [](TChessboard& b, TSearchStateData& d) {
         d.bSaveQueenRookOption = 1;
         b.PositionFlags |= 0x20;
     },
     0b011},
    {"pawn mode 2 packs as 10", kTwoRooks, SH_DONTLOSEANYFIGURES, [](TChessboard&, TSearchStateData& d) { d.bDLFUDynamic = 1; d.DontLoseFiguresPawnMode = 2; },
     0b110},
    {"pawn mode 4 carries into the field before", kTwoRooks, SH_DONTLOSEANYFIGURES,
     [](TChessboard&, TSearchStateData& d) { d.bDLFUDynamic = 1; d.DontLoseFiguresPawnMode = 4; }, 0b1000},
    {"surrounded, knight capture, skipped worst moves: one bit each", kTwoRooks,
     SH_ASSERTBLACKKINGSURROUNDED | SH_CAPTUREKNIGHT | SH_SKIPWORSTWHITEMOVES,
     [](TChessboard&, TSearchStateData& d) {
         d.SurroundedKingStrict = 1;
         d.bGlobRegMissed = 0;
     },
     0b0101},
    {"corner distance 0", kTwoRooks, SH_KEEPKINGNEARCORNER, [](TChessboard&, TSearchStateData& d) { d.CornerDistance = 0; }, 1},
    {"corner distance -1 packs as 0 does", kTwoRooks, SH_KEEPKINGNEARCORNER, [](TChessboard&, TSearchStateData& d) { d.CornerDistance = -1; }, 1},
    {"corner distance -2", kTwoRooks, SH_KEEPKINGNEARCORNER, [](TChessboard&, TSearchStateData& d) { d.CornerDistance = -2; }, 0},
    {"corner distance -3 borrows", kTwoRooks, SH_KEEPKINGNEARCORNER,
     [](TChessboard&, TSearchStateData& d) { d.bDLFUDynamic = 1; d.CornerDistance = -3; }, 0b111},
    {"corner distance 3", kTwoRooks, SH_KEEPKINGNEARCORNER, [](TChessboard&, TSearchStateData& d) { d.CornerDistance = 3; }, 4},
    {"FindForcedMate at level 0 borrows from the prefix", kTwoRooks, SH_FINDFORCEDMATE,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         // Level 0 packs as -2: the prefix gives 8 - 2 = 6, group 3 makes it 6 * 8 + 3 = 51, and
         // the preliminary bit of 0 doubles it to 102.
         d.FFMThreatLevel = 0;
         d.VerifyHeuristics = 1;
     },
     102},
    {"FindForcedMate custom and preliminary: group 7 and the last bit", kTwoRooks, SH_FINDFORCEDMATE,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         d.FFMThreatLevel = 5;
         // The custom level puts 7 in the group field, where the baseline's 255 alone would give
         // 1; the level bits still hold 5 - 2 = 3. The total is 128 + 48 + 14 + 1 = 191.
         d.CustomThreatLevel = 1;
         d.PreliminaryPass = 1;
     },
     (1u << 7) + (3 << 4) + (7 << 1) + 1},
    {"FindForcedMate partially: group 1", kTwoRooks, SH_FINDFORCEDMATE,
     [](TChessboard&, TSearchStateData& d) { d.FFMThreatLevel = 9; d.VerifyHeuristics = 255; }, (7u << 4) + (1 << 1)},
    {"single-queen mate alone: its 2 bits follow the prefix", kTwoRooks, SH_SINGLEQUEENMATE,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         d.LevelTargetIndex = 3;
     },
     0b111},
    {"single-queen mate after the FindForcedMate bits", kTwoRooks, SH_SINGLEQUEENMATE | SH_FINDFORCEDMATE,
     [](TChessboard&, TSearchStateData& d) {
         d.bDLFUDynamic = 1;
         d.FFMThreatLevel = 5;
         d.VerifyHeuristics = 1;
         // The FindForcedMate part is 128 + 48 + 6 = 182, and two more bits holding 2 give 182 * 4
         // + 2 = 730.
         d.LevelTargetIndex = 2;
     },
     (((1u << 7) + (3 << 4) + (3 << 1)) << 2) + 2},
};

TEST(HeuristicParams, GoldenTable)
{
    for (const TParamsCase& c : kCases) {
        SCOPED_TRACE(c.Name);
        // A new problem for each row keeps the board flags and lists set by one row out of the
        // next.
        TSearchProblem p;
        std::string error;
        ASSERT_TRUE(p.SetUp(c.Fen, 3, error)) << error;
        // Must come before the row's Set, whose values it would otherwise overwrite.
        ClearParameters(p.State());
        p.Root().Heur = c.Heur;
        c.Set(p.Root(), p.State());
        // Only the board is passed; the parameters in the search state are reached through it.
        EXPECT_EQ(ComputeHeurParams(p.Root()), c.Expected);
    }
}

// The pair (Heur, HeurParams) keys the register: Heur 0 must pack to 0 (the exact main table) whatever the
// parameters hold, and every other Heur keys a sub-register whatever its code.
TEST(HeuristicParams, OnlyTheEmptySetKeysTheMainTable)
{
    TSearchProblem p;
    std::string error;
    ASSERT_TRUE(p.SetUp(kTwoRooks, 3, error)) << error;
    TSearchStateData& d = p.State();
    // Non-zero parameters are set on purpose, so that the 0 expected below can come only from the
    // empty heuristic set.
    d.bDLFUDynamic = 1;
    d.KeepKingOnTheEdgeStrict = 1;
    d.FFMThreatLevel = 9;
    SetList(d, true, {"b8"}, {"b8"});
    p.Root().Heur = 0;
    EXPECT_EQ(ComputeHeurParams(p.Root()), 0u);
    // Goes through all 32 bits, including those without a name.
    for (int bit = 0; bit < 32; ++bit) {
        p.Root().Heur = 1u << bit;
        // Heur fills the low half of the key, so one set bit keeps the key apart from 0 even where
        // the parameter code is 0.
        const u64 key = ((u64)ComputeHeurParams(p.Root()) << 32) | p.Root().Heur;
        EXPECT_NE(key, 0u) << GetSpecialHeuristicName(1u << bit);
    }
}

TEST(HeuristicParams, WithoutAPlyStackOnlyTheBitsCount)
{
    // A zeroed board has no search state to read, so the dynamic prefix counts as 0.
    TChessboard board{};
    board.Heur = SH_AREKINGSNEAR | SH_SKIPWORSTWHITEMOVES;
    // SH_AREKINGSNEAR adds no bits of its own; the 1 is the single bit of SH_SKIPWORSTWHITEMOVES.
    EXPECT_EQ(ComputeHeurParams(board), 1u);
    board.Heur = 0;
    EXPECT_EQ(ComputeHeurParams(board), 0u);
}

} // namespace
