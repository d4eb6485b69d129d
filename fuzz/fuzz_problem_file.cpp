// Problem files (".cp"), read through a file as the window opens them. The first byte chooses the mode: odd,
// the comment-compatibility mode (the file read is the name with a trailing 'x', and a save writes both
// files); with bit 1 set, the reader that leaves out the problems it cannot read and keeps their texts for the
// save; without it the window's reader, which throws at the first problem it cannot read. A file the reader accepts is saved, read back, and must give the same text (the same
// problems left out, with the same texts); the file without comments that the compatibility mode writes must
// read too.
#include <algorithm>
#include <string>
#include <vector>

#include "fuzz/FuzzSupport.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemFileWriter.h"

namespace {

// Reads a file; false when the reader refused it (every refusal is a thrown text). The window's reader keeps
// the problems it stored before the one that failed, each a whole problem under its own number; the other one
// leaves the map as it was.
bool Read(const std::wstring& path, TProblemMap& map, std::vector<TRefusedProblem>* refused = nullptr)
{
    try {
        if (refused) ReadProblemFileSkippingRefused(path, map, false, *refused);
        else ReadProblemFile(path, map, false);
        return true;
    } catch (const std::wstring& message) {
        FUZZ_CHECK(!message.empty());
    } catch (const std::string& message) {
        FUZZ_CHECK(!message.empty());
    }
    if (refused) FUZZ_CHECK(map.empty());
    for (const auto& [id, problem] : map) FUZZ_CHECK(problem && problem->Id == id);
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size == 0) return 0;
    const bool compatibility = data[0] & 1;
    const bool keepRefused = (data[0] & 2) != 0;
    ClearFuzzFolder();
    EngineSettings.CommentCompatibilityMode = compatibility;
    WriteFuzzFile(compatibility ? "in.cpx" : "in.cp", FuzzBytes(data + 1, size - 1));
    TProblemMap map;
    std::vector<TRefusedProblem> refused;
    if (!Read(L"in.cp", map, keepRefused ? &refused : nullptr)) return 0;
    for (const TRefusedProblem& problem : refused) FUZZ_CHECK(!problem.Reason.empty() && !problem.Text.empty());
    const std::string text = FormatProblemFileText(map, true, refused);
    try {
        WriteProblemFile(L"out.cp", map, refused);
    } catch (const std::wstring&) {
        // A kept text that no longer stands alone (its number taken again) is refused by the read-back check:
        // nothing is written, and the open file stays as it was.
        FUZZ_CHECK(!refused.empty());
        return 0;
    }
    TProblemMap back;
    std::vector<TRefusedProblem> refusedBack;
    FUZZ_CHECK(Read(L"out.cp", back, keepRefused ? &refusedBack : nullptr));
    FUZZ_CHECK(refusedBack.size() == refused.size());
    // The save writes the kept problems in the order of their numbers, the reader gives them in file order.
    const auto byNumber = [](std::vector<TRefusedProblem> list) {
        std::stable_sort(list.begin(), list.end(), [](const TRefusedProblem& a, const TRefusedProblem& b) { return a.Id < b.Id; });
        return list;
    };
    const std::vector<TRefusedProblem> sorted = byNumber(refused), sortedBack = byNumber(refusedBack);
    for (size_t i = 0; i < sorted.size(); ++i) FUZZ_CHECK(sortedBack[i].Text == sorted[i].Text);
    FUZZ_CHECK(FormatProblemFileText(back, true, refusedBack) == text);
    if (compatibility) {
        // The companion without the move comments, as a program without them reads it.
        EngineSettings.CommentCompatibilityMode = false;
        TProblemMap plain;
        std::vector<TRefusedProblem> refusedPlain;
        FUZZ_CHECK(Read(L"out.cp", plain, keepRefused ? &refusedPlain : nullptr));
        FUZZ_CHECK(plain.size() == map.size());
        FUZZ_CHECK(FormatProblemFileText(plain, false, refusedPlain) == FormatProblemFileText(map, false, refused));
    }
    return 0;
}
