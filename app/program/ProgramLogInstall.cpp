// Installs the program log as the writer of the log lines of the engine's lower layers (an INTERFACE source
// of kvapp: compiled into every program that links the shell's portable part, it runs before main).
#include "app/program/ProgramLog.h"
#include "platform/System.h"

namespace {

void WriteEngineLogLine(const char* text) { WriteLogLine(text); }

const bool Installed = (SetProgramLogHook(&WriteEngineLogLine), true);

}  // namespace
