// What the fuzz targets share: a scratch working folder of the process (the program folder of the
// settings), files written from the fuzzer's bytes, message hooks that keep quiet, and the check that
// aborts (a finding for libFuzzer) when what a reader accepted does not come back the same.
#pragma once
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

// Once per process: the scratch folder (made the current folder and the program folder), quiet hooks.
void FuzzSetUp();
// The scratch folder.
const std::filesystem::path& FuzzFolder();
// Writes the bytes as the file (parent folders created); aborts when that fails.
void WriteFuzzFile(const std::filesystem::path& path, std::string_view bytes);
// The same, false when the file cannot be written (a name the file system refuses, say).
bool TryWriteFuzzFile(const std::filesystem::path& path, std::string_view bytes);
std::string ReadFuzzFile(const std::filesystem::path& path);
// Removes everything inside the scratch folder.
void ClearFuzzFolder();

[[noreturn]] void FuzzFail(const char* what, const char* file, int line);
#define FUZZ_CHECK(condition)                                                    \
    do {                                                                         \
        if (!(condition)) FuzzFail(#condition, __FILE__, __LINE__);              \
    } while (0)

inline std::string_view FuzzBytes(const uint8_t* data, size_t size) { return {reinterpret_cast<const char*>(data), size}; }
