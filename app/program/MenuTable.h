// The menus and the accelerator table of the main window as static tables. One builder (Win32 side) turns them
// into menus with the text of the current language and the hint (shortcut) text after a tab.
// Portable so that a test can check every text in every language and every accelerator's command.
#pragma once
#include <cstddef>
#include <cstdint>
#include <span>

#include "platform/LanguageTexts.h"
#include "app/program/CommandIds.h"

enum class TMenuEntryKind : uint8_t { Item, Separator, SubmenuBegin, SubmenuEnd };

struct TMenuEntry {
    TMenuEntryKind kind;
    uint16_t id;  // command id of an item; 0 for the other kinds
    TText label;  // item text or submenu title
    TText hint;   // shown right-aligned after a tab; empty texts for none
};

struct TPopupDef {
    TText title;
    std::span<const TMenuEntry> entries;
};

// Resource-style ids of the menus, kept as their names at run time.
enum TMenuId : uint16_t {
    MENU_MAIN = 100,
    MENU_TRAY = 105,
    MENU_ANALYSIS_ORDER = 110,
    MENU_VARIANT = 115,
    MENU_MOVE_COMMENT = 117,
    MENU_DESCRIPTION_LINK = 118,
    MENU_VARIANT_LIST = 119,
    ACCELERATORS_MAIN = 600,
};

// Popups of the menu bar, in order (positions 0 to 8).
std::span<const TPopupDef> GetMainMenuPopups();
constexpr size_t kMainMenuPopupCount = 9;
constexpr size_t kLanguagePopupIndex = 8;
constexpr size_t kPriorityPopupIndex = 6;
constexpr size_t kHelpPopupIndex = 7;

// The one popup of a context menu (or the tray menu); empty for an unknown id.
std::span<const TMenuEntry> GetContextMenuEntries(TMenuId menu);
std::span<const TMenuId> GetContextMenuIds();

// Modifier bits of an accelerator.
enum : uint8_t { KEYMOD_NONE = 0, KEYMOD_CTRL = 1, KEYMOD_SHIFT = 2, KEYMOD_ALT = 4 };

// Virtual-key codes used by the table (the Windows values).
enum : uint16_t {
    VKEY_HOME = 0x24,
    VKEY_END = 0x23,
    VKEY_LEFT = 0x25,
    VKEY_RIGHT = 0x27,
    VKEY_F3 = 0x72,
    VKEY_F5 = 0x74,
    VKEY_ESCAPE = 0x1B,
    VKEY_OEM_PLUS = 0xBB,
    VKEY_OEM_MINUS = 0xBD,
};

struct TAcceleratorDef {
    uint16_t virtualKey;  // a letter is its upper-case character code
    uint8_t modifiers;
    uint16_t commandId;
};

std::span<const TAcceleratorDef> GetMainAccelerators();

// "Ctrl+Shift+F5" and the like, for tests and diagnostics.
std::wstring DescribeAccelerator(const TAcceleratorDef& accelerator);

// Text of a menu item as shown: the label, and a tab and the hint when there is one.
std::wstring ComposeMenuItemText(const TMenuEntry& entry);
