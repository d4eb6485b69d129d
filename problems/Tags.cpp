#include "problems/Tags.h"

#include <mutex>

#include "problems/ProblemContext.h"
#include "problems/ProblemLexer.h"
#include "problems/ProblemTextEncoding.h"

namespace {

std::mutex KnownTagsLock;
std::set<std::wstring>& KnownTagsSet()
{
    static std::set<std::wstring> tags;
    return tags;
}

} // namespace

void AddKnownTag(const std::wstring& tag)
{
    std::lock_guard<std::mutex> guard(KnownTagsLock);
    KnownTagsSet().insert(tag);
}

void RemoveKnownTag(const std::wstring& tag)
{
    std::lock_guard<std::mutex> guard(KnownTagsLock);
    KnownTagsSet().erase(tag);
}

std::set<std::wstring> GetKnownTags()
{
    std::lock_guard<std::mutex> guard(KnownTagsLock);
    return KnownTagsSet();
}

std::wstring FormatTagsBlock(const TProblemContext& problem)
{
    if (problem.Tags.empty()) return std::wstring();
    std::wstring text = L"//#TAGS\n";
    // A tag is written with its line breaks as blanks: a tag entered in the window's tag box is taken as the
    // user typed or pasted it, and a line break inside it would end its line, so that the rest would be read
    // as the problem's next part and the problem would not read back.
    for (const std::wstring& tag : problem.Tags) text += L"//#" + ToSingleLine(tag) + L"\n";
    return text;
}

std::string ReadTagLines(const char*& text, std::set<std::wstring>& tags, bool utf8,
                         std::wstring (*decode)(const std::string& bytes, bool utf8), bool bRegister)
{
    for (;;) {
        std::string lexem = GetNextLexem(text, true, true);
        if (lexem.size() < 3 || lexem.compare(0, 3, "//#") != 0) return lexem;
        const std::wstring tag = decode(lexem.substr(3), utf8);
        tags.insert(tag);
        if (bRegister) AddKnownTag(tag);
    }
}
