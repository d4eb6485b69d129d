// A scratch folder below the test's working directory, removed again at the end of the test.
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "platform/System.h"

// A folder as the working folder for the life of the object: the moves logs and the program log of a test that
// leaves the program folder unset are written to the current directory.
class TWorkingFolder {
public:
    explicit TWorkingFolder(const std::filesystem::path& path) : m_Saved(std::filesystem::current_path()) { std::filesystem::current_path(path); }
    ~TWorkingFolder() { std::filesystem::current_path(m_Saved); }
    TWorkingFolder(const TWorkingFolder&) = delete;
    TWorkingFolder& operator=(const TWorkingFolder&) = delete;

private:
    std::filesystem::path m_Saved;
};

class TTestFolder {
public:
    explicit TTestFolder(const std::string& parent = "scratch")
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        m_Path = std::filesystem::current_path() / parent /
                 (std::string(info->test_suite_name()) + "." + info->name() + "." + std::to_string(GetOwnProcessId()));
        std::filesystem::remove_all(m_Path);
        std::filesystem::create_directories(m_Path);
    }
    ~TTestFolder()
    {
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }

    const std::filesystem::path& Path() const { return m_Path; }
    std::filesystem::path operator/(const std::string& name) const { return m_Path / name; }

    static void WriteBytes(const std::filesystem::path& file, const std::string& bytes)
    {
        // A new file rather than a truncated one: some file systems flush a truncated file at once.
        std::error_code error;
        std::filesystem::remove(file, error);
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out << bytes;
    }
    static std::string ReadBytes(const std::filesystem::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), {});
    }

private:
    std::filesystem::path m_Path;
};
