// The commands of the window's tools over the open file: the problem search (find, next, previous, similar
// positions), the FEN check of a text file, and a new problem of the move-choice game. GUI thread.
#pragma once
#include "app/commands/CommandTable.h"

void OnFindProblemCommand(const TCommandContext& context);    // 156, 630
void OnFindNextCommand(const TCommandContext& context);       // 158, 653 (F3)
void OnFindPreviousCommand(const TCommandContext& context);   // 157, 673 (Shift+F3)
void OnFindSimilarCommand(const TCommandContext& context);    // 207
void FindSimilarPositions();
void OnCheckFenFileCommand(const TCommandContext& context);   // 218
void OnMoveChoiceGameCommand(const TCommandContext& context);  // 166
