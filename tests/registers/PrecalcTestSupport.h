// Shared set-up of the global-register tests: generated tables of small types (made once per program),
// data files in a scratch program folder, a register of their own as the process's register, and the
// messages the register shows, collected instead of shown.
#pragma once
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Options.h"
#include "bench/PrecalcGenerator.h"
#include "core/Chessboard.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/PositionType.h"
#include "temporaryregister/RegisterHooks.h"
#include "tests/support/TestBoards.h"
#include "tests/support/TestFolder.h"

inline std::vector<std::wstring> PrecalcMessages;
// The same messages with everything the box is given, and the thread that raised each.
struct TPrecalcMessageBox {
    std::wstring Text, Caption;
    TRegisterMessageIcon Icon;
    bool OwnedByMainWindow;
    std::thread::id Thread;
};
inline std::vector<TPrecalcMessageBox> PrecalcMessageBoxes;

inline void CollectPrecalcMessage(const std::wstring& text, const std::wstring& caption, TRegisterMessageIcon icon, bool owned)
{
    PrecalcMessages.push_back(text);
    PrecalcMessageBoxes.push_back({text, caption, icon, owned, std::this_thread::get_id()});
}

inline const TPrecalcGenerator& SharedGenerator()
{
    static TPrecalcGenerator generator;
    static const bool ready = [] {
        std::string error;
        for (const char* type : {"Q", "R", "N"})
            if (!generator.Generate(type, error)) return false;
        return true;
    }();
    EXPECT_TRUE(ready);
    return generator;
}

// A board of 64 figure codes with its counters and king fields, White to move with `plies` plies left.
inline TChessboard BoardOfFields(const u8* fields, u16 plies = 1)
{
    TChessboard board = BoardFromPlacement(PlacementOfFields(fields));
    board.RecomputeFromSquares(false);
    board.PliesLeft = board.RootPliesLeft = plies;
    return board;
}

class TPrecalcFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_Folder = std::make_unique<TTestFolder>("precalc-scratch");
        m_SavedProgramFolder = EngineSettings.ProgramFolder;
        EngineSettings.ProgramFolder = m_Folder->Path().wstring();
        EngineSettings.PrecalcPath.clear();
        EngineSettings.GlobalRegisterForceDiskAccess = false;
        EngineSettings.UseDataPackedForRandomAccess = 2;
        EngineSettings.PrecalcMemoryQuotaBytes = 64ull << 20;
        PrecalcMessages.clear();
        PrecalcMessageBoxes.clear();
        m_SavedHook = RegisterMessageHook.exchange(CollectPrecalcMessage);
        GlobalRegisterInstance = &m_Register;
    }
    void TearDown() override
    {
        ReleaseGlobalRegisterBuffers(m_Register, false);
        GlobalRegisterInstance = nullptr;
        RegisterMessageHook.store(m_SavedHook);
        EngineSettings.ProgramFolder = m_SavedProgramFolder;
        ResetOptionsToDefaults();
        EngineSettings.PrecalcMemoryQuotaBytes = 0;
        m_Folder.reset();
    }

    std::filesystem::path PlainPath(const std::string& type) const
    {
        return m_Folder->Path() / "Precalc" / (PosTypeToFileStem(type) + ".precalc");
    }
    void WriteGenerated(const std::string& type)
    {
        std::string error;
        ASSERT_TRUE(SharedGenerator().WritePlainFile(type, PlainPath(type), error)) << error;
    }
    static void WriteFile(const std::filesystem::path& path, const std::vector<u8>& bytes)
    {
        std::filesystem::create_directories(path.parent_path());
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), (std::streamsize)bytes.size());
    }

    TGlobalRegister m_Register;
    std::unique_ptr<TTestFolder> m_Folder;
    std::wstring m_SavedProgramFolder;
    TRegisterMessageHook m_SavedHook = nullptr;
};
