// Award notes and database pages pasted as text (the clipboard's wide text, two bytes a character): the record
// they give is composed into a problem, and a FEN line that is refused leaves its position as it was.
#include <string>

#include "fuzz/FuzzSupport.h"
#include "problems/AwardImport.h"
#include "problems/ProblemContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    // The clipboard's wide text: two bytes a character, as Windows keeps it.
    std::wstring text;
    for (size_t i = 0; i + 1 < size; i += 2) text.push_back((wchar_t)(data[i] | (data[i + 1] << 8)));
    const TAwardRecord record = ParseAwardText(text);
    FUZZ_CHECK(record.Prize <= 3);
    TProblemContext problem;
    ComposeSourceAndPrizeTags(*problem.StartBoard, record);
    FindYearInText(text, 0);
    ParseDatabaseReferences(text);
    ParseFirstLineReference(text);
    HasFENInParentheses(text);
    GetWordAfterColon(text);
    return 0;
}
