// The register information log: a line pair per clean-up step, removal and failed insertion, written to
// "registerInfo.log" in the program folder while the option RegisterInfoLog is on. The file is opened and
// closed for every message so that it survives a crash.
#include <cstdio>

#include "platform/Options.h"
#include "temporaryregister/TemporaryRegister.h"

namespace {

constexpr const char* RegisterInfoLogName = "registerInfo.log";

} // namespace

void TAggregatedTemporaryChessboardRegister::WriteInfoLog(const char* message, i32 p1, i32 p2)
{
    TCriticalSectionGuard guard(LogLock, true);
    if (!EngineSettings.RegisterInfoLog) return;
    FILE* file = std::fopen(RegisterInfoLogName, "a");
    if (!file) return;
    std::fprintf(file, "%s, msg params: %d, %d\n", message, (int)p1, (int)p2);
    std::fprintf(file, "\t\t\tElementsIn= %d, DoubtfulElementsIn=%d\n", (int)ElementsIn.load(),
                 (int)DoubtfulElementsIn.load());
    std::fclose(file);
}
