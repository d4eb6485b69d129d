// Installs the rules and texts that the board marks of a variant text need (an INTERFACE source of kvapp:
// compiled into every program that links the shell's portable part, it runs before main): the move entry
// plays each stored move text, the mate kinds and the stalemate test give the marks, and the short notation
// of the last move made replaces the stored text when the copy asks for it.
#include "app/model/MoveEntry.h"
#include "app/program/GuiMoveTexts.h"
#include "app/program/SolutionTexts.h"
#include "problems/Variants.h"
#include "search/boardtests/StalemateTests.h"

namespace {

// The move is played in the board's child slot, a copy of the board linked to it as its parent; the slot
// belongs to the board's ply stack, so nothing is freed afterwards. A text that names no legal move ends
// the use of the board (the move entry's refusals are thrown texts).
TChessboard* MakeVariantMove(const TChessboard& board, const char* moveText)
{
    try {
        return MakeMove(const_cast<TChessboard&>(board), moveText, nullptr);
    } catch (...) {
        return nullptr;
    }
}

const bool Installed = [] {
    VariantBoardServices.MakeMove = MakeVariantMove;
    VariantBoardServices.ReleaseBoard = nullptr;
    VariantBoardServices.GetMateKind = [](const TChessboard& board, bool classify) {
        return (u8)GetMateKind(board, classify);
    };
    VariantBoardServices.IsBlackStalemated = [](const TChessboard& board) { return IsBlackStalemated(board); };
    VariantBoardServices.GetLastMoveShortNotation = [](const TChessboard& board) {
        return GetLastMoveShortNotation(board);
    };
    VariantBoardServices.GetMateKindText = [](u8 kind) { return GetMateKindText(kind); };
    return true;
}();

}  // namespace
