// Packing a plain precalculated data file of a position type into its ".packed.lzw" container beside it.
#pragma once
#include <filesystem>
#include <string>

#include "core/Types.h"

class TGlobalSubregister;

// The header flags of the type's container (combination index, two-byte entries).
u16 PackedHeaderFlags(const TGlobalSubregister& subregister);
// Packs the plain file of the sub-register's type (its entry width and index count decide the size the file
// must have). The container is complete before it replaces an older one; on failure nothing is replaced
// and `error` says why.
bool PackPrecalcFileLzw(const TGlobalSubregister& subregister, const std::filesystem::path& plainPath, std::string& error);
