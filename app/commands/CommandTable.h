// The one command table of the main window: every menu item, accelerator, context-menu item and child
// control reaches its handler through it, and the menu refresh reads each item's availability from it.
#pragma once
#include <windows.h>

#include <cstdint>
#include <span>

// A command's context, handler and availability rule: app/state/CommandTypes.h.
#include "app/state/CommandTypes.h"

struct TCommandAlias {
    uint16_t alias;
    uint16_t target;
};

std::span<const TCommand> GetCommandTable();
std::span<const TCommandAlias> GetCommandAliases();
// The command of an id, aliases resolved; null for ids that do nothing.
const TCommand* FindCommand(uint16_t id);

// Inside a catch block: shows the exception being handled as every command's error is shown (its text under
// "An error occurred").
void ShowCurrentExceptionAsCommandError();

// WM_COMMAND of the main window.
void OnCommand(HWND window, WPARAM wParam, LPARAM lParam);

// Renames the analysis-order menu items after the options changed them.
void RefreshAnalysisOrderMenuTexts();

// Closing from the menu, the window's close box and the tray menu.
void OnCloseRequest(HWND window);
