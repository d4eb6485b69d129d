// Every text the user reads, as a triple of Polish, English and Ukrainian, kept in tables so that a test can
// check that no language misses a text and that format specifiers agree across languages.
// Portable: the engine's messages use the same selector.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/TextUtils.h"

struct TText {
    const wchar_t* pl;
    const wchar_t* en;
    const wchar_t* uk;
};

// A text that reads the same in every language (key names, product names).
constexpr TText SameInAllLanguages(const wchar_t* text) { return TText{text, text, text}; }

// The text of the current LanguageId.
inline const wchar_t* SelectText(const TText& text) { return SelectLanguageText(text.pl, text.en, text.uk); }

// Messages, captions and labels of the shell and its dialogs.
enum class TMsg : uint16_t {
    // Shared message-box captions.
    CaptionInformation,
    CaptionQuestion,
    CaptionWarning,
    CaptionError,
    CaptionErrorOccurred,
    CaptionAbout,
    // Start-up and shut-down.
    SecondInstanceNote,
    CannotRegisterWindow,
    ErrorCreatingWindow,
    ErrorLoadingBitmaps,
    FileChangedWithUnsavedChanges,
    FileChangedAskReload,
    Initialising,
    // Options file warnings (Polish and English only: Ukrainian shows the English text).
    RecompressionClamped,
    MovesLogSwitchedOn,
    // Notification area (English in every language).
    UnableToLoadMenu,
    UnableToSetTrayIcon,
    // Window messages.
    ScalingWarning,
    AffinityChangedOutside,
    // About box.
    AboutContact,
    AboutUkrainianSupport,
    AboutAssertionLibrary,
    // Menu-related words.
    MainVariantName,
    TagsWord,
    // Board painting.
    BoardNotLoadedYet,
    // Moves list and position details list.
    LastMoveDetailsUnavailable,
    MoveCellTooltip,
    VariantBranchesTooltip,
    MovesMadeSoFarTab,
    PositionDetailsTab,
    Count
};

const TText& GetText(TMsg id);
inline const wchar_t* Tr(TMsg id) { return SelectText(GetText(id)); }

// The whole message table, indexed by TMsg (for the completeness test).
std::span<const TText> GetMessageTexts();
