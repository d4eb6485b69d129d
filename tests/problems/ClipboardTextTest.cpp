/*
 * Exercises the text form of a problem in both directions: WriteProblemText and its helpers
 * produce it, ParseProblemText reads it into a board and the problem behind that board. A failed
 * read has to leave position, plies, tags and sort indications as they were, so the failure tests
 * fill these first and compare them afterwards. The last tests put contradicting solved-problem
 * records on disk and expect both the paste and the file reader to fail on them. Messages are
 * compared word for word, which makes the global LanguageId part of the setup.
 */
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <utility>

#include "platform/EngineSettings.h"
#include "platform/TextUtils.h"
#include "core/ChessException.h"
#include "core/ChessboardId.h"
#include "core/Fen.h"
#include "problems/ProblemClipboardText.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemRegisters.h"
#include "temporaryregister/ChessboardRegister.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "ProblemTestSupport.h"
#include "tests/support/GlobalGuard.h"

namespace {

// A problem together with its own start board, set up from a FEN and a ply count. The text
// functions receive just the board and reach the problem through it, so tests change Problem and
// pass Board(). A FEN that ParseFEN refuses throws, because a constructor has no result to return.
struct TProblemWithBoard {
    TProblemContext Problem;
    TChessboard& Board() { return *Problem.StartBoard; }
    TProblemWithBoard(const char* fen, u16 plies)
    {
        // Equal counts mean that nothing has been played yet. Tests lower PliesLeft alone to stand
        // inside a solution; the difference from the root count is the number of plies played.
        Board().PliesLeft = Board().RootPliesLeft = plies;
        bool r = false, e = false;
        if (!ParseFEN(Board(), fen, r, e)) throw std::string("bad test FEN");
        Problem.Plies = Problem.StipulationPlies = plies;
    }
};

TEST(ClipboardText, WritesTheShortForm)
{
    const TGlobalGuard language(LanguageId);
    TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
    p.Problem.Description = L"Note 1990";
    EXPECT_EQ(WriteProblemText(p.Board(), true, 0, true), L"#3\n{  Description: Note 1990\n  FEN: 4k3/8/8/8/8/8/8/R3K2R\n}");

    p.Problem.Tags = {L"t"};
    TVariant v;
    ParseVariantLine(v, L"{Main variant} Ra1-a8[c]", false);
    // Variants are stored under their own name, here the text between the braces.
    p.Problem.Variants[v.Name] = v;
    ParseSortIndications(p.Problem.SortIndications, "1.Ra1-a8+");
    EXPECT_EQ(WriteProblemText(p.Board(), true, 0, true),
              L"#3\n//#TAGS\n//#t\n//!VARIANTS\n//!{Main variant} Ra1-a8[c]\n//!ENDVARIANTS\n"
              L"//@SortIndications: 1.Ra1-a8+\n{  Description: Note 1990\n  FEN: 4k3/8/8/8/8/8/8/R3K2R\n}");

    // Inside a solution: the comment says how far, and variants stay out.
    p.Board().PliesLeft = 4;
    // One of five plies is played: White has moved and Black has not, which the star in "1*"
    // marks. The heading is still #3 with 4 plies left and becomes #2 with 3 left, when the move
    // is complete.
    const std::wstring afterWhite = WriteProblemText(p.Board(), true, 0, false);
    EXPECT_EQ(afterWhite, L"#3\n{  Description: After 1* move(s): Note 1990\n  FEN: 4k3/8/8/8/8/8/8/R3K2R\n}");
    p.Board().PliesLeft = 3;
    EXPECT_EQ(WriteProblemText(p.Board(), true, 0, false).rfind(L"#2\n{  Description: After 1 move(s): Note 1990\n", 0), 0u);

    // The second argument is a number of plies to add. "n" stands for 2n plies and "n*" for 2n -
    // 1, so 1* plus 2 is 3 plies, written 2*.
    EXPECT_EQ(AddSolutionComment(L"After 1* move(s): rest", 2), L"After 2* move(s): rest");
    // Three moves are 6 plies, and one more makes 7, written 4*. The text in front of "After" is
    // dropped.
    EXPECT_EQ(AddSolutionComment(L"x After 3 moves: rest", 1), L"After 4* move(s): rest");
    // "a" is not a count, so the old comment is kept whole behind a new one.
    EXPECT_EQ(AddSolutionComment(L"After a move(s): rest", 2), L"After 1 move(s): After a move(s): rest");
    // A comment without a count names 0 moves (with the star, 0 White moves less one Black move).
    EXPECT_EQ(AddSolutionComment(L"After  move(s): rest", 2), L"After 1 move(s): rest");
    EXPECT_EQ(AddSolutionComment(L"After * move(s): rest", 2), L"After 1* move(s): rest");

    // Back at the root, so that no "After" comment is put before the description.
    p.Board().PliesLeft = 5;
    p.Problem.Description = std::wstring(600, L'd');
    const std::wstring cut = WriteProblemText(p.Board(), false, 0, false);
    // The line feed right after the 512th letter shows that the description is cut without losing
    // the end of its line.
    EXPECT_NE(cut.find(std::wstring(512, L'd') + L"\n"), std::wstring::npos);
    EXPECT_EQ(cut.find(std::wstring(513, L'd')), std::wstring::npos);
}

TEST(ClipboardText, ReadsBackWhatItWrites)
{
    TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
    p.Problem.Description = L"Za\u017c\u00f3\u0142\u0107";
    p.Problem.Tags = {L"one", L"two"};
    TVariant v;
    ParseVariantLine(v, L"{Main variant} Ra1-a8[c] Ke8-e7", false);
    p.Problem.Variants[v.Name] = v;
    ParseSortIndications(p.Problem.SortIndications, "1.Ra1-a8+; 2.Rh1-h7+");
    // The writer returns wide text but the parser takes bytes, so the Polish letters have to pass
    // through UTF-8 to come back unchanged.
    const std::string text = WideToUtf8(WriteProblemText(p.Board(), true, 0, true));

    // Another position and ply count, so that the equalities below can hold only if the parser has
    // set them.
    TProblemWithBoard q("8/8/8/8/8/8/8/K6k", 3);
    EXPECT_EQ(ParseProblemText(q.Board(), text.c_str()), L"Za\u017c\u00f3\u0142\u0107");
    EXPECT_EQ(GetFENString(q.Board(), true), "4k3/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(q.Board().PliesLeft, 5);
    EXPECT_EQ(q.Problem.Plies, 5);
    EXPECT_EQ(q.Problem.Tags, p.Problem.Tags);
    EXPECT_EQ(q.Problem.Variants.size(), 1u);
    EXPECT_EQ(q.Problem.Variants.begin()->second.Moves.size(), 2u);
    EXPECT_EQ(q.Problem.SortIndications, p.Problem.SortIndications);

    // Piece lists, CR LF line ends, and a board outside any problem.
    TProblemWithBoard r("8/8/8/8/8/8/8/K6k", 3);
    // "D:" works as the short form of "Description:", and the blank before the line end is not
    // part of the result.
    EXPECT_EQ(ParseProblemText(r.Board(), "#2\r\n{ D: x \r\n W: Ke1, Ra1 B: ke8 }"), L"x");
    EXPECT_EQ(r.Board().Fields[kvtest::Sq("a1")], WROOK);
    kvtest::TOwnedBoard lone;
    // The board has no problem to take the tag, yet the tag lines are read past and the position
    // is set.
    EXPECT_EQ(ParseProblemText(lone.Board, "#2\n//#TAGS\n//#t\n{\n  FEN: 4k3/8/8/8/8/8/8/4K3\n}"), L"");
    EXPECT_EQ(lone.Board.Fields[kvtest::Sq("e1")], WKING);
}

TEST(ClipboardText, FailuresPutEverythingBack)
{
    const TGlobalGuard language(LanguageId);
    // The cases stop the parser at different stages: some have no stipulation, others break in the
    // tagged lines, and the last one fails after a complete placement, when there is most to put
    // back.
    struct Case {
        const char* Text;
        std::string Message;
    } cases[] = {
        {"{ FEN: 8/8/8/8/8/8/8/K6k }", "Invalid chessboard definition"},
        {"", "Invalid chessboard definition"},
        {"#2\n{ W: Ke1 B: }", "Alphanumeric identifier expected. Found: }"},
        {"#2\n{ FEN: 8/8/8/8/8/8/8/K6 }", "Illegal number of kings."},
        {"#2\n{ D: no line feed", "Invalid data"},
        {"#0\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", "Invalid stipulation: #0"},
        {"#2\n//@SortIndications: x;\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", "Unknown figure letter: x"},
        {"#2\n//!VARIANTS\n//!{a} e2e4\n{ FEN: 4k3/8/8/8/8/8/8/4K3 }", "Improper string length"},
        {"#2\n{ FEN: 4k3/8/8/8/8/8/8/4K3 x", "Closing bracket expected."},
    };
    // LanguageId selects the language of the messages: 1 gives the English texts of the table, 0
    // the Polish one tested at the end.
    LanguageId = 1;
    for (const Case& c : cases) {
        TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
        p.Problem.Tags = {L"kept"};
        ParseSortIndications(p.Problem.SortIndications, "e2-e4");
        std::string message;
        // Errors arrive as three different types; all are brought to one byte string. A text read
        // without any error leaves the message empty and fails the comparison.
        try {
            ParseProblemText(p.Board(), c.Text);
        } catch (const std::wstring& e) {
            message = WideToUtf8(e);
        } catch (const std::string& e) {
            message = e;
        } catch (const ChessException& e) {
            message = e.Message;
        }
        EXPECT_EQ(message, c.Message) << c.Text;
        EXPECT_EQ(GetFENString(p.Board(), true), "4k3/8/8/8/8/8/8/R3K2R") << c.Text;
        EXPECT_EQ(p.Board().PliesLeft, 5) << c.Text;
        EXPECT_EQ(p.Problem.Tags, std::set<std::wstring>{L"kept"}) << c.Text;
        EXPECT_EQ(p.Problem.SortIndications.size(), 1u) << c.Text;
    }
    LanguageId = 0;
    TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
    try {
        ParseProblemText(p.Board(), "{");
    } catch (const std::wstring& e) {
        EXPECT_EQ(e, L"Niepoprawny opis szachownicy");
    }
    LanguageId = 1;
}

// More after the placement on the FEN line of a problem text: a comment is skipped as anywhere in the body;
// an answer, or the rest of a full FEN, has no place in a problem text and is refused by its closing bracket.
TEST(ClipboardText, FenLinesWithMoreAfterThePlacement)
{
    const std::string magazine = "5R2/8/2Kp2Q1/1N1P4/3p4/pNp1k3/r3nn1p/5B2";
    const std::string promotion = "7n/2p1Pp2/2PppRp1/2pk2P1/B1Np4/3Kp3/4P3/8";
    struct Case {
        std::string Line;
        const char* Refusal;  // nullptr: read
    } cases[] = {
        {magazine + " // from a magazine", nullptr},
        {promotion + " /* checked */", nullptr},
        {promotion + " Answer: e7-e8N", "Closing bracket expected."},
        {magazine + " w - - 0 1", "Closing bracket expected."},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.Line);
        TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
        const std::string text = "#2\n{\n  FEN: " + c.Line + "\n}";
        if (!c.Refusal) {
            EXPECT_EQ(ParseProblemText(p.Board(), text.c_str()), L"");
            // The placement ends at the first blank of the line; what follows must leave no trace
            // on the board.
            EXPECT_EQ(GetFENString(p.Board(), true), c.Line.substr(0, c.Line.find(' ')));
            continue;
        }
        try {
            ParseProblemText(p.Board(), text.c_str());
            ADD_FAILURE() << "read";
        } catch (const std::string& message) {
            EXPECT_EQ(message, c.Refusal);
        }
        EXPECT_EQ(GetFENString(p.Board(), true), "4k3/8/8/8/8/8/8/R3K2R");
    }
}

TEST(ClipboardText, SolvedPositionText)
{
    TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
    // The first argument is the mate length of the heading. The second sets the comment: 4 gives
    // "After 2*", 3 gives "After 1".
    EXPECT_EQ(WriteSolvedProblemText(3, 4, L"desc", p.Board().Fields),
              L"#3\n{  Description: After 2* move(s): desc\n  FEN: 4k3/8/8/8/8/8/8/R3K2R\n}");
    EXPECT_EQ(WriteSolvedProblemText(2, 3, L"", p.Board().Fields).substr(0, 36), L"#2\n{  Description: After 1 move(s): ");
}

} // namespace

namespace {

// The current folder is the program folder of a real run: the solved-problem files are named below it.
class SolvedFilesFolder {
public:
    // The current folder belongs to the whole process, so it is saved before the body changes it,
    // and tests using this class must not run side by side in threads.
    SolvedFilesFolder() : m_Saved(std::filesystem::current_path()) { std::filesystem::current_path(m_Folder.Path); }
    // The body runs before the members are destroyed, so the process has left the scratch folder
    // by the time m_Folder goes.
    ~SolvedFilesFolder() { std::filesystem::current_path(m_Saved); }

    // Two records of the position that contradict each other: a mate at depth 5, no mate at depth 7.
    static void WriteContradictingRecords(const char* placement)
    {
        TProblemWithBoard scratch(placement, 3);
        TChessboardId id;
        id.FromChessboard(scratch.Board().Fields);
        // The file name is derived from the position and leads to a path below the current folder,
        // so a SolvedFilesFolder must exist before this is called.
        const std::filesystem::path path = ToRegisterFilePath(id.GetSolvedProblemFileName());
        // Opening an output file does not create its folders.
        std::filesystem::create_directories(path.parent_path());
        std::string bytes;
        // A mate found at depth 5 also holds at depth 7, so the two results cannot both be true.
        for (const auto& [depth, result] : {std::pair<u16, u8>{5, 1}, {7, 0}}) {
            // A record has 76 bytes: the 64 squares, the depth at 64, a second 16-bit value at 66
            // and the result at 72; the rest stays zero.
            u8 record[76] = {};
            std::memcpy(record, scratch.Board().Fields, 64);
            WriteLE16(record + 64, depth);
            WriteLE16(record + 66, 970);
            record[72] = result;
            bytes.append(reinterpret_cast<const char*>(record), sizeof record);
        }
        // The temporary stream closes at the end of the statement, so the file is complete on
        // return. Binary mode keeps bytes equal to a line feed from being expanded on Windows.
        std::ofstream(path, std::ios::binary) << bytes;
    }

private:
    kvtest::TScratchFolder m_Folder;
    std::filesystem::path m_Saved;
};

// Used both for the records and for the pasted text: the two must be the same position, or the
// paste would not meet the records.
constexpr const char* kContradicted = "4k3/8/8/8/8/8/1Q6/4K3";

TEST(ClipboardText, ContradictingSolvedFilesFailThePasteAndPutAllBack)
{
    const TGlobalGuard language(LanguageId);
    LanguageId = 1;
    SolvedFilesFolder folder;
    SolvedFilesFolder::WriteContradictingRecords(kContradicted);
    TProblemWithBoard p("4k3/8/8/8/8/8/8/R3K2R", 5);
    p.Problem.SolvedProblemRegister->SetMemoryBudget(1u << 20);
    TieSolvedProblemRegister(p.Problem, p.Board().Fields);
    // A copy, not a reference, so the later comparison is with the state before the paste.
    const std::array<u8, 64> rootBefore = SolvedProblemRegisterRoot(p.Problem);
    // Capturing ends only with GetCapturedStderr(), which therefore stands outside the try block
    // and is reached after a throw too.
    testing::internal::CaptureStderr();
    try {
        ParseProblemText(p.Board(), (std::string("#2\n{\n  FEN: ") + kContradicted + "\n}").c_str());
        ADD_FAILURE() << "read";
    } catch (const std::string& message) {
        EXPECT_EQ(message, "Incoherent information in TChessboardRegister::Insert()");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    // Nothing of the failed paste stays: the position, the stipulation and the register's position.
    EXPECT_EQ(GetFENString(p.Board(), true), "4k3/8/8/8/8/8/8/R3K2R");
    EXPECT_EQ(p.Problem.Plies, 5);
    EXPECT_EQ(p.Problem.StipulationPlies, 5);
    EXPECT_EQ(SolvedProblemRegisterRoot(p.Problem), rootBefore);
}

TEST(ClipboardText, ContradictingSolvedFilesFailTheFileRead)
{
    const TGlobalGuard language(LanguageId);
    LanguageId = 1;
    SolvedFilesFolder folder;
    SolvedFilesFolder::WriteContradictingRecords(kContradicted);
    TProblemMap map;
    const TGlobalGuard quota(EngineSettings.TempRegMemoryQuotaMB);
    // The reader creates its problems itself, so the memory limit is given through the global
    // setting and not on a register as in the test before.
    EngineSettings.TempRegMemoryQuotaMB = 1;
    testing::internal::CaptureStderr();
    try {
        ReadProblemText(std::string("4 #2\n{\n  FEN: ") + kContradicted + "\n}\n", map);
        ADD_FAILURE() << "read";
    } catch (const std::string& message) {
        // The reader puts the problem's number, the 4 that starts the text, before the message of
        // the parser.
        EXPECT_EQ(message, "Error parsing problem 4: Incoherent information in TChessboardRegister::Insert()");
    }
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_TRUE(map.empty());
}

} // namespace
