#include "app/state/MenuBuilder.h"

#include <string>
#include <vector>

#include "platform/LanguageTexts.h"
#include "platform/Options.h"
#include "app/program/ProcessorCount.h"
#include "app/state/ShellState.h"
#include "app/program/CommandIds.h"
#include "app/state/MenuState.h"
#include "app/program/MenuTable.h"
#include "app/state/OpenProblemFile.h"
#include "app/state/SavedSnapshot.h"
#include "problems/Variants.h"

int LastAppliedLanguage = 0;
bool MenuTextsStale = true;

namespace {

enum class TMenuWalk : uint8_t { Build, Retext };

void SetItemText(HMENU menu, UINT item, BOOL bByPosition, const std::wstring& text)
{
    // Only the text: the check mark and the enabled state of the item stay as they are.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(menu, item, bByPosition, &info);
}

// Builds a menu from its entries, or gives an existing one the texts of the current language; both walk the
// table the same way, so that positions always match.
size_t WalkEntries(HMENU menu, std::span<const TMenuEntry> entries, size_t first, TMenuWalk walk)
{
    UINT position = 0;
    size_t i = first;
    while (i < entries.size()) {
        const TMenuEntry& entry = entries[i];
        switch (entry.kind) {
        case TMenuEntryKind::Item:
            if (walk == TMenuWalk::Build) AppendMenuW(menu, MF_STRING, entry.id, ComposeMenuItemText(entry).c_str());
            else if (entry.id < kFirstAffinityCommand) SetItemText(menu, position, TRUE, ComposeMenuItemText(entry));
            ++position;
            ++i;
            break;
        case TMenuEntryKind::Separator:
            if (walk == TMenuWalk::Build) AppendMenuW(menu, MF_SEPARATOR, 0, nullptr);
            ++position;
            ++i;
            break;
        case TMenuEntryKind::SubmenuBegin: {
            HMENU submenu = nullptr;
            if (walk == TMenuWalk::Build) {
                submenu = CreatePopupMenu();
                AppendMenuW(menu, MF_POPUP, (UINT_PTR)submenu, SelectText(entry.label));
            } else {
                SetItemText(menu, position, TRUE, SelectText(entry.label));
                submenu = GetSubMenu(menu, (int)position);
            }
            i = WalkEntries(submenu, entries, i + 1, walk);
            ++position;
            break;
        }
        case TMenuEntryKind::SubmenuEnd: return i + 1;
        }
    }
    return i;
}

HMENU BuildContextMenu(TMenuId id)
{
    // Like a menu resource: the shown popup is the menu's first item.
    HMENU holder = CreateMenu();
    HMENU popup = CreatePopupMenu();
    WalkEntries(popup, GetContextMenuEntries(id), 0, TMenuWalk::Build);
    AppendMenuW(holder, MF_POPUP, (UINT_PTR)popup, L"");
    return holder;
}

void BuildMainMenu()
{
    MainMenu = CreateMenu();
    for (const TPopupDef& popupDef : GetMainMenuPopups()) {
        HMENU popup = CreatePopupMenu();
        WalkEntries(popup, popupDef.entries, 0, TMenuWalk::Build);
        AppendMenuW(MainMenu, MF_POPUP, (UINT_PTR)popup, SelectText(popupDef.title));
    }
}

HMENU FindAffinitySubmenu()
{
    HMENU priority = GetSubMenu(MainMenu, (int)kPriorityPopupIndex);
    const int count = GetMenuItemCount(priority);
    for (int i = 0; i < count; ++i)
        if (HMENU submenu = GetSubMenu(priority, i)) return submenu;
    return nullptr;
}

void BuildAffinityItems()
{
    HMENU affinity = FindAffinitySubmenu();
    if (!affinity) return;
    const uint64_t processors = GetProcessorCount(true, true);
    DWORD_PTR processMask = 0, systemMask = 0;
    const bool bMasks = GetProcessAffinityMask(GetCurrentProcess(), &processMask, &systemMask) != 0;
    if (processors == 1 || !bMasks) {
        CheckMenuItem(affinity, kFirstAffinityCommand, MF_BYCOMMAND | MF_CHECKED);
        EnableMenuItem(affinity, kFirstAffinityCommand, MF_BYCOMMAND | MF_GRAYED);
        if (!bMasks) return;
    } else {
        for (unsigned i = 1; i < 64; ++i) {
            if (!(systemMask & ((DWORD_PTR)1 << i))) continue;
            const std::wstring text = L"Procesor " + std::to_wstring(i);
            AppendMenuW(affinity, MF_STRING, kFirstAffinityCommand + i, text.c_str());
        }
    }
    for (unsigned i = 0; i < 64; ++i) {
        const bool bSet = (processMask & ((DWORD_PTR)1 << i)) != 0;
        CheckMenuItem(affinity, kFirstAffinityCommand + i, MF_BYCOMMAND | (bSet ? MF_CHECKED : MF_UNCHECKED));
    }
}

HACCEL BuildAccelerators()
{
    std::vector<ACCEL> accelerators;
    for (const TAcceleratorDef& def : GetMainAccelerators()) {
        BYTE flags = FVIRTKEY;
        if (def.modifiers & KEYMOD_CTRL) flags |= FCONTROL;
        if (def.modifiers & KEYMOD_SHIFT) flags |= FSHIFT;
        if (def.modifiers & KEYMOD_ALT) flags |= FALT;
        accelerators.push_back(ACCEL{flags, def.virtualKey, def.commandId});
    }
    return CreateAcceleratorTableW(accelerators.data(), (int)accelerators.size());
}

const TMenuEntry* FindEntry(std::span<const TMenuEntry> entries, uint16_t id)
{
    for (const TMenuEntry& entry : entries)
        if (entry.kind == TMenuEntryKind::Item && entry.id == id) return &entry;
    return nullptr;
}

const TMenuEntry* FindMainMenuEntry(uint16_t id)
{
    for (const TPopupDef& popup : GetMainMenuPopups())
        if (const TMenuEntry* entry = FindEntry(popup.entries, id)) return entry;
    return nullptr;
}

void RetextContextMenu(HMENU holder, TMenuId id)
{
    if (holder) WalkEntries(GetSubMenu(holder, 0), GetContextMenuEntries(id), 0, TMenuWalk::Retext);
}

// The keys as they are at this moment (not as of the last message the thread took): the start-up asks for them
// while no key message of the window has been read yet.
bool AreCtrlAndShiftHeldNow()
{
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

}  // namespace

// The menus and the accelerators are built from the tables of MenuTable rather than loaded from resources:
// every item carries the text of the current language from the moment it exists (the tables hold the three
// languages, and SetMenuTexts takes its texts from them), so no item ever shows another language, and the ids,
// texts and keys live in one place that SetMenuTexts, the menu state and the tests read.
void BuildMenusAndAccelerators()
{
    MainAccelerators = BuildAccelerators();
    TrayMenu = BuildContextMenu(MENU_TRAY);
    BuildMainMenu();
    // The hidden move-choice game item, only in the customised version and only when asked for at start.
    if (EngineSettings.CustomizedVersion && AreCtrlAndShiftHeldNow())
        AppendMenuW(GetSubMenu(MainMenu, (int)kHelpPopupIndex), MF_STRING, CMD_MOVE_CHOICE_GAME,
                    L"&Bonus dla trzecioklasistów :)");
    BuildAffinityItems();
    AnalysisOrderMenu = BuildContextMenu(MENU_ANALYSIS_ORDER);
    VariantMenu = BuildContextMenu(MENU_VARIANT);
    MoveCommentMenu = BuildContextMenu(MENU_MOVE_COMMENT);
    DescriptionLinkMenu = BuildContextMenu(MENU_DESCRIPTION_LINK);
    VariantListMenu = BuildContextMenu(MENU_VARIANT_LIST);
}

void SetAnalysisOrderMenuTexts(bool& bOk)
{
    const UINT state = EngineSettings.EnableManualEngineControl ? MF_ENABLED : MF_GRAYED;
    HMENU popup = AnalysisOrderMenu ? GetSubMenu(AnalysisOrderMenu, 0) : nullptr;
    for (uint16_t id : {CMD_LINE_MOVE_LAST, CMD_LINE_SWAP_NEXT, CMD_LINE_SKIP_MOVE}) {
        const TMenuEntry* entry = FindEntry(GetContextMenuEntries(MENU_ANALYSIS_ORDER), id);
        const bool bChanged = popup && entry &&
                              ModifyMenuW(popup, id, MF_BYCOMMAND | MF_STRING | state, id,
                                          ComposeMenuItemText(*entry).c_str());
        bOk = bOk && bChanged;
    }
    if (const TMenuEntry* skip = FindMainMenuEntry(CMD_SKIP_MOVE); skip && MainMenu)
        ModifyMenuW(MainMenu, CMD_SKIP_MOVE, MF_BYCOMMAND | MF_STRING | state, CMD_SKIP_MOVE,
                    ComposeMenuItemText(*skip).c_str());
}

void SetMenuTexts()
{
    if (!MainMenu) return;
    HMENU languages = GetSubMenu(MainMenu, (int)kLanguagePopupIndex);
    for (int language = 0; language < 3; ++language)
        CheckMenuItem(languages, CMD_LANGUAGE_POLISH + language,
                      MF_BYCOMMAND | (LanguageId == language ? MF_CHECKED : MF_UNCHECKED));
    if (LanguageId == LastAppliedLanguage && !MenuTextsStale) return;
    MenuTextsStale = false;
    if (LanguageId != LastAppliedLanguage) {
        LastAppliedLanguage = LanguageId;
        WriteOptionValue(L"LanguageId");
        // The main variant takes the new language's name, first in the saved state that the unsaved-changes
        // test compares with, so that the new name alone does not count as a change of the file.
        RenameMainVariantForLanguage(SavedProblemSnapshot.Variants, LanguageId);
        for (auto& [id, problem] : TheOpenFile.Problems)
            if (problem) RenameMainVariantForLanguage(problem->Variants, LanguageId);
    }

    const auto popups = GetMainMenuPopups();
    for (size_t i = 0; i < popups.size(); ++i) {
        SetItemText(MainMenu, (UINT)i, TRUE, SelectText(popups[i].title));
        WalkEntries(GetSubMenu(MainMenu, (int)i), popups[i].entries, 0, TMenuWalk::Retext);
    }
    if (MainWindow) DrawMenuBar(MainWindow);

    RetextContextMenu(TrayMenu, MENU_TRAY);
    RetextContextMenu(AnalysisOrderMenu, MENU_ANALYSIS_ORDER);
    bool bOk = true;
    SetAnalysisOrderMenuTexts(bOk);
    RetextContextMenu(VariantMenu, MENU_VARIANT);
    RetextContextMenu(MoveCommentMenu, MENU_MOVE_COMMENT);
    RetextContextMenu(DescriptionLinkMenu, MENU_DESCRIPTION_LINK);
    SetControlToolTipTitles(LastAppliedLanguage);
}

HMENU ContextPopup(HMENU holder)
{
    const HMENU popup = holder ? GetSubMenu(holder, 0) : nullptr;
    return popup ? popup : holder;
}
