// The main window's commands of the precalculated-data tools: the check of a type's data (188, 206) and the
// browsing of the global register (180, 175, 181, 182, 205, 173, 174).
#pragma once

struct TCommandContext;

void OnVerifyPrecalcCommand(const TCommandContext& context);
void OnGlobalRegisterStatusCommand(const TCommandContext& context);
void OnPositionInformationCommand(const TCommandContext& context);
void OnAdjacentPositionOfTypeCommand(const TCommandContext& context);
void OnPastePositionByIndexCommand(const TCommandContext& context);
void OnMaxMatePositionCommand(const TCommandContext& context);
