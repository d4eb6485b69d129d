// Writers of precalculated-data files write a complete new file beside the old one and put it in place
// only when every byte is written, so a failed or stopped write never leaves a damaged file under the
// name the loader reads.
#pragma once
#include <filesystem>

// The name of the file being written: the final name with ".part".
std::filesystem::path TemporaryNameFor(const std::filesystem::path& path);
// Puts a completely written temporary file in place of path; on failure removes it and returns false.
bool CommitTemporaryFile(const std::filesystem::path& temporary, const std::filesystem::path& path);
// Removes a temporary file whose writing failed.
void DiscardTemporaryFile(const std::filesystem::path& temporary);
