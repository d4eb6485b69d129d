// The edit history of the start position: snapshots of the current problem's start squares, stipulation,
// description, tags and variants, recorded before every edit and applied by undo and redo. The stacks
// belong to the program run, not to a problem. GUI thread only.
#pragma once
#include <deque>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "problems/ProblemContext.h"

struct TPositionEditRecord {
    u16 Stipulation = 1;  // plies, made odd
    u8 Squares[64] = {};
    std::wstring Description;
    TVariantMap Variants;
    std::set<std::wstring> Tags;
    // The answers of the position (expected keys, expected first-move order and their option bits), which
    // belong to it and go when an edit, a transform or a paste changes its squares.
    std::vector<TMove> ExpectedKeyMoves;
    std::vector<TMove> ExpectedSortWhiteMoves;
    u16 AnswerFlags = 0;

    TPositionEditRecord() = default;
    // From the board and the board's problem.
    explicit TPositionEditRecord(const TChessboard& board);
};

extern std::deque<TPositionEditRecord> EditUndoStack;
extern std::deque<TPositionEditRecord> EditRedoStack;

// Plies made odd: ((plies + 1) / 2) * 2 - 1.
u16 OddStipulation(u16 plies);

// Pushes a record of the board onto the undo stack (with the clear-redo flag the redo stack is emptied
// first); a given description or variant map stands in for the problem's own.
void RecordPositionEdit(const TChessboard& board, bool bClearRedo, const std::wstring* description,
                        const TVariantMap* variants);
void PushEditRecordWithDescription(const TChessboard& board, const std::wstring& description);
void PushEditRecordWithVariants(const TChessboard& board, const TVariantMap& variants);
void DropLastEditRecord();
// Both stacks emptied: another problem became current, and the records describe the one left behind.
void EmptyEditHistory();

bool TagSetsDiffer(const std::set<std::wstring>& a, const std::set<std::wstring>& b);
// During a solve only a record that keeps the position, the stipulation and the variants may be applied.
bool CanApplyEditWhileSolving(const std::deque<TPositionEditRecord>& stack, const TProblemContext& problem);
// The same for the top record of EditUndoStack and of EditRedoStack.
bool CanUndoEditWhileSolving(const TProblemContext& problem);
bool CanRedoEditWhileSolving(const TProblemContext& problem);

// What applying a record changed, for the window to follow up.
struct TEditApplied {
    bool bPosition = false;
    bool bVariants = false;
};
// Puts a record onto the problem: with bPosition the start squares, the stipulation and the answers (the
// moves made must already be taken back), and always the description, the tags and the variants.
TEditApplied ApplyEditRecord(TProblemContext& problem, const TPositionEditRecord& record, bool bPosition);

// The answers that belong to the start position: its expected keys and first-move order (with their option
// bits) and the keys found for it. The edit record of the change keeps them for Ctrl+Z.
void ForgetPositionAnswers(TProblemContext& problem);
// After an edit of the start position (a board edit or a transform), with the record of the position before
// it on top of the undo stack: when the squares changed, the old position's answers go. Kept, a saved file
// would state them as the solution of a position they were never given for: a key from a square the edit
// emptied reads as a move of no figure, and a shifted, turned or colour-swapped position gets the old one's
// keys on squares that now hold other figures. A change of the stipulation alone keeps them: the position,
// and with it the squares the answers name, is the same.
void ForgetAnswersIfEdited(TProblemContext& problem);

// The palette: columns 0-5 king, queen, rook, bishop, knight, pawn (6, its last pixels, pawn too).
u8 ColumnToPiece(int column);
// The column of a figure's type; -1 for no figure.
int PieceToColumn(u8 figure);

// The stipulation changed by `moves` moves, held in 1..599 plies, stored in the problem and its start board.
void ChangeStipulationBy(TProblemContext& problem, int moves);
