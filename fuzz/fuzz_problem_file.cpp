// Problem files (".cp"), read through a file as the window opens them. The first byte chooses the mode: odd,
// the comment-compatibility mode (the file read is the name with a trailing 'x', and a save writes both
// files). A file the reader accepts is saved, read back, and must give the same text; the file without
// comments that the compatibility mode writes must read too.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/EngineSettings.h"
#include "problems/ProblemFileReader.h"
#include "problems/ProblemFileWriter.h"

namespace {

// Reads a file as the window does; false when the reader refused it (every refusal is a thrown text).
bool Read(const std::wstring& path, TProblemMap& map)
{
    try {
        ReadProblemFile(path, map, false);
        return true;
    } catch (const std::wstring& message) {
        FUZZ_CHECK(!message.empty());
    } catch (const std::string& message) {
        FUZZ_CHECK(!message.empty());
    }
    FUZZ_CHECK(map.empty());
    return false;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    if (size == 0) return 0;
    const bool compatibility = data[0] & 1;
    ClearFuzzFolder();
    EngineSettings.CommentCompatibilityMode = compatibility;
    WriteFuzzFile(compatibility ? "in.cpx" : "in.cp", FuzzBytes(data + 1, size - 1));
    TProblemMap map;
    if (!Read(L"in.cp", map)) return 0;
    const std::string text = FormatProblemFileText(map, true);
    WriteProblemFile(L"out.cp", map);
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
