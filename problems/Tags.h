// Tags: free labels of a problem (a theme, an award, a source), written as a block of special
// comment lines: "//#TAGS", then "//#" + tag per tag.
#pragma once
#include <set>
#include <string>

#include "problems/ProblemTextEncoding.h"

class TProblemContext;

// Every tag that any problem text read so far has carried; reading only adds to it. The main window's
// tag commands and the find dialog list it.
void AddKnownTag(const std::wstring& tag);
// The window removes a tag that no problem of the open file has any more.
void RemoveKnownTag(const std::wstring& tag);
std::set<std::wstring> GetKnownTags();

// Empty when the problem has no tags; otherwise "//#TAGS\n" and "//#" + tag + "\n" per tag.
std::wstring FormatTagsBlock(const TProblemContext& problem);

// Reads the tag lines that follow a "//#TAGS" lexem into `tags` (and, with bRegister, into KnownTags),
// decoding them by the text's encoding with `decode` (a problem file's reader passes the decoder of its own
// failure). Returns the first lexem that is no tag line: the next part of the problem text.
std::string ReadTagLines(const char*& text, std::set<std::wstring>& tags, bool utf8,
                         std::wstring (*decode)(const std::string& bytes, bool utf8) = DecodeProblemText,
                         bool bRegister = true);
