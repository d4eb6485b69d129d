// Custom position types: keys, names, indexes and their decoding for blockade positions with more men
// than a material type holds, and the refusal of definitions the index cannot hold.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <string>

#include "core/FieldList.h"
#include "globalregister/CustomPositionType.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/SubregisterLoader.h"
#include "search/boardmeasures/BlockingUnitSquares.h"
#include "core/PlyStack.h"
#include "tests/registers/PrecalcTestSupport.h"
#include "tests/support/FenPositions.h"
#include "tests/support/GlobalGuard.h"

namespace {

TChessboard Placement(const std::string& placement)
{
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(false);
    return board;
}

struct TCustomType {
    TFieldList<64> Fixed, Undefended;
    u64 Key = 0;
    std::set<i8> FixedSet;
};

TCustomType Describe(const TChessboard& board)
{
    TCustomType t;
    CollectBlockingUnitSquares(board, t.Fixed, t.Undefended);
    t.Key = BuildCustomTypeKey(board, t.Fixed, t.Undefended);
    for (int i = 0; i < t.Fixed.Count; ++i) t.FixedSet.insert((i8)t.Fixed.Fields[i]);
    return t;
}

std::string NameOf(const TChessboard& board)
{
    const TCustomType t = Describe(board);
    std::string name;
    BuildCustomTypeName(name, board, t.Fixed);
    return name;
}

int MenOn(const TChessboard& board)
{
    int men = 0;
    for (u8 f : board.Fields) men += f != EMPTY;
    return men;
}

void SetKingsFromFields(TChessboard& board)
{
    for (int f = 0; f < 64; ++f) {
        if (board.Fields[f] == WKING) board.WhiteKingFile = (i8)SquareFile(f), board.WhiteKingRank = (i8)SquareRank(f);
        if (board.Fields[f] == BKING) board.BlackKingFile = (i8)SquareFile(f), board.BlackKingRank = (i8)SquareRank(f);
    }
}

// Every index of the type decodes to a board that encodes back to it, unless two free men met on one field
// (the decoder keeps one of them); returns how many indexes went round.
u64 RoundTripAllIndexes(const TGlobalSubregister& sub, const TChessboard& board)
{
    const int men = MenOn(board);
    u64 roundTrips = 0;
    for (u64 index = 0; index < sub.GetIndexCount(); ++index) {
        TChessboard decoded = board;
        EXPECT_TRUE(IndexToBoardMapped(sub, index, decoded)) << index;
        if (MenOn(decoded) != men) continue;
        SetKingsFromFields(decoded);
        EXPECT_EQ(GetPositionIndexMapped(sub, decoded), index);
        ++roundTrips;
    }
    return roundTrips;
}

// White Kh1 Qd1 Rc2 Pa2 Pb3, Black Ke8 Pa3 Pb4.
const char* const ExampleBoard = "4k3/8/8/8/1p6/pP6/P1R5/3Q3K";

TEST(CustomPositionTypes, ExampleBoardNameCountIndexAndDecoding)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    EXPECT_EQ(t.FixedSet, (std::set<i8>{7, 8, 10, 16, 17}));
    EXPECT_TRUE(t.Undefended.Contains(16)) << "a3 is guarded by nothing but the free pawn b4";
    EXPECT_EQ(t.Key & 1, 1u);
    const TGlobalSubregister sub(t.Key, board, t.FixedSet);
    EXPECT_EQ(sub.m_sPosType, "Qkp(b7)+Kh1+Rc2+Pa2b3+pa3");
    EXPECT_TRUE(sub.IsCustom());
    EXPECT_EQ(sub.GetIndexCount(), 13924u);
    EXPECT_EQ(sub.GetPieceCount(), 8);
    EXPECT_EQ(GetPositionIndex(sub, board), 931u);
    EXPECT_EQ(GetPositionIndexMapped(sub, board), 931u);
    TChessboard decoded = board;
    ASSERT_TRUE(IndexToBoard(sub, 931, decoded));
    for (int f = 0; f < 64; ++f) EXPECT_EQ(decoded.Fields[f], board.Fields[f]) << f;
    std::string error;
    EXPECT_TRUE(CheckCustomTypeDefinition(sub, error)) << error;
}

TEST(CustomPositionTypes, EveryIndexRoundTrips)
{
    // The example, a type with two free pawns on neighbouring files, and a blockade of 25 men (more fixed
    // men than a list of 23 fields holds).
    for (const char* placement : {ExampleBoard, "4k3/8/8/2p5/1p6/pP6/P1R5/3Q3K", "4k3/8/8/3Q4/8/pppppppp/PPPPPPPP/RNB1KBNR"}) {
        const TChessboard board = Placement(placement);
        const TCustomType t = Describe(board);
        ASSERT_NE(t.Key, 0u) << placement;
        const TGlobalSubregister sub(t.Key, board, t.FixedSet);
        std::string error;
        EXPECT_TRUE(CheckCustomTypeDefinition(sub, error)) << error;
        const u64 trips = RoundTripAllIndexes(sub, board);
        EXPECT_GT(trips, sub.GetIndexCount() * 9 / 10) << sub.m_sPosType;
    }
}

// Every board that a type takes has an index below the count that decodes back to that board; any other board
// gets the count, past the table. Returns the boards taken among the decoded indexes.
u64 ExpectIndexesInsideTable(const TGlobalSubregister& sub, const TChessboard& model)
{
    const u64 count = sub.GetIndexCount();
    u64 taken = 0;
    for (u64 index = 0; index < count; ++index) {
        TChessboard decoded = model;
        if (!CustomIndexToBoard(sub, index, decoded)) continue;
        SetKingsFromFields(decoded);
        u64 found = 0;
        if (!FindCustomPositionIndex(sub, decoded, found)) {
            EXPECT_FALSE(BoardFitsCustomType(sub, decoded));
            EXPECT_EQ(GetCustomPositionIndex(sub, decoded), count);
            continue;
        }
        ++taken;
        EXPECT_LT(found, count) << sub.m_sPosType << " index " << index;
        EXPECT_EQ(GetPositionIndexMapped(sub, decoded), found);
        TChessboard again = model;
        EXPECT_TRUE(CustomIndexToBoard(sub, found, again));
        EXPECT_EQ(std::memcmp(again.Fields, decoded.Fields, 64), 0) << sub.m_sPosType << " index " << index;
    }
    return taken;
}

TEST(CustomPositionTypes, BoardsTakenByATypeHaveTheirOwnIndexInsideTheTable)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    struct TCase {
        const char* Name;
        u64 Taken;
    };
    // Names the check takes over the example's fixed fields, with the decoded indexes whose men stand on
    // fields of their own: the example; two ranges down to b4 (decoded in either order of the pawns); a white
    // pawn free beside fixed ones (the free one was looked for on the fixed fields); the king of White free.
    const TCase cases[] = {
        {"Qkp(b7)+Kh1+Rc2+Pa2b3+pa3", 4 * 58 * 57},
        {"kp(b7)p(b6)+Kh1+Rc2+Pa2b3+pa3", (4 * 3 - 3) * 57},
        {"QkP+Kh1+Rc2+Pa2b3+pa3", 59 * 58 * 57},
        {"QkK+Rc2+Pa2b3+pa3+Bh1", 59 * 58 * 57},
    };
    for (const TCase& c : cases) {
        TGlobalSubregister sub(t.Key, board, t.FixedSet);
        sub.m_sPosType = c.Name;
        std::string error;
        ASSERT_TRUE(CheckCustomTypeDefinition(sub, error)) << error;
        EXPECT_EQ(ExpectIndexesInsideTable(sub, board), c.Taken) << c.Name;
    }
}

TEST(CustomPositionTypes, PawnRangesKeysAndNames)
{
    // A fixed white man beside a free pawn ends its range on its own field.
    EXPECT_EQ(NameOf(Placement("4k3/8/8/8/1pP5/pP6/P7/3Q3K")), "Qkp(b4)+Kh1+Pa2b3c4+pa3");
    // On file a a free pawn reaches down to a2, on file b down to b1.
    {
        const TChessboard board = Placement("4k3/8/8/8/p7/1N6/1P6/3Q3K");
        const TCustomType t = Describe(board);
        const TGlobalSubregister sub(t.Key, board, t.FixedSet);
        EXPECT_EQ(sub.m_sPosType, "Qkp(a7)+Kh1+Nb3+Pb2");
        EXPECT_EQ(sub.GetIndexCount(), 61u * 61 * 6);
    }
    {
        const TChessboard board = Placement("4k3/8/8/8/1p6/8/8/R2Q2NK");
        const TCustomType t = Describe(board);
        const TGlobalSubregister sub(t.Key, board, t.FixedSet);
        EXPECT_EQ(sub.m_sPosType, "Qkp(b7)+Kh1+Ra1+Ng1");
        EXPECT_EQ(sub.GetIndexCount(), 61u * 61 * 7);
    }
    // The key does not tell fixed men apart that stand elsewhere; the name does.
    const TChessboard moved = Placement("4k3/8/8/8/1p6/pP6/P2R4/3Q3K");
    EXPECT_EQ(Describe(moved).Key, Describe(Placement(ExampleBoard)).Key);
    EXPECT_EQ(NameOf(moved), "Qkp(b7)+Kh1+Rd2+Pa2b3+pa3");
    // Eight free men (kings included) have no custom type.
    const TChessboard crowded = Placement("k7/8/8/pppp4/8/8/8/Q1Q1Q2K");
    EXPECT_EQ(Describe(crowded).Key, 0u);
}

TEST(CustomPositionTypes, FiveMenBesidesKingsKeepTheirMaterialKey)
{
    TChessboard board = Placement("4k3/8/8/8/8/8/P7/QRBNK3");
    board.PliesLeft = board.RootPliesLeft = 5;
    TFieldList<64> fixed, undefended;
    EXPECT_EQ(GetPositionTypeKey(board, fixed, undefended), 149130u);
    EXPECT_EQ(fixed.Count, 0);
}

// Away from the search root a large position gets its custom type only once the single-queen-mate pattern
// was recognised on the thread (the ply stack's variant 0 or 1).
TEST(CustomPositionTypes, SingleQueenPatternGivesTheCustomKeyBelowTheRoot)
{
    TFenBoard b(std::string(ExampleBoard) + " w - - 0 1", 13);
    b->PliesLeft = 11;
    TSearchStateData& d = b->PlyStack->SearchState.Data;
    TFieldList<64> fixed, undefended;
    d.LevelTargetMode = 255;
    EXPECT_EQ(GetPositionTypeKey(*b, fixed, undefended), 0u);
    d.LevelTargetMode = 1;
    const u64 key = GetPositionTypeKey(*b, fixed, undefended);
    EXPECT_EQ(key, Describe(Placement(ExampleBoard)).Key);
    EXPECT_EQ(key & 1, 1u);
}

TEST(CustomPositionTypes, BadDefinitionsAreRefusedWithTheirReason)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    struct TCase {
        const char* Name;
        const char* Reason;
    };
    const TCase cases[] = {
        {"Qkp(b7)", "no fixed men"},
        {"Qkp(z9)+Kh1+Rc2+Pa2b3+pa3", "cannot be read"},
        {"Qkp(b7)+Kh1+Rc2+Pa2b3+pa", "fixed men cannot be read"},
        {"Qkp(b7)+Kh1+Rc2+Pa2a2+pa3", "fixed men cannot be read or share a field"},
        {"Qkp(b7)+Kh1+Rc2+Pa2b3+pa4", "do not match the fixed fields"},
        {"QQQQkkkk+Kh1+Rc2+Pa2b3+pa3", "8 free men"},
        {"Q?k+Kh1+Rc2+Pa2b3+pa3", "cannot be read"},
        // The name of a fuzzer's input: a range from b8, where no black pawn stands; boards of it got indexes
        // past the table.
        {"p(b8)kp(b2)+K+Kh1+Bc2+Pa2b3+pa3", "a pawn range does not start on ranks 2 to 7"},
        {"Qkp(b1)+Kh1+Rc2+Pa2b3+pa3", "a pawn range does not start on ranks 2 to 7"},
        {"QkQ+Kh1+Rc2+Pa2b3+pa3", "the free men 'Q' do not stand together"},
        {"p(b7)kp(b5)Q+Kh1+Rc2+Pa2b3+pa3", "the free men 'p' do not stand together"},
        {"Qkp(c7)p(b7)+Kh1+Rc2+Pa2b3+pa3", "the pawn ranges do not go by file"},
        {"Qkp(b5)p(b7)+Kh1+Rc2+Pa2b3+pa3", "the pawn ranges do not go by file"},
        {"QkK+Kh1+Rc2+Pa2b3+pa3", "one white and one black king"},
        {"Qp(b7)+Kh1+Rc2+Pa2b3+pa3", "one white and one black king"},
    };
    for (const TCase& c : cases) {
        TGlobalSubregister sub(t.Key, board, t.FixedSet);
        sub.m_sPosType = c.Name;
        std::string error;
        EXPECT_FALSE(CheckCustomTypeDefinition(sub, error)) << c.Name;
        EXPECT_NE(error.find(c.Reason), std::string::npos) << c.Name << ": " << error;
        EXPECT_NE(error.find(c.Name), std::string::npos) << error;
        TChessboard decoded = board;
        if (std::string(c.Name).find('+') == std::string::npos) {
            EXPECT_FALSE(IndexToBoard(sub, 0, decoded));
        }
    }
}

class CustomTypeLoading : public TPrecalcFixture {};

// A refused definition loads nothing, in silence like a type without data; the definition check gives the reason.
TEST_F(CustomTypeLoading, RefusedDefinitionIsNotLoaded)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    TGlobalSubregister sub(t.Key, board, t.FixedSet);
    sub.m_sPosType = "Qkp(b7)+Kh1+Rc2+Pa2a2+pa3";
    EXPECT_FALSE(LoadSubregister(sub, false, false));
    EXPECT_TRUE(PrecalcMessages.empty());
    std::string error;
    EXPECT_FALSE(CheckCustomTypeDefinition(sub, error));
    EXPECT_NE(error.find("share a field"), std::string::npos) << error;
}

// The fuzzer's input: the name, a NUL, then the table file.
TEST_F(CustomTypeLoading, TypeWhoseTableCannotHoldItsPositionsIsRefusedWhenRead)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    TGlobalSubregister sub(t.Key, board, t.FixedSet);
    sub.m_sPosType = "p(b8)kp(b2)+K+Kh1+Bc2+Pa2b3+pa3";
    const std::vector<u8> table = {0, 0, 1, 0, 0, 1, 0x40, 0x29, 0x2B};
    WriteFile(m_Folder->Path() / "CustomPrecalc" / (PosTypeToFileStem(sub.m_sPosType) + ".precalc"), table);
    EXPECT_FALSE(LoadSubregister(sub, false, false));
    EXPECT_TRUE(PrecalcMessages.empty());
    std::string error;
    EXPECT_FALSE(CheckCustomTypeDefinition(sub, error));
    EXPECT_NE(error.find("cannot hold its positions"), std::string::npos) << error;
    // Its board of index 0 (pawns b8 and b2, the black king a1) would have read the entry of index 708 of 590.
    TChessboard decoded = board;
    ASSERT_TRUE(CustomIndexToBoard(sub, 0, decoded));
    SetKingsFromFields(decoded);
    EXPECT_FALSE(BoardFitsCustomType(sub, decoded));
    EXPECT_EQ(GetCustomPositionIndex(sub, decoded), sub.GetIndexCount());
}

// A free pawn off the fields the index finds (b1, below the range's last rank the index looks at) read the
// entry of the pawn on b7 as its own.
TEST_F(CustomTypeLoading, BoardOutsideTheDigitsReadsNoEntry)
{
    const TChessboard board = Placement("4k3/8/8/8/1p6/8/8/R2Q2NK");
    const TCustomType t = Describe(board);
    TGlobalSubregister sub(t.Key, board, t.FixedSet);
    ASSERT_EQ(sub.m_sPosType, "Qkp(b7)+Kh1+Ra1+Ng1");
    std::vector<u8> table(sub.GetIndexCount(), 255);
    const TChessboard top = Placement("4k3/1p6/8/8/8/8/8/R2Q2NK");
    const u64 index = GetPositionIndexMapped(sub, top);
    ASSERT_LT(index, table.size());
    table[index] = 3;
    WriteFile(m_Folder->Path() / "CustomPrecalc" / (PosTypeToFileStem(sub.m_sPosType) + ".precalc"), table);
    ASSERT_TRUE(LoadSubregister(sub, false, false));
    EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, top), 5u);
    const TChessboard bottom = Placement("4k3/8/8/8/8/8/8/Rp1Q2NK");
    EXPECT_FALSE(BoardFitsCustomType(sub, bottom));
    EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, bottom), GlobalRegisterNoAnswer);
}

TEST_F(CustomTypeLoading, GoodDefinitionReadsItsTableFromCustomPrecalc)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    TGlobalSubregister sub(t.Key, board, t.FixedSet);
    std::vector<u8> table(sub.GetIndexCount(), 0);
    table[931] = 3;
    WriteFile(m_Folder->Path() / "CustomPrecalc" / (PosTypeToFileStem(sub.m_sPosType) + ".precalc"), table);
    ASSERT_TRUE(LoadSubregister(sub, false, false));
    EXPECT_TRUE(PrecalcMessages.empty());
    EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, board), 5u);
    // Same key, the rook on d2: this table says nothing about that board.
    const TChessboard moved = Placement("4k3/8/8/8/1p6/pP6/P2R4/3Q3K");
    ASSERT_EQ(Describe(moved).Key, t.Key);
    EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, moved), GlobalRegisterNoAnswer);
}

// A file of N / 4 bytes is a 2-bit table for a custom type as for any other: with its ".details" companion it is
// loaded as 2-bit codes, without one the load fails.
TEST_F(CustomTypeLoading, FileOfAQuarterOfTheIndexCountIsATwoBitTable)
{
    const TChessboard board = Placement(ExampleBoard);
    const TCustomType t = Describe(board);
    const std::filesystem::path file = m_Folder->Path() / "CustomPrecalc" / (PosTypeToFileStem(TGlobalSubregister(t.Key, board, t.FixedSet).m_sPosType) + ".precalc");
    struct TCase {
        const char* What;
        bool Companion;
        bool Loads;
    };
    for (const TCase& c : {TCase{"without its companion", false, false}, TCase{"with its companion", true, true}}) {
        TGlobalSubregister sub(t.Key, board, t.FixedSet);
        ASSERT_FALSE(sub.m_b2BitEntries) << "a custom type is built with byte entries";
        const u64 n = sub.GetIndexCount();
        std::vector<u8> codes(n / 4, 0);
        codes[931 / 4] = (u8)(2 << (2 * (931 % 4)));
        WriteFile(file, codes);
        const std::filesystem::path details = BuildPrecalcFileName(sub, PFK_PLAIN, true, false, ReadPrecalcSettings());
        std::filesystem::remove(details);
        if (c.Companion) WriteFile(details, {0});
        EXPECT_EQ(LoadSubregister(sub, false, true), c.Loads) << c.What;
        if (!c.Loads) continue;
        EXPECT_TRUE(sub.m_b2BitEntries) << c.What;
        EXPECT_EQ(sub.m_uDataSize, n / 4);
        EXPECT_EQ(TGlobalRegister::IsMateByIndex(&sub, board), 2u) << "the code as it stands";
    }
}

} // namespace
