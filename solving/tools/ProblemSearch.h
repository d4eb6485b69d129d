// The search over the problems of the open file (find, F3, Shift+F3, similar positions): the criteria as the
// find dialog collects and checks them, the search itself and the moves among the problems found. Portable:
// the window shows the dialog and moves to the problem chosen here.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <string>
#include <vector>

#include "problems/ProblemMap.h"

// A range of a count or of the stipulation, bounds included.
struct TFindRange {
    int From = 0;
    int To = 0;
    bool operator==(const TFindRange&) const = default;
};

// The twelve counts of men, in the dialog's order.
enum TMenCount : int {
    MC_MEN, MC_FIGURES, MC_WHITE_MEN, MC_BLACK_MEN, MC_WHITE_FIGURES, MC_BLACK_FIGURES,
    MC_MAJORS, MC_WHITE_MAJORS, MC_BLACK_MAJORS, MC_PAWNS, MC_WHITE_PAWNS, MC_BLACK_PAWNS, MC_COUNT
};

struct TFindCriteria {
    std::wstring FindText;     // a description text, or a FEN or a position id
    std::string FenText;       // ANSI code page; its placement must be the start placement
    bool bCaseSensitive = false;
    bool bRegularExpression = false;
    TFindRange Mate{1, 300};
    std::array<TFindRange, MC_COUNT> Men;
    bool bBlackKingOnEdge = false;
    std::wstring Tag;

    TFindCriteria();
};
// The range that constrains nothing (the start value, and the value of an empty box).
TFindRange NoConstraintMenRange(int index);

// The criteria the find dialog keeps between its openings (not saved).
extern TFindCriteria LastFindCriteria;

// The dialog's boxes as typed.
struct TFindDialogInput {
    std::wstring FindText;
    std::wstring FenText;
    bool bCaseSensitive = false;
    bool bRegularExpression = false;
    std::wstring Mate[2];
    std::array<std::array<std::wstring, 2>, MC_COUNT> Men;
    bool bBlackKingOnEdge = false;
    std::wstring Tag;
};
// The boxes of the criteria: a range bound that constrains nothing is an empty box.
TFindDialogInput FindCriteriaToDialogInput(const TFindCriteria& criteria);
// Checks the boxes in the dialog's order; the first refusal gives its message and false, and the criteria
// are left as they were (a refused OK keeps nothing of what it read).
bool ReadFindDialogInput(const TFindDialogInput& input, TFindCriteria& criteria, std::wstring& refusal);
// A box's number: blanks around it dropped, empty gives the default, else the leading signed number (0
// without one). Saturates instead of wrapping, so that a bound such as 300 is never read as 44.
int ReadNumberOrDefault(const std::wstring& text, int defaultValue);

// The result of the last search, and the moves among it.
struct TFindState {
    std::vector<int32_t> FoundIds;           // ascending
    size_t Index = 0;                        // of the problem shown last, among FoundIds
    std::vector<std::wstring> CriteriaLines; // the criteria in words, for "nothing found"
    uint8_t OnlySimilar = 0;                 // 1: only similar positions found, not said yet; 2: said
    std::wstring ErrorText;                  // the search failed: shown instead of a move
    void Clear();
};
extern TFindState FindState;

// Searches the problems in id order and replaces the state's result. An invalid regular expression throws
// std::regex_error before anything is changed. `keepGoing` (may be null) is polled before each problem: a
// search told to stop keeps what it found so far. `logPath` (empty: none) gets one line per problem found.
void SearchProblems(const TProblemMap& problems, const TFindCriteria& criteria, bool bSimilarOnly, TFindState& state,
                    const std::atomic<bool>* keepGoing, const std::string& logPath);
// The criteria of the similar-positions command: the displayed placement, nothing else.
TFindCriteria SimilarPositionCriteria(const std::string& placement);

// How far two placements are apart: the men that stand elsewhere, are missing or are others, the smaller of
// the placement as it stands and mirrored left to right. -1 when either text is no placement.
int GetPlacementDistance(const std::string& placementA, const std::string& placementB);

// The move among the problems found: to the first (bFirst), or from the current problem to the next or the
// previous one.
struct TFindStep {
    bool bMove = false;
    int32_t Target = 0;
    std::wstring Status;                     // the status text after the move
    std::vector<std::wstring> Messages;      // to show, in order (a note, or why nothing moves)
};
TFindStep FindNextProblem(TFindState& state, int32_t current, bool bFirst, bool bPrevious, bool bNoSimilarNote);
