// Problem files (".cp"), read through a file as the window opens them. The first byte chooses the mode: odd,
// the comment-compatibility mode (the file read is the name with a trailing 'x', and a save writes both
// files); with bit 1 set, the reader that leaves out the problems it cannot read and names them; without it
// the window's reader, which throws at the first problem it cannot read. The problems read are saved, read
// back, and must give the same text; the file without comments that the compatibility mode writes must read
// too.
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
    const bool skipRefused = (data[0] & 2) != 0;
    ClearFuzzFolder();
    EngineSettings.CommentCompatibilityMode = compatibility;
    WriteFuzzFile(compatibility ? "in.cpx" : "in.cp", FuzzBytes(data + 1, size - 1));
    TProblemMap map;
    std::vector<TRefusedProblem> refused;
    if (!Read(L"in.cp", map, skipRefused ? &refused : nullptr)) return 0;
    for (const TRefusedProblem& problem : refused) FUZZ_CHECK(!problem.Reason.empty() && !problem.Text.empty());
    const std::string text = FormatProblemFileText(map, true);
    try {
        WriteProblemFile(L"out.cp", map);
    } catch (const std::wstring&) {
        // Every problem the reader gave must be written so that it reads back.
        FUZZ_CHECK(false);
    }
    TProblemMap back;
    FUZZ_CHECK(Read(L"out.cp", back));
    FUZZ_CHECK(FormatProblemFileText(back, true) == text);
    if (compatibility) {
        // The companion without the move comments, as a program without them reads it.
        EngineSettings.CommentCompatibilityMode = false;
        TProblemMap plain;
        FUZZ_CHECK(Read(L"out.cp", plain));
        FUZZ_CHECK(plain.size() == map.size());
        FUZZ_CHECK(FormatProblemFileText(plain, false) == FormatProblemFileText(map, false));
    }
    return 0;
}
