// What the problem-file and navigation commands of the main window decide, without a window: the texts they
// show, the problems they move between, the matching of another file's problems when appending or removing,
// and what the save prompt does. Portable, so that it is tested natively.
#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "problems/ProblemMap.h"

// "Karvenlode" while no file is named, else "Karvenlode - " and the path.
std::wstring MakeMainWindowTitle(const std::wstring& fileName);

// The folder of a path without its last separator ("." when it has none) and the name after it.
void SplitProblemFilePath(const std::wstring& path, std::wstring& folder, std::wstring& shortName);

// "" or the line naming the first other problem (id order) whose start position equals that of problem id:
// "12. #3 " followed by its description.
std::wstring FindSamePositionProblem(const TProblemMap& problems, int32_t id);
// The status line after a file was opened, with the hint for small or large files: below 10 problems the one
// that points to the sample file, else the one that points to Find.
std::wstring FormatOpenedFileStatus(size_t problemCount);
// The status line after the open file was reloaded: the count alone.
std::wstring FormatReloadedFileStatus(size_t problemCount);
void AppendProblemFileHint(std::wstring& text, size_t problemCount);

// The previous problem in id order; from the first one the last (the list wraps around). None for an empty map.
std::optional<int32_t> FindPreviousProblemId(const TProblemMap& problems, int32_t currentId);
// The next problem in id order; none at the last one.
std::optional<int32_t> FindNextProblemId(const TProblemMap& problems, int32_t currentId);
// The numbers of the map's problems in the order the file gave them (their FileOrder), a problem added since
// after them.
std::vector<int32_t> ListProblemIdsInFileOrder(const TProblemMap& problems);
// The largest id + 1 (1 for an empty map... 0 + 1).
int32_t GetNextFreeProblemId(const TProblemMap& problems);

// A fresh problem: a mate in two with the white king on e1 and the black king on e8.
std::unique_ptr<TProblemContext> CreateStarterProblem(int32_t id);

// The first problem of the map (id order) with these start squares, or none.
TProblemContext* FindProblemWithStartSquares(const TProblemMap& problems, const uint8_t* squares);

struct TAppendResult {
    std::vector<int32_t> Appended;       // new ids in the open file
    std::map<int32_t, uint16_t> Differences;  // open file's id -> n of the other file's problem
};
// Moves every problem of `other` whose start position the open file lacks into `open` under a new id: the
// largest id + 1 (0 for an empty map).
TAppendResult AppendNewProblems(TProblemMap& open, TProblemMap& other);
// Takes the appended problems out of the open file again (the user rejected the change).
void UndoAppend(TProblemMap& open, const TAppendResult& result);
std::wstring FormatAppendReport(const TProblemMap& open, const TAppendResult& result);

struct TRemoveResult {
    TProblemMap Removed;  // id -> problem, taken out of the open file
    bool bCurrentMatched = false;
};
// Takes out of `open` every problem whose start position `other` has; the current problem is never removed.
TRemoveResult RemoveListedProblems(TProblemMap& open, const TProblemMap& other, int32_t currentId);
// Puts the removed problems back (the user rejected the change).
void UndoRemove(TProblemMap& open, TRemoveResult& result);
std::wstring FormatRemoveReport(const TRemoveResult& result);

// What the save prompt does before a command leaves the current problem.
enum class TSavePromptAction : uint8_t { None, Ask, SaveWithoutAsking, DiscardWithoutAsking };
// No change: nothing. The problem-number box open: changes are saved without a question. A regression test
// running: they are discarded without a question (the test walks the file unattended). Otherwise the user
// is asked.
TSavePromptAction DecideSavePromptAction(bool bHasUnsavedChanges, bool bProblemNumberBoxOpen, bool bRegressionTestRunning);

// Removes every entry of the number from the viewed-problem history; the index moves back by one for each
// entry removed at or before it, down to -1 when every entry up to it was the number.
void RemoveViewedProblemEntries(std::vector<uint32_t>& viewed, int32_t& index, uint32_t number);

// The tags of every "//#TAGS" block of a problem file's text, in file order (repeats kept). The first line
// chooses the decoding: UTF-8 when it starts (after blanks and tabs) with "UTF-8", else the ANSI code page.
// A block ends at the first line that does not start with "//#"; that line is skipped. The text is the file as
// read in text mode.
std::vector<std::wstring> CollectTagSet(const std::string& fileText);

// Inside a catch block: the text of the exception being handled (byte texts from the ANSI code page; a
// ChessException or any standard exception by its message). False for kinds that carry no text.
bool TakeCurrentExceptionText(std::wstring& text);

// Shortens a description to maxWidth pixels, measured by `measure`: cut a few characters at a time (about one
// per 7 pixels of excess, never below 6) and ended with "...". A text of fewer than 7 characters stays whole.
std::wstring FitDescriptionText(const std::wstring& description, int maxWidth,
                                const std::function<int(const std::wstring&)>& measure);
