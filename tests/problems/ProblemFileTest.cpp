/*
 * Holds the reader and the writer of problem files against each other: a text is read into a map
 * of problems by number, the fields are checked, the map is written, and the written text must
 * read back to itself. What the reader accepts but the writer leaves out is checked to be gone
 * after that round. Unreadable input is checked through the exact message thrown and through what
 * stays in the map, or through the list of refusals from the reader that skips single problems.
 * The sample file is also compared with a corpus of known keys, when that is available.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

#include "platform/TextUtils.h"
#include "core/Fen.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemFileWriter.h"
#include "ProblemTestSupport.h"

using kvtest::Sq;

namespace {

// The smallest body the reader takes: a position and nothing else. It ends in a line feed, so the
// header of a next problem can be appended directly.
const char* const kPosition = "{\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n}\n";

// A fault thrown by the reader passes through and the map is lost with it. Tests that look at what
// a failed read leaves behind call ReadProblemText with a map of their own.
TProblemMap ReadText(const std::string& text)
{
    TProblemMap map;
    ReadProblemText(text, map);
    return map;
}

// The map must hold a problem, because its first entry is returned even when the size check has
// failed. The reference is good for as long as the map keeps that entry.
TProblemContext& Only(TProblemMap& map)
{
    EXPECT_EQ(map.size(), 1u);
    return *map.begin()->second;
}

// The header's setting of a special heuristic, empty when it has none.
std::string HeuristicSetting(const TProblemContext& p, i32 bit)
{
    const auto it = p.HeaderHeuristics.find(bit);
    return it == p.HeaderHeuristics.end() ? std::string() : it->second;
}

TEST(ProblemFile, HeaderOptionsAreReadAndWrittenBack)
{
    // Words is appended to the header line "1 #2". Written is the exact option text of the writer,
    // with the blank that precedes each option, and is empty for an option that is read but not
    // written. Several rows show a normal form: GUICHECK without a number counts as 1 and is
    // written without it, GUICHECKBESTDEFENCEANDAUX 2 comes back as GUICHECK 2, ONLYIFAVAIL x as
    // Requires x, and the blank inside "(3, 4)" is dropped.
    struct Case {
        const char* Words;
        // Runs on the problem as first read and again on the re-read one. The flag rows compare
        // the whole flag word with ==, so a flag set by mistake beside the expected one fails the
        // row too.
        std::function<bool(const TProblemContext&)> Holds;
        const char* Written;
        bool Kept = true;  // what was read still holds after a write and a re-read
    } cases[] = {
        {"NoMirror", [](auto& p) { return p.OptionFlags == PO_NOMIRROR; }, " NoMirror"},
        {"allsolutions", [](auto& p) { return p.OptionFlags == PO_ALLSOLUTIONS; }, " AllSolutions"},
        {"THREADS 4^2", [](auto& p) { return p.FileThreads == 4 && p.FileThreadLevels == 2; }, " THREADS 4", false},
        {"threads 6", [](auto& p) { return p.FileThreads == 6 && p.FileThreadLevels == 255; }, " THREADS 6"},
        {"StopOnDual", [](auto& p) { return p.OptionFlags == PO_STOPONDUAL; }, " StopOnDual"},
        {"StopOn3Sol", [](auto& p) { return p.OptionFlags == PO_STOPON3SOL; }, " StopOn3Sol"},
        {"MirrorOnly", [](auto& p) { return p.OptionFlags == PO_MIRRORONLY; }, " MirrorOnly"},
        {"UseMainVariantAsSortIndications",
         [](auto& p) { return p.OptionFlags == PO_USEMAINVARIANTASSORTINDICATIONS && p.UseMainVariantAsSortIndications; },
         " UseMainVariantAsSortIndications"},
        {"SCHEDULERLEVELS 3", [](auto& p) { return p.FileSchedulerLevels == 3 && p.SchedulerLevels == 3; }, "", false},
        {"NOGLOBREG", [](auto& p) { return p.OptionFlags == PO_NOGLOBREG; }, "", false},
        {"GLOBREGMB 512", [](auto& p) { return p.FileGlobRegMB == 512; }, "", false},
        {"GUICHECK", [](auto& p) { return p.OptionFlags == PO_GUICHECK && p.GuiCheckCount == 1; }, " GUICHECK"},
        {"GUICHECK 3", [](auto& p) { return p.OptionFlags == PO_GUICHECK && p.GuiCheckCount == 3; }, " GUICHECK 3"},
        {"GUICHECKBESTDEFENCEANDAUX 2", [](auto& p) { return p.OptionFlags == PO_GUICHECK && p.GuiCheckCount == 2; },
         " GUICHECK 2"},
        {"GUICHECKBESTDEFENCE", [](auto& p) { return p.OptionFlags == PO_GUICHECKBESTDEFENCE; }, " GUICHECKBESTDEFENCE"},
        {"SAFEMODE", [](auto& p) { return p.OptionFlags == PO_SAFEMODE; }, " SAFEMODE"},
        {"REQUIRES abc ONLYIFAVAIL x", [](auto& p) { return p.RequiredTexts == std::set<std::string>{"abc", "x"}; },
         " Requires abc Requires x"},
        {"ALLSOLUTIONSREQUIRES y", [](auto& p) { return p.AllSolutionsRequiredTexts.count("y") == 1; }, "", false},
        {"REQUIRESSYZYGY", [](auto& p) { return p.OptionFlags == PO_REQUIRESSYZYGY; }, " RequiresSyzygy"},
        {"ALLSOLUTIONSREQUIRESSYZYGY", [](auto& p) { return p.OptionFlags == PO_ALLSOLUTIONSREQUIRESSYZYGY; },
         " AllSolutionsRequiresSyzygy"},
        {"STOPRELAXHEURISTICSONFIRSTSOLUTION", [](auto& p) { return p.StopRelaxHeuristicsOnFirstSolution == 1; }, "", false},
        {"LICHESSLEVELS 2", [](auto& p) { return p.FileLichessLevels == 2; }, "", false},
        {"sh_keyline(3, 4)", [](auto& p) { return HeuristicSetting(p, 4096) == "3,4"; }, "", false},
        {"SH_ZUGZWANG off", [](auto& p) { return HeuristicSetting(p, (i32)0x80000000u) == "OFF"; }, "", false},
    };
    // A written option reads back as it was read. A reader-only option (the thread levels after '^' too) is
    // read, but gone after a write and a re-read.
    for (const Case& c : cases) {
        const std::string text = std::string("UTF-8\n1 #2 ") + c.Words + "\n" + kPosition;
        TProblemMap map = ReadText(text);
        const TProblemContext& p = Only(map);
        EXPECT_TRUE(c.Holds(p)) << c.Words;
        EXPECT_EQ(FormatProblemHeaderOptions(p), c.Written) << c.Words;
        const std::string written = FormatProblemFileText(map, true);
        TProblemMap again = ReadText(written);
        // Written text is a fixed point: reading and writing it again changes nothing, even for
        // rows whose option was lost in the first write.
        EXPECT_EQ(FormatProblemFileText(again, true), written) << c.Words;
        EXPECT_EQ(FormatProblemHeaderOptions(Only(again)), c.Written) << c.Words;
        // Compared with Kept in both directions, so a reader-only option that survived the write
        // would fail as well. For "THREADS 4^2" the re-read problem has 4 threads but no longer
        // the 2 levels, hence false.
        EXPECT_EQ(c.Holds(Only(again)), c.Kept) << c.Words;
    }
}

TEST(ProblemFile, StipulationsAndTypes)
{
    // The #n rows come to 2n - 1 plies: #2 gives 3, #3 gives 5, #300 gives 599. The self-mate s#3
    // gives 7, two plies more than #3. A header without a stipulation is a game with 255 plies.
    // Its empty stipulation still leaves the blank after the number, so "9 " ends in a blank and
    // "7  NoMirror" has two.
    struct Case {
        const char* Header;
        u8 Type;
        u16 Plies;
        u16 Options;
        const char* Written;
    } cases[] = {
        {"1 #2", PT_MATE, 3, 0, "1 #2"},
        {"7 s#3", PT_SELFMATE, 7, 0, "7 s#3"},
        {"7 NoMirror", PT_GAME, 255, PO_NOMIRROR, "7  NoMirror"},
        {"9", PT_GAME, 255, 0, "9 "},
        {"12 #3 AllSolutions THREADS 4", PT_MATE, 5, PO_ALLSOLUTIONS, "12 #3 AllSolutions THREADS 4"},
        {"3 #300", PT_MATE, 599, 0, "3 #300"},
    };
    for (const Case& c : cases) {
        TProblemMap map = ReadText(std::string(c.Header) + "\n" + kPosition);
        const TProblemContext& p = Only(map);
        EXPECT_EQ(p.Type, c.Type) << c.Header;
        EXPECT_EQ(p.Plies, c.Plies) << c.Header;
        // The ply count is held in four places, two in the problem and two on its start board, and
        // after a read they must agree.
        EXPECT_EQ(p.StipulationPlies, c.Plies) << c.Header;
        EXPECT_EQ(p.StartBoard->PliesLeft, c.Plies) << c.Header;
        EXPECT_EQ(p.StartBoard->RootPliesLeft, c.Plies) << c.Header;
        EXPECT_EQ(p.OptionFlags, c.Options) << c.Header;
        const std::string block = FormatProblemBlock(p, true);
        // The block begins with a line feed, so the header is the text from index 1 up to the next
        // line feed. For "\n1 #2\n" that line feed is at 5 and the 4 characters "1 #2" are taken.
        EXPECT_EQ(block.substr(1, block.find('\n', 1) - 1), c.Written) << c.Header;
    }
}

// The text with each of the parts taken out (each must stand in it once).
std::string Without(std::string text, std::initializer_list<const char*> parts)
{
    for (const char* part : parts) {
        const size_t at = text.find(part);
        EXPECT_NE(at, std::string::npos) << part;
        // Only the first occurrence goes. A part that is not found has already failed the test
        // above; erasing at npos would throw and hide which part it was.
        if (at != std::string::npos) text.erase(at, std::strlen(part));
    }
    return text;
}

TEST(ProblemFile, EverySectionRoundTripsByteForByte)
{
    // The options stand in the writer's order and the spacing is the writer's own, since the
    // comparison below is byte for byte. The description literal is split before its d because a
    // hex escape takes in the hex digits that follow it: without the split, the d would become
    // part of the escape \xB3.
    const std::string text =
        "UTF-8\n\n"
        "\n5 #3 AllSolutions GUICHECK 3 THREADS 4^2 SAFEMODE Requires net SCHEDULERLEVELS 0 SH_KEYLINE(2)\n"
        "//#TAGS\n//#1st prize\n//#Za\xC5\xBC\xC3\xB3\xC5\x82\xC4\x87\n"
        "//!VARIANTS\n//!{Main variant} Ra1-a8[check] Ke8-e7 0-0\n//!{side} Rh1-h8\n//!ENDVARIANTS\n"
        "//@SortIndications: 1.Ra1-a8+; ~2.e1>g1\n"
        "{\n\tDescription: \xC5\x81\xC3\xB3" "d\xC5\xBA 1990, P1234567\n\tFEN: 4k3/P7/8/8/8/8/8/R3K2R\n"
        "\tAnswer:  0-0-0,  0-0,  a7-a8Q,  Ra1:a7\n}\n"
        "\n6 s#2 NoMirror\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n\tExpectedSortWhiteMovesOnly:  Ke1-f2\n}\n";
    TProblemMap map = ReadText(text);
    ASSERT_EQ(map.size(), 2u);
    const TProblemContext& p = *map.at(5);
    EXPECT_EQ(p.Description, L"\u0141\u00f3d\u017a 1990, P1234567");
    EXPECT_EQ(p.Tags, (std::set<std::wstring>{L"1st prize", L"Za\u017c\u00f3\u0142\u0107"}));
    ASSERT_EQ(p.Variants.size(), 2u);
    // The bracketed "[check]" is a comment on the first move and does not count as a move.
    EXPECT_EQ(p.Variants.begin()->second.Moves.size(), 3u);
    // Castling names no squares, so the side to move decides them. Squares count from a1 = 0 by
    // files and then ranks: 4 is e1, while a black castling would start from e8 = 60.
    EXPECT_EQ(p.Variants.begin()->second.Moves[2].Move.From, 4);  // the third move is White's
    EXPECT_EQ(p.SortIndications.size(), 2u);
    // The answers keep the order of the text: the long castling first, with its king going to c1 =
    // 2, and the promotion on a8 third.
    ASSERT_EQ(p.ExpectedKeyMoves.size(), 4u);
    EXPECT_EQ(p.ExpectedKeyMoves[0].To, 2);
    EXPECT_EQ(p.ExpectedKeyMoves[2].Promotion, FT_QUEEN);
    EXPECT_TRUE(p.OptionFlags & PO_ANSWER);
    EXPECT_EQ(p.FileThreadLevels, 2);
    EXPECT_EQ(p.FileSchedulerLevels, 0);
    EXPECT_EQ(HeuristicSetting(p, 4096), "2");
    EXPECT_EQ(p.StartBoard->Fields[Sq("a7")], WPAWN);
    const TProblemContext& s = *map.at(6);
    // The one section ExpectedSortWhiteMovesOnly sets two flags. Both come from the body and not
    // from the header, so they are gone once the section is not written.
    EXPECT_EQ(s.OptionFlags, PO_NOMIRROR | PO_EXPECTEDSORTWHITEMOVES | PO_EXPECTEDSORTWHITEMOVESONLY);
    ASSERT_EQ(s.ExpectedSortWhiteMoves.size(), 1u);

    // The reader-only options and the expected-sort section are not written; everything else is, byte for
    // byte, and the written text reads back to itself.
    const std::string written =
        Without(text, {"^2", " SCHEDULERLEVELS 0 SH_KEYLINE(2)", "\tExpectedSortWhiteMovesOnly:  Ke1-f2\n"});
    EXPECT_EQ(FormatProblemFileText(map, true), written);
    TProblemMap again = ReadText(written);
    ASSERT_EQ(again.size(), 2u);
    EXPECT_EQ(FormatProblemFileText(again, true), written);
    const TProblemContext& q = *again.at(5);
    EXPECT_EQ(q.FileThreads, 4);
    // Without a '^' part the thread levels read as 255, and without SCHEDULERLEVELS the scheduler
    // levels read as -1; 0 is a value of its own that the first text did give.
    EXPECT_EQ(q.FileThreadLevels, 255);
    EXPECT_EQ(q.FileSchedulerLevels, -1);
    EXPECT_TRUE(q.HeaderHeuristics.empty());
    EXPECT_EQ(q.ExpectedKeyMoves.size(), 4u);
    EXPECT_EQ(again.at(6)->OptionFlags, PO_NOMIRROR);
    EXPECT_TRUE(again.at(6)->ExpectedSortWhiteMoves.empty());

    // Without comments (the compatible file) the variant comment goes, nothing else.
    const std::string compatible = FormatProblemFileText(map, false);
    EXPECT_EQ(compatible.find("[check]"), std::string::npos);
    // The comment goes together with its brackets, leaving a single blank between the two moves.
    EXPECT_NE(compatible.find("Ra1-a8 Ke8-e7"), std::string::npos);
}

TEST(ProblemFile, ReadThenWriteLosesOnlyTheReaderOptions)
{
    // Every option word at once, in the writer's order, and what a plain write would get wrong: a king
    // step of two files that is no castling, and the main variant under two languages' names.
    const std::string text =
        "UTF-8\n\n"
        "\n8 #4 NoMirror MirrorOnly AllSolutions StopOnDual StopOn3Sol UseMainVariantAsSortIndications GUICHECK 2"
        " GUICHECKBESTDEFENCE 2 THREADS 8^3 SAFEMODE RequiresSyzygy AllSolutionsRequiresSyzygy Requires a Requires b"
        " NoGlobReg GLOBREGMB 1024 SCHEDULERLEVELS 2 LICHESSLEVELS 5 AllSolutionsRequires c"
        " StopRelaxHeuristicsOnFirstSolution SH_ZUGZWANG OFF SH_AREKINGSNEAR(1) SH_KEYLINE(A,3)\n"
        "//!VARIANTS\n//!{Main variant} Kd1-f1\n//!{Wariant g\xC5\x82\xC3\xB3wny} Kd1-e2\n//!ENDVARIANTS\n"
        "{\n\tFEN: 4k3/8/8/8/8/8/8/3K4\n\tAnswer:  Kd1-f1,  Kd1-e2\n}\n";
    TProblemMap map = ReadText(text);
    const TProblemContext& p = Only(map);
    // The whole flag word is compared, so each option must set its own flag and nothing more.
    // Options that carry a value or a text of their own, such as GLOBREGMB or Requires, are
    // checked through their fields.
    EXPECT_EQ(p.OptionFlags, PO_NOMIRROR | PO_MIRRORONLY | PO_ALLSOLUTIONS | PO_STOPONDUAL | PO_STOPON3SOL |
                                 PO_USEMAINVARIANTASSORTINDICATIONS | PO_GUICHECK | PO_GUICHECKBESTDEFENCE | PO_SAFEMODE |
                                 PO_REQUIRESSYZYGY | PO_ALLSOLUTIONSREQUIRESSYZYGY | PO_NOGLOBREG | PO_ANSWER);
    EXPECT_EQ(p.HeaderHeuristics.size(), 3u);
    EXPECT_EQ(p.FileThreadLevels, 3);
    EXPECT_EQ(p.FileGlobRegMB, 1024);
    EXPECT_EQ(p.FileSchedulerLevels, 2);
    EXPECT_EQ(p.FileLichessLevels, 5);
    EXPECT_EQ(p.AllSolutionsRequiredTexts, std::set<std::string>{"c"});
    EXPECT_EQ(p.StopRelaxHeuristicsOnFirstSolution, 1);
    ASSERT_EQ(p.ExpectedKeyMoves.size(), 2u);
    // The king goes two files from d1 to f1, which must stay a plain move when read and be written
    // as Kd1-f1, not as 0-0.
    EXPECT_EQ(p.ExpectedKeyMoves[0].To, kvtest::Sq("f1"));
    // The two names of the main variant stay two separate entries; neither replaces the other.
    EXPECT_EQ(p.Variants.size(), 2u);
    // The options without a written form stand in one run at the end of the header line, so one
    // part takes them out. Only the "^3" inside THREADS has to be removed separately.
    const std::string kept =
        Without(text, {"^3", " NoGlobReg GLOBREGMB 1024 SCHEDULERLEVELS 2 LICHESSLEVELS 5 AllSolutionsRequires c"
                             " StopRelaxHeuristicsOnFirstSolution SH_ZUGZWANG OFF SH_AREKINGSNEAR(1) SH_KEYLINE(A,3)"});
    EXPECT_EQ(FormatProblemFileText(map, true), kept);

    // Read back, the written options, the variants and the answer are all there, the reader-only ones are not.
    TProblemMap again = ReadText(kept);
    const TProblemContext& q = Only(again);
    // NoGlobReg is the one flag of this header that the writer leaves out; the others must come
    // back unchanged.
    EXPECT_EQ(q.OptionFlags, p.OptionFlags & ~PO_NOGLOBREG);
    EXPECT_EQ(q.FileThreads, 8);
    EXPECT_EQ(q.GuiCheckCount, 2);
    EXPECT_EQ(q.RequiredTexts, (std::set<std::string>{"a", "b"}));
    EXPECT_EQ(q.FileThreadLevels, 255);
    EXPECT_EQ(q.FileGlobRegMB, -1);
    EXPECT_EQ(q.FileSchedulerLevels, -1);
    EXPECT_EQ(q.FileLichessLevels, -1);
    EXPECT_TRUE(q.AllSolutionsRequiredTexts.empty());
    EXPECT_EQ(q.StopRelaxHeuristicsOnFirstSolution, 0);
    EXPECT_TRUE(q.HeaderHeuristics.empty());
    EXPECT_EQ(q.ExpectedKeyMoves.size(), 2u);
    EXPECT_EQ(q.Variants.size(), 2u);

    // An entry that no header can hold (a name with a slash) is not written either.
    map.begin()->second->HeaderHeuristics[0x4000] = "OFF";
    const std::string written = FormatProblemFileText(map, true);
    EXPECT_EQ(written.find("SAVEQUEEN"), std::string::npos);
    EXPECT_EQ(FormatProblemFileText(ReadText(written), true), kept);
}

// Descriptions read as the writer writes them: a carriage return inside the line (a fuzzer's input held one
// before a blank, which was written as blanks and read back as no description) is a blank.
TEST(ProblemFile, DescriptionsReadAsWritten)
{
    // Each line brings its own line feed, so the FEN item below starts on a new line. Blanks at
    // both ends are dropped after a carriage return has become one: "D: \ra\r " gives "a", "D:\r "
    // gives an empty text, while the one inside "a\rb" stays as a blank.
    const std::pair<const char*, const wchar_t*> cases[] = {
        {"D:\r \n", L""}, {"D: a\rb\n", L"a b"}, {"Description:  a \r\n", L"a"}, {"D: \ra\r \n", L"a"}};
    for (const auto& [line, description] : cases) {
        TProblemMap map = ReadText(std::string("1 #2\n{\n") + line + "FEN: 5R2/8/2Kp2Q1/8/3p4/pNp1k3/8/8\n}\n");
        EXPECT_EQ(Only(map).Description, description) << line;
        const std::string written = FormatProblemFileText(map, true);
        EXPECT_EQ(FormatProblemFileText(ReadText(written), true), written) << line;
    }
}

TEST(ProblemFile, AnswerForms)
{
    // The moves are taken as text and not tested against the position, which has no knight on g1
    // and no pawn on e7. The capture sign may stand in place of the hyphen, a blank alone may
    // separate two ordinary moves, and empty places between commas are skipped. A castling is
    // stricter: the table of bad input below refuses "0-0 e2-e4" for want of a comma.
    struct Case {
        const char* Answer;
        std::vector<std::array<u8, 3>> Moves;  // from, to, promotion
    } cases[] = {
        {"0-0-0, e7-e8Q", {{4, 2, 0}, {52, 60, FT_QUEEN}}},
        {"Ng1:f3", {{6, 21, 0}}},
        {"e2-e4 d2-d4", {{12, 28, 0}, {11, 27, 0}}},
        {", 0-0 ,", {{4, 6, 0}}},
        {"", {}},
    };
    for (const Case& c : cases) {
        TProblemMap map = ReadText(std::string("1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/R3K2R\n\tA: ") + c.Answer + "\n}\n");
        const TProblemContext& p = Only(map);
        // A wrong number of moves ends the test here, before the loop indexes into both lists.
        ASSERT_EQ(p.ExpectedKeyMoves.size(), c.Moves.size()) << c.Answer;
        for (size_t i = 0; i < c.Moves.size(); ++i) {
            EXPECT_EQ(p.ExpectedKeyMoves[i].From, c.Moves[i][0]) << c.Answer;
            EXPECT_EQ(p.ExpectedKeyMoves[i].To, c.Moves[i][1]) << c.Answer;
            EXPECT_EQ(p.ExpectedKeyMoves[i].Promotion, c.Moves[i][2]) << c.Answer;
        }
        // The flag records that the answer section is there, not that it holds a move: the empty
        // answer sets it too.
        EXPECT_TRUE(p.OptionFlags & PO_ANSWER);
    }
}

TEST(ProblemFile, PieceListsEncodingsAndDefaults)
{
    // The default clause gives its options to problems of the same number of moves, whatever their
    // type: #2 reaches both "1 #2" and "2 s#2", but not "3 #3". The lists mix long and short side
    // names, a pawn with its letter and one without (Pa2, b3), and small figure letters.
    TProblemMap map = ReadText(
        "//!default #2 AllSolutions\n/* a comment */\n"
        "1 #2\n{\n  D: caf\xE9  \n  White: Ke1, Pa2, b3, Hd1\n  Bl: ke8\n}\n"
        "2 s#2\n{\n  W: Ke1\n  B: Ke8\n}\n"
        "3 #3\n{\n  W: Ke1\n  B:\n}\n");
    ASSERT_EQ(map.size(), 3u);
    const TProblemContext& a = *map.at(1);
    EXPECT_EQ(a.Description, L"caf\u00e9");  // no UTF-8 mark: the ANSI code page
    EXPECT_EQ(a.StartBoard->Fields[Sq("d1")], WQUEEN);
    EXPECT_EQ(a.StartBoard->Fields[Sq("b3")], WPAWN);
    EXPECT_EQ(a.StartBoard->Fields[Sq("a2")], WPAWN);
    EXPECT_EQ(a.StartBoard->Fields[Sq("e8")], BKING);
    // The king's file is kept beside the fields, so reading a piece list has to set it as well; 4
    // is the e-file.
    EXPECT_EQ(a.StartBoard->BlackKingFile, 4);
    EXPECT_EQ(a.OptionFlags, PO_ALLSOLUTIONS);
    EXPECT_EQ(map.at(2)->OptionFlags, PO_ALLSOLUTIONS);
    EXPECT_EQ(map.at(3)->OptionFlags, 0);
    // Without moves to replay the displayed board is the start board itself, not a second one.
    EXPECT_EQ(map.at(3)->DisplayedBoard, map.at(3)->StartBoard);

    // A position that a FEN would not read back is written as piece lists, and reads back.
    const std::string written = FormatProblemFileText(map, true);
    // Problem 3 has no black king. The empty list ends right after its colon, with no blank behind
    // it.
    EXPECT_NE(written.find("\tWhite: Ke1\n\tBlack:\n"), std::string::npos);
    TProblemMap again = ReadText(written);
    EXPECT_EQ(FormatProblemFileText(again, true), written);
    // A side without figures is written as an empty list directly followed by the next part, and reads back.
    for (const char* body : {"{\n  W:\n  B: ke8\n}\n", "{\n  W: Ke1\n  B:\n  A: e1-e2\n}\n"}) {
        // The first body has no white figures; the second has no black ones and goes on with an
        // answer, so the reader must not take the answer's identifier for a figure.
        const std::string listed = FormatProblemFileText(ReadText(std::string("4 #2\n") + body), true);
        EXPECT_EQ(FormatProblemFileText(ReadText(listed), true), listed) << body;
    }
    // A text without problems, with the encoding mark or wholly empty, is no error.
    EXPECT_EQ(ReadText("UTF-8\n\n").size(), 0u);
    EXPECT_EQ(ReadText("").size(), 0u);
}

TEST(ProblemFile, GameMovesAreReplayedAndWrittenBack)
{
    const std::string text = "UTF-8\n\n\n9 \n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n"
                             "   Moves:     e2-e4 e7-e5 Ng1-f3 Nb8-c6 Bf1-c4 Ng8-f6 0-0 Bf8-c5 Nf3:e5\n}\n";
    TProblemMap map = ReadText(text);
    const TProblemContext& p = Only(map);
    EXPECT_EQ(p.Type, PT_GAME);
    ASSERT_NE(p.DisplayedBoard, p.StartBoard);
    // Nine single moves are replayed, White's and Black's counted alike, and each takes one ply
    // off the 255 of a game.
    EXPECT_EQ(p.DisplayedBoard->PliesLeft, 255 - 9);
    EXPECT_EQ(p.DisplayedBoard->Fields[Sq("g1")], WKING);
    EXPECT_EQ(p.DisplayedBoard->Fields[Sq("f1")], WROOK);
    // The knight's last move is a capture on e5, so the replay must have put it in place of the
    // black pawn.
    EXPECT_EQ(p.DisplayedBoard->Fields[Sq("e5")], WKNIGHT);
    // The line of moves is compared too: its indent, the blanks after the colon, the castling sign
    // and the capture sign must come out as they were read.
    EXPECT_EQ(FormatProblemFileText(map, true), text);

    // The start position of a game keeps figures given on the middle ranks.
    TProblemMap extra = ReadText("9\n{\n  W: Nd4\n  B: nd5\n  Moves:\n}\n");
    const TProblemContext& q = Only(extra);
    EXPECT_EQ(q.DisplayedBoard, q.StartBoard);
    EXPECT_EQ(q.StartBoard->Fields[Sq("d4")], WKNIGHT);
    EXPECT_EQ(q.StartBoard->Fields[Sq("e1")], WKING);
    EXPECT_EQ(q.StartBoard->Fields[Sq("a7")], BPAWN);
}

TEST(ProblemFile, BadInputGetsItsMessageAndNoProblem)
{
    const std::string p = kPosition;
    // Most rows hold one fault and the exact message for it. Rows with "(no error)" mark the other
    // side of a rule: e2:e4 passes although it takes nothing, and Kf2-e3 passes because it leaves
    // the check, while Nb1-c3 after the mate on h4 is refused. The number is 0 when the fault
    // comes before any number was read. The row with the zero byte gives its length, since a plain
    // literal would end there; 35 bytes come before it, and \000 uses three octal digits so that
    // the 2 after it stays a character.
    struct Case {
        std::string Text;
        std::string Message;
        size_t Kept = 0;  // the problems read before the failing one, which stay in the map
    } cases[] = {
        {"1 #2 Bogus\n" + p, "Error parsing problem 1: Opening bracket expected { or unrecognized option encountered: BOGUS"},
        {"1 #2 SH_KEYLINE x\n" + p,
         "Error parsing problem 1: Unexpected lexem after SH_KEYLINE: x (expected opening bracket or OFF)"},
        {"1 #2 THREADS 999\n" + p, "Error parsing problem 1: Invalid number after THREADS: 999"},
        {"1 #2 THREADS\n" + p, "Error parsing problem 1: Invalid number after THREADS: {"},
        {"1 #2 GLOBREGMB 99999999999\n" + p, "Error parsing problem 1: Invalid number after GLOBREGMB: 99999999999"},
        {"1 #0\n" + p, "Error parsing problem 1: Invalid stipulation: #0"},
        {"1 #x\n" + p, "Error parsing problem 1: Invalid stipulation: #x"},
        {"1 #301\n" + p, "Error parsing problem 1: Stipulation too long: #301 (at most 300 moves)"},
        {"1 s#300\n" + p, "Error parsing problem 1: Stipulation too long: s#300 (at most 299 moves)"},
        {"1 #99999999999999\n" + p, "Error parsing problem 1: Stipulation too long: #99999999999999 (at most 300 moves)"},
        {"1 #2\n//#TAGS\n[\n", "Error parsing problem 1: Opening bracket expected."},
        {"1 #2\n[\n", "Error parsing problem 1: Opening bracket expected { or unrecognized option encountered: ["},
        {"1 #2\n{ }", "Error parsing problem 1: Alphanumeric identifier expected. Found: }"},
        {"1 #2\n{\n\tFEN: 8/8/8/8/8/8/8/KK5k\n}\n", "Error parsing problem 1: Improper FEN code"},
        {"1 #2\n{\n\tFEN: \n}\n", "Error parsing problem 1: Improper FEN code"},
        {"1 #2\n{\n\tFEN 4k3/8/8/8/8/8/8/4K3\n}\n", "Error parsing problem 1: Colon ':' expected after FEN identifier."},
        {"1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n", "Error parsing problem 1: Unexpected end of file."},
        {"1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n\tx\n}", "Error parsing problem 1: Closing bracket expected."},
        {"1 #2\n{\n\tDescription x\n", "Error parsing problem 1: Colon ':' expected after description identifier."},
        {"1 #2\n{\n\tDescription: at the end", "Error parsing problem 1: Unexpected end of file."},
        {"1 #2\n{\n\tPosition: x\n}", "Error parsing problem 1: White figures identifier expected (W, WH or WHITE)."},
        {"1 #2\n{\n\tW Ke1\n}", "Error parsing problem 1: Colon ':' expected after white figures identifier."},
        {"1 #2\n{\n\tW: Ke1, Ke1\n}", "Error parsing problem 1: Field e1 already occupied."},
        {"1 #2\n{\n\tW: Ke9\n}", "Error parsing problem 1: White figure position is invalid: KE9"},
        {"1 #2\n{\n\tW: Kee1\n}", "Error parsing problem 1: White figure specification is invalid: KEE1"},
        {"1 #2\n{\n\tW: Ke1 X: ke8\n}", "Error parsing problem 1: Black figures identifier expected (B, BL or BLACK)."},
        {"1 #2\n{\n\tW: Ke1 B ke8\n}", "Error parsing problem 1: Colon expected after black figures identifier."},
        {"1 #2\n{\n\tW: Ke1 B: Ze8\n}", "Error parsing problem 1: Unknown figure letter: Z"},
        {"1 #2\n{\n\tW: Ke1 B: Ke9\n}", "Error parsing problem 1: Black figure position is invalid: KE9"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA e2-e4\n}", "Error parsing problem 1: Colon expected after correct answer identifier."},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: e2-e9\n}", "Error parsing problem 1: Invalid correct answer ('to' element): E9"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: e2 e4\n}",
         "Error parsing problem 1: Hyphen expected to separate correct answer elements"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: x\n}", "Error parsing problem 1: Invalid correct answer ('from' element): X"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: 0-0x\n}", "Error parsing problem 1: Invalid correct answer: 0x"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: 0-0 e2-e4\n}",
         "Error parsing problem 1: Comma should separate various solutions of the problem, but encountered: e2"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: e7-e8X\n}", "Error parsing problem 1: Unknown figure letter: X"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: e7-e8P\n}", "Error parsing problem 1: Invalid correct answer ('to' element): E8P"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tA: Ke1-e1\n}", "Error parsing problem 1: Invalid correct answer ('to' element): E1"},
        {"1 #2 SH_KEYLINE(3\n" + p + "2 #2 SH_KEYLINE(4)\n" + p,
         "Error parsing problem 1: Closing bracket ')' expected after the settings of SH_KEYLINE, but encountered: {"},
        {"1 #2 SH_SAVEQUEEN\n" + p,
         "Error parsing problem 1: Opening bracket expected { or unrecognized option encountered: SH_SAVEQUEEN"},
        {"1 #2 AllSolutions", "Error parsing problem 1: Unexpected end of file."},
        {"1 #2\n//!VARIANTS\n//!{a} e2-e4", "Error parsing problem 1: Unexpected end of file."},
        {"1 #2\n{\n\tW: Ke1, Ra1", "Error parsing problem 1: Unexpected end of file."},
        // Text that is not valid UTF-8 is reported as the conversion's failure, without the problem's number.
        {"UTF-8\n1 #2\n{\n\tD: caf\xC3", "bad conversion"},
        {"1 #2\n{\n\tW: Ke1 B: ke8\n\tMoves: e2-e4\n}", "Error parsing problem 1: A Moves section is allowed only in a game position."},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: e2-e5\n}",
         "Error parsing problem 1: Illegal move in the Moves section: e2-e5"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: e2:e4\n}", "(no error)"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: e2-e4 e2-e3\n}",
         "Error parsing problem 1: Illegal move in the Moves section: e2-e3"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: f2-f3 e7-e5 e1-f2 Qd8-h4 Kf2-e3\n}",
         "(no error)"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: f2-f3 e7-e5 g2-g4 Qd8-h4 Nb1-c3\n}",
         "Error parsing problem 1: Illegal move in the Moves section: b1-c3"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: 0-x\n}",
         "Error parsing problem 1: Incorrect castling symbol: x"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves: e9-e4\n}",
         "Error parsing problem 1: Invalid 'from' position: E9"},
        {"1\n{\n\tFEN: rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR\n\tMoves e2-e4\n}",
         "Error parsing problem 1: Colon expected after Moves section start."},
        {"1 #2\n//@SortIndications: e2-e4;\n" + p, "Error parsing problem 1: Invalid description of SortIndication"},
        {"1 #2\n//!VARIANTS\n//!{a} e2e4\n//!ENDVARIANTS\n" + p, "Error parsing problem 1: Improper string length"},
        {"UTF-8\n1 #2\n{\n\tDescription: \xC3(\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n", "bad conversion"},
        {"UTF-8\n1 #2\n//#TAGS\n//#\xFF\n" + p, "bad conversion"},
        {"UTF-8\n1 #2\n//!VARIANTS\n//!{\xFF} e2-e4\n//!ENDVARIANTS\n" + p, "bad conversion"},
        // The encoding mark is the word UTF-8 only: a byte-order mark is no blank space and no problem number.
        {"\xEF\xBB\xBFUTF-8\n1 #2\n" + p, "Error parsing problem 0: Alphanumeric identifier expected. Found: \xEF"},
        // The self-mate is written with a lower-case s: "S" is read as an option word.
        {"1 S#3\n" + p, "Error parsing problem 1: Opening bracket expected { or unrecognized option encountered: S"},
        {std::string("1 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/4K3\n}\n\0002 #2\n", 40), "The file holds a zero byte at offset 35."},
        {"//!default #2 Foo\n1 #2\n" + p, "Error parsing problem 1: Unrecognizable option: Foo"},
        {"//!default #x AllSolutions\n", "Error in 'default' clause."},
        {"//!default #2\n", "Incorrect 'default' clause."},
        {"1 #2\n" + p + "2 #2 /", "Error parsing problem 2: Unexpected lexem (slash).", 1},
        {"1 #2\n" + p + "/* 2 #2\n" + p, "Unexpected end of file before comment closed.", 1},
        {"1 #2\n" + p + "/* done */ // the end", "(no error)"},
    };
    for (const Case& c : cases) {
        TProblemMap map;
        // A problem the caller already had under a number that the texts do not use. It shows that
        // a failed read leaves the earlier contents of the map alone.
        map.emplace(77, std::make_unique<TProblemContext>());
        std::string message = "(no error)";
        try {
            ReadProblemText(c.Text, map);
        } catch (const std::string& e) {
            message = e;
        } catch (const std::exception& e) {
            // Failures that arrive as a standard exception and not as the reader's own string are
            // compared by their text.
            message = e.what();
        }
        EXPECT_EQ(message, c.Message) << c.Text;
        if (c.Message != "(no error)") {
            // The problem that failed is not kept; those stored before it, and the map's own, stay.
            EXPECT_EQ(map.size(), 1u + c.Kept) << c.Text;
            EXPECT_EQ(map.count(77), 1u) << c.Text;
        }
    }
}

TEST(ProblemFile, SampleProblemsMatchTheCorpusKeys)
{
    // Binary mode keeps the line ends as they are in the file; the comparison with the written
    // text below is byte for byte.
    std::ifstream file(kvtest::SourceFile("resources/sample_problems.cp"), std::ios::binary);
    ASSERT_TRUE(file.good());
    std::stringstream bytes;
    bytes << file.rdbuf();
    TProblemMap map = ReadText(bytes.str());
    ASSERT_GE(map.size(), 5u);
    ASSERT_LE(map.size(), 8u);
    // The sample file must be exactly what the writer produces, so a change to the file or to the
    // writer's format has to be made in both.
    EXPECT_EQ(FormatProblemFileText(map, true), bytes.str());

    // Every problem is a corpus problem with exactly the corpus's keys.
    // The corpus of direct mates with all their keys lies in the shared folder beside the sources.
    std::ifstream corpus(kvtest::SourceFile("../shared/corpus/orthodox-direct-mates.tsv"));
    // A successful open clears the failed state of the first attempt, so the same stream can be
    // used for the second place.
    if (!corpus.good()) corpus.open("/work/shared/corpus/orthodox-direct-mates.tsv");
    std::map<std::string, std::pair<int, std::string>> keysByPlacement;
    for (std::string line; std::getline(corpus, line);) {
        if (line.empty() || line[0] == '#') continue;
        std::stringstream fields(line);
        std::string fen, n, keys;
        std::getline(fields, fen, '\t');
        std::getline(fields, n, '\t');
        std::getline(fields, keys, '\t');
        // Only the placement, the FEN up to its first blank, serves as key, because a problem file
        // holds no more than that. A FEN without a blank is taken whole.
        keysByPlacement[fen.substr(0, fen.find(' '))] = {std::stoi(n), keys};
    }
    // The samples have been read and written back by now; without the corpus only the comparison
    // of keys is left out.
    if (keysByPlacement.empty()) GTEST_SKIP() << "corpus not available";
    for (const auto& [id, problem] : map) {
        const std::string placement = GetFENString(*problem->StartBoard, true);
        ASSERT_EQ(keysByPlacement.count(placement), 1u) << placement;
        const auto& [n, keys] = keysByPlacement[placement];
        EXPECT_EQ(problem->Type, PT_MATE);
        // Turns plies back into moves for a direct mate: 3 gives 2, 5 gives 3, 7 gives 4.
        EXPECT_EQ((problem->Plies + 1) / 2, n);
        EXPECT_GE(n, 2);
        EXPECT_LE(n, 4);
        std::string answer;
        for (const TMove& m : problem->ExpectedKeyMoves) {
            if (!answer.empty()) answer += ' ';
            // Writes a move as its two squares: from 12 to 28 gives file 4 and rank 1, then file 4
            // and rank 3, that is "e2e4".
            answer += {(char)('a' + m.From % 8), (char)('1' + m.From / 8), (char)('a' + m.To % 8), (char)('1' + m.To / 8)};
            // The mask keeps the low five bits, which are compared with the figure constants. A
            // move without promotion falls to the default and adds no letter.
            switch (m.Promotion & 31) {
            case FT_QUEEN: answer += 'q'; break;
            case FT_ROOK: answer += 'r'; break;
            case FT_BISHOP: answer += 'b'; break;
            case FT_KNIGHT: answer += 'n'; break;
            default: break;
            }
        }
        // Compared as one string, so the answers must stand in the corpus's order too, separated
        // by single blanks.
        EXPECT_EQ(answer, keys) << placement;
        EXPECT_TRUE(problem->OptionFlags & PO_ANSWER);
    }
}

} // namespace

namespace {

// The blank line at the end lets several of these be joined into one text. The id is free, so a
// test can give the same number twice.
std::string OneProblem(int id, const std::string& fenLine)
{
    return std::to_string(id) + " #2\n{\n\tFEN: " + fenLine + "\n}\n\n";
}

}  // namespace

// The FEN item holds the piece placement only, all that the writer writes: the fields of a full FEN after it
// are no part of a problem file, and the problem is refused with its number.
TEST(ProblemFile, FullFenLines)
{
    // The lines vary the side to move, the castling rights, the en passant field and the blanks,
    // and one stops after the side. The placement itself is the reason for none of the refusals.
    const char* const lines[] = {
        "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w - - 0 1",
        "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 w",
        "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2   w  -  -  12  40 ",
        "r3k2r/8/8/8/8/8/8/R3K2R w KQkq - 0 1",
        "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 b - - 0 1",
        "4k3/8/8/3pP3/8/8/8/4K3 w - d6 0 1",
    };
    for (const char* line : lines) {
        SCOPED_TRACE(line);
        try {
            ReadText("UTF-8\n\n" + OneProblem(1, line));
            ADD_FAILURE() << "read";
        } catch (const std::string& message) {
            // Finding the prefix from position 0 tests that the message starts with it. The rest
            // is left open, as it may differ with the field that stopped the reader.
            EXPECT_EQ(message.rfind("Error parsing problem 1: ", 0), 0u) << message;
        }
    }
    const std::string placement = "r3k2r/8/8/8/8/8/8/R3K2R";
    TProblemMap map = ReadText("UTF-8\n\n" + OneProblem(1, placement));
    ASSERT_EQ(map.size(), 1u);
    const std::string written = FormatProblemFileText(map, true);
    // The line feed directly after the placement shows that the writer adds no further field.
    EXPECT_NE(written.find("FEN: " + placement + "\n"), std::string::npos) << written;
    EXPECT_EQ(FormatProblemFileText(ReadText(written), true), written);
}

// More after the placement on the FEN line: a comment or the next item of the body is read as the body
// grammar reads it.
TEST(ProblemFile, FenLinesWithMoreAfterThePlacement)
{
    const std::string magazine = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2";
    const std::string promotion = "7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8";
    // The text after the placement is either a comment, an answer, or a comment followed by an
    // answer, set off by a blank or a tab.
    struct Case {
        std::string Line;
        bool Answer;  // the line ends in the answer e7-e8N
    } cases[] = {
        {magazine + " // from a magazine", false},
        {promotion + " Answer: e7-e8N", true},
        {promotion + " /* checked */", false},
        {promotion + "\t/* checked */ Answer: e7-e8N", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TProblemMap map = ReadText("UTF-8\n\n" + OneProblem(1, c.Line));
        const TProblemContext& problem = Only(map);
        // The expected placement is the line up to its first blank or tab, whatever comes after
        // it.
        const std::string placement = c.Line.substr(0, c.Line.find_first_of(" \t"));
        EXPECT_EQ(GetFENString(*problem.StartBoard, true), placement);
        if (c.Answer) {
            EXPECT_TRUE(problem.OptionFlags & PO_ANSWER);
            ASSERT_EQ(problem.ExpectedKeyMoves.size(), 1u);
            EXPECT_EQ(problem.ExpectedKeyMoves[0].From, Sq("e7"));
            EXPECT_EQ(problem.ExpectedKeyMoves[0].To, Sq("e8"));
            EXPECT_EQ(problem.ExpectedKeyMoves[0].Promotion, FT_KNIGHT);
        } else {
            EXPECT_FALSE(problem.OptionFlags & PO_ANSWER);
        }
        const std::string written = FormatProblemFileText(map, true);
        // A comment on the line is read over and not kept, and an answer moves to a line of its
        // own, so the placement is directly followed by a line feed in each case.
        EXPECT_NE(written.find("FEN: " + placement + "\n"), std::string::npos) << written;
        EXPECT_EQ(FormatProblemFileText(ReadText(written), true), written);
    }
    // The fields of a full FEN are no part of the body, on the placement's line or the next one.
    EXPECT_THROW(ReadText("1 #2\n{\n\tFEN: " + magazine + " w - - 0 1\n}\n"), std::string);
    EXPECT_THROW(ReadText("1 #2\n{\n\tFEN: " + magazine + "\n\tw - - 0 1\n}\n"), std::string);
}

// A problem number given twice: the later problem stands, whether it or the earlier one could be read, with
// the warning printed once; a number the map already holds is replaced the same way. A text about to be saved
// must read back whole, so its check still refuses it.
TEST(ProblemFile, ANumberGivenTwiceKeepsTheLaterProblem)
{
    // The spelling must match the printed text letter for letter, as the tests search for it.
    const std::string warning = "WARINING: Problem id=1 redefinition - overwriting.\n";
    const std::string text = "UTF-8\n\n1 #2\n" + std::string(kPosition) + "1 #3\n" + kPosition;
    testing::internal::CaptureStdout();
    TProblemMap map = ReadText(text);
    const std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(Only(map).Plies, 5);
    // The first and the last occurrence being the same means there are not two. Both would also be
    // equal if the warning were missing, which the next check rules out.
    EXPECT_EQ(printed.find(warning), printed.rfind(warning)) << printed;
    EXPECT_NE(printed.find(warning), std::string::npos) << printed;

    testing::internal::CaptureStdout();
    // Reads into the map filled above: problem 2 is new and problem 1 is replaced, so the size
    // becomes 2 and #4 gives 7 plies.
    ReadProblemText("2 #4\n" + std::string(kPosition) + "1 #4\n" + kPosition, map);
    EXPECT_NE(testing::internal::GetCapturedStdout().find(warning), std::string::npos);
    ASSERT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at(1)->Plies, 7);

    // KK5k puts two white kings on the board and cannot be read. In the first text the good
    // problem 1 comes after the bad one, in the second before it.
    const std::string refusedFirst = OneProblem(1, "8/8/8/8/8/8/8/KK5k") + OneProblem(1, "8/8/8/8/R7/2k5/8/4K2R");
    const std::string refusedLater = OneProblem(1, "8/8/8/8/R7/2k5/8/4K2R") + OneProblem(1, "8/8/8/8/8/8/8/KK5k") +
                                     OneProblem(2, "8/8/8/8/R7/2k5/8/4K2R");
    TProblemMap first, second;
    std::vector<std::string> warnings;
    // The refusal of the first problem 1 is dropped once a later one with its number has been
    // read, so the list is empty.
    EXPECT_TRUE(ReadProblemTextSkippingRefused(refusedFirst, first, &warnings).empty());
    EXPECT_EQ(first.size(), 1u);
    EXPECT_EQ(warnings, std::vector<std::string>{"WARINING: Problem id=1 redefinition - overwriting."});
    const std::vector<TRefusedProblem> kept = ReadProblemTextSkippingRefused(refusedLater, second, &warnings);
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].Text, "1 #2\n{\n\tFEN: 8/8/8/8/8/8/8/KK5k\n}");
    EXPECT_EQ(second.size(), 1u);
    // The later problem 1 could not be read, yet it still displaces the good one before it: the
    // number is missing from the map and appears as a refusal instead. Only problem 2 is left.
    EXPECT_EQ(second.count(1), 0u);
    EXPECT_EQ(warnings.size(), 1u);

    try {
        // The same text was read with a mere warning above. The check throws instead, because
        // saving it would lose one of the two problems.
        CheckProblemFileText(text);
        ADD_FAILURE() << "checked";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "Error parsing problem 1: Problem id=1 redefinition.");
    }
}

// The reader that leaves out the problems it cannot read: the others are there, each refusal names its
// problem, and a fault outside the braces still refuses the whole text.
TEST(ProblemFile, RefusedProblemsAreNamedAndTheOthersRead)
{
    // Problem 1 carries the fields of a full FEN and problem 3 has two white kings; 2 and 4 are
    // readable. Good and bad alternate, so the reader must find its place again after each
    // refusal.
    const std::string text = "UTF-8\n\n" + OneProblem(1, "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2 b - - 0 1") +
                             OneProblem(2, "8/8/8/8/R7/2k5/8/4K2R") + OneProblem(3, "4k3/8/8/8/8/8/8/KK5k") +
                             OneProblem(4, "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2");
    TProblemMap map;
    const std::vector<TRefusedProblem> refusals = ReadProblemTextSkippingRefused(text, map);
    ASSERT_EQ(refusals.size(), 2u);
    EXPECT_EQ(refusals[0].Id, 1);
    EXPECT_EQ(refusals[0].Reason.rfind("Error parsing problem 1: ", 0), 0u) << refusals[0].Reason;
    EXPECT_EQ(refusals[1].Reason, "Error parsing problem 3: Improper FEN code");
    // The refused text runs from the problem's number to its closing bracket, without the line
    // feeds after it, so it can be shown or kept as one piece.
    EXPECT_EQ(refusals[1].Text, "3 #2\n{\n\tFEN: 4k3/8/8/8/8/8/8/KK5k\n}");
    ASSERT_EQ(map.size(), 2u);
    EXPECT_TRUE(map.count(2) && map.count(4));

    // A number given again after a refused problem: the later problem stands, with a warning.
    TProblemMap other;
    std::vector<std::string> warnings;
    const std::vector<TRefusedProblem> later =
        ReadProblemTextSkippingRefused(text + OneProblem(1, "8/8/8/8/R7/2k5/8/4K2R"), other, &warnings);
    // The readable problem 1 at the end takes away the refusal of the first one. Problem 3 stays
    // refused, and the map holds 1, 2 and 4.
    ASSERT_EQ(later.size(), 1u);
    EXPECT_EQ(later[0].Id, 3);
    EXPECT_EQ(other.size(), 3u);
    EXPECT_EQ(GetFENString(*other.at(1)->StartBoard, true), "8/8/8/8/R7/2k5/8/4K2R");
    EXPECT_EQ(warnings, std::vector<std::string>{"WARINING: Problem id=1 redefinition - overwriting."});
    other.clear();
    // A header fault has no braces to skip: the whole text is refused.
    EXPECT_THROW(ReadProblemTextSkippingRefused("1 #2 Bogus\n" + std::string(kPosition) + OneProblem(2, "8/8/8/8/R7/2k5/8/4K2R"), other),
                 std::string);
    // The plain reader still refuses the whole text.
    TProblemMap whole;
    EXPECT_THROW(ReadProblemText(text, whole), std::string);
    // Empty because the fault is in the first problem. Had a good problem come before it, that one
    // would have stayed in the map.
    EXPECT_TRUE(whole.empty());
}
