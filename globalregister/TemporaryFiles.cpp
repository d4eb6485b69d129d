#include "globalregister/TemporaryFiles.h"

namespace fs = std::filesystem;

fs::path TemporaryNameFor(const fs::path& path)
{
    fs::path temporary = path;
    temporary += ".part";
    return temporary;
}

bool CommitTemporaryFile(const fs::path& temporary, const fs::path& path)
{
    std::error_code error, ignored;
    fs::rename(temporary, path, error);
    if (error) {
        // Some systems do not rename over an existing file.
        fs::remove(path, ignored);
        fs::rename(temporary, path, error);
    }
    // The clean-up must not turn a failed rename into a success.
    if (error) fs::remove(temporary, ignored);
    return !error;
}

void DiscardTemporaryFile(const fs::path& temporary)
{
    std::error_code ignored;
    fs::remove(temporary, ignored);
}
