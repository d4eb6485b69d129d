// Shared pieces of the tablebase tests: boards from FEN text, the working folder of a test, captured messages.
#pragma once
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "problems/FenReader.h"
#include "tests/support/TestBoards.h"
#include "tests/support/TestFolder.h"
#include "tablebase/TablebaseCache.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseCacheFile.h"
#include "tablebase/TablebaseSettings.h"

// A board of the placement, derived fields computed; White to move unless whiteToMove is false.
inline TChessboard TablebaseBoard(const std::string& placement, bool whiteToMove = true)
{
    TChessboard board = BoardFromPlacement(placement);
    board.RecomputeFromSquares(true);
    board.PliesLeft = board.RootPliesLeft = whiteToMove ? 1 : 2;
    return board;
}

// Runs a test inside its own scratch folder (the cache files are relative to the current directory) with the
// client's settings at their defaults and an empty cache; messages of the client are collected.
class TTablebaseFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = std::make_unique<TTestFolder>();
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(m_Folder->Path());
        EngineSettings.Tablebase = TTablebaseSettings{};
        ClearTablebaseCache();
        Messages().clear();
        Owners().clear();
        m_PreviousHook = SetTablebaseMessageHook(CollectMessage);
    }
    void TearDown() override
    {
        SetTablebaseMessageHook(m_PreviousHook);
        ClearTablebaseCache();
        EngineSettings.Tablebase = TTablebaseSettings{};
        std::filesystem::current_path(m_Previous);
        m_Folder.reset();
    }

    // Read only while no look-up runs.
    static std::vector<std::string>& Messages()
    {
        static std::vector<std::string> messages;
        return messages;
    }

    // The owner window of each message, in the order of Messages().
    static std::vector<TTablebaseMessageOwner>& Owners()
    {
        static std::vector<TTablebaseMessageOwner> owners;
        return owners;
    }

private:
    static void CollectMessage(TTablebaseMessageOwner owner, const std::string& caption, const std::string& text)
    {
        static std::mutex lock;
        std::lock_guard guard(lock);
        Messages().push_back(caption + "|" + text);
        Owners().push_back(owner);
    }

    std::unique_ptr<TTestFolder> m_Folder;
    std::filesystem::path m_Previous;
    TTablebaseMessageHook m_PreviousHook = nullptr;
};
