// Helpers of the register tests: positions, boards, a scratch working folder.
#pragma once
#include <array>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "core/Chessboard.h"
#include "platform/System.h"
#include "temporaryregister/TemporaryRegister.h"
#include "tests/support/TestFolder.h"

using TPosition = std::array<u8, 64>;

// Distinct legal-looking positions: white king, black king and a white queen on three different squares
// chosen by the index (up to 64 x 63 x 62 positions).
inline TPosition MakePosition(u32 index)
{
    TPosition p{};
    const u32 wk = index % 64;
    const u32 bk = (wk + 1 + (index / 64) % 63) % 64;
    u32 q = (index / (64 * 63)) % 62;
    for (u32 s = 0, free = 0; s < 64; ++s) {
        if (s == wk || s == bk) continue;
        if (free++ == q) {
            q = s;
            break;
        }
    }
    p[wk] = WKING;
    p[bk] = BKING;
    p[q] = WQUEEN;
    return p;
}

inline TChessboard MakeBoard(const TPosition& position, u16 pliesLeft = 5, u32 heur = 0, u32 heurParams = 0)
{
    TChessboard board{};
    std::copy(position.begin(), position.end(), board.Fields);
    board.PliesLeft = pliesLeft;
    board.Heur = heur;
    board.HeurParams = heurParams;
    return board;
}

// A temporary register ready for a solve: buckets set, a budget of `budgetBytes`.
inline void PrepareRegister(TAggregatedTemporaryChessboardRegister& reg, u32 buckets = SmallRegisterBucketCount,
                            u64 budgetBytes = 64ull << 20)
{
    reg.SetMemoryBudget(budgetBytes);
    reg.SetBucketCount(buckets, false);
}

// Runs the test inside its own empty folder below the test's working directory (relative file names of
// the registers land there), and goes back and removes it afterwards.
class TScratchFolder : public TTestFolder {
public:
    TScratchFolder() : TTestFolder("scratch-registers"), m_Previous(std::filesystem::current_path())
    {
        std::filesystem::current_path(Path());
    }
    ~TScratchFolder() { std::filesystem::current_path(m_Previous); }

    // A log written in text mode, with the line ends of Windows made plain.
    static std::string ReadText(const std::filesystem::path& file)
    {
        std::string text = ReadBytes(file);
        std::erase(text, '\r');
        return text;
    }

private:
    std::filesystem::path m_Previous;
};

inline std::string Bytes(std::initializer_list<int> values)
{
    std::string s;
    for (int v : values) s.push_back((char)(u8)v);
    return s;
}
