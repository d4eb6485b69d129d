// The problem text of the clipboard (a "#n" header, tag, variant and sort-indication lines, a body): a text
// the reader accepts is written again, read onto another problem, and must give the same text; a refused
// text puts the problem back as it was.
#include <cstring>
#include <string>

#include "core/ChessException.h"
#include "fuzz/FuzzSupport.h"
#include "platform/TextUtils.h"
#include "problems/FenReader.h"
#include "problems/ProblemClipboardText.h"
#include "problems/ProblemContext.h"

namespace {

struct TFuzzProblem {
    TProblemContext Problem;
    TChessboard& Board() { return *Problem.StartBoard; }
    TFuzzProblem()
    {
        Problem.Id = 1;
        Problem.SetStipulation(2);
        Board().PliesLeft = Board().RootPliesLeft = Problem.Plies;
        bool restricted = false, enPassant = false;
        FUZZ_CHECK(ParseFEN(Board(), "4k3/8/8/8/8/8/8/R3K2R w KQ - 0 1", restricted, enPassant));
        Problem.Tags = {L"kept"};
    }
};

// The reader's answer: true when it took the text; a refusal is a thrown text.
bool Parse(TFuzzProblem& target, const std::string& text, std::wstring& description)
{
    try {
        description = ParseProblemText(target.Board(), text.c_str());
        return true;
    } catch (const std::string& message) {
        FUZZ_CHECK(!message.empty());
    } catch (const std::wstring& message) {
        FUZZ_CHECK(!message.empty());
    } catch (const ChessException& error) {
        FUZZ_CHECK(!error.Message.empty());
    }
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::string text(FuzzBytes(data, size));
    text.resize(std::strlen(text.c_str()));  // the clipboard's text ends at its first NUL
    TFuzzProblem first;
    const TChessboard before = first.Board();
    std::wstring description;
    if (!Parse(first, text, description)) {
        FUZZ_CHECK(std::memcmp(before.Fields, first.Board().Fields, sizeof before.Fields) == 0);
        FUZZ_CHECK(before.PliesLeft == first.Board().PliesLeft);
        FUZZ_CHECK(first.Problem.Tags.size() == 1 && first.Problem.Tags.count(L"kept") == 1);
        return 0;
    }
    first.Problem.Description = description;
    const std::string written = WideToUtf8(WriteProblemText(first.Board(), true, 0, true));
    TFuzzProblem second;
    std::wstring again;
    FUZZ_CHECK(Parse(second, written, again));
    second.Problem.Description = again;
    FUZZ_CHECK(WideToUtf8(WriteProblemText(second.Board(), true, 0, true)) == written);
    return 0;
}
