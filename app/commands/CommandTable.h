// The one command table of the main window: every menu item, accelerator, context-menu item and child
// control reaches its handler through it, and the menu refresh reads each item's availability from it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

struct TCommandContext {
    HWND window;
    uint16_t id;            // the id as it arrived (an alias keeps its own id here)
    uint16_t notification;  // high word of wParam: child-control notifications
    LPARAM lParam;
};
using TCommandHandler = void (*)(const TCommandContext&);

// When a menu item is enabled (the rules of the menu refresh); Unchanged items keep their state.
enum class TAvailability : uint8_t {
    Unchanged,
    Unsaved,
    UndoAvailable,
    RedoEditAvailable,
    Idle,
    IdleInPositionSetting,  // the stipulation commands: they change the stipulation in position-setting mode only
    IdleAndMovesMade,
    IdleAndRedoAvailable,
    HasVariants,
    IdleWhiteToMove,
    IdleWhiteToMoveNoMoves,
    IdleBlackToMoveWithPlies,
    IdleWithPlies,
    IdleBelowRoot,
    NotIdle,
    CanPause,
    CanResume,
    CanPauseOneThread,
    Busy,
    FoundProblems,
    NotFirstProblem,
    HistoryBack,
    HistoryForward,
    RegisterSaveAllowed,
    CanSaveVariant,
    HasMainVariant,
    VariantChoiceAllowed,
    AnimationRunning,
};

struct TCommand {
    uint16_t id;
    TCommandHandler handler;
    TAvailability availability;
    bool bImplemented;  // false: routed, but its work comes with a later part of the program
};

struct TCommandAlias {
    uint16_t alias;
    uint16_t target;
};

std::span<const TCommand> GetCommandTable();
std::span<const TCommandAlias> GetCommandAliases();
// The command of an id, aliases resolved; null for ids that do nothing.
const TCommand* FindCommand(uint16_t id);

// WM_COMMAND of the main window.
void OnCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Renames the analysis-order menu items after the options changed them.
void RefreshAnalysisOrderMenuTexts();

// Closing from the menu, the window's close box and the tray menu.
void OnCloseRequest(HWND window);
