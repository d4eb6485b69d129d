// The command-table entry of the board, move and clipboard commands: one handler that the table names for
// each of their ids.
#pragma once
#include "app/commands/CommandTable.h"

void OnBoardCommand(const TCommandContext& context);
