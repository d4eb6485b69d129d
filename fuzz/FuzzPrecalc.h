// What the fuzz targets of the global register share: a register of their own as the process's register,
// the settings of the register tests (64 MiB quota, packed data read with random access), and the types the
// first input byte chooses from: small tables of one-byte entries and a six-man type, whose name is long
// enough for two-byte entries and whose index may be a combination index.
#pragma once
#include <string>

#include "fuzz/FuzzSupport.h"
#include "platform/EngineSettings.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"

inline const char* const FuzzPrecalcTypes[] = {"Q", "R", "N", "QRBq"};
inline constexpr unsigned FuzzPrecalcTypeCount = sizeof(FuzzPrecalcTypes) / sizeof(FuzzPrecalcTypes[0]);

inline void FuzzPrecalcSetUp()
{
    static TGlobalRegister reg;
    FuzzSetUp();
    GlobalRegisterInstance = &reg;
    EngineSettings.PrecalcPath.clear();
    EngineSettings.GlobalRegisterForceDiskAccess = false;
    EngineSettings.UseDataPackedForRandomAccess = 2;
    EngineSettings.AskForGlobalRegisterRecompression = 0;
    EngineSettings.PrecalcMemoryQuotaBytes = 64ull << 20;
    ReleaseGlobalRegisterBuffers(reg, false);
}

inline u64 FuzzPrecalcKey(u8 choice) { return PosTypeToMaterialKey(FuzzPrecalcTypes[choice % FuzzPrecalcTypeCount]); }
