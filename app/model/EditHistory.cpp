/*
 * Takes value snapshots of a problem's start position and texts, and writes them back on undo or
 * redo. A record has to be pushed before the edit, because ForgetAnswersIfEdited later compares
 * the top undo record with the edited squares. ApplyEditRecord changes only the problem and its
 * start board; moving records between the two stacks is left to the caller. The solving checks
 * look at the top record without removing it.
 */
#include "app/model/EditHistory.h"

#include <algorithm>
#include <cstring>

// The newest record is at the back of both stacks; push, drop and the solving checks work on that
// end.
std::deque<TPositionEditRecord> EditUndoStack;
std::deque<TPositionEditRecord> EditRedoStack;

namespace {

// The option bits that travel with a record. Other bits of OptionFlags are neither saved nor
// overwritten.
constexpr u16 kAnswerFlags = PO_ANSWER | PO_EXPECTEDSORTWHITEMOVES | PO_EXPECTEDSORTWHITEMOVESONLY;

}  // namespace

// An even count drops to the odd one below: 4 gives 3, while 5 stays 5. The count must be at least
// 1, as 0 would wrap round in u16.
u16 OddStipulation(u16 plies) { return (u16)(((plies + 1) / 2) * 2 - 1); }

// The squares come from the board passed in, not from the problem's StartBoard. Without a problem
// only squares and stipulation are filled, and the texts, tags and answers stay empty.
TPositionEditRecord::TPositionEditRecord(const TChessboard& board)
{
    std::memcpy(Squares, board.Fields, 64);
    if (const TProblemContext* problem = board.Problem) {
        Stipulation = OddStipulation(problem->Plies);
        Description = problem->Description;
        Variants = problem->Variants;
        Tags = problem->Tags;
        ExpectedKeyMoves = problem->ExpectedKeyMoves;
        ExpectedSortWhiteMoves = problem->ExpectedSortWhiteMoves;
        AnswerFlags = problem->OptionFlags & kAnswerFlags;
    } else {
        Stipulation = OddStipulation(board.RootPliesLeft);
    }
}

void RecordPositionEdit(const TChessboard& board, bool bClearRedo, const std::wstring* description,
                        const TVariantMap* variants)
{
    if (bClearRedo) EditRedoStack.clear();
    // The description wins when both pointers are given; the variants argument is then ignored.
    if (description) PushEditRecordWithDescription(board, *description);
    else if (variants) PushEditRecordWithVariants(board, *variants);
    else EditUndoStack.emplace_back(board);
}

void PushEditRecordWithDescription(const TChessboard& board, const std::wstring& description)
{
    // The whole record is built first and one field replaced, so the rest still reflects the
    // problem at the time of the call.
    TPositionEditRecord record(board);
    record.Description = description;
    EditUndoStack.push_back(std::move(record));
}

void PushEditRecordWithVariants(const TChessboard& board, const TVariantMap& variants)
{
    TPositionEditRecord record(board);
    record.Variants = variants;
    EditUndoStack.push_back(std::move(record));
}

void DropLastEditRecord()
{
    if (!EditUndoStack.empty()) EditUndoStack.pop_back();
}

void EmptyEditHistory()
{
    EditUndoStack.clear();
    EditRedoStack.clear();
}

bool TagSetsDiffer(const std::set<std::wstring>& a, const std::set<std::wstring>& b) { return a != b; }

namespace {

bool SameVariants(const TVariantMap& a, const TVariantMap& b)
{
    // Equal sizes are required before the walk, since the loop tests only i against its end and j
    // advances with it.
    if (a.size() != b.size()) return false;
    for (auto i = a.begin(), j = b.begin(); i != a.end(); ++i, ++j) {
        if (i->first != j->first || i->second.Moves.size() != j->second.Moves.size()) return false;
        for (size_t k = 0; k < i->second.Moves.size(); ++k) {
            const TVariantMove &x = i->second.Moves[k], &y = j->second.Moves[k];
            // The move is compared byte for byte, so a difference in any of its fields makes the
            // variants differ.
            if (std::memcmp(&x.Move, &y.Move, sizeof x.Move) != 0 || x.Text != y.Text || x.Comment != y.Comment)
                return false;
        }
    }
    return true;
}

}  // namespace

bool CanApplyEditWhileSolving(const std::deque<TPositionEditRecord>& stack, const TProblemContext& problem)
{
    if (stack.empty() || !problem.StartBoard) return false;
    const TPositionEditRecord& record = stack.back();
    // Both sides are numbers of moves: a record of 5 plies gives 5 / 2 + 1 = 3, and a problem of 5
    // or 6 plies gives 3 as well.
    if (record.Stipulation / 2 + 1 != (problem.Plies + 1) / 2) return false;
    if (std::memcmp(record.Squares, problem.StartBoard->Fields, 64) != 0) return false;
    // A record equal to the problem in description and tags has nothing to apply during a solve,
    // so it is refused.
    if (record.Description != problem.Description || TagSetsDiffer(record.Tags, problem.Tags))
        return SameVariants(record.Variants, problem.Variants);
    return false;
}

bool CanUndoEditWhileSolving(const TProblemContext& problem) { return CanApplyEditWhileSolving(EditUndoStack, problem); }
bool CanRedoEditWhileSolving(const TProblemContext& problem) { return CanApplyEditWhileSolving(EditRedoStack, problem); }

TEditApplied ApplyEditRecord(TProblemContext& problem, const TPositionEditRecord& record, bool bPosition)
{
    TEditApplied applied;
    // Without a start board the position part is skipped and applied.bPosition stays false, though
    // description, tags and variants are still restored.
    if (bPosition && problem.StartBoard) {
        TChessboard& start = *problem.StartBoard;
        start.PliesLeft = start.RootPliesLeft = record.Stipulation;
        problem.Plies = problem.StipulationPlies = OddStipulation(record.Stipulation);
        std::memcpy(start.Fields, record.Squares, 64);
        // The derived fields (king squares, figure counters, checkers) follow the restored squares at once, not
        // only when the position is next tested: an undo in play mode shows the start board again untested,
        // and the details list and the tablebase look-up of the shown board read those fields; left as they
        // were they describe the position before the undo, and the look-ups take the wrong material's table.
        start.RecomputeFromSquares(true);
        problem.ExpectedKeyMoves = record.ExpectedKeyMoves;
        problem.ExpectedSortWhiteMoves = record.ExpectedSortWhiteMoves;
        // Clears the answer bits before setting the recorded ones, so a bit absent from the record
        // is switched off and the other options survive.
        problem.OptionFlags = (u16)((problem.OptionFlags & ~kAnswerFlags) | record.AnswerFlags);
        applied.bPosition = true;
    }
    if (record.Description != problem.Description) problem.Description = record.Description;
    if (TagSetsDiffer(record.Tags, problem.Tags)) problem.Tags = record.Tags;
    // Unlike bPosition, which is set even when the squares were already equal, bVariants reports a
    // real difference.
    if (!SameVariants(record.Variants, problem.Variants)) {
        problem.Variants = record.Variants;
        applied.bVariants = true;
    }
    return applied;
}

void ForgetPositionAnswers(TProblemContext& problem)
{
    problem.ExpectedKeyMoves.clear();
    problem.ExpectedSortWhiteMoves.clear();
    problem.OptionFlags &= (u16)~kAnswerFlags;
    // Found keys are not part of an edit record, so applying one does not bring them back.
    problem.FoundKeyMoves.clear();
}

void ForgetAnswersIfEdited(TProblemContext& problem)
{
    // With no record there is no earlier position to compare with, and the answers are kept.
    if (EditUndoStack.empty() || !problem.StartBoard) return;
    const TPositionEditRecord& before = EditUndoStack.back();
    if (std::memcmp(before.Squares, problem.StartBoard->Fields, 64) != 0) ForgetPositionAnswers(problem);
}

u8 ColumnToPiece(int column)
{
    static constexpr u8 Pieces[7] = {FT_KING, FT_QUEEN, FT_ROOK, FT_BISHOP, FT_KNIGHT, FT_PAWN, FT_PAWN};
    // The error is thrown as a std::string, so a handler for std::exception does not catch it.
    if (column < 0 || column > 6) throw std::string("Cannot convert column to piece.");
    return Pieces[column];
}

int PieceToColumn(u8 figure)
{
    // Colour is ignored, and a pawn gives 5, so column 6 does not survive a round trip through
    // ColumnToPiece.
    if (!figure) return -1;
    switch (FigureType(figure)) {
    case FT_KING: return 0;
    case FT_QUEEN: return 1;
    case FT_ROOK: return 2;
    case FT_BISHOP: return 3;
    case FT_KNIGHT: return 4;
    case FT_PAWN: return 5;
    default: throw std::string("Unknown figure code passed to PieceToColumn.");
    }
}

void ChangeStipulationBy(TProblemContext& problem, int moves)
{
    // One move is two plies. The sum is clamped as an int before narrowing, so 3 plies less 2
    // moves gives -1 and becomes 1 instead of wrapping to a huge u16.
    const int plies = std::clamp((int)problem.Plies + 2 * moves, 1, (int)std::min<u16>(599, MaxStipulationPlies));
    problem.Plies = problem.StipulationPlies = (u16)plies;
    if (problem.StartBoard) problem.StartBoard->PliesLeft = problem.StartBoard->RootPliesLeft = (u16)plies;
}
