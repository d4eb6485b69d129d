// The sea-snake look-ahead of the choice: a pattern that arises after one quiet White move, or after a
// White move and Black's only sensible reply. The positions tried are analysed without touching the ply
// stack or the island cache (but for the mark of a rejected analysis); only the patterns kept at the end
// are handed over.
#include <cstring>
#include <vector>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"
#include "search/seasnake/SeaSnakeAnalysis.h"
#include "search/searchstate/SolveStatePolling.h"
#include "search/shortsearches/PositionPredicateServices.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/shortsearches/PassProbes.h"
#include "search/shortsearches/ProbeCopies.h"

namespace {

bool SameList(const u8* a, u8 na, const u8* b, u8 nb) { return na == nb && std::memcmp(a, b, na) == 0; }

bool SamePattern(const TSeaSnakeFinding& a, const TSeaSnakeFinding& b)
{
    const TFigureTrapLists &x = a.Lists, &y = b.Lists;
    return SameList(x.B.Fields, x.B.Count, y.B.Fields, y.B.Count) && SameList(x.A.Fields, x.A.Count, y.A.Fields, y.A.Count) &&
           SameList(x.F.Fields, x.F.Count, y.F.Fields, y.F.Count) && SameList(x.C.Fields, x.C.Count, y.C.Fields, y.C.Count) &&
           a.FigureMap == b.FigureMap;
}

// Black's one sensible reply in `board` (Black to move): the only legal move, or the only escape from
// White's mate threat.
bool FindSingleBlackReply(TChessboard& board, TMove& reply)
{
    TMove replies[MaxMovesPerPosition];
    const u8 n = GenerateBlackReplies(board, replies);
    int legal = 0;
    for (int i = 0; i < n && legal < 2; ++i) {
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = replies[i];
        const i8 made = child.MakeBlackMove(&m, false);
        if (made == 0) continue;
        if (made < 0) return false;
        if (++legal == 1) reply = replies[i];
    }
    if (legal == 1) return true;
    if (legal == 0 || board.BlackKingChecker >= 0 || !TestMateThreatAfterBlackPass(board)) return false;
    return CountBlackEscapesFromMateThreat(board, reply) == EC_ONE;
}

// An analysis that ran to its end without a pattern marks the ply stack's rejection flag, as the analysis
// of a position does; the flag is only ever set here (the choice clears it when it starts).
void NoteRejection(TChessboard& board, const TSeaSnakeFinding& finding)
{
    if (finding.Rejected && board.PlyStack) board.PlyStack->SearchState.Data.bSeaSnakeRejected = 1;
}

// The pattern after `move` (a quiet White move) or after Black's only escape from the threat it makes.
bool AnalyseAfterWhiteMove(TChessboard& board, const TMove& move, TSeaSnakeFinding& finding, TChessboard& where)
{
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = move;
    if (!child.MakeWhiteMove(&m) || child.BlackKingChecker >= 0) return false;
    FindSeaSnakePattern(child, finding, false);
    NoteRejection(child, finding);
    if (finding.HasPattern()) {
        where = child;
        return true;
    }
    if (!TestMateThreatAfterBlackPass(child)) return false;
    TMove escape{};
    const u8 escapes = child.PliesLeft >= 16 ? CountBlackEscapesFromMateThreatDeep(child, escape) : CountBlackEscapesFromMateThreat(child, escape);
    if (escapes != EC_ONE) return false;
    TChessboard& after = CopyIntoChildSlot(child);
    if (after.MakeBlackMove(&escape, false) != 1) return false;
    FindSeaSnakePattern(after, finding, false);
    NoteRejection(after, finding);
    if (!finding.HasPattern()) return false;
    where = after;
    return true;
}

// The island searches of the analysis read the ply stack's record as the pattern in force. While the
// positions are tried the stack holds none (a record an earlier look-ahead kept, such as the choice's
// probe before the root's own detection, would stand in for each candidate's); a look-ahead that keeps
// nothing puts the old record back. A record preset from the dialog stays as it is.
class TRecordSetAside {
public:
    explicit TRecordSetAside(TSearchStateData& d)
        : D(d), Saved(d.SeaSnakeRecord), SavedKept(d.bSeaSnakeRecordKept), Active(!d.bSeaSnakeRecordPreset)
    {
        if (Active) {
            D.SeaSnakeRecord = EmptySeaSnakeRecord();
            D.bSeaSnakeRecordKept = 0;
        }
    }
    ~TRecordSetAside()
    {
        if (Active && !Kept) {
            D.SeaSnakeRecord = Saved;
            D.bSeaSnakeRecordKept = SavedKept;
        }
    }
    void Keep() { Kept = true; }

private:
    TSearchStateData& D;
    TSeaSnakeRecord Saved;
    u8 SavedKept;
    bool Active;
    bool Kept = false;
};

} // namespace

// A candidate's analysis writes nothing but the rejection flag: were each candidate's lists, figure map and
// islands stored as its analysis ran, a candidate dropped later (or one tried after the kept move) would leave
// its lists and its figure map beside the kept record, and each island search would take the record that an
// earlier candidate left for the pattern in force. The accepted moves' findings are handed over at the end
// instead, in the order of the moves, each with its record: the last one's record, relocation steps and path
// area are those in force, and every accepted position keeps its island.
u8 FindSeaSnakeAfterWhiteMove(TChessboard& board, u8 count, TMove* moves)
{
    if (count == 0 || !board.PlyStack) return 0;
    TRecordSetAside aside(board.PlyStack->SearchState.Data);
    struct TAccepted {
        TSeaSnakeFinding Finding;
        TChessboard Where;
    };
    std::vector<TAccepted> kept;
    std::vector<TMove> accepted;
    for (int i = 0; i < count; ++i) {
        if (ShouldLeaveProbe(board)) break;
        TSeaSnakeFinding finding;
        TChessboard where = board;
        if (!AnalyseAfterWhiteMove(board, moves[i], finding, where)) continue;
        const int king = board.WhiteKingSquare();
        // In the single-relocation case the relocating figure (traced to its square at the search root) is
        // to be looked up among the kept relocation steps before the comparison; what the look-up's answer
        // changes is given nowhere (not the comparison, not the acceptance), so it is not made: the patterns
        // are compared as they are.
        if (accepted.empty() || SamePattern(finding, kept.front().Finding)) {
            kept.push_back(TAccepted{std::move(finding), where});
            accepted.push_back(moves[i]);
        } else if (KingDistance(moves[i].To, king) >= KingDistance(accepted.front().To, king)) {
            kept.clear();
            kept.push_back(TAccepted{std::move(finding), where});
            accepted.assign(1, moves[i]);
        }
    }
    if (accepted.empty()) return 0;
    aside.Keep();
    // The accepted moves go to SeaSnakeOnlyAfterMoves, not to a list of their own that nothing reads. The
    // pattern's squares (its figure map, its duty fields) are those of the position after the accepted move.
    // With the set left empty every reader would take the pattern for one on the board at the root: the
    // figure traces would run through the accepted move as well, so a figure that move carried away would be
    // looked for on a square it left and another unit's moves judged in its place (a wrong figure read), and
    // the root would be ordered by the sea-snake generator for fields that do not yet hold the pattern.
    if (board.Problem) board.Problem->SeaSnakeOnlyAfterMoves = accepted;
    for (TAccepted& a : kept) {
        board.PlyStack->SearchState.Data.SeaSnakeRecord = a.Finding.Record;
        board.PlyStack->SearchState.Data.bSeaSnakeRecordKept = a.Finding.Record.HasPattern() ? 1 : 0;
        CommitSeaSnakePattern(a.Where, a.Finding);
        // The king's walk past a pinned black rook, step by step, for the bishop manoeuvre of the sea-snake
        // moves: the accepted move's relocation steps go into the ply stack.
        board.PlyStack->SearchState.Records = a.Finding.Relocations;
    }
    return 1;
}

u8 ListWhiteMovesWithForcedBlackReply(TChessboard& board, TMove* list)
{
    if (!board.PlyStack) return 0;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateWhiteReplies(board, moves);
    u8 count = 0;
    for (int i = 0; i < n; ++i) {
        if (ShouldLeaveProbe(board)) break;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove reply{};
        if (!FindSingleBlackReply(child, reply)) continue;
        TChessboard& after = CopyIntoChildSlot(child);
        if (after.MakeBlackMove(&reply, false) > 0 && ClassifyForcedLinePosition(after) == 1) list[count++] = moves[i];
    }
    return count;
}

u8 FindSeaSnakeAfterForcedReply(TChessboard& board)
{
    if (!board.PlyStack) return 0;
    TMove lines[MaxMovesPerPosition];
    const u8 n = ListWhiteMovesWithForcedBlackReply(board, lines);
    for (int i = 0; i < n; ++i) {
        if (ShouldLeaveProbe(board)) return 0;
        TChessboard& child = CopyIntoChildSlot(board);
        TMove m = lines[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove reply{};
        if (!FindSingleBlackReply(child, reply)) continue;
        TChessboard& after = CopyIntoChildSlot(child);
        if (after.MakeBlackMove(&reply, false) <= 0) continue;
        TMove next[MaxMovesPerPosition];
        const u8 count = GenerateWhiteReplies(after, next);
        if (!FindSeaSnakeAfterWhiteMove(after, count, next)) continue;
        // The first White move of the line, in the same set and for the same reason as above.
        if (board.Problem) board.Problem->SeaSnakeOnlyAfterMoves.assign(1, lines[i]);
        return 1;
    }
    return 0;
}
