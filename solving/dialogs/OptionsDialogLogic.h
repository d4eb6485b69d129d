// What the options dialog does with the values the user typed: reading numbers, the memory texts, and the
// validation and application of every field in one step that either applies all of them or none.
// Portable, so that the rules are tested without a dialog.
#pragma once
#include <cstdint>
#include <string>
#include <span>
#include <vector>

#include "platform/LanguageTexts.h"

// An edit box's text as a non-negative decimal number: blanks around it are dropped; empty text or any
// character that is not a digit refuses it. Numbers too large for 64 bits read as the largest value.
bool ReadDialogNumberText(const std::string& text, uint64_t& value);

// The leading integer of a text (after blanks, an optional sign and digits; the rest is ignored), as the
// scheduler, tablebase and thread fields read it. bStartsWithDigitZero tells a real 0 from unreadable text.
struct TLeadingNumber {
    bool bEmpty;
    long long value;
    bool bStartsWithDigitZero;
};
TLeadingNumber ReadLeadingNumber(const std::string& text);

// "819 MB" below 1000 MB, else "3.2 GB"; built in the ANSI code page.
std::string FormatMemoryQuotaText(uint64_t bytes);
// The memory a ratio stands for; a ratio of -1 stands for the current quota.
std::wstring FormatPrecalcQuotaText(long long ratio);
std::wstring FormatTempRegQuotaText(long long ratio);
// The host of the tablebase service in use, as the dialog names it.
std::wstring GetTablebaseServiceHostText();

// The state of the dialog's controls.
struct TOptionsDialogInput {
    std::wstring threadsPerLevel;        // 861
    std::wstring multithreadingLevels;   // 866
    std::wstring tempRegRatio;           // 951
    std::wstring schedulerLevels;        // 925
    std::wstring precalcRatio;           // 969
    std::wstring lichessLevels;          // 987
    bool bQuickMode = true;              // 921 (else 922)
    bool bCustomScheduler = true;        // 972
    bool bUseMainVariantAsSortIndications = false;  // 976
    bool bClearRegisterOnStartSolving = true;       // 966
    bool bPromptHeuristics = false;      // 940
    bool bShowMainVariant = true;        // 973
    uint8_t minimizeToTray = 2;          // 982 / 983 / 984
    bool bLogMoves = false;              // 986
    uint8_t warnAboutSecondInstance = 2; // 989 / 990 / 991
    bool bEnableManualEngineControl = false;  // 994 (else 995)
};

// The dialog's state filled from the current options.
TOptionsDialogInput ReadOptionsIntoDialogInput();

enum class TNoticeKind : uint8_t { Refusal, Remark, Warning };
struct TOptionsNotice {
    TNoticeKind kind;
    std::wstring text;
};

struct TOptionsApplyResult {
    bool bApplied = false;  // false: refused, every option as before the call
    bool bThreadSettingsChanged = false;
    bool bManualEngineControlChanged = false;  // the analysis-order menu must be re-texted
    bool bTempRegQuotaChanged = false;         // the open problems' registers must follow the new quota
    std::vector<TOptionsNotice> notices;       // in the order in which they are to be shown
};

constexpr int kMaxSchedulerLevels = 9;
constexpr int kMaxLichessLevels = 255;
constexpr int kMaxThreadsPerLevel = 64;
constexpr int kMaxMultithreadingLevels = 64;
constexpr int kThreadBudget = 32767;

// Validates and applies every field, in the dialog's fixed order; stops at the first refusal and then puts
// back every option it had already changed.
TOptionsApplyResult ApplyOptionsDialogInput(const TOptionsDialogInput& input);

// The threads that t threads per level on L levels may run at once (t + t^2 + ... + t^L); false when a power
// or a running sum exceeds the budget or the total is not below it.
bool IsThreadBudgetAcceptable(uint64_t threadsPerLevel, unsigned levels);

// Texts of the options dialog.
enum class TOptText : uint16_t {
    Caption,
    ThreadsLabel,
    QuickModeLabel,
    QuickModeYes,
    QuickModeNo,
    TempRegRatioLabel,
    SchedulerLevelsLabel,
    CustomSchedulerLabel,
    MainVariantSortLabel,
    MainVariantSortCheck,
    ObserverLevelsLabel,
    PrecalcRatioLabel,
    LichessLevelsLabel,   // "%s" is the service's address
    ClearRegisterLabel,
    PromptHeuristicsLabel,
    ShowMainVariantLabel,
    MinimizeToTrayLabel,
    No,
    Yes,
    OnlyWithCtrl,
    LogMovesLabel,
    WarnSecondInstanceLabel,
    OnlyInfoInStatusBar,
    ManualControlLabel,
    YesNotRecommended,
    SaveSettings,
    Ok,
    Cancel,
    BadPrecalcRatio,
    BadTempRegRatio,
    BadSchedulerLevels,   // "%d" is the maximum
    BadLichessLevels,     // "%s" the address, "%d" the maximum
    LevelsAdjusted,
    TooManyThreads,
    ManualControlWarning,
    LogWithSchedulerWarning,
    CustomSchedulerOffNote,
    ThreadSettingsNotSaved,
    Count
};
const TText& GetOptionsDialogText(TOptText id);
std::span<const TText> GetOptionsDialogTexts();
inline const wchar_t* TrOpt(TOptText id) { return SelectText(GetOptionsDialogText(id)); }

// Tool-tips of the dialog (English in every language): the control ids and the text.
struct TOptionsToolTip {
    int controlIds[3];  // 0 ends the list
    const wchar_t* text;
};
std::span<const TOptionsToolTip> GetOptionsToolTips();
