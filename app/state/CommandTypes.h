// The entries of the main window's command table: the context a handler gets, and the rule that says when the
// menu refresh enables an item. The table itself is the commands' own (app/commands/CommandTable.h); it is
// handed to the menu refresh below it (InstallCommandTableQuery, app/state/MenuState.h).
#pragma once
#include <windows.h>

#include <cstdint>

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
