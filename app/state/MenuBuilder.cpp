#include "app/state/MenuBuilder.h"

#include <string>
#include <vector>

#include "platform/LanguageTexts.h"
#include "platform/Options.h"
#include "platform/ProcessorCount.h"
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

void SetItemText(HMENU menu, UINT item, BOOL bByPosition, const std::wstring& text)
{
    // Only the text: the check mark and the enabled state of the item stay as they are.
    MENUITEMINFOW info{};
    info.cbSize = sizeof info;
    info.fMask = MIIM_STRING;
    info.dwTypeData = const_cast<wchar_t*>(text.c_str());
    SetMenuItemInfoW(menu, item, bByPosition, &info);
}

// Gives a menu loaded from the resources the texts of the current language, walking its table position by
// position (the resource holds the table's items in the table's order). The items the start-up appends (the
// processors of the affinity submenu, the hidden game item) stand after the table's and keep their texts.
size_t RetextEntries(HMENU menu, std::span<const TMenuEntry> entries, size_t first)
{
    UINT position = 0;
    size_t i = first;
    while (i < entries.size()) {
        const TMenuEntry& entry = entries[i];
        switch (entry.kind) {
        case TMenuEntryKind::Item:
            if (entry.id < kFirstAffinityCommand) SetItemText(menu, position, TRUE, ComposeMenuItemText(entry));
            ++position;
            ++i;
            break;
        case TMenuEntryKind::Separator:
            ++position;
            ++i;
            break;
        case TMenuEntryKind::SubmenuBegin:
            SetItemText(menu, position, TRUE, SelectText(entry.label));
            i = RetextEntries(GetSubMenu(menu, (int)position), entries, i + 1);
            ++position;
            break;
        case TMenuEntryKind::SubmenuEnd: return i + 1;
        }
    }
    return i;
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
    if (holder) RetextEntries(GetSubMenu(holder, 0), GetContextMenuEntries(id), 0);
}

// The keys as they are at this moment (not as of the last message the thread took): the start-up asks for them
// while no key message of the window has been read yet.
bool AreCtrlAndShiftHeldNow()
{
    return (GetAsyncKeyState(VK_CONTROL) & 0x8000) != 0 && (GetAsyncKeyState(VK_SHIFT) & 0x8000) != 0;
}

}  // namespace

// The menus and the accelerators are the program's resources (their items in Polish; the first refresh of the
// menus gives every item its text in the current language, from the tables of MenuTable).
void BuildMenusAndAccelerators()
{
    MainAccelerators = LoadAcceleratorsW(AppInstance, MAKEINTRESOURCEW(ACCELERATORS_MAIN));
    TrayMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_TRAY));
    MainMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_MAIN));
    // The hidden move-choice game item, only in the customised version and only when asked for at start.
    if (EngineSettings.CustomizedVersion && AreCtrlAndShiftHeldNow())
        AppendMenuW(GetSubMenu(MainMenu, (int)kHelpPopupIndex), MF_STRING, CMD_MOVE_CHOICE_GAME,
                    L"&Bonus dla trzecioklasistów :)");
    BuildAffinityItems();
    AnalysisOrderMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_ANALYSIS_ORDER));
    VariantMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_VARIANT));
    MoveCommentMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_MOVE_COMMENT));
    DescriptionLinkMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_DESCRIPTION_LINK));
    VariantListMenu = LoadMenuW(AppInstance, MAKEINTRESOURCEW(MENU_VARIANT_LIST));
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

    // Popups 0 to 7: the language popup keeps its title and items in every language.
    const auto popups = GetMainMenuPopups();
    for (size_t i = 0; i < popups.size() && i < kLanguagePopupIndex; ++i) {
        SetItemText(MainMenu, (UINT)i, TRUE, SelectText(popups[i].title));
        RetextEntries(GetSubMenu(MainMenu, (int)i), popups[i].entries, 0);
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
