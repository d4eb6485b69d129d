// The walk over the position types and the lists of missing precalculated data per category.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "solving/PrecalcFilesStatus.h"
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

} // namespace
