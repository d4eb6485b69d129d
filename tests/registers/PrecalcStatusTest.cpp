// The walk over the position types and the lists of missing precalculated data per category.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <iterator>

#include "solving/tools/PrecalcFilesStatus.h"
#include "tests/registers/PrecalcTestSupport.h"

namespace {

std::vector<std::string> Walk(int length, bool pawns)
{
    std::vector<std::string> names;
    std::string name(length, 'Q');
    do names.push_back(name);
    while (AdvancePositionTypeName(length, name, pawns) && names.size() < 100000);
    return names;
}

TEST(PrecalcStatus, WalkOfTypeNames)
{
    const std::vector<std::string> two = Walk(2, false);
    const std::vector<std::string> firstNine(two.begin(), two.begin() + 9);
    EXPECT_EQ(firstNine, (std::vector<std::string>{"QQ", "QR", "QB", "QN", "Qq", "Qr", "Qb", "Qn", "RR"}));
    EXPECT_EQ(two.back(), "Nn");
    EXPECT_EQ(two.size(), 26u) << "8 + 7 + 6 + 5 names";
    EXPECT_EQ(Walk(1, true), (std::vector<std::string>{"Q", "R", "B", "N", "P"}));
    EXPECT_EQ(Walk(1, false), (std::vector<std::string>{"Q", "R", "B", "N"}));
    const std::vector<std::string> withPawns = Walk(2, true);
    EXPECT_EQ(withPawns.back(), "Pp");
    for (const std::vector<std::string>& walk : {two, withPawns, Walk(3, true), Walk(5, false)})
        for (size_t i = 0; i < walk.size(); ++i) {
            EXPECT_NE(walk[i].find_first_of("QRBNP"), std::string::npos) << "a white man first: " << walk[i];
            EXPECT_TRUE(std::is_sorted(walk[i].begin(), walk[i].end(), [](char a, char b) {
                return std::strchr("QRBNPqrbnp", a) < std::strchr("QRBNPqrbnp", b);
            })) << walk[i];
            if (i) EXPECT_NE(walk[i], walk[i - 1]);
        }

    const struct {
        const char* name;
        bool notExpected;
    } cases[] = {{"NN", true}, {"Bp", true}, {"QR", false}, {"Nqr", true}, {"Bnp", true}, {"Npq", false}, {"Nr", true}, {"Q", false}};
    for (const auto& c : cases) EXPECT_EQ(IsPrecalcDataNotExpected(c.name), c.notExpected) << c.name;
}

using PrecalcStatusFiles = TPrecalcFixture;

TEST_F(PrecalcStatusFiles, MissingTypesPerCategory)
{
    EXPECT_EQ(ListMissingPrecalcTypes(3, false), (std::vector<std::string>{"Q", "R"})) << "B and N need no data";
    WriteGenerated("Q");
    EXPECT_EQ(ListMissingPrecalcTypes(3, false), (std::vector<std::string>{"R"}));
    WriteGenerated("R");
    EXPECT_TRUE(ListMissingPrecalcTypes(3, false).empty());
    EXPECT_EQ(ListMissingPrecalcTypes(3, true), (std::vector<std::string>{"P"}));
    std::map<std::string, TSubregisterListEntry> listing;
    m_Register.ListLoadedSubregisters(listing);
    for (const auto& [name, entry] : listing) EXPECT_EQ(entry.Subregister, nullptr) << name << " stays loaded";
    const std::vector<std::string> four = ListMissingPrecalcTypes(4, false);
    EXPECT_EQ(four.front(), "QQ");
    EXPECT_EQ(std::count(four.begin(), four.end(), "NN"), 0);
    EXPECT_EQ(FormatMissingPrecalcList(3, false, {"R", "Q"}),
              "List of missing precalculated data for positions with 3 pieces without pawns:\nR; Q\n\n"
              "Should program look for missing precalculated data for positions with more pieces?");
    EXPECT_EQ(FormatMissingPrecalcList(7, true, {"QRBNP"}), "List of missing precalculated data for positions with 7 pieces with pawns:\nQRBNP");
}

struct TStatusRunLog {
    std::vector<std::string> Lines;
    std::vector<std::string> Shown;  // "men/with or without pawns: names"
    TPrecalcStatusCallbacks Callbacks(bool bGoOn, bool bStopChecks)
    {
        TPrecalcStatusCallbacks callbacks;
        callbacks.Log = [this](const std::string& line) { Lines.push_back(line); };
        callbacks.ShowMissing = [this, bGoOn](int men, bool pawns, const std::vector<std::string>& missing, bool) {
            std::string text = std::to_string(men) + (pawns ? "p:" : ":");
            for (const std::string& name : missing) text += " " + name;
            Shown.push_back(text);
            return bGoOn;
        };
        callbacks.CheckType = [bStopChecks](const std::string& name) {
            std::atomic<bool> stop{bStopChecks};
            return CheckPrecalcTypeData(name, &stop, nullptr);
        };
        return callbacks;
    }
};

using PrecalcStatusRun = TPrecalcFixture;

TEST_F(PrecalcStatusRun, ListsAndChecksEveryPresentTypeFromTheResumeType)
{
    WriteGenerated("Q");
    WriteGenerated("R");
    // Mates in three of the rook's table written as mates in one: the check must find them.
    const TGeneratedTable& table = *SharedGenerator().Find("R");
    std::vector<u8> bytes;
    {
        std::ifstream in(PlainPath("R"), std::ios::binary);
        bytes.assign(std::istreambuf_iterator<char>(in), {});
    }
    ASSERT_EQ(bytes.size(), table.White.size());
    int corrupted = 0;
    for (size_t i = 1; i < bytes.size() && corrupted < 40; i += 97)
        if (table.White[i] == 3) bytes[i] = 1, ++corrupted;
    ASSERT_GT(corrupted, 5);
    WriteFile(PlainPath("R"), bytes);

    TStatusRunLog plain;
    EXPECT_FALSE(RunPrecalcFilesStatus(false, "", plain.Callbacks(false, false))) << "No to the first list";
    EXPECT_TRUE(plain.Lines.empty());
    EXPECT_EQ(plain.Shown, (std::vector<std::string>{"3p: P"})) << "no list for a category without a missing type";

    TStatusRunLog all;
    EXPECT_FALSE(RunPrecalcFilesStatus(true, "", all.Callbacks(false, false)));
    ASSERT_EQ(all.Lines.size(), 4u);
    EXPECT_EQ(all.Lines[0], "Starting verification of precalculated data for position type Q");
    EXPECT_EQ(all.Lines[1], "Verification of precalculated data for position type Q complete - all OK");
    EXPECT_EQ(all.Lines[2], "Starting verification of precalculated data for position type R");
    EXPECT_EQ(all.Lines[3].rfind("Verification of precalculated data for position type R complete: ", 0), 0u) << all.Lines[3];
    EXPECT_NE(all.Lines[3].find(" failure(s) detected"), std::string::npos) << all.Lines[3];

    TStatusRunLog resumed;
    RunPrecalcFilesStatus(true, "R", resumed.Callbacks(false, false));
    ASSERT_EQ(resumed.Lines.size(), 2u) << "nothing checked before R";
    EXPECT_EQ(resumed.Lines[0], "Starting verification of precalculated data for position type R");

    TStatusRunLog stopped;
    EXPECT_FALSE(RunPrecalcFilesStatus(true, "", stopped.Callbacks(true, true)));
    ASSERT_EQ(stopped.Lines.size(), 2u) << "a stop ends the command";
    EXPECT_EQ(stopped.Lines[1], "Verification of precalculated data for position type Q complete - all OK but stopped by user.");
    EXPECT_TRUE(stopped.Shown.empty());
}

TEST(PrecalcStatus, TypeNameOfABoard)
{
    TChessboard board = BoardOfFields(BoardFromPlacement("k7/pp6/8/8/8/8/1R6/KQ1n4").Fields);
    EXPECT_EQ(GetPositionTypeName(board), "QRnpp");
}

} // namespace
