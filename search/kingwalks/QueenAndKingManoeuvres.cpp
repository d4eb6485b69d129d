/*
 * Tries single white moves on trial boards and judges the position after each. For the queen,
 * every legal candidate is played in the ply stack's child slot, to see whether she safely reaches
 * a field or commands it from a square in line with the black king. For the white king, steps from
 * distance three to two are tried on local copies. The queen test overwrites the child slot and
 * may store the queen's square in the given board.
 */
#include "search/kingwalks/QueenAndKingManoeuvres.h"

#include <cstdlib>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardfacts/BlackPawnTargets.h"
#include "search/probes/MovePreparationPredicates.h"
#include "search/boardtests/CheckGiving.h"
#include "search/boardfacts/LegalityFilters.h"
#include "search/boardfacts/Attackers.h"
#include "search/boardtests/BlackKingFlights.h"
#include "search/boardmeasures/SectionSupport.h"

namespace {

// Geometry only, figures between are ignored: b2 and e5 differ by 3 and 3 and share a line, b2 and
// e4 do not. A square shares none with itself.
bool ShareLine(int fa, int ra, int fb, int rb)
{
    const int df = fb - fa, dr = rb - ra;
    return (df || dr) && (df == 0 || dr == 0 || df == dr || df == -dr);
}

bool WhiteCovers(const TChessboard& b, int sq)
{
    u8 out = 0;
    return b.FindWhiteAttackerOfField(SquareFile(sq), SquareRank(sq), &out);
}

} // namespace

bool CanWhiteQueenSecureField(TChessboard& b, int tx, int ty)
{
    // The unsigned casts also turn negative coordinates away, since they become large numbers.
    if (b.WhiteQueens != 1 || !b.PlyStack || (unsigned)tx > 7 || (unsigned)ty > 7) return false;
    int queen = -1;
    // The tracked field is taken only while it still holds the queen: a square left stale by a lift can name
    // a square the queen has left, and the moves from it would be another figure's (or none), read as queen
    // moves securing the field, a wrong answer. A stale field falls back to the scan.
    if (b.FigureFieldsValid && b.WhiteQueenField >= 0 && b.WhiteQueenField < 64 && b.Fields[b.WhiteQueenField] == WQUEEN) {
        queen = b.WhiteQueenField;
    } else {
        for (int sq = 0; sq < 64 && queen < 0; ++sq)
            if (b.Fields[sq] == WQUEEN) queen = sq;
        // Without tracking the queen found is kept as the board's queen field (-1 when there is none).
        if (!b.FigureFieldsValid) b.WhiteQueenField = (i8)queen;
    }
    if (queen < 0) return false;
    const int t = MakeSquare(tx, ty);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    TMove moves[MaxMovesPerPosition];
    // This generator lists White's checking moves, so the queen moves tried below are checks.
    const u8 count = KeepLegalWhiteMoves(b, moves, b.GenerateWhiteMovesWithCastling(moves));
    for (int i = 0; i < count; ++i) {
        if (moves[i].From != queen) continue;
        const int m = moves[i].To, mx = SquareFile(m), my = SquareRank(m);
        TChessboard& child = *b.PlyStack->ChildSlot(b.PliesLeft);
        if (m == t) {
            // The slot still holds the previous trial, so the board is copied in afresh before
            // each move.
            child = b;
            child.Parent = &b;
            TMove move = moves[i];
            if (!child.MakeWhiteMove(&move) || BlackFigureTakes(child, t)) continue;
            // Next to the black king the queen needs another white figure's cover, or he could
            // take her; from distance 2 on he cannot reach her.
            if (KingDistance(tx, ty, kf, kr) >= 2 || WhiteCovers(child, t)) return true;
            continue;
        }
        if (!ShareLine(mx, my, kf, kr) || !ShareLine(mx, my, tx, ty) || !IsOpenBetween(b, mx, my, tx, ty)) continue;
        if (!IsOpenBetween(b, kf, kr, mx, my)) continue;
        if (IsMoveBlockedByPin(b, queen, b.WhiteKingSquare(), m, true)) continue;
        child = b;
        child.Parent = &b;
        TMove move = moves[i];
        if (!child.MakeWhiteMove(&move) || BlackFigureTakes(child, m)) continue;
        if (KingDistance(mx, my, kf, kr) < 2 && !WhiteCovers(child, m)) continue;
        u8 out = 0;
        if (FindBlackAttackerOfField(child, tx, ty, &out)) continue;
        const int d = KingDistance(tx, ty, kf, kr);
        // From distance 3 on, one king step cannot bring him next to the field. At distance 2 it
        // can, so White must cover the shared neighbours: d7, e7 and f7 for a king on e8 and the
        // field e6.
        if (d > 2) return true;
        if (d == 2 && AreCommonNeighbourFieldsCoveredByWhite(child, (u8)tx, (u8)ty, (u8)kf, (u8)kr)) return true;
    }
    return false;
}

bool HasQuietWhiteKingApproach(const TChessboard& b)
{
    const int wf = b.WhiteKingFile, wr = b.WhiteKingRank, kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (KingDistance(wf, wr, kf, kr) != 3) return false;
    TChessboard noKing = b;
    // The king is lifted so that black lines pass through the square he leaves; otherwise he would
    // shield the square behind him from the very slider he walks away from.
    noKing.Fields[b.WhiteKingSquare()] = EMPTY;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = wf + df, r = wr + dr;
            if ((!df && !dr) || (unsigned)f > 7 || (unsigned)r > 7 || KingDistance(f, r, kf, kr) != 2) continue;
            const int s = MakeSquare(f, r);
            if (IsWhiteFigure(b.Fields[s]) || noKing.IsFieldAttackedByBlackExceptKing(f, r)) continue;
            // The step is made on a copy, so nothing needs undoing.
            TChessboard step = b;
            if (step.Fields[s] != EMPTY) RemoveFigure(step, s);
            step.Fields[b.WhiteKingSquare()] = EMPTY;
            step.Fields[s] = WKING;
            // The coordinates must move with the square, because attack tests find the white king
            // by them.
            step.WhiteKingFile = (i8)f;
            step.WhiteKingRank = (i8)r;
            const int n = CountBlackKingFreeFieldsAround(step, kf, kr);
            bool qualifies = n == 0;
            // A single free field is accepted unless Black's last move was a king move and White
            // now attacks the square he came from. Without a parent board, this exception cannot
            // apply.
            if (n == 1) {
                const int origin = b.LastMove.From;
                const bool kingMove = b.Parent && origin < 64 && b.Parent->BlackKingSquare() == origin;
                qualifies = !(kingMove && IsFieldAttackedByWhite(step, SquareFile(origin), SquareRank(origin)));
            }
            if (!qualifies) continue;
            // The step uses up one ply before Black's checks are looked for; if Black has a check,
            // the next step is tried.
            --step.PliesLeft;
            if (!CanBlackGiveCheck(step)) return true;
        }
    return false;
}
