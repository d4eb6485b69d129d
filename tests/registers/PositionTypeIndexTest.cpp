// Position types, material keys, the index of a position within its type and the combination mappings.
#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>

#include "globalregister/CombinationMapping.h"
#include "globalregister/PositionIndex.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

// Checks how a position becomes an index in its type's table and comes back. A type name gives a
// material key, a TGlobalSubregister built from the key holds the flags and the index count, and
// encoders and decoders convert between boards and mixed-radix numbers. The lowest digit is the
// folded white king, the next the black king, the higher ones the other figures. Types with pawns
// use the scheme with 32 king fields, the others the one with 10. Boards are recomputed from their
// squares before they are encoded, by Placement or by the test after a decode.
TChessboard Placement(const std::string& placement)
{
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(false);
    return board;
}

struct TKeyCase {
    const char* Type;
    u64 Key;
};

TEST(PositionTypes, MaterialKeysAndNamesRoundTrip)
{
    // Each key here is twice the name read as hexadecimal digits, with Q=1, R=2, B=3, N=4, P=5,
    // q=6, r=7 and p=10. QR is 0x12 = 18, doubled 36; RRr is 0x227 = 551, doubled 1102. Bit 0 is
    // therefore clear in all of them.
    const TKeyCase cases[] = {{"Q", 2}, {"p", 20}, {"QR", 36}, {"Qq", 44}, {"Pp", 180}, {"RRr", 1102}, {"QRBNP", 149130}, {"ppppp", 1398100}};
    for (const auto& c : cases) {
        EXPECT_EQ(PosTypeToMaterialKey(c.Type), c.Key) << c.Type;
        EXPECT_EQ(MaterialKeyToPosType(c.Key), c.Type);
    }
    EXPECT_EQ(MaterialKeyToPosType(0), "");
    EXPECT_EQ(MaterialKeyToPosType(1), "");
}

TEST(PositionTypes, MaterialKeyOfBoards)
{
    // Key 0 stands both for bare kings and for a board with too many men, so a caller can't tell
    // the two apart by the key.
    EXPECT_EQ(GetMaterialKey(Placement("4k3/8/8/8/8/8/8/4K3")), 0u);
    EXPECT_EQ(GetMaterialKey(Placement("4k3/8/8/8/8/8/8/RR2K2r")), 1102u);
    EXPECT_EQ(GetMaterialKey(Placement("4k3/8/8/8/8/8/P7/QRBNK3")), 149130u);
    EXPECT_EQ(GetMaterialKey(Placement("4k3/p7/8/8/8/8/P7/QRBNK3")), 0u) << "six men besides the kings";
    EXPECT_EQ(GetPositionTypeKey(Placement("4k3/8/8/8/8/8/P7/QRBNK3")), 149130u);
}

TEST(PositionTypes, NameOperations)
{
    EXPECT_EQ(RemoveFromPosType("QPp", 'P'), "Qp");
    try {
        // The letter's case counts: Qq has neither P nor p, and a missing letter throws instead of
        // returning the name unchanged.
        RemoveFromPosType("Qq", 'P');
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error in RemoveFromPosType: pos.type Qq does not contain P");
    }
    // The result is the place of the one letter to drop from the first name: RBr without its
    // letter 1 is Rr. If no single removal gives the second name the result is ~0ull, while two
    // names of equal length throw.
    EXPECT_EQ(GetIndexToRemoveToObtainOtherPosType("RBr", "Rr"), 1u);
    EXPECT_EQ(GetIndexToRemoveToObtainOtherPosType("RBr", "Br"), 0u);
    EXPECT_EQ(GetIndexToRemoveToObtainOtherPosType("RBr", "Qr"), ~0ull);
    try {
        GetIndexToRemoveToObtainOtherPosType("Rr", "Rr");
        FAIL();
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "Error in GetIndexToRemoveToObtainOtherPosType: Rr and Rr passed to function");
    }
    // An underscore follows each black figure letter, so QRq and QRQ stay apart even where file
    // names ignore case. The file letter of a square, as in (e7) or e4, gets none.
    const std::pair<const char*, const char*> stems[] = {
        {"QRq", "QRq_"}, {"kq", "k_q_"}, {"QRBNP", "QRBNP"}, {"Kp(e7)", "Kp_(e7)"}, {"K+pe4", "K+p_e4"}};
    for (const auto& [type, stem] : stems) EXPECT_EQ(PosTypeToFileStem(type), stem);
    // White and black letters count as different, so only the two R of RRr are a repetition; Qq
    // has none.
    EXPECT_TRUE(TGlobalSubregister(PosTypeToMaterialKey("RRr")).HasRepeatedLetter());
    EXPECT_FALSE(TGlobalSubregister(PosTypeToMaterialKey("QRq")).HasRepeatedLetter());
    EXPECT_FALSE(TGlobalSubregister(PosTypeToMaterialKey("Qq")).HasRepeatedLetter());
}

TEST(PositionIndex, KnownIndexesAndCounts)
{
    const TGlobalSubregister q(PosTypeToMaterialKey("Q"));
    EXPECT_EQ(q.GetIndexCount(), 40960u);
    // Queen h8 is field 63, the black king c4 field 26 and the white king a1 code 0: (63 * 64 +
    // 26) * 10 + 0 = 40580. The remainder by 10 in the next checks thus isolates the white king's
    // code.
    EXPECT_EQ(GetPositionIndex(q, Placement("7Q/8/8/8/2k5/8/8/K7")), 40580u);
    // White king g7 folds to b2 (code 4); a4 folds to d1 (code 3) by the swap alone.
    EXPECT_EQ(GetPositionIndex(q, Placement("8/6K1/8/8/8/8/8/k6Q")) % 10, 4u);
    EXPECT_EQ(GetPositionIndex(q, Placement("7k/8/8/8/K7/8/8/7Q")) % 10, 3u);

    const TGlobalSubregister p(PosTypeToMaterialKey("P"));
    EXPECT_EQ(p.GetIndexCount(), 98304u);
    // The white king on e1 mirrors the board: king d1 has code 3, the black king d8 is field 59,
    // and the pawn d2 is field 11, stored as 11 - 8 = 3. That gives (3 * 64 + 59) * 32 + 3 = 8035.
    EXPECT_EQ(GetPositionIndexMapped(p, Placement("4k3/8/8/8/8/8/4P3/4K3")), 8035u);
    // Not mirrored while the white king stands on a-d, whatever the pawn.
    const u64 unmirrored = GetPositionIndexMapped(p, Placement("4k3/8/8/8/8/8/7P/3K4"));
    EXPECT_EQ(unmirrored % 32, 3u);
    // Dividing by 2048 = 32 * 64 drops both kings, and adding 8 turns the pawn digit 7 back into
    // field 15, which is h2.
    EXPECT_EQ((unmirrored / 2048) + 8, 15u);

    // RR without mappings: one folded position, two indexes.
    const TGlobalSubregister rr(PosTypeToMaterialKey("RR"));
    // The king on f1 mirrors this board into the next one, but a1 becomes h1 (7) and b1 becomes g1
    // (6), so the rook digits come out as 7, 6 here and 6, 7 there. Dividing by 640 = 10 * 64
    // drops the kings.
    const u64 a = GetPositionIndex(rr, Placement("4k3/8/8/8/8/8/8/RR3K2"));
    const u64 b = GetPositionIndex(rr, Placement("3k4/8/8/8/8/8/8/2K3RR"));
    EXPECT_EQ(a / 640, 7u * 64 + 6);
    EXPECT_EQ(b / 640, 6u * 64 + 7);
}

TEST(PositionIndex, DecodersRejectIndexesOfNoPosition)
{
    const TGlobalSubregister q(PosTypeToMaterialKey("Q"));
    TChessboard board = Placement("8/8/8/8/8/8/8/8");
    EXPECT_FALSE(IndexToBoard(q, (u64)(20 * 64 + 9) * 10 + 0, board)) << "kings a1 and b2";
    EXPECT_FALSE(IndexToBoard(q, (u64)(40 * 64 + 40) * 10 + 0, board)) << "queen on the black king's field";
    const TGlobalSubregister p(PosTypeToMaterialKey("P"));
    // Pawn digit 0 is a2, black king field 9 is b2 and king code 0 is a1, so the kings touch.
    EXPECT_FALSE(IndexToBoardMapped(p, (u64)(0 * 64 + 9) * 32 + 0, board));
    // No range check: an index at or beyond the type's count decodes like its remainder (here the count is the
    // product of the radixes), by each decoder of the type's scheme, also when the remainder is no position.
    for (const TGlobalSubregister* s : {&q, &p}) {
        using TDecoder = bool (*)(const TGlobalSubregister&, u64, TChessboard&);
        const TDecoder decoders[] = {s->m_bHasPawns ? &IndexToBoardMapped : &IndexToBoard,
                                     s->m_bHasPawns ? &IndexToBoardKingOn32Fields : &IndexToBoardKingOn10Fields};
        // Starts at an arbitrary index and moves up to one that decodes, so that at least one
        // wrapped case is a real position.
        u64 some = 20000;
        while (!decoders[0](*s, some, board)) ++some;
        const u64 count = s->GetIndexCount();
        // The last case is the largest u64: for Q, with a count of 40960, it must decode like
        // 24575.
        const struct {
            u64 Index, Remainder;
        } cases[] = {{count, 0}, {count + some, some}, {count * 64 + some, some}, {~0ull, ~0ull % count}};
        for (const TDecoder decode : decoders)
            for (const auto& c : cases) {
                TChessboard expected = Placement("8/8/8/8/8/8/8/8"), wrapped = Placement("8/8/8/8/8/8/8/8");
                const bool ok = decode(*s, c.Remainder, expected);
                EXPECT_EQ(decode(*s, c.Index, wrapped), ok) << s->m_sPosType << " " << c.Index;
                // The fields are compared even when both decodes fail, so a rejected index must
                // leave the same squares behind as its remainder does.
                EXPECT_EQ(std::memcmp(wrapped.Fields, expected.Fields, 64), 0) << s->m_sPosType << " " << c.Index;
            }
        // The loop above only shows that both results agree; this shows that the wrapped index is
        // accepted.
        EXPECT_TRUE(decoders[0](*s, count + some, board)) << s->m_sPosType;
    }
}

// Every index that decodes to a board encodes back to itself (types without repeated letters), and
// the tracked fields of the twins name White's men.
void ExpectRoundTrips(const std::string& type, u64 stride)
{
    const TGlobalSubregister s(PosTypeToMaterialKey(type));
    // One board serves the whole walk, so each decode has to replace the figures the previous one
    // placed.
    TChessboard board = Placement("8/8/8/8/8/8/8/8");
    u64 decoded = 0;
    for (u64 i = 0; i < s.GetIndexCount(); i += stride) {
        const bool ok = s.m_bHasPawns ? IndexToBoardMapped(s, i, board) : IndexToBoard(s, i, board);
        if (!ok) continue;
        ++decoded;
        board.RecomputeFromSquares(false);
        const u64 back = GetPositionIndexOfType(s, board);
        TChessboard again = board;
        ASSERT_TRUE(s.m_bHasPawns ? IndexToBoardMapped(s, back, again) : IndexToBoard(s, back, again));
        ASSERT_EQ(std::memcmp(again.Fields, board.Fields, 64), 0) << type << " index " << i;
        // With a repeated letter two indexes can mean one board, as the rook digits 7, 6 and 6, 7
        // do. Encoding returns just one of them, so only the boards are compared for such types.
        if (!s.HasRepeatedLetter()) {
            ASSERT_EQ(back, i) << type;
        }
    }
    // Without this, a decoder that rejected every index would pass.
    EXPECT_GT(decoded, 0u);
}

TEST(PositionIndex, RoundTripsOverWholeTypes)
{
    for (const char* type : {"Q", "R", "N", "P", "p", "QR", "Rr", "Pp"}) ExpectRoundTrips(type, 1);
    ExpectRoundTrips("RR", 1);
    // 97 shares no factor with the radixes 10 and 64, so the samples still run through all values
    // of the low digits.
    ExpectRoundTrips("QRr", 97);
}

// The header byte of a plain table says whether its pawns are indexed over 48 fields (ranks 2-7) or all 64:
// the count, the index and its decoding follow it alike, so every index stays inside the table. Before, the
// index and the decoders kept to 48 fields under a count of 64, and read other positions' entries.
TEST(PositionIndex, IndexesFollowThePawnSchemeOfTheTable)
{
    struct TCase {
        const char* Type;
        bool Fields48;
        u64 Count;
        u64 Stride;
    };
    const TCase cases[] = {
        {"P", true, 32ull * 64 * 48, 1}, {"P", false, 32ull * 64 * 64, 1}, {"Pp", false, 32ull * 64 * 64 * 64, 7},
        {"Rp", false, 32ull * 64 * 64 * 64, 7}, {"Q", false, 10ull * 64 * 64, 1},
    };
    for (const TCase& c : cases) {
        TGlobalSubregister s(PosTypeToMaterialKey(c.Type));
        // The flag must be set before the count is read, because it changes the radix of a pawn
        // digit: P has 98304 indexes with 48 fields and 131072 with 64. Q has no pawn digit and
        // keeps its count.
        s.m_bPawnFields48 = c.Fields48;
        ASSERT_EQ(s.GetIndexCount(), c.Count) << c.Type;
        TChessboard board = Placement("8/8/8/8/8/8/8/8");
        u64 decoded = 0;
        for (u64 i = 0; i < c.Count; i += c.Stride) {
            if (!(s.m_bHasPawns ? IndexToBoardMapped(s, i, board) : IndexToBoard(s, i, board))) continue;
            board.RecomputeFromSquares(false);
            ++decoded;
            const u64 back = GetPositionIndexOfType(s, board);
            ASSERT_LT(back, c.Count) << c.Type << " index " << i;
            ASSERT_EQ(back, i) << c.Type;
        }
        EXPECT_GT(decoded, c.Count / c.Stride / 2) << c.Type;
    }
    TGlobalSubregister p(PosTypeToMaterialKey("P"));
    // With all 64 fields the pawn digit is the field itself, 11, not 11 - 8 = 3 as in the scheme
    // with 48.
    p.m_bPawnFields48 = 0;
    // White king e1 mirrored to d1, the pawn e2 to d2 (field 11), the black king e8 to d8.
    EXPECT_EQ(GetPositionIndexMapped(p, Placement("4k3/8/8/8/8/8/4P3/4K3")), (11u * 64 + 59) * 32 + 3);
}

TEST(PositionIndex, TwinsRecordWhiteFigures)
{
    const TGlobalSubregister s(PosTypeToMaterialKey("QRRr"));
    TChessboard board = Placement("8/8/8/8/8/8/8/8");
    const TChessboard source = Placement("3k4/8/8/8/1r6/8/8/QRR1K3");
    const u64 index = GetPositionIndex(s, source);
    ASSERT_TRUE(IndexToBoardKingOn10Fields(s, index, board));
    // Must stop the test on failure, since the value is used as an array index next.
    ASSERT_GE(board.WhiteQueenField, 0);
    EXPECT_EQ(board.Fields[board.WhiteQueenField], WQUEEN);
    // The walk runs from the last letter: the first rook slot holds the rook of the name's last R.
    EXPECT_EQ(board.Fields[board.WhiteRookFields[0]], WROOK);
    EXPECT_EQ(board.Fields[board.WhiteRookFields[1]], WROOK);
    EXPECT_NE(board.WhiteRookFields[0], board.WhiteRookFields[1]);
}

// Ranks rows of a combination table back to their indexes. Rows are stored counting from 0, while
// GetIndexOfCombination takes real board fields, so firstField is added first: for pawns a stored
// 47 is field 55, h7.
template <class TMapping>
void ExpectRanksOfAllRows(u64 expectedCount, int firstField, u64 stride)
{
    // The object holds its tables (megabytes for the larger groups): on the heap, as the loader makes it.
    const auto owned = std::make_unique<TMapping>();
    const TMapping& mapping = *owned;
    ASSERT_EQ(mapping.GetCombinationCount(), expectedCount);
    const int n = mapping.m_nRowLength;
    for (u64 i = 0; i < expectedCount; i += stride) {
        u8 fields[8];
        const u8* row = mapping.GetCombinationByIndex(i);
        for (int k = 0; k < n; ++k) fields[k] = (u8)(row[k] + firstField);
        fields[n] = 0xEE;  // a byte after the group changes nothing
        ASSERT_EQ(mapping.GetIndexOfCombination(fields), i);
    }
    const u8* last = mapping.GetCombinationByIndex(expectedCount - 1);
    EXPECT_EQ(last[n - 1] + firstField, firstField == 8 ? 55 : 63);
    EXPECT_EQ(mapping.GetCombinationByIndex(0)[0], 0);
}

TEST(CombinationMappings, EveryRowRanksToItsIndex)
{
    // The counts are binomial coefficients: 64 * 63 / 2 = 2016 pairs on the whole board, 48 * 47 /
    // 2 = 1128 on the pawn ranks.
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>>(2016, 0, 1);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<64, 3, unsigned char, 0>>(41664, 0, 1);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<64, 4, unsigned char, 0>>(635376, 0, 1);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<64, 5, unsigned char, 0>>(7624512, 0, 7);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>>(1128, 8, 1);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<48, 3, unsigned char, 8>>(17296, 8, 1);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<48, 4, unsigned char, 8>>(194580, 8, 1);
    ExpectRanksOfAllRows<CMappingCombinationIndexIntoSet<48, 5, unsigned char, 8>>(1712304, 8, 3);
    const u8 lastPair[] = {62, 63};
    EXPECT_EQ((CMappingCombinationIndexIntoSet<64, 2, unsigned char, 0>().GetIndexOfCombination(lastPair)), 2015u);
    const u8 lastPawnPair[] = {54, 55};
    EXPECT_EQ((CMappingCombinationIndexIntoSet<48, 2, unsigned char, 8>().GetIndexOfCombination(lastPawnPair)), 1127u);
}

TEST(CombinationMappings, GroupTablesOfTypes)
{
    TGlobalSubregister ppPP(PosTypeToMaterialKey("PPpp"));
    ASSERT_TRUE(PrepareCombinationMapping(ppPP));
    EXPECT_EQ(ppPP.m_vCombinationCount[0], 1128u);
    // Groups are filed under the place of their first letter: PP at 0, pp at 2, and nothing at 1,
    // which lies inside a group.
    EXPECT_EQ(ppPP.m_vCombinationCount[2], 1128u);
    EXPECT_FALSE(ppPP.m_vCombinationMapping[1]);
    TGlobalSubregister small(PosTypeToMaterialKey("RRr"));
    // A repeated letter alone is not enough for a mapping: RRr gets none, RRRr in the next test
    // does.
    EXPECT_FALSE(PrepareCombinationMapping(small));
    TGlobalSubregister distinct(PosTypeToMaterialKey("QRBN"));
    EXPECT_FALSE(PrepareCombinationMapping(distinct));
}

TEST(CombinationMappings, MappedTypesRoundTripAndCount)
{
    TGlobalSubregister s(PosTypeToMaterialKey("RRRr"));
    ASSERT_TRUE(PrepareCombinationMapping(s));
    // Set once the tables exist. The three rooks then take one digit of 41664 instead of three of
    // 64.
    s.m_bCombinationIndex = 1;
    EXPECT_EQ(s.GetIndexCount(), 10ull * 64 * 64 * 41664);
    TChessboard board = Placement("8/8/8/8/8/8/8/8");
    u64 decoded = 0;
    for (u64 i = 0; i < s.GetIndexCount(); i += 1000003) {
        if (!IndexToBoard(s, i, board)) continue;
        ++decoded;
        board.RecomputeFromSquares(false);
        // Index equality holds here despite the repeated R, because a mapped group has one rank
        // whatever the order of its rooks.
        ASSERT_EQ(GetPositionIndex(s, board), i);
    }
    EXPECT_GT(decoded, 100u);
    TGlobalSubregister pawns(PosTypeToMaterialKey("PPPp"));
    ASSERT_TRUE(PrepareCombinationMapping(pawns));
    pawns.m_bCombinationIndex = 1;
    // The single p keeps its own digit of 48; only PPP is ranked, with 48 * 47 * 46 / 6 = 17296
    // combinations.
    EXPECT_EQ(pawns.GetIndexCount(), 32ull * 64 * 48 * 17296);
    decoded = 0;
    for (u64 i = 0; i < pawns.GetIndexCount(); i += 1000003) {
        if (!IndexToBoardMapped(pawns, i, board)) continue;
        ++decoded;
        board.RecomputeFromSquares(false);
        ASSERT_EQ(GetPositionIndexMapped(pawns, board), i);
    }
    EXPECT_GT(decoded, 100u);
}

} // namespace
