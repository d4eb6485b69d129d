// The sea-snake analysis: whether a position has the SH_SEASNAKE pattern, described by its record.
#pragma once
#include <array>
#include <vector>

#include "core/Chessboard.h"
#include "core/SeaSnakeRecord.h"
#include "problems/IslandRecord.h"
#include "search/seasnake/CandidateFieldSet.h"
#include "search/seasnake/IslandPathSearch.h"
#include "search/figuretraps/FigureTrapAnalysis.h"

// What the analysis of one position found, kept apart from the ply stack and the island cache until the
// caller takes it (CommitSeaSnakePattern): a look-ahead analyses many positions and keeps one.
struct TSeaSnakeFinding {
    TSeaSnakeRecord Record = EmptySeaSnakeRecord();
    TFigureTrapLists Lists;
    TIslandPathRecord Area{};
    TKingExitMap Exits;
    std::vector<TSeaSnakeRelocationEntry> Relocations;
    // The white figures' duties (AnalyseCandidateFieldSet).
    TSeaSnakeFigureMap FigureMap;
    TFieldList<23> TrappedBishopPawns{};
    // The analysis ran to its end without a pattern.
    bool Rejected = false;

    bool HasPattern() const { return Record.HasPattern(); }
};

// Analyses the board; with `store`, the islands its path search builds go to the problem's island cache.
// Writes nothing else: the board is left as it was (its ply-stack child slots are overwritten).
void FindSeaSnakePattern(TChessboard& board, TSeaSnakeFinding& finding, bool store);

// Hands a finding to the board's ply stack (the record is the caller's to copy): the trap analysis's
// lists, the path area, the trapped bishops' pawns, the white pawns of the pattern and the count of the
// white pawns that can never move; the problem's figure map becomes the finding's, and the island of the
// path area is stored in the problem's island cache. A rejected finding sets bSeaSnakeRejected, which nothing
// here clears; a finding without a pattern writes nothing else.
void CommitSeaSnakePattern(TChessboard& board, const TSeaSnakeFinding& finding);

// Both for the board: fills `record` (the empty record when there is no pattern), the path area and the
// relocations; returns the record.
TSeaSnakeRecord AnalyseSeaSnake(TChessboard& board, TSeaSnakeRecord& record, u8* pathArea,
                                std::vector<TSeaSnakeRelocationEntry>& relocations);

// The look-ahead of the choice: 1 when a sea-snake pattern arises after one of the `count` listed White
// moves (`FindSeaSnakeAfterWhiteMove`), or after a White move and Black's single sensible reply
// (`FindSeaSnakeAfterForcedReply`); 0 otherwise.
u8 FindSeaSnakeAfterWhiteMove(TChessboard& board, u8 count, TMove* moves);
u8 FindSeaSnakeAfterForcedReply(TChessboard& board);
// The White moves of the board (White to move) after which Black has one sensible reply and the position
// after it is a forced line of its own (ClassifyForcedLinePosition gives 1), written to `list` in move
// order; returns their number. A stop or skip ends the list where it stands.
u8 ListWhiteMovesWithForcedBlackReply(TChessboard& board, TMove* list);
