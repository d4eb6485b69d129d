// A fresh program folder for one test, removed afterwards; the option and log globals point into it.
#pragma once
#include <filesystem>
#include <random>
#include <string>

#include "platform/Options.h"
#include "app/program/ProgramLog.h"

// Swaps two process-wide path globals for the lifetime of one object: the constructor saves them,
// the destructor puts them back before it deletes the directory. Two objects must not overlap in a
// process unless strictly nested.
class TTempProgramFolder {
public:
    TTempProgramFolder()
    {
        std::random_device random;
        m_Path = std::filesystem::temp_directory_path() / ("kvtest_app_" + std::to_string(random()));
        std::filesystem::create_directories(m_Path);
        m_SavedFolder = EngineSettings.ProgramFolder;
        m_SavedLog = ProgramLogPath;
        EngineSettings.ProgramFolder = m_Path.wstring();
        ProgramLogPath.clear();
    }
    ~TTempProgramFolder()
    {
        EngineSettings.ProgramFolder = m_SavedFolder;
        ProgramLogPath = m_SavedLog;
        // The overload taking an error_code reports a failed removal without throwing, which in a
        // destructor would end the process.
        std::error_code error;
        std::filesystem::remove_all(m_Path, error);
    }
    const std::filesystem::path& Path() const { return m_Path; }

private:
    std::filesystem::path m_Path;
    std::wstring m_SavedFolder;
    std::wstring m_SavedLog;
};
