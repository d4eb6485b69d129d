#include "registers/global/SubregisterLoader.h"

// Stand-in: does not read ".packed.lzw" containers yet, so such a file gives no data.
bool LoadPackedSubregister(TGlobalSubregister&, const std::filesystem::path&, bool, bool) { return false; }
