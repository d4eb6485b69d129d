/*
 * Checks that the tables behind the menus, the accelerators and the command lookup agree with one
 * another. The ids listed in the menu and accelerator tables, and some fixed ones, go through
 * FindCommand; a null result means that the id reaches no command. The uniqueness test reads the
 * command and alias tables directly instead. No handler is called, so what a command does is not
 * tested here.
 */
#include <gtest/gtest.h>

#include <set>

#include "app/program/CommandIds.h"
#include "app/commands/CommandTable.h"
#include "app/program/MenuTable.h"

namespace {

void ExpectRouted(std::span<const TMenuEntry> entries)
{
    for (const TMenuEntry& entry : entries) {
        if (entry.kind != TMenuEntryKind::Item) continue;
        // Either bound is enough to skip an item, so the lower of the two constants decides. Ids
        // from there up are not looked up, and a menu item given one is not covered by this check.
        if (entry.id >= kFirstAffinityCommand || entry.id >= kFirstVariantListCommand) continue;
        EXPECT_NE(FindCommand(entry.id), nullptr) << "menu item " << entry.id << " reaches no command";
    }
}

TEST(CommandTable, EveryMenuItemReachesACommand)
{
    for (const TPopupDef& popup : GetMainMenuPopups()) ExpectRouted(popup.entries);
    for (TMenuId menu : GetContextMenuIds()) ExpectRouted(GetContextMenuEntries(menu));
}

TEST(CommandTable, EveryAcceleratorReachesACommand)
{
    for (const TAcceleratorDef& accelerator : GetMainAccelerators()) {
        const TCommand* command = FindCommand(accelerator.commandId);
        ASSERT_NE(command, nullptr) << accelerator.commandId;
    }
    // Accelerator ids share the action of their menu command exactly.
    EXPECT_EQ(FindCommand(ACC_SOLVE), FindCommand(CMD_SOLVE));
    // Pointers are compared, so both ids must resolve to the same table entry; two entries with
    // equal handlers would fail.
    EXPECT_EQ(FindCommand(ACC_OPEN_FILE), FindCommand(CMD_OPEN_FILE));
    EXPECT_EQ(FindCommand(CMD_SAVE_FILE_TWIN), FindCommand(CMD_SAVE_FILE));
    EXPECT_EQ(FindCommand(ACC_TOGGLE_PROGRESS_PANEL), FindCommand(CMD_TOGGLE_PROGRESS_PANEL));
}

TEST(CommandTable, IdsAreUniqueAndInRange)
{
    std::set<uint16_t> ids;
    for (const TCommand& command : GetCommandTable()) {
        // insert reports false in second when the id is already in the set, which is how a
        // duplicate shows.
        EXPECT_TRUE(ids.insert(command.id).second) << command.id << " twice";
        EXPECT_GE(command.id, kFirstTableCommand);
        EXPECT_LE(command.id, kLastTableCommand);
        EXPECT_NE(command.handler, nullptr);
    }
    // Needs the set filled by the loop above. A target must be a command's own id, so an alias
    // that points to another alias fails.
    for (const TCommandAlias& alias : GetCommandAliases()) {
        EXPECT_EQ(ids.count(alias.alias), 0u) << alias.alias << " is both a command and an alias";
        EXPECT_EQ(ids.count(alias.target), 1u) << alias.target;
    }
}

TEST(CommandTable, IdsThatDoNothing)
{
    // Giving a command or an alias one of these numbers fails the test, so this list has to change
    // with the table.
    for (uint16_t id : {130, 186, 191, 217, 249, 253, 499, 506, 609, 641, 696}) EXPECT_EQ(FindCommand(id), nullptr) << id;
    for (uint16_t id : {127, 635, 197, 172}) {
        const TCommand* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_TRUE(command->bImplemented) << id;
    }
}

TEST(CommandTable, FileAndNavigationCommandsReachTheirHandlers)
{
    for (uint16_t id : {CMD_OPEN_DEFAULT_FILE, CMD_OPEN_SAMPLE_FILE, CMD_OPEN_FILE, CMD_SAVE_FILE, CMD_SAVE_FILE_AS,
                        CMD_NEW_FILE, CMD_APPEND_PROBLEMS, CMD_REMOVE_LISTED_PROBLEMS, CMD_IMPORT_TAG_SET,
                        CMD_NEXT_PROBLEM, CMD_PREVIOUS_PROBLEM, CMD_FIRST_PROBLEM, CMD_LAST_PROBLEM, CMD_NEW_PROBLEM,
                        CMD_SELECT_PROBLEM_NUMBER, CMD_SELECT_PROBLEM_FROM_LIST, CMD_PREVIOUSLY_VIEWED,
                        CMD_RETURN_VIEWED, CTL_PROBLEM_NUMBER_BOX, ACC_OPEN_FILE, ACC_SAVE_FILE, ACC_NEXT_PROBLEM,
                        ACC_PREVIOUS_PROBLEM, ACC_FIRST_PROBLEM, ACC_LAST_PROBLEM, ACC_NEW_PROBLEM}) {
        const TCommand* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_TRUE(command->bImplemented) << id;
    }
    // Dereferencing is possible because both ids are in the list above, where ASSERT_NE ends the
    // test on a null. Only the handlers must match here; the entries may differ.
    EXPECT_EQ(FindCommand(CMD_SELECT_PROBLEM_NUMBER)->handler, FindCommand(CMD_SELECT_PROBLEM_FROM_LIST)->handler);
}

TEST(CommandTable, SolvingAndRegisterCommandsReachTheirHandlers)
{
    for (uint16_t id : {CMD_SOLVE, CMD_SOLVE_ALL, CMD_STOP, CMD_PAUSE, CMD_PAUSE_ONE_THREAD, CMD_RESUME, CMD_SKIP_MOVE, ACC_SOLVE,
                        ACC_SOLVE_ALL, CMD_CLEAR_TEMP_REGISTER, CMD_SAVE_TEMP_REGISTER, CMD_SAVE_TEMP_REGISTER_AS,
                        CMD_LOAD_TEMP_REGISTER, CMD_LOAD_TEMP_REGISTER_FROM}) {
        const TCommand* command = FindCommand(id);
        ASSERT_NE(command, nullptr) << id;
        EXPECT_TRUE(command->bImplemented) << id;
    }
    EXPECT_NE(FindCommand(CMD_SOLVE)->handler, FindCommand(CMD_SOLVE_ALL)->handler);
    EXPECT_EQ(FindCommand(ACC_SOLVE_ALL)->handler, FindCommand(CMD_SOLVE_ALL)->handler);
}

}  // namespace
