/*
 * Checks the translated text tables for missing Polish, English or Ukrainian texts, for
 * printf-style specifiers that differ between languages, and for menu and accelerator ids that
 * repeat or fall out of range. The table tests pass each text to ExpectComplete, and the menu test
 * also walks the flat entry lists through CheckMenuEntries, which collects ids in a set owned by
 * the caller. The last two tests compose item texts and depend on the global LanguageId, so they
 * set it before composing.
 */
#include <gtest/gtest.h>

#include <cwchar>
#include <set>
#include <string>

#include "platform/LanguageTexts.h"
#include "app/program/MenuTable.h"
#include "solving/dialogs/OptionsDialogLogic.h"
#include "tests/support/GlobalGuard.h"

namespace {

// A null pointer and a zero-length text both count as missing; the null test comes first so that
// the pointer is not read when null.
bool IsEmpty(const wchar_t* text) { return !text || !*text; }

// Every language has the text, and the printf-style specifiers agree (same conversions in the same order).
void ExpectComplete(const TText& text, const std::string& where)
{
    EXPECT_FALSE(IsEmpty(text.pl)) << where;
    EXPECT_FALSE(IsEmpty(text.en)) << where;
    EXPECT_FALSE(IsEmpty(text.uk)) << where;
    // The expectations above report a missing text but do not stop the function, so it leaves here
    // before a null or empty text reaches the specifier comparison.
    if (IsEmpty(text.pl) || IsEmpty(text.en) || IsEmpty(text.uk)) return;
    // English is the reference for both comparisons, so when both hold, Polish and Ukrainian agree
    // with each other too.
    const auto english = ListFormatSpecifiers(text.en);
    EXPECT_EQ(ListFormatSpecifiers(text.pl), english) << where << ": " << WideToUtf8(text.en);
    EXPECT_EQ(ListFormatSpecifiers(text.uk), english) << where << ": " << WideToUtf8(text.en);
}

TEST(LanguageTables, MessagesAreComplete)
{
    const auto texts = GetMessageTexts();
    ASSERT_EQ(texts.size(), (size_t)TMsg::Count);
    for (size_t i = 0; i < texts.size(); ++i) ExpectComplete(texts[i], "message " + std::to_string(i));
}

TEST(LanguageTables, OptionsDialogTextsAreComplete)
{
    const auto texts = GetOptionsDialogTexts();
    ASSERT_EQ(texts.size(), (size_t)TOptText::Count);
    for (size_t i = 0; i < texts.size(); ++i) ExpectComplete(texts[i], "options text " + std::to_string(i));
    size_t controls = 0;
    for (const TOptionsToolTip& tip : GetOptionsToolTips()) {
        EXPECT_FALSE(IsEmpty(tip.text));
        // An id of 0 is not counted. An id listed under two tips counts twice, so the total below
        // changes with every control id added or removed.
        for (int id : tip.controlIds) controls += id != 0;
    }
    EXPECT_EQ(controls, 22u);
}

// Submenus are begin and end markers in one flat list, followed by a depth counter. The caller
// chooses how far ids must be unique by the set it passes in.
void CheckMenuEntries(std::span<const TMenuEntry> entries, const std::string& where, std::set<uint16_t>& ids)
{
    int depth = 0;
    for (const TMenuEntry& entry : entries) {
        switch (entry.kind) {
        case TMenuEntryKind::Item: {
            const std::string item = where + " item " + std::to_string(entry.id);
            ExpectComplete(entry.label, item);
            const bool bHintPl = !IsEmpty(entry.hint.pl), bHintEn = !IsEmpty(entry.hint.en),
                       bHintUk = !IsEmpty(entry.hint.uk);
            // A hint exists in all three languages or in none. With only a Polish hint this line
            // alone reports it, because the next one looks at the English hint.
            EXPECT_TRUE(bHintPl == bHintEn && bHintEn == bHintUk) << item << ": a hint in some languages only";
            if (bHintEn) ExpectComplete(entry.hint, item + " hint");
            const bool bInRange = (entry.id >= kFirstTableCommand && entry.id <= kLastTableCommand) ||
                                  entry.id == kFirstAffinityCommand || entry.id == kFirstVariantListCommand;
            EXPECT_TRUE(bInRange) << item;
            EXPECT_TRUE(ids.insert(entry.id).second) << item << " appears twice in one menu";
            break;
        }
        case TMenuEntryKind::SubmenuBegin:
            ExpectComplete(entry.label, where + " submenu");
            ++depth;
            break;
        case TMenuEntryKind::SubmenuEnd:
            --depth;
            // Checked at every end marker, since the final sum would miss a wrong order: an end
            // followed by a begin goes to -1 and back to 0.
            EXPECT_GE(depth, 0) << where;
            break;
        case TMenuEntryKind::Separator: break;
        }
    }
    EXPECT_EQ(depth, 0) << where << ": unbalanced submenu";
}

TEST(LanguageTables, MenusAreCompleteAndIdsUnique)
{
    const auto popups = GetMainMenuPopups();
    ASSERT_EQ(popups.size(), kMainMenuPopupCount);
    // One set serves the whole bar, so an id may not repeat even across two popups.
    std::set<uint16_t> barIds;
    for (size_t i = 0; i < popups.size(); ++i) {
        ExpectComplete(popups[i].title, "popup " + std::to_string(i));
        CheckMenuEntries(popups[i].entries, "popup " + std::to_string(i), barIds);
    }
    // Counts distinct item ids; separators and submenu markers add none.
    EXPECT_EQ(barIds.size(), 112u);
    for (TMenuId menu : GetContextMenuIds()) {
        // A fresh set for each context menu lets the same command appear in several menus.
        std::set<uint16_t> ids;
        // An empty list would pass CheckMenuEntries unnoticed.
        ASSERT_FALSE(GetContextMenuEntries(menu).empty()) << menu;
        CheckMenuEntries(GetContextMenuEntries(menu), "menu " + std::to_string(menu), ids);
    }
}

TEST(LanguageTables, LanguageItemsReadTheSameInEveryLanguage)
{
    const TPopupDef& languages = GetMainMenuPopups()[kLanguagePopupIndex];
    EXPECT_STREQ(languages.title.pl, L"&Language/Język/Mова");
    for (const TMenuEntry& entry : languages.entries) {
        EXPECT_STREQ(entry.label.pl, entry.label.en);
        EXPECT_STREQ(entry.label.uk, entry.label.en);
    }
    // "P&roblem" is the Polish and the English title of popup 2.
    EXPECT_STREQ(GetMainMenuPopups()[2].title.pl, L"P&roblem");
    EXPECT_STREQ(GetMainMenuPopups()[2].title.en, L"P&roblem");
}

TEST(LanguageTables, AcceleratorsAreUniqueAndInRange)
{
    std::set<std::pair<uint16_t, uint8_t>> keys;
    for (const TAcceleratorDef& accelerator : GetMainAccelerators()) {
        const std::string name = WideToUtf8(DescribeAccelerator(accelerator));
        // The key code and its modifiers are compared as a pair, so one key may serve twice with
        // different modifiers, and two keys may share a command.
        EXPECT_TRUE(keys.insert({accelerator.virtualKey, accelerator.modifiers}).second) << name << " twice";
        EXPECT_GE(accelerator.commandId, kFirstTableCommand) << name;
        EXPECT_LE(accelerator.commandId, kLastTableCommand) << name;
    }
    EXPECT_EQ(keys.size(), 38u);
}

TEST(LanguageTables, ComposedItemTextCarriesTheHint)
{
    const TGlobalGuard language(LanguageId);
    const TMenuEntry& open = GetMainMenuPopups()[0].entries[3];
    // Entry 3 is taken by position; this stops the test if the order of the popup changes.
    ASSERT_EQ(open.id, CMD_OPEN_FILE);
    LanguageId = 1;
    EXPECT_EQ(ComposeMenuItemText(open), L"Open file with chess problems (.cp) ...\tCtrl+O");
    LanguageId = 0;
    EXPECT_EQ(ComposeMenuItemText(open), L"Otwórz plik z problemami szachowymi (.cp) ...\tCtrl+O");
    LanguageId = 2;
    const TMenuEntry& exit = GetMainMenuPopups()[0].entries.back();
    EXPECT_EQ(ComposeMenuItemText(exit), L"Ви&хід");
}

// The English items read as the program has always shown them, odd spacing and all: users and their notes
// name the items by these texts, and the hint is part of the text even where it is not the key itself.
TEST(LanguageTables, EnglishItemsKeepTheirOwnWording)
{
    const TGlobalGuard language(LanguageId);
    LanguageId = 1;
    // Returns the first match in bar order, items inside submenus included, in the language set at
    // the time of the call. An unknown id yields a text that no row expects.
    const auto composed = [](uint16_t id) {
        for (const TPopupDef& popup : GetMainMenuPopups())
            for (const TMenuEntry& entry : popup.entries)
                if (entry.kind == TMenuEntryKind::Item && entry.id == id) return ComposeMenuItemText(entry);
        return std::wstring(L"<none>");
    };
    const struct {
        uint16_t id;
        const wchar_t* text;
    } items[] = {
        {CMD_SAVE_FILE, L"&Save changes\tCtrl + S"},
        {CMD_TYPE_DIRECT_MATE, L"Two-,Three-/Moremover"},
        {CMD_TYPE_SELFMATE, L"Selfmate"},
        {CMD_TYPE_HELPMATE, L"Helpmate"},
        {CMD_SOLVE_ALL, L"Find &all solutions(right click on Start button)\tShift+F5"},
        {CMD_STOP, L"&Stop solving"},
        {CMD_PREVIOUS_PROBLEM, L"&Previous problem\tLeft arrow"},
        {CMD_NEXT_PROBLEM, L"&Next problem\tCtrl+Shift+Right arrow"},
        {CMD_OPEN_DEFAULT_FILE, L"&Open defaulf file (myChessProblems.cp)"},
        {CMD_LANGUAGE_UKRAINIAN, L"\u0423\u043a\u0440\u0430\u0457\u043d\u0441\u044c\u043a&\u0430"},
    };
    for (const auto& item : items) EXPECT_EQ(composed(item.id), item.text) << item.id;
}

}  // namespace
