/*
 * Checks how award text copied from magazines or databases is read, and how far a position is from
 * a FEN placement. ParseAwardText turns the lines of the text into a TAwardRecord, and
 * ComposeSourceAndPrizeTags carries that record through a board into the problem that owns it. The
 * similarity tests first run CountPositionDifferences on whole positions, then the text shifts and
 * the rank decoder by themselves. Each test builds its own boards and records, so their order does
 * not matter.
 */
#include <gtest/gtest.h>

#include "core/Fen.h"
#include "problems/AwardImport.h"
#include "problems/PositionSimilarity.h"
#include "ProblemTestSupport.h"

namespace {

TEST(AwardImport, ReadsADatabasePage)
{
    const TAwardRecord r = ParseAwardText(
        L"P1234567\r\nFirst Last\r\nMagazine 1990\r\n1st Prize\r\n#3\r\n4k3/8/8/8/8/8/8/R3K2R w - - 0 1\r\n");
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.References, L"P1234567");
    EXPECT_EQ(r.Authors, L"First Last");
    EXPECT_EQ(r.Year, 1990);
    EXPECT_EQ(r.Prize, 1);
    EXPECT_EQ(r.MateMoves, 3);
    EXPECT_EQ(r.FEN, "4k3/8/8/8/8/8/8/R3K2R w - - 0 1");

    TProblemContext problem;
    TChessboard& board = *problem.StartBoard;
    // Only the board is passed, yet the problem's description, plies and tags change: the board
    // has to be the StartBoard of a TProblemContext for them to be seen there.
    ComposeSourceAndPrizeTags(board, r);
    EXPECT_EQ(problem.Description, L"First Last, 1990, P1234567");
    // A mate in n moves takes 2n - 1 plies, since Black has no answer to the last move: #3 gives
    // 5.
    EXPECT_EQ(problem.Plies, 5);
    EXPECT_EQ(board.PliesLeft, 5);
    EXPECT_EQ(problem.Tags.count(L"1st prize"), 1u);
    EXPECT_EQ(GetFENString(board, true), "4k3/8/8/8/8/8/8/R3K2R");
}

TEST(AwardImport, ReadsAnAwardNoteWithTheFenInParentheses)
{
    const TAwardRecord r = ParseAwardText(L"Meson: 12345 (4k3/8/8/8/8/8/8/R3K2R w - - 0 1)\n"
                                          L"Schmidt, Hans\nDie Schwalbe 1987\n2. Preis\n#2\n");
    EXPECT_EQ(r.References, L"M12345");
    EXPECT_EQ(r.Authors, L"Hans Schmidt");
    EXPECT_EQ(r.Year, 1987);
    EXPECT_EQ(r.Prize, 2);
    EXPECT_EQ(r.MateMoves, 2);
    // The full FEN in the first line's parentheses is not taken over as the position; FEN stays
    // empty.
    EXPECT_TRUE(r.FEN.empty());

    // A database page: author lines are taken as they stand.
    const TAwardRecord pdb = ParseAwardText(L"P1054321\nLoyd, Samuel\nAmerican Chess Journal 1878\n1st-2nd Prize\n"
                                            L"PDB: P1054321a\n#3\n");
    EXPECT_EQ(pdb.Authors, L"Loyd, Samuel");
    EXPECT_EQ(pdb.References, L"P1054321, P1054321a");
    EXPECT_EQ(pdb.Year, 1878);
    // Of a shared prize the first number counts, so "1st-2nd" is 1.
    EXPECT_EQ(pdb.Prize, 1);
    EXPECT_EQ(pdb.MateMoves, 3);
}

TEST(AwardImport, ReadsAJointAwardWithTwoAuthors)
{
    // As copied from a tournament report: two authors, the source with issue and year, the award,
    // the stipulation and the position with all its FEN fields.
    const TAwardRecord r = ParseAwardText(L"Tourney award\r\n"
                                          L"> Schmidt, Gerhard\r\n"
                                          L"> M\u00fcller, Hans\r\n"
                                          L"Die Schwalbe, No. 12. 1994 (1995)\r\n"
                                          L"3rd-4th Prize\r\n"
                                          L"#2\r\n"
                                          L"5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1\r\n");
    EXPECT_TRUE(r.Found);
    EXPECT_EQ(r.Authors, L"Gerhard Schmidt, Hans M\u00fcller");
    // After an issue number the year in parentheses wins over the one before it, so 1994 (1995)
    // gives 1995; without "No." the first year is taken, as the Magazine 1987 (1988) case in
    // ClassifiesLines shows.
    EXPECT_EQ(r.Year, 1995);
    EXPECT_EQ(r.Prize, 3);
    EXPECT_EQ(r.MateMoves, 2);
    EXPECT_TRUE(r.References.empty());

    TProblemContext problem;
    // A tag set beforehand shows that the prize tag is added to the set and does not replace it.
    problem.Tags = {L"theme"};
    ComposeSourceAndPrizeTags(*problem.StartBoard, r);
    EXPECT_EQ(problem.Description, L"Gerhard Schmidt, Hans M\u00fcller, 1995");
    EXPECT_EQ(problem.Tags, (std::set<std::wstring>{L"3rd prize", L"theme"}));
    EXPECT_EQ(problem.Plies, 3);
    EXPECT_EQ(GetFENString(*problem.StartBoard, true), "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2");
}

TEST(AwardImport, ClassifiesLines)
{
    TAwardRecord r = ParseAwardText(L"Source page 4711\nAlbrecht: 123\nSurname, Given\n> 2. Preis, Turnier 1995");
    EXPECT_EQ(r.References, L"Y4711, A123");
    EXPECT_EQ(r.Authors, L"Given Surname");
    EXPECT_EQ(r.Prize, 2);
    EXPECT_EQ(r.Year, 1995);

    // The second line is the same as above, but after a first line without a reference it yields
    // none. The numbered name on the last line does not become a second author.
    r = ParseAwardText(L"header\nAlbrecht: 123\nSmith, John\n1. Doe, Jane");
    EXPECT_EQ(r.References, L"");
    EXPECT_EQ(r.Authors, L"John Smith");

    // A number on the first line is read as a page reference, not as a year: 1995 becomes Y1995
    // and Year stays 0. The year and prize cases below therefore start with a filler line "x".
    r = ParseAwardText(L"2. Preis, Turnier 1995");
    EXPECT_EQ(r.Prize, 2);
    EXPECT_EQ(r.References, L"Y1995");
    EXPECT_EQ(r.Year, 0);

    EXPECT_EQ(ParseAwardText(L"x\n1990").Year, 1990);
    EXPECT_EQ(ParseAwardText(L"x\n3000").Year, 0);
    EXPECT_EQ(ParseAwardText(L"x\nNo. 12. 1987 (1988)").Year, 1988);
    EXPECT_EQ(ParseAwardText(L"x\nMagazine 1987 (1988)").Year, 1987);
    EXPECT_EQ(ParseAwardText(L"x\n> 1st Prize").Prize, 0);  // the blank after '>' stays
    EXPECT_EQ(ParseAwardText(L"x\n3rd-5th Prize").Prize, 3);
    EXPECT_FALSE(ParseAwardText(L"nothing here\nat all").Found);

    // The placement alone is not enough; the side to move and the other FEN fields must follow it
    // inside the parentheses.
    EXPECT_FALSE(HasFENInParentheses(L"Meson: 77 (4k3/8/8/8/8/8/8/4K3)"));
    EXPECT_TRUE(HasFENInParentheses(L"Meson: 77 (4k3/8/8/8/8/8/8/4K3 w - - 0 1)"));
    EXPECT_EQ(ParseFirstLineReference(L"Meson: 77 (4k3/8/8/8/8/8/8/4K3 w - - 0 1)"), L"M77");
    // Without a colon the first word of the text is returned, not an empty string.
    EXPECT_EQ(GetWordAfterColon(L"no colon here"), L"no");
    EXPECT_EQ(ParseDatabaseReferences(L"PDB: P0001"), L"P0001");
    EXPECT_EQ(ParseDatabaseReferences(L"Meson: 5"), L"M5");
    // Found is the index of the character before the year, not of its first digit: in "No. 1 1987"
    // the blank at 5. The search needs that character at or after Start, so "x 1999" from 2 finds
    // nothing, its blank being at 1.
    struct YearCase {
        const wchar_t* Text;
        size_t Start, Found;
    } years[] = {
        {L"ab|1999", 0, 2},         {L"x (1988)", 0, 2},      {L"x\t2001", 0, 1},  {L"a/1234 b", 0, 1},
        {L"x |999", 0, 1},          {L"No. 1 1987", 0, 5},    {L"x 1999", 2, std::wstring::npos},
        {L"a1999", 0, std::wstring::npos}, {L"x 3000", 0, std::wstring::npos}, {L"x 199", 0, std::wstring::npos},
        {L"", 0, std::wstring::npos}, {L"x 1999", 9, std::wstring::npos},
    };
    for (const YearCase& y : years) EXPECT_EQ(FindYearInText(y.Text, y.Start), y.Found) << y.Text;
}

TEST(AwardImport, ARefusedPositionIsNotApplied)
{
    TAwardRecord r;
    r.Found = true;
    r.Prize = 3;
    // Two white kings: the text is well formed but the position is illegal, so it is refused only
    // after ParseFEN has written it to the board.
    r.FEN = "8/8/8/8/8/8/8/KK5k w - - 0 1";
    r.MateMoves = 1000;  // more than the ply stack holds: not taken over
    TProblemContext problem;
    TChessboard& board = *problem.StartBoard;
    bool a = false, b = false;
    ASSERT_TRUE(ParseFEN(board, "4k3/8/8/8/8/8/8/4K3", a, b));
    problem.Description = L"kept";
    ComposeSourceAndPrizeTags(board, r);
    EXPECT_EQ(GetFENString(board, true), "4k3/8/8/8/8/8/8/4K3");
    // The king's file is kept beside the squares, so putting back the position has to restore it
    // as well.
    EXPECT_EQ(board.WhiteKingFile, 4);
    EXPECT_EQ(problem.Description, L"kept");
    // The prize does not depend on the position and is tagged even when the FEN is refused.
    EXPECT_EQ(problem.Tags.count(L"3rd prize"), 1u);
    // 1000 moves would be 1999 plies; the count stays at 3.
    EXPECT_EQ(problem.Plies, 3);
}

TEST(PositionSimilarity, CountsEdits)
{
    kvtest::TOwnedBoard b("4k3/8/8/3p4/8/8/4P3/4K2R");
    // Transforms allows the comparison to mirror or shift the placement first. The mirror image
    // costs 1, while a shift costs nothing by itself, only the figures it pushes off the board.
    struct Case {
        const char* Placement;
        bool Transforms;
        int Differences;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/4P3/4K2R", false, 0},
        {"4k3/8/8/3p4/8/8/4P3/4K1R1", false, 1},     // a figure moved
        {"4k3/8/8/3p4/8/8/4P3/4K3", false, 1},       // a figure removed
        {"4k3/8/8/3p4/8/8/4P3/4K2Q", false, 1},      // a figure replaced
        {"3k4/8/8/4p3/8/8/3P4/R2K4", false, 5},      // the mirror image: five figures on other squares
        {"3k4/8/8/4p3/8/8/3P4/R2K4", true, 1},       // ... or one transform
        {"8/4k3/8/8/3p4/8/8/4P3", true, 2},          // one rank lower, without the first rank's two figures
    };
    for (const Case& c : cases)
        EXPECT_EQ(CountPositionDifferences(b.Board, c.Placement, c.Transforms), c.Differences) << c.Placement;

    kvtest::TOwnedBoard left("4k3/8/8/8/8/8/8/K7");
    EXPECT_EQ(CountPositionDifferences(left.Board, "5k2/8/8/8/8/8/8/1K6", true), 0);  // one file right
    EXPECT_EQ(CountPositionDifferences(left.Board, "6k1/8/8/8/8/8/8/2K5", true), 0);  // two files right
    kvtest::TOwnedBoard edge("7k/8/8/8/8/8/8/K7");
    EXPECT_EQ(CountPositionDifferences(edge.Board, "8/8/8/8/8/8/8/2K5", true), 1);    // two files left: only the black king differs

    // A shift of two files is charged what its own two steps push off, not what an earlier shift did.
    kvtest::TOwnedBoard middle("8/8/2k5/8/3Q4/8/8/4K3");
    // Moving this placement two files left would lose the king a6 and the queen b4; moving it
    // right loses nothing. The 0 holds only if each direction keeps its own count.
    EXPECT_EQ(CountPositionDifferences(middle.Board, "8/8/k7/8/1Q6/8/8/2K5", true), 0);      // two files right back
    // The knight b1 reaches a1 with the first step and leaves the board with the second; the other
    // three figures then match.
    EXPECT_EQ(CountPositionDifferences(middle.Board, "8/8/4k3/8/5Q2/8/8/1N4K1", true), 1);   // two left, the knight off
}

TEST(PositionSimilarity, ShiftsAndRanks)
{
    u8 lost = 0;
    EXPECT_EQ(ShiftFENRight("K7/7K/1KQ5/8/8/8/8/8", lost), "1K6/8/2KQ4/8/8/8/8/8");
    EXPECT_EQ(lost, 1);
    // The count is set by each call, not added to: without a reset in between, one figure lost
    // here gives 1 again, not 2.
    EXPECT_EQ(ShiftFENLeft("1K6/7K/8/8/8/8/8/K7", lost), "K7/6K1/8/8/8/8/8/8");
    EXPECT_EQ(lost, 1);
    EXPECT_EQ(ShiftFENUp("pp6/8/8/8/8/8/8/K7", lost), "8/8/8/8/8/8/K7/8");
    EXPECT_EQ(lost, 2);
    EXPECT_EQ(ShiftFENDown("8/8/8/8/8/8/8/K6k", lost), "8/8/8/8/8/8/8/8");
    EXPECT_EQ(lost, 2);

    // The file shifts work on the text of each rank, its first and last characters: the letters stay as
    // they are written (a Polish one too), and the digits between them are copied.
    const struct {
        const char* Placement;
        bool Right;
        const char* Shifted;
        u8 Lost;
    } fileShifts[] = {
        {"H7/8", true, "1H6/8", 0},
        {"1h6/8", false, "h7/8", 0},
        {"K6Q/8", true, "1K6/8", 1},
        {"K6Q/8", false, "6Q1/8", 1},
        {"44/8", true, "53/8", 0},
        {"44/8", false, "35/8", 0},
        {"3K3Q/7K", true, "4K3/8", 2},
        {"Q3K3/K7", false, "3K4/8", 2},
        {"8/8", true, "8/8", 0},
        {"8/8", false, "8/8", 0},
    };
    for (const auto& c : fileShifts) {
        // Starting from 255 shows that a shift losing nothing still writes 0.
        u8 shiftLost = 255;
        EXPECT_EQ(c.Right ? ShiftFENRight(c.Placement, shiftLost) : ShiftFENLeft(c.Placement, shiftLost), c.Shifted)
            << c.Placement << (c.Right ? " right" : " left");
        EXPECT_EQ(shiftLost, c.Lost) << c.Placement << (c.Right ? " right" : " left");
    }

    u8 fields[8];
    // The result is the index where the next rank starts: four characters and the slash make 5.
    EXPECT_EQ(DecodeFENRank("2Kq4/8", 0, fields), 5);
    EXPECT_EQ(fields[2], WKING);
    EXPECT_EQ(fields[3], BQUEEN);
    // The first 9 already fills the rank, so reading stops after one character and nothing is
    // written beyond fields[7].
    EXPECT_EQ(DecodeFENRank("99999", 0, fields), 1);  // never more than 8 squares
}

} // namespace
