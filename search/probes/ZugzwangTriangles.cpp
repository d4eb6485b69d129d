/*
 * Works out the squares between which a white queen can circle while a black rook stands between
 * her and the black king, and recognises positions that differ from a reference by such shuttling.
 * The builder derives the squares from the king's and queen's places and drops the triangle when
 * lines or flight squares spoil it. The matcher compares the board with the record's reference
 * square by square. Trial queen placements are made on the live board and undone before returning.
 */
#include "search/probes/ZugzwangTriangles.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/SpecialHeuristicServices.h"
#include "search/shortsearches/PositionPredicateServices.h"

namespace {

// Every square strictly between a and b (on one line) is empty.
bool IsLineEmptyBetween(const TChessboard& board, int a, int b)
{
    // The signs give one step per axis. Neither end square is tested, so neighbouring squares
    // count as clear, and a b off the line would let the walk run on to the board's edge.
    const int df = Sign(SquareFile(b) - SquareFile(a)), dr = Sign(SquareRank(b) - SquareRank(a));
    int f = SquareFile(a) + df, r = SquareRank(a) + dr;
    while (IsOnBoard(f, r) && MakeSquare(f, r) != b) {
        if (board.Fields[MakeSquare(f, r)] != EMPTY) return false;
        f += df, r += dr;
    }
    return true;
}

// The corner holds no white figure, its lines to the queen, to the reflected square and to the king are
// empty, and the king keeps no flight square with the queen there.
bool IsCornerUsable(TChessboard& board, int corner, int queen, int reflected, int king)
{
    return !IsWhiteFigure(board.Fields[corner]) && IsLineEmptyBetween(board, queen, corner) &&
           IsLineEmptyBetween(board, corner, reflected) && IsLineEmptyBetween(board, corner, king) &&
           DoesQueenOnFieldLeaveBlackKingFlight(board, corner) == 0;
}

// An entry left at NoSquare matches nothing here, as the caller passes squares 0 to 63.
bool IsQueenSquare(const TZugzwangTriangleRecord& r, int sq)
{
    return sq == r.ReflectedField || sq == r.KingFileCorner || sq == r.KingRankCorner || sq == r.QueenHomeField;
}

bool IsRookSquare(const TZugzwangTriangleRecord& r, int sq)
{
    return sq == r.RookField || sq == r.RookKingFileField || sq == r.RookKingRankField;
}

} // namespace

TZugzwangTriangleRecord& BuildZugzwangTriangleRecord(TChessboard& board, TZugzwangTriangleRecord& record, int queenField)
{
    record.bTriangleSearchRunning = record.bTriangleActive = 0;
    record.ReflectedField = record.QueenHomeField = NoSquare;
    const int qf = SquareFile(queenField), qr = SquareRank(queenField);
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    // The king's square mirrored through the queen's: king on file 6, rank 7 and queen on file 4,
    // rank 5 give file 2, rank 3. The two corners are then file 6, rank 3 and file 2, rank 7.
    const int rf = 2 * qf - kf, rr = 2 * qr - kr;
    if (qf == kf || qr == kr || !IsOnBoard(rf, rr)) return record;
    const int reflected = MakeSquare(rf, rr), king = MakeSquare(kf, kr);
    if (IsWhiteFigure(board.Fields[reflected]) || !IsLineEmptyBetween(board, reflected, queenField)) return record;
    record.QueenHomeField = (u8)queenField;
    const int fileCorner = MakeSquare(kf, rr), rankCorner = MakeSquare(rf, kr);
    record.KingFileCorner = IsCornerUsable(board, fileCorner, queenField, reflected, king) ? (u8)fileCorner : NoSquare;
    record.KingRankCorner = IsCornerUsable(board, rankCorner, queenField, reflected, king) ? (u8)rankCorner : NoSquare;
    const int df = Sign(kf - qf), dr = Sign(kr - qr);
    // The walk towards the king passes empty squares and white figures and stops at the first
    // black one. If that is the king or anything but a rook, ReflectedField stays NoSquare. In the
    // example a rook on file 5, rank 6 gets the side squares file 6, rank 6 and file 5, rank 7.
    int f = qf + df, r = qr + dr;
    while (IsOnBoard(f, r) && !IsBlackFigure(board.Fields[MakeSquare(f, r)])) f += df, r += dr;
    if (!IsOnBoard(f, r) || board.Fields[MakeSquare(f, r)] != BROOK) return record;
    record.ReflectedField = (u8)reflected;
    record.RookField = (u8)MakeSquare(f, r);
    record.RookKingFileField = (u8)MakeSquare(kf, r);
    record.RookKingRankField = (u8)MakeSquare(f, kr);
    // One usable corner is enough; with neither, the mark that puts the record in force is taken
    // back.
    if (record.KingFileCorner == NoSquare && record.KingRankCorner == NoSquare) record.ReflectedField = NoSquare;
    return record;
}

u8 DoesQueenOnFieldLeaveBlackKingFlight(TChessboard& board, int field)
{
    const int old = board.WhiteQueenField;
    const u8 previous = board.Fields[field];
    // The queen is lifted first so that she does not attack from two squares at once.
    if (old >= 0 && old < 64) board.Fields[old] = EMPTY;
    board.Fields[field] = WQUEEN;
    board.WhiteQueenField = (i8)field;
    u8 flight = 0;
    for (int df = -1; df <= 1 && !flight; ++df)
        for (int dr = -1; dr <= 1 && !flight; ++dr) {
            if (df == 0 && dr == 0) continue;
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            // A neighbour holding a white figure is still tested, because the king could capture
            // there if White does not cover it.
            if (!IsOnBoard(f, r) || IsBlackFigure(board.Fields[MakeSquare(f, r)])) continue;
            if (!IsFieldAttackedByWhite(board, f, r)) flight = 1;
        }
    board.Fields[field] = previous;
    if (old >= 0 && old < 64) board.Fields[old] = WQUEEN;
    board.WhiteQueenField = (i8)old;
    return flight;
}

bool MatchesZugzwangTrianglePosition(const TChessboard& board, const TZugzwangTriangleRecord& record)
{
    if (board.WhiteQueens != 1 || board.BlackRooks == 0) return false;
    for (int sq = 0; sq < 64; ++sq) {
        const u8 now = board.Fields[sq], then = record.ReferenceFields[sq];
        if (now == then) continue;
        // A reference pawn may be gone or replaced, but not by the white queen: that difference
        // falls through and fails, since a shuttle needs a square that was empty.
        if (then == BPAWN && now != WQUEEN) continue;
        if (now == BPAWN) continue;
        // Squares are judged singly, so one queen move shows as two accepted differences: her old
        // square emptied and her new one filled.
        const bool queenShuttle = IsQueenSquare(record, sq) && ((now == WQUEEN && then == EMPTY) || (now == EMPTY && then == WQUEEN));
        const bool rookShuttle = IsRookSquare(record, sq) && ((now == BROOK && then == EMPTY) || (now == EMPTY && then == BROOK));
        if (!queenShuttle && !rookShuttle) return false;
    }
    return true;
}

bool MatchesZugzwangTrianglePosition(const TChessboard& board)
{
    const TZugzwangTriangleRecord& record = board.PlyStack->SearchState.Data.ZugzwangTriangles;
    return record.bTriangleActive && MatchesZugzwangTrianglePosition(board, record);
}

void MoveAllowedMovesToFront(u8 count, TMove* moves, const TMove* allowed, u8 allowedCount)
{
    if (count < 2) return;
    for (int i = 1; i < count; ++i)
        for (int a = 0; a < allowedCount; ++a) {
            // Read afresh for each allowed move, because a match rotates the list and puts another
            // move at index i.
            const TMove m = moves[i];
            if (m.From != allowed[a].From || m.To != allowed[a].To || m.PromotionType() != allowed[a].PromotionType()) continue;
            // Later finds land ahead of earlier ones: matches at indexes 2 and 4 end up at 1 and
            // 0, while the others keep their order.
            for (int j = i; j > 0; --j) moves[j] = moves[j - 1];
            moves[0] = m;
        }
}

void MoveZugzwangTriangleMovesToFront(TChessboard& board, u8 count, TMove* moves)
{
    TMove allowed[MaxMovesPerPosition];
    const u8 n = GetZugzwangTrianglesWhiteMoves(board, allowed);
    // At most the first two triangle moves are brought forward, however many were produced.
    MoveAllowedMovesToFront(count, moves, allowed, n < 2 ? n : 2);
}
