// The layout of "Moves made so far", the list of the shown line in the panel right of the board: which made and
// replayable moves get a cell, where, in which colour and with which move number. Portable: the window adds
// the move texts, marks and tool-tips.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

struct TMovesListInput {
    uint16_t StipulationPlies = 0;  // of the current problem
    uint16_t RootPlies = 0;         // plies at the root of the displayed board
    uint16_t PliesLeft = 0;         // of the displayed board
    uint16_t RedoCount = 0;         // moves taken back that "Redo move" can replay
    bool bBranchingVariantsHere = false;  // at least two variants branch at the displayed position
    bool bPositionSettingMode = false;
    int MainVariantAgreement = 0;   // leading half-moves of the shown line that agree with the main variant
    int BestVariantAgreement = 0;   // the same for the variant that agrees longest
};

struct TMovesListCell {
    int Index = 0;          // in the whole list (made moves, then the replayable ones)
    int AbsoluteIndex = 0;  // the half-move number from the start, 0 White's first move
    bool bRedo = false;
    bool bExtra = false;    // the cell after the last move: only the variants icon
    int RedoEntry = -1;     // a replayable move: its entry in the redo list (0 the farthest)
    int MadeBack = -1;      // a made move: 0 the latest, 1 the one before, ...
    int Left = 0, Top = 0, Right = 0, Bottom = 0;
    int Row = 0, Column = 0;  // column 0 White, 1 Black
    std::string NumberText;   // "12." in column 0, empty otherwise
    uint32_t Colour = 0;      // 0x00BBGGRR
    bool bEllipsis = false;   // "..." after the text: farther replayable moves are left out
};

struct TMovesListLayout {
    bool bListed = false;
    int RowHeight = 25;
    int Capacity = 42;
    int KeptRedo = 0;
    int LastRow = -1, LastColumn = -1;  // the last filled cell; -1 when nothing is listed
    int FirstIndex = 0;
    int Scroll = 0;              // full moves scrolled out at the top
    int MainVariantMarkTop = 131;
    std::vector<TMovesListCell> Cells;  // in drawing order: from the last cell upwards
};

TMovesListLayout LayOutMovesList(const TMovesListInput& input);

// What the window knows of a made move's cell for the mark after its text.
struct TMadeMoveMarkInput {
    bool bLatestAndLastCell = false;  // the move that led to the shown position, and no cell after it
    bool bSolving = false;            // the current problem is being solved (its board is the engine's)
    bool bMated = false;              // the side to move after the move is mated
    bool bCheck = false;
    bool bDoubleCheck = false;
    bool bBlackStalemated = false;    // the shown position, Black to move, is stalemate
};
// "x" for the mate of the last move, else "++" or "+" for a check, else "=" for a stalemate after the last
// move, else nothing.
std::string MadeMoveMark(const TMadeMoveMarkInput& input);
