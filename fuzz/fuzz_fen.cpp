// FEN text and position ids, as pasted or read from problem files and the tablebase cache: a FEN the reader
// accepts is written back and read again to the same text; an accepted id decodes to squares whose id
// decodes to the same squares.
#include <cstring>
#include <string>

#include "core/ChessboardId.h"
#include "core/Fen.h"
#include "core/PlyStack.h"
#include "fuzz/FuzzSupport.h"
#include "problems/FenReader.h"

namespace {

struct TFuzzBoard {
    TChessboard Board;
    TFuzzBoard()
    {
        std::memset(static_cast<void*>(&Board), 0, sizeof Board);
        Board.InitEmpty(true);
        Board.PliesLeft = Board.RootPliesLeft = 3;
    }
    ~TFuzzBoard() { Board.ReleasePlyStack(); }
};

void CheckFen(const std::string& text)
{
    TFuzzBoard first;
    bool restricted = false, enPassant = false;
    if (!ParseFEN(first.Board, text.c_str(), restricted, enPassant)) return;
    const std::string written = GetFENString(first.Board, false);
    TFuzzBoard second;
    restricted = enPassant = false;
    FUZZ_CHECK(ParseFEN(second.Board, written.c_str(), restricted, enPassant));
    FUZZ_CHECK(std::memcmp(first.Board.Fields, second.Board.Fields, sizeof first.Board.Fields) == 0);
    FUZZ_CHECK(GetFENString(second.Board, false) == written);
    FUZZ_CHECK(CheckFENText(written));
}

void CheckId(const std::string& text)
{
    u8 fields[64];
    if (!ParsePositionIdText(fields, text.c_str())) return;
    TChessboardId id;
    id.FromChessboard(fields);
    const std::string written = ToAlphanum6(id);
    u8 again[64];
    FUZZ_CHECK(ParsePositionIdText(again, written.c_str()));
    FUZZ_CHECK(std::memcmp(fields, again, sizeof fields) == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    std::string text(FuzzBytes(data, size));
    text.resize(std::strlen(text.c_str()));  // the readers take C texts
    CheckFen(text);
    CheckFENText(text);
    CheckId(text);
    IsFENPlacementText(std::wstring(text.begin(), text.end()));
    return 0;
}
