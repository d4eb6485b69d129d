// The tables of four men that the build ships, made by the retrograde analysis: their longest mates are the
// known maxima of these endings, every index of a position holds the value of the index the register computes
// for it (the two orders of equal men and the reflections on the long diagonal included), the values agree with
// the engine's own moves over the stored values of their successors, and threads make the same tables.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>

#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PrecalcVerification.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

// Equal men and long mates (BB, BN), and a black man: captures of either side into smaller types (Qr, Rb).
const TPrecalcGenerator& FourMenTables()
{
    static TPrecalcGenerator generator;
    static const bool ready = [] {
        std::string error;
        const bool made = generator.GenerateAll({"BB", "BN", "Qr", "Rb"}, 4, error);
        EXPECT_TRUE(made) << error;
        return made;
    }();
    EXPECT_TRUE(ready);
    return generator;
}

TEST(RetrogradeTables, LongestMatesAreTheKnownMaxima)
{
    const struct { const char* Type; int Longest; } kCases[] = {
        {"Q", 10}, {"R", 16}, {"B", 0}, {"N", 0}, {"BB", 19}, {"BN", 33}, {"Qr", 35}, {"Rb", 29},
    };
    for (const auto& c : kCases) {
        const TGeneratedTable* table = FourMenTables().Find(c.Type);
        ASSERT_NE(table, nullptr) << c.Type;
        EXPECT_EQ(table->LongestMate, c.Longest) << c.Type;
        EXPECT_EQ(table->White.size(), TGlobalSubregister(PosTypeToMaterialKey(c.Type)).GetIndexCount()) << c.Type;
    }
}

TEST(RetrogradeTables, EveryIndexOfAPositionHoldsTheValueOfTheRegistersIndex)
{
    for (const char* type : {"BB", "Rb"}) {
        const TGeneratedTable& table = *FourMenTables().Find(type);
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board;
        std::memset(static_cast<void*>(&board), 0, sizeof board);
        u64 positions = 0, differences = 0, noPositionWithValue = 0;
        for (u64 i = 0; i < table.White.size(); ++i) {
            if (!IndexToBoard(shape, i, board)) {
                if (table.White[i] || table.Black[i]) ++noPositionWithValue;
                continue;
            }
            ++positions;
            const u64 j = GetPositionIndex(shape, board);
            if (table.White[i] != table.White[j] || table.Black[i] != table.Black[j]) ++differences;
        }
        EXPECT_GT(positions, 2000000u) << type;
        EXPECT_EQ(differences, 0u) << type;
        EXPECT_EQ(noPositionWithValue, 0u) << type;
    }
}

class RetrogradeTablesInRegister : public TPrecalcFixture {};

TEST_F(RetrogradeTablesInRegister, AgreeWithTheEnginesMovesOverTheirSuccessors)
{
    const TPrecalcGenerator& tables = FourMenTables();
    std::string error;
    for (const char* type : {"Q", "R", "B", "N", "BB", "BN", "Qr", "Rb"})
        ASSERT_TRUE(tables.WritePlainFile(type, PlainPath(type), error)) << error;
    for (const char* type : {"BB", "BN", "Qr", "Rb"}) {
        const TGlobalSubregister shape(PosTypeToMaterialKey(type));
        TChessboard board = BoardFromPlacement("8/8/8/8/8/8/8/8");
        u64 i = 1000;
        while (!IndexToBoard(shape, i, board)) ++i;
        TGlobalSubregister* sub = GetOrLoadSubregisterByMaterial(BoardOfFields(board.Fields));
        ASSERT_NE(sub, nullptr) << type;
        TPrecalcVerificationOptions options;
        options.Step = 61;  // a spread sample: every king code, every black king field, every man's field
        const TPrecalcVerificationReport report = VerifyPrecalculatedData(*sub, options);
        EXPECT_TRUE(report.Error.empty()) << type << ": " << report.Error;
        EXPECT_TRUE(report.Faults.empty()) << type << ": " << (report.Faults.empty() ? "" : report.Faults[0].Fen);
        EXPECT_GT(report.Checked, 10000u) << type;
        ReleaseGlobalSubregister(sub);
        ReleaseGlobalRegisterBuffers(m_Register, false);
    }
}

TEST(RetrogradeTables, ThreadsMakeTheTablesOfOneAfterTheOther)
{
    TPrecalcGenerator alone;
    std::string error;
    ASSERT_TRUE(alone.Generate("BB", error)) << error;
    ASSERT_TRUE(alone.Generate("NN", error)) << error;
    TPrecalcGenerator sideBySide;
    ASSERT_TRUE(sideBySide.GenerateAll({"NN", "BB", "B"}, 3, error)) << error;
    for (const char* type : {"B", "N", "NN", "BB"}) {
        ASSERT_NE(sideBySide.Find(type), nullptr) << type;
        EXPECT_TRUE(alone.Find(type)->White == sideBySide.Find(type)->White) << type;
        EXPECT_TRUE(alone.Find(type)->Black == sideBySide.Find(type)->Black) << type;
    }
}

TEST(RetrogradeTables, RefusesTypesItCannotMake)
{
    const struct { const char* Type; const char* Error; } kCases[] = {
        {"", "not a position type in its written order: "},
        {"RQ", "not a position type in its written order: RQ"},
        {"QRBN", "not a position type in its written order: QRBN"},
        {"QK", "not a position type in its written order: QK"},
        {"QP", "only types without pawns are generated: QP"},
        {"qr", "White has no man to mate with: qr"},
    };
    for (const auto& c : kCases) {
        TPrecalcGenerator generator;
        std::string error;
        EXPECT_FALSE(generator.GenerateAll({"Q", c.Type}, 2, error)) << c.Type;
        EXPECT_EQ(error, c.Error);
        EXPECT_FALSE(generator.Generate(c.Type, error)) << c.Type;
        EXPECT_EQ(error, c.Error);
    }
}

// A table that cannot be written leaves neither a table nor a part of one.
TEST(RetrogradeTables, UnwritableTableLeavesNoFile)
{
    TTestFolder folder("retrograde-scratch");
    TPrecalcGenerator generator;
    std::string error;
    ASSERT_TRUE(generator.Generate("Q", error)) << error;
    TTestFolder::WriteBytes(folder / "Precalc", "a file where the folder should be");
    EXPECT_FALSE(generator.WritePlainFile("Q", folder / "Precalc" / "Q.precalc", error));
    EXPECT_NE(error.find("cannot write"), std::string::npos) << error;
    std::filesystem::create_directories(folder / "Blocked" / "Q.precalc");  // a folder where the table should be
    EXPECT_FALSE(generator.WritePlainFile("Q", folder / "Blocked" / "Q.precalc", error));
    EXPECT_FALSE(std::filesystem::exists(folder / "Blocked" / "Q.precalc.partial"));
    ASSERT_TRUE(generator.WritePlainFile("Q", folder / "Q.precalc", error)) << error;
    EXPECT_EQ(std::filesystem::file_size(folder / "Q.precalc"), generator.Find("Q")->White.size());
    EXPECT_FALSE(std::filesystem::exists(folder / "Q.precalc.partial"));
}

} // namespace
