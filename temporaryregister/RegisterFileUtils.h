// Small file helpers shared by the register files.
#pragma once
#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include "core/Types.h"

// The system's narrow (ANSI) file names as a path of this platform; the backslashes of the names built
// from position ids become separators outside Windows.
std::filesystem::path ToRegisterFilePath(const std::string& name);

// The path as narrow text for messages; never throws for names the ANSI code page cannot hold.
std::string DescribeRegisterPath(const std::filesystem::path& path);
// The path as wide text for messages, every character kept (no round trip through the ANSI code page, which
// would turn the letters it cannot hold into '?'); never throws.
std::wstring DescribeRegisterPathWide(const std::filesystem::path& path);

// fopen for a path of this platform (wide names on Windows).
FILE* OpenRegisterFile(const std::filesystem::path& path, const char* mode);

// Writes the bytes to a new file beside the target, and only once that file is complete moves the old file
// aside to its ".BAK" name and the new one into its place. False, with the old file untouched, when the new
// file cannot be written (also for an empty path: a register never tied to a position has no file).
bool ReplaceFileKeepingBak(const std::filesystem::path& path, std::string_view bytes);

inline u16 ReadLE16(const u8* p) { return (u16)(p[0] | (p[1] << 8)); }
inline u32 ReadLE32(const u8* p) { return (u32)p[0] | ((u32)p[1] << 8) | ((u32)p[2] << 16) | ((u32)p[3] << 24); }
inline u64 ReadLE64(const u8* p) { return (u64)ReadLE32(p) | ((u64)ReadLE32(p + 4) << 32); }
inline void WriteLE16(u8* p, u16 v)
{
    p[0] = (u8)v;
    p[1] = (u8)(v >> 8);
}
inline void WriteLE32(u8* p, u32 v)
{
    for (int i = 0; i < 4; ++i) p[i] = (u8)(v >> (8 * i));
}
inline void WriteLE64(u8* p, u64 v)
{
    WriteLE32(p, (u32)v);
    WriteLE32(p + 4, (u32)(v >> 32));
}

// The FEN piece placement of 64 squares ('e' / 'E' for a byte that is no figure code).
std::string FormatPlacement(const u8* squares);

// True when every byte of the 64 squares is a figure code of the system.
bool AreValidRegisterSquares(const u8* squares);
