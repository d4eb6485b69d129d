// Pasted text, as the window's paste command takes it: a move list, a FEN, a position id, a problem text or an
// award note. A text that no reader takes leaves the problem's start position, its plies, its description and
// its tags as they were.
#include <cstring>
#include <memory>
#include <string>

#include "app/model/PastedText.h"
#include "app/model/MoveRedoLists.h"
#include "core/ChessException.h"
#include "fuzz/FuzzSupport.h"
#include "problems/FenReader.h"
#include "problems/ProblemContext.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSetUp();
    auto problem = std::make_unique<TProblemContext>();
    problem->Id = 1;
    problem->SetStipulation(3);
    TChessboard& board = *problem->StartBoard;
    board.PliesLeft = board.RootPliesLeft = problem->Plies;
    bool restricted = false, enPassant = false;
    FUZZ_CHECK(ParseFEN(board, "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", restricted, enPassant));
    problem->DisplayedBoard = problem->StartBoard;
    problem->Description = L"kept";
    RedoMoveLists.clear();
    const TChessboard before = board;
    const std::string text(FuzzBytes(data, size));
    bool refused = true;
    try {
        // The clipboard's wide text beside the narrow one: here each byte widened.
        std::wstring wide;
        for (const unsigned char c : text) wide.push_back((wchar_t)c);
        InterpretPastedText(*problem, text, true, wide);
        refused = false;
    } catch (const std::string& message) {
        FUZZ_CHECK(!message.empty());
    } catch (const std::wstring& message) {
        FUZZ_CHECK(!message.empty());
    } catch (const ChessException& error) {
        FUZZ_CHECK(!error.Message.empty());
    }
    if (refused) {
        FUZZ_CHECK(std::memcmp(before.Fields, board.Fields, sizeof before.Fields) == 0);
        FUZZ_CHECK(before.PliesLeft == board.PliesLeft);
        FUZZ_CHECK(problem->Description == L"kept");
        FUZZ_CHECK(problem->Tags.empty() && problem->Plies == 5);
    }
    RedoMoveLists.clear();
    return 0;
}
