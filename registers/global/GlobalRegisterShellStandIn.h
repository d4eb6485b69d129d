// Neutral stand-in for the process-wide register of precalculated data, as far as the program's start and end
// need it: one object for the whole run, and the release of its buffers at the end.
#pragma once

// Holds no data yet: precalculated data cannot be loaded.
struct TGlobalRegister {};

inline TGlobalRegister* TheGlobalRegister = nullptr;

// Releases nothing yet: no buffer can have been loaded.
inline void ReleaseGlobalRegisterBuffers(TGlobalRegister&, bool /*bOnlyUnused*/) {}
