// Reading problem files (".cp"): a collection of problems, one block after another, each with its
// header, optional tag, variant and sort-indication lines, and a body in braces with the
// description, the position and the expected answer.
#pragma once
#include <string>
#include <vector>

#include "problems/ProblemHeader.h"
#include "problems/ProblemMap.h"

// Reads a whole file into the map, storing each problem under the map's lock as soon as its block is read.
// Every error is thrown: a narrow text (std::string, "Error parsing problem <n>: <reason>" for a block,
// then "\nwhen loading file <path>") or a wide text (std::wstring; "Error opening file: " + path for a file
// that cannot be opened). The problems stored before the failing block stay in the map, the failing one is
// discarded, and the caller shows the message. With bCreateIfMissing a
// missing file is first created from the template. In CommentCompatibilityMode the name with a
// trailing 'x' is read. A problem number given twice (or one the map already holds): the later problem
// stands, and "WARINING: Problem id=<n> redefinition - overwriting." is printed on the standard output.
void ReadProblemFile(const std::wstring& path, TProblemMap& map, bool bCreateIfMissing);

// Reads problems from the text of a problem file as ReadProblemFile does (without the file's suffix in the
// messages).
void ReadProblemText(const std::string& fileText, TProblemMap& map);

// A problem of a file that could not be read: its number, the reader's message ("Error parsing problem
// <n>: <reason>") and its whole text as the file holds it (UTF-8, LF line ends, from its header to its
// closing brace).
struct TRefusedProblem {
    i32 Id = 0;
    std::string Reason;
    std::string Text;
};

// Reads the problems of the text as ReadProblemText does, except that a problem whose body cannot be read
// (a position refused, say) is left out and the others are read: returns the problems left out, in file
// order. Errors outside a problem's braces still refuse the whole text (thrown, the map unchanged). Prints
// nothing: the warnings of a number given twice go into `warnings` (replaced) when it is given.
std::vector<TRefusedProblem> ReadProblemTextSkippingRefused(const std::string& fileText, TProblemMap& map,
                                                           std::vector<std::string>* warnings = nullptr);
// ReadProblemFile that leaves out the problems it cannot read, into `refused` (replaced). A file of which not
// one problem reads is refused as a whole (thrown as ReadProblemFile throws, with the first one's message).
// The warnings it prints also go into `warnings` (replaced) when it is given, for a window to show.
void ReadProblemFileSkippingRefused(const std::wstring& path, TProblemMap& map, bool bCreateIfMissing,
                                    std::vector<TRefusedProblem>& refused, std::vector<std::string>* warnings = nullptr);

// Reads a file text as ReadProblemText does, without keeping the problems, loading their
// solved-problem files, adding their tags to the known tags or printing anything: throws what reading it
// would throw. A text about to be saved
// must read back whole, so a problem number given twice is refused here ("Problem id=<n> redefinition.").
void CheckProblemFileText(const std::string& fileText);

// Parses one problem block into a freshly built problem object; returns the position after its "}".
// Errors are thrown with the prefix "Error parsing problem <n>: ".
const char* ParseProblemBlock(TProblemContext& problem, const char* text, bool utf8, TDefaultOptionMap& defaults);

// Reads one "//!default #n <option>" clause; false (text unchanged) when the next lexem is none.
bool ParseDefaultClause(const char*& text, TDefaultOptionMap& defaults);
