// Reading problem files (".cp"): a collection of problems, one block after another, each with its
// header, optional tag, variant and sort-indication lines, and a body in braces with the
// description, the position and the expected answer.
#pragma once
#include <string>
#include <vector>

#include "problems/ProblemHeader.h"
#include "problems/ProblemMap.h"

// Reads a whole file into the map. Either every problem of the file is read and stored, or the map
// is left as it was and the error is thrown: a narrow text (std::string) or a wide text
// (std::wstring, "Error opening file: " + path) for a file that cannot be read. With bCreateIfMissing a
// missing file is first created from the template. In CommentCompatibilityMode the name with a
// trailing 'x' is read.
void ReadProblemFile(const std::wstring& path, TProblemMap& map, bool bCreateIfMissing);

// Reads problems from the text of a problem file (without the file's suffix in the messages).
void ReadProblemText(const std::string& fileText, TProblemMap& map);

// Reads the problems of the text as ReadProblemText does, except that a problem whose body cannot be read
// (a position refused, say) is left out and the others are read: returns one message per problem left out
// ("Error parsing problem <n>: <reason>"), in file order. Errors outside a problem's braces still refuse the
// whole text (thrown, the map unchanged). Prints nothing.
std::vector<std::string> ReadProblemTextSkippingRefused(const std::string& fileText, TProblemMap& map);

// Reads a file text as ReadProblemText does, without keeping the problems, loading their
// solved-problem files or printing anything: throws what reading it would throw.
void CheckProblemFileText(const std::string& fileText);

// Parses one problem block into a freshly built problem object; returns the position after its "}".
// Errors are thrown with the prefix "Error parsing problem <n>: ".
const char* ParseProblemBlock(TProblemContext& problem, const char* text, bool utf8, TDefaultOptionMap& defaults);

// Reads one "//!default #n <option>" clause; false (text unchanged) when the next lexem is none.
bool ParseDefaultClause(const char*& text, TDefaultOptionMap& defaults);
