// The search over the problems of the open file (find, F3, Shift+F3, similar positions): the criteria as the
// find dialog collects and checks them, the search itself and the moves among the problems found. Portable:
// the window shows the dialog and moves to the problem chosen here.
#pragma once
#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/Chessboard.h"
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

// A special heuristic to find: its bit, and for SH_FINDFORCEDMATE the wanted FindForcedMate group
// (VerifyHeuristics), for SH_KEEPKINGONTHEEDGE the wanted variant (0 the edge, 1 the king may not move, 2 with
// exceptions). Bit 0: no heuristic criterion.
constexpr uint8_t kFindAnyVerify = 254;
constexpr uint8_t kFindAnyEdge = 255;
struct TFindHeuristic {
    uint32_t Bit = 0;
    uint8_t Verify = kFindAnyVerify;
    uint8_t Edge = kFindAnyEdge;
    bool operator==(const TFindHeuristic&) const = default;
};
// The entries of the dialog's heuristics box in their order, each with the value it keeps as item data. The
// value is unsigned: a plain entry keeps its bit, and SH_ZUGZWANG's is the word's top bit, which as a signed
// number would read as no entry at all.
struct TFindHeuristicEntry {
    std::wstring Text;
    uint32_t Data = 0;
};
std::vector<TFindHeuristicEntry> FindHeuristicEntries();
TFindHeuristic DecodeFindHeuristicEntry(uint32_t data);

struct TFindCriteria {
    std::wstring FindText;     // a description text, or a FEN or a position id
    std::string FenText;       // ANSI code page; its placement must be the start placement
    bool bCaseSensitive = false;
    bool bRegularExpression = false;
    TFindRange Mate{1, 300};
    std::array<TFindRange, MC_COUNT> Men;
    bool bBlackKingOnEdge = false;
    bool bUnsolvedOnly = false;  // neither solve record of the start position is set
    std::wstring Tag;
    // The criteria that run the engine's choice of special heuristics on every problem.
    TFindHeuristic Heuristic;
    bool bIncludeRelaxed = false;
    bool bForcedSafeModeOnly = false;

    TFindCriteria();
};
// The search runs the engine's choice on every problem: the dialog asks first, and refuses while a solve runs.
inline bool NeedsHeuristicAnalysis(const TFindCriteria& c) { return c.Heuristic.Bit != 0 || c.bForcedSafeModeOnly; }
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
    bool bUnsolvedOnly = false;
    std::wstring Tag;
    bool bTagChosen = false;      // Tag is the chosen entry of the box, not typed
    std::optional<uint32_t> HeuristicEntry;  // the item data of the chosen entry; none when no entry is chosen
    std::wstring HeuristicText;   // typed into the box without choosing an entry
    bool bIncludeRelaxed = false;
    bool bForcedSafeModeOnly = false;
};
// The boxes of the criteria: a range bound that constrains nothing is an empty box.
TFindDialogInput FindCriteriaToDialogInput(const TFindCriteria& criteria);
// Reads and checks the boxes in the dialog's order, storing each into the criteria as it goes; the first
// refusal gives its message and false, and what was stored before it (the refused range included) stays.
bool ReadFindDialogInput(const TFindDialogInput& input, TFindCriteria& criteria, std::wstring& refusal);
// A find text that begins or ends with a space and is a FEN without them is searched without them (a FEN
// pasted with a blank around it); any other text stays as typed.
std::wstring NormaliseFindText(const std::wstring& text);
// A box's number: blanks around it dropped, empty gives the default, else the leading signed number (0
// without one). Saturates instead of wrapping, so that a bound such as 300 is never read as 44.
int ReadNumberOrDefault(const std::wstring& text, int defaultValue);

// The result of the last search, and the moves among it.
struct TFindState {
    std::vector<int32_t> FoundIds;           // ascending
    std::optional<int32_t> Current;          // the current member of the found ids: the first after a search
    size_t Index = 0;                        // "Problem n of N": counts the steps to neighbours from the first
    std::vector<std::wstring> CriteriaLines; // the criteria in words, for "nothing found"
    uint8_t OnlySimilar = 0;                 // 1: only similar positions found, not said yet; 2: said
    std::wstring ErrorText;                  // the search failed: shown instead of a move
    void Clear();
};
extern TFindState FindState;

// What a search by special heuristics needs of the window: the current problem (its registers are kept), a
// call every ten problems that lets the dialog's Stop through, and the file that names the problem analysed.
struct TProblemSearchHooks {
    int32_t CurrentId = 0;
    // Told before the heuristic test of a problem when the visits so far (the first problem's description visit
    // and every test visit) leave 1 divided by ten: that count over the file's problems, and the number found.
    // It pumps the dialog's messages, so that its Stop button works during the search.
    std::function<void(double fraction, u32 found)> Progress;
    std::string HeuristicsLogPath;
};
// Searches the problems in id order and replaces the state's result. An invalid regular expression throws
// std::regex_error before anything is changed. `keepGoing` (may be null) is polled before each problem: a
// search told to stop keeps what it found so far. `logPath` (empty: none) gets one line per problem found,
// and under it the heuristics that a heuristic search found for it.
void SearchProblems(const TProblemMap& problems, const TFindCriteria& criteria, bool bSimilarOnly, TFindState& state,
                    const std::atomic<bool>* keepGoing, const std::string& logPath, const TProblemSearchHooks* hooks = nullptr);
// The criteria of the similar-positions command: the displayed placement, nothing else.
TFindCriteria SimilarPositionCriteria(const std::string& placement);

// The men of a FEN placement: its characters that are neither digits nor "/".
int CountPlacementMen(const std::string& placement);

// How far a board's position is from a placement that the FEN check accepted: the single-square edits between
// them, a man that only stands elsewhere counting once; with bTryTransforms the placement may also be mirrored
// left to right (at a cost of 1) or shifted by one or two files or one rank (at the cost of the men it pushes
// off the board).
u8 GetPlacementDistance(const TChessboard& board, const std::string& placement, bool bTryTransforms);

// The move among the problems found: to the first (bFirst), or from the current problem to the next or the
// previous one.
struct TFindStep {
    bool bMove = false;
    int32_t Target = 0;
    std::wstring Status;                     // the status text after the move
    std::vector<std::wstring> Messages;      // to show, in order (a note, or why nothing moves)
};
TFindStep FindNextProblem(TFindState& state, int32_t current, bool bFirst, bool bPrevious, bool bNoSimilarNote);
