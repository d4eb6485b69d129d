// The menus and the accelerator table of the resources against the tables of the menu texts: the program loads
// the resources and gives their items the tables' texts position by position, so every menu must hold the
// table's items in the table's order (ids, separators, submenus), with the table's Polish texts, and the
// accelerator table the table's keys.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/program/MenuTable.h"
#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"

namespace {

// One line of a menu as the script holds it: "MENUITEM text, id", "MENUITEM SEPARATOR", "POPUP text", "END".
struct TScriptLine {
    std::string kind;  // "item", "separator", "popup", "end"
    std::string text;
    unsigned id = 0;
};

std::string Trim(const std::string& text)
{
    const size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return "";
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// A quoted text of the script ("" a quote, \t a tab), and what follows it.
std::string Unquote(const std::string& text, std::string& rest)
{
    std::string out;
    size_t i = 1;
    for (; i < text.size(); ++i) {
        if (text[i] == '"') {
            if (i + 1 < text.size() && text[i + 1] == '"') {
                out += '"';
                ++i;
                continue;
            }
            break;
        }
        if (text[i] == '\\' && i + 1 < text.size() && text[i + 1] == 't') {
            out += '\t';
            ++i;
            continue;
        }
        out += text[i];
    }
    rest = i + 1 < text.size() ? Trim(text.substr(i + 1)) : "";
    return out;
}

struct TScript {
    std::map<unsigned, std::vector<TScriptLine>> Menus;  // by resource id, the lines between its outer BEGIN and END
    std::vector<std::string> Accelerators;               // the lines of the accelerator table
};

TScript ReadScript(const char* path)
{
    TScript script;
    std::ifstream in(path);
    EXPECT_TRUE(in.good()) << path;
    std::string line;
    unsigned menu = 0;
    bool bAccelerators = false;
    int depth = 0;
    while (std::getline(in, line)) {
        line = Trim(line);
        if (line.empty() || line.rfind("//", 0) == 0) continue;
        if (line == "BEGIN") {
            ++depth;
            continue;
        }
        if (line == "END") {
            if (--depth > 0 && !bAccelerators) script.Menus[menu].push_back({"end", "", 0});
            continue;
        }
        if (depth == 0) {
            std::istringstream words(line);
            std::string kind;
            words >> menu >> kind;
            bAccelerators = kind == "ACCELERATORS";
            continue;
        }
        if (bAccelerators) {
            script.Accelerators.push_back(line);
            continue;
        }
        std::string rest;
        if (line == "MENUITEM SEPARATOR") script.Menus[menu].push_back({"separator", "", 0});
        else if (line.rfind("MENUITEM ", 0) == 0) {
            const std::string text = Unquote(Trim(line.substr(9)), rest);
            script.Menus[menu].push_back({"item", text, (unsigned)std::stoul(rest.substr(rest.find(',') + 1))});
        } else if (line.rfind("POPUP ", 0) == 0) {
            script.Menus[menu].push_back({"popup", Unquote(Trim(line.substr(6)), rest), 0});
        } else {
            ADD_FAILURE() << "unknown line: " << line;
        }
    }
    return script;
}

// The lines a table gives, as the script must hold them.
void AppendTableLines(std::span<const TMenuEntry> entries, std::vector<TScriptLine>& lines)
{
    for (const TMenuEntry& entry : entries) {
        switch (entry.kind) {
        case TMenuEntryKind::Item: lines.push_back({"item", WideToUtf8(ComposeMenuItemText(entry)), entry.id}); break;
        case TMenuEntryKind::Separator: lines.push_back({"separator", "", 0}); break;
        case TMenuEntryKind::SubmenuBegin: lines.push_back({"popup", WideToUtf8(SelectText(entry.label)), 0}); break;
        case TMenuEntryKind::SubmenuEnd: lines.push_back({"end", "", 0}); break;
        }
    }
}

void ExpectSameLines(const std::vector<TScriptLine>& script, const std::vector<TScriptLine>& table, unsigned menu)
{
    ASSERT_EQ(script.size(), table.size()) << "menu " << menu;
    for (size_t i = 0; i < table.size(); ++i) {
        EXPECT_EQ(script[i].kind, table[i].kind) << "menu " << menu << " line " << i;
        EXPECT_EQ(script[i].text, table[i].text) << "menu " << menu << " line " << i;
        EXPECT_EQ(script[i].id, table[i].id) << "menu " << menu << " line " << i;
    }
}

class MenuResources : public testing::Test {
protected:
    void SetUp() override { m_Saved = LanguageId, LanguageId = 0; }
    void TearDown() override { LanguageId = m_Saved; }
    int m_Saved = 0;
};

TEST_F(MenuResources, EveryMenuHoldsItsTablesItemsInOrder)
{
    const TScript script = ReadScript("Menus.rc");
    std::vector<TScriptLine> bar;
    for (const TPopupDef& popup : GetMainMenuPopups()) {
        bar.push_back({"popup", WideToUtf8(SelectText(popup.title)), 0});
        AppendTableLines(popup.entries, bar);
        bar.push_back({"end", "", 0});
    }
    ASSERT_TRUE(script.Menus.count(MENU_MAIN));
    ExpectSameLines(script.Menus.at(MENU_MAIN), bar, MENU_MAIN);
    for (const TMenuId id : GetContextMenuIds()) {
        std::vector<TScriptLine> menu{{"popup", "", 0}};
        AppendTableLines(GetContextMenuEntries(id), menu);
        menu.push_back({"end", "", 0});
        ASSERT_TRUE(script.Menus.count(id)) << id;
        ExpectSameLines(script.Menus.at(id), menu, id);
    }
    EXPECT_EQ(script.Menus.size(), GetContextMenuIds().size() + 1) << "no menu the tables do not have";
}

TEST_F(MenuResources, TheAcceleratorTableHoldsTheTablesKeys)
{
    const TScript script = ReadScript("Menus.rc");
    const auto keys = GetMainAccelerators();
    ASSERT_EQ(script.Accelerators.size(), keys.size());
    for (size_t i = 0; i < keys.size(); ++i) {
        const TAcceleratorDef& key = keys[i];
        std::string expected = key.virtualKey >= 'A' && key.virtualKey <= 'Z' ? std::string("\"") + (char)key.virtualKey + "\""
                                                                                : std::to_string(key.virtualKey);
        expected += ", " + std::to_string(key.commandId) + ", VIRTKEY";
        if (key.modifiers & KEYMOD_CTRL) expected += ", CONTROL";
        if (key.modifiers & KEYMOD_SHIFT) expected += ", SHIFT";
        if (key.modifiers & KEYMOD_ALT) expected += ", ALT";
        EXPECT_EQ(script.Accelerators[i], expected) << WideToUtf8(DescribeAccelerator(key));
    }
}

}  // namespace
