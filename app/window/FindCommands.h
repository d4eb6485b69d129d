// The commands of the problem search (find, next, previous, similar positions) and the FEN check of a text
// file. GUI thread.
#pragma once
#include "app/window/CommandTable.h"

void OnFindProblemCommand(const TCommandContext& context);    // 156, 630
void OnFindNextCommand(const TCommandContext& context);       // 158, 653 (F3)
void OnFindPreviousCommand(const TCommandContext& context);   // 157, 673 (Shift+F3)
void OnFindSimilarCommand(const TCommandContext& context);    // 207
void OnCheckFenFileCommand(const TCommandContext& context);   // 218
