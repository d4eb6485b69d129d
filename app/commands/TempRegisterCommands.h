// The temporary-register commands of the main window: clear, save and load the current problem's register.
#pragma once

struct TCommandContext;

void OnClearTempRegisterCommand(const TCommandContext& context);
void OnSaveTempRegisterCommand(const TCommandContext& context);
void OnSaveTempRegisterAsCommand(const TCommandContext& context);
void OnLoadTempRegisterCommand(const TCommandContext& context);
void OnLoadTempRegisterFromCommand(const TCommandContext& context);
