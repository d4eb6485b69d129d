// Writing problem files (".cp") in the format that ReadProblemFile reads.
//
// Saving never loses the user's file: the new text is first read back as the reader would read it
// (a text that would not read back is not written), then written completely under a temporary name;
// only then is the old file moved to its ".BAK" name and the new one put in its place. On any failure
// the old file stays as it was and the error is thrown.
#pragma once
#include <string>

#include "problems/ProblemFileReader.h"
#include "problems/ProblemMap.h"

// The text of one problem block (UTF-8, line feeds), beginning with its empty separator line.
// Throws a wide text for a problem whose type has no header form.
std::string FormatProblemBlock(const TProblemContext& problem, bool withComments);
// The whole file text: "UTF-8\n\n" and every problem in ascending number order. A description, tag or
// variant with no UTF-8 form throws TBadConversion.
std::string FormatProblemFileText(const TProblemMap& problems, bool withComments);

// Writes the file (in CommentCompatibilityMode two files: the full text under the name ending in
// 'x', the text without variant comments under the name without it). Throws a wide text
// ("Error opening file: " + name, "Error writing file: " + name, or the reader's message for a text
// that would not read back) on failure, or TBadConversion (nothing written) for a text with no UTF-8 form.
void WriteProblemFile(const wchar_t* path, const TProblemMap& problems);

// Writes the one-problem file a new collection starts from. Mode 0: false at once when the file
// exists; mode 1: ask before replacing it; other modes: replace without asking. True when every
// file it tried was written.
bool CreateProblemFileTemplate(std::wstring path, void* owner, u8 mode);

// With add, appends 'x' unless the name ends in 'x'; without add, removes a trailing 'x'.
void ToggleCompatibilityFileSuffix(std::wstring& name, bool add);

// Writes bytes under a temporary name, keeps the old file as ".BAK" (unless keepBackup is false) and
// puts the new one in its place; the old file stays untouched when anything fails. Throws a wide text
// naming the file.
void ReplaceFileKeepingBackup(const std::wstring& path, const std::string& bytes, bool keepBackup = true);
