// Helpers of the problem-file tests: boards from FEN, problems from text, a scratch folder.
#pragma once
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>

#include "core/PlyStack.h"
#include "problems/FenReader.h"
#include "platform/System.h"
#include "problems/ProblemContext.h"
#include "tests/support/TestBoards.h"

namespace kvtest {

using ::Sq;

// A board with its own ply stack, filled from a FEN; freed with its stack.
struct TOwnedBoard {
    TChessboard Board;
    explicit TOwnedBoard(const char* fen = nullptr, u16 plies = 3)
    {
        std::memset(static_cast<void*>(&Board), 0, sizeof Board);
        Board.InitEmpty(true);
        Board.PliesLeft = Board.RootPliesLeft = plies;
        if (fen) {
            bool restricted = false, enPassant = false;
            if (!ParseFEN(Board, fen, restricted, enPassant)) throw std::string("test FEN refused: ") + fen;
        }
    }
    ~TOwnedBoard() { Board.ReleasePlyStack(); }
    TOwnedBoard(const TOwnedBoard&) = delete;
    TOwnedBoard& operator=(const TOwnedBoard&) = delete;
};

// A fresh folder below the system's temporary folder, removed with the object.
struct TScratchFolder {
    std::filesystem::path Path;
    TScratchFolder()
    {
        static int counter = 0;
        Path = std::filesystem::temp_directory_path() /
               ("kvtests_problems_" + std::to_string(GetOwnProcessId()) + "_" + std::to_string(++counter));
        std::filesystem::remove_all(Path);
        std::filesystem::create_directories(Path);
    }
    ~TScratchFolder()
    {
        std::error_code error;
        std::filesystem::permissions(Path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(Path, error);
    }
    std::wstring File(const char* name) const { return (Path / name).wstring(); }
};

inline std::string SourceFile(const char* relative)
{
    const char* root = std::getenv("KV_SOURCE_DIR");
    return std::string(root ? root : ".") + "/" + relative;
}

} // namespace kvtest
