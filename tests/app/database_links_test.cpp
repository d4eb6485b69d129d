// Links from a description to outside problem databases: which texts are references, how the description
// is cut into plain and link pieces, and which addresses may be handed to the browser.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/program/DatabaseLinks.h"

namespace {

// The segments as "text|url" pieces, plain ones without "|".
std::vector<std::string> Pieces(const std::vector<TDescriptionSegment>& segments)
{
    std::vector<std::string> pieces;
    for (const TDescriptionSegment& s : segments) {
        std::string text(s.Text.begin(), s.Text.end());
        pieces.push_back(s.Url.empty() ? text : text + "|" + s.Url);
    }
    return pieces;
}

std::vector<std::string> Links(const std::wstring& description)
{
    std::vector<TDescriptionSegment> segments;
    BuildDatabaseLink(description, segments);
    return Pieces(segments);
}

// Built when a test runs: the hosts are globals of another file.
std::string YacpdbUrl() { return "http://" + DatabaseHosts.Yacpdb + "/?id="; }
std::string PdbUrl() { return "https://" + DatabaseHosts.Pdb + "/search.jsp?expression=PROBID='P"; }

TEST(DatabaseLinks, DescriptionsCutIntoPlainAndLinkPieces)
{
    struct Case {
        const wchar_t* description;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {L"See Y123, P456.", {"See ", "Y123|" + YacpdbUrl() + "123", ", ", "P456|" + PdbUrl() + "456'", "."}},
        {L"y123", {}},                                    // a lower-case key letter is no link
        {L"yacpdb=123", {"yacpdb=123|" + YacpdbUrl() + "123"}},  // "YACPDB=" in any letter case
        {L"XY123", {}},                                   // the key follows a letter
        {L"(Y123)", {"(", "Y123|" + YacpdbUrl() + "123", ")"}},
        {L"Y12a", {"Y12|" + YacpdbUrl() + "12", "a"}},
        {L"M7", {"M7|http://" + DatabaseHosts.Meson + "/meson/pidsearch.pl?pid=7&type=search"}},
        {L"Y", {}},                                       // the text ends right after the key
        {L"see http://a.b/c?d=1, more", {"see ", "http://a.b/c?d=1|http://a.b/c?d=1", ", more"}},
        {L"https://host:8080/x", {"https://host|https://host", ":8080/x"}},  // a colon after the prefix ends it
        {L"A1 G2 S3", {"A1|http://" + DatabaseHosts.Albrecht + "/search5.php?spalten=ProblemNr&search=1", " ",
                       "G2|https://" + DatabaseHosts.Gameknot + "/comment.pl?t=2&k=2", " ",
                       "S3|https://" + DatabaseHosts.ChessStar +
                           "/en/competitions/standard/annual/annual.php?ELEMENT_ID=3"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.description, c.description + wcslen(c.description)));
        EXPECT_EQ(Links(c.description), c.pieces);
    }
}

TEST(DatabaseLinks, SegmentsSpellTheWholeDescription)
{
    for (const wchar_t* description : {L"Y1 Y2 Y3", L"abc P99 def yacpdb=5 ghi", L"(Y123)...", L"P1P2"}) {
        std::vector<TDescriptionSegment> segments;
        ASSERT_TRUE(BuildDatabaseLink(description, segments));
        std::wstring joined;
        for (const TDescriptionSegment& s : segments) joined += s.Text;
        EXPECT_EQ(joined, description);
    }
}

TEST(DatabaseLinks, FallbackSplitsTheFirstWebAddressUpToABlank)
{
    // Glued to a letter: no reference for the database search, but the fallback still finds it.
    std::vector<TDescriptionSegment> segments;
    EXPECT_FALSE(BuildDatabaseLink(L"xhttp://a.b/c d", segments));
    ASSERT_TRUE(SplitFirstUrl(L"xhttp://a.b/c d", segments));
    EXPECT_EQ(Pieces(segments), (std::vector<std::string>{"x", "http://a.b/c|http://a.b/c", " d"}));

    // "http://" is preferred even when an "https://" address comes first.
    segments.clear();
    ASSERT_TRUE(SplitFirstUrl(L"https://one two http://three", segments));
    EXPECT_EQ(Pieces(segments), (std::vector<std::string>{"https://one two ", "http://three|http://three"}));

    segments.clear();
    EXPECT_FALSE(SplitFirstUrl(L"no address here", segments));
    EXPECT_TRUE(segments.empty());
}

TEST(DatabaseLinks, OnlyDatabasePatternAddressesAreOpened)
{
    std::vector<TDescriptionSegment> segments;
    BuildDatabaseLink(L"Y123 P45 http://example.org/x", segments);
    ASSERT_EQ(segments.size(), 5u);
    EXPECT_TRUE(IsDatabasePatternUrl(segments[0].Url));
    EXPECT_TRUE(IsDatabasePatternUrl(segments[2].Url));
    EXPECT_FALSE(IsDatabasePatternUrl(segments[4].Url));  // free text of the problem file
    for (const char* url : {"", "http://www.yacpdb.org/?id=", "http://www.yacpdb.org/?id=12&x=calc.exe",
                            "file:///c:/windows/system32/calc.exe", "http://www.yacpdb.org/?id=1 2"})
        EXPECT_FALSE(IsDatabasePatternUrl(url)) << url;
}

}  // namespace

namespace {

TEST(DatabaseLinks, SegmentsFollowTheShortenedLine)
{
    std::vector<TDescriptionSegment> segments;
    ASSERT_TRUE(BuildDatabaseLink(L"Long text Y123 and P456 here", segments));
    // A cut after the last link keeps every link.
    auto fitted = segments;
    EXPECT_TRUE(FitSegmentsToText(fitted, L"Long text Y123 and P456 h...", false));
    EXPECT_EQ(Pieces(fitted).back(), " h...");
    EXPECT_EQ(fitted.size(), segments.size());
    // A cut inside the text before the second link would drop it: refused without force.
    fitted = segments;
    EXPECT_FALSE(FitSegmentsToText(fitted, L"Long text Y123 a...", false));
    EXPECT_EQ(fitted.size(), segments.size());
    EXPECT_TRUE(FitSegmentsToText(fitted, L"Long text Y123 a...", true));
    EXPECT_EQ(Pieces(fitted).back(), " a...");
    // A text that spells or extends the segments changes nothing.
    fitted = segments;
    EXPECT_TRUE(FitSegmentsToText(fitted, L"Long text Y123 and P456 here and more", false));
    EXPECT_EQ(Pieces(fitted), Pieces(segments));

    std::wstring text;
    AbbreviateDescriptionLinks(segments, text);
    EXPECT_EQ(text, L"Long text Y... and P... here");
    EXPECT_EQ(segments[1].Url.empty(), false);
}

}  // namespace
