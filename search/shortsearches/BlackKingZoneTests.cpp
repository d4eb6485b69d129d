/*
 * Answers yes-or-no and counting questions about the fields around the black king, working from
 * geometry and from White's attacks on single fields. The tests do not depend on each other and
 * leave the caller's board unchanged; those that need the king off its square lift it on a local
 * copy for the length of a scope. The lone-figure test takes its count from the mobility code, and
 * the queen test tries her moves square by square without making them.
 */
#include "search/shortsearches/BlackKingZoneTests.h"

#include <algorithm>

#include "core/AttacksGeometry.h"
#include "core/FieldList.h"
#include "core/BoardQueries.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/shortsearches/BlackMobility.h"

namespace {

// The dx test keeps a square from lying on its own diagonal, since equal squares would otherwise
// pass with 0 == 0.
bool OnDiagonal(int a, int b)
{
    const int dx = SquareFile(a) - SquareFile(b), dy = SquareRank(a) - SquareRank(b);
    return dx != 0 && AbsInt(dx) == AbsInt(dy);
}

bool OnOneLine(int a, int b)
{
    const int dx = SquareFile(a) - SquareFile(b), dy = SquareRank(a) - SquareRank(b);
    return (dx == 0 || dy == 0 || AbsInt(dx) == AbsInt(dy)) && a != b;
}

// The two squares must lie on one line, as OnOneLine checks, or the walk would miss `to` and leave
// the board. Both ends are left out, so neighbouring squares give true at once.
bool IsLineEmptyBetween(const TChessboard& b, int from, int to)
{
    const int df = Sign(SquareFile(to) - SquareFile(from)), dr = Sign(SquareRank(to) - SquareRank(from));
    for (int f = SquareFile(from) + df, r = SquareRank(from) + dr; MakeSquare(f, r) != to; f += df, r += dr)
        if (b.Fields[MakeSquare(f, r)] != EMPTY) return false;
    return true;
}

// Lifts the black king off its square for the scope and puts it back.
struct TLiftedBlackKing {
    TChessboard& Board;
    const int Square;
    // With the king gone, a white line figure attacks through his old square. A king on e5 checked
    // by a rook on e1 thus finds e6 attacked too, which he would otherwise shield himself.
    explicit TLiftedBlackKing(TChessboard& board) : Board(board), Square(board.BlackKingSquare()) { Board.Fields[Square] = EMPTY; }
    ~TLiftedBlackKing() { Board.Fields[Square] = BKING; }
};

} // namespace

bool HasWhiteBishopOrQueenOnBlackKingDiagonal(const TChessboard& b)
{
    const int king = b.BlackKingSquare();
    if (b.FigureFieldsValid) {
        if (b.WhiteQueens && b.WhiteQueenField >= 0 && OnDiagonal(b.WhiteQueenField, king)) return true;
        for (int i = 0; i < b.WhiteBishops && i < 2; ++i)
            if (b.WhiteBishopFields[i] >= 0 && OnDiagonal(b.WhiteBishopFields[i], king)) return true;
        return false;
    }
    // Without valid figure fields the whole board is scanned for the same answer.
    for (int sq = 0; sq < 64; ++sq)
        if ((b.Fields[sq] == WQUEEN || b.Fields[sq] == WBISHOP) && OnDiagonal(sq, king)) return true;
    return false;
}

u8 CountWhiteAttackedNeighbourFields(const TChessboard& b, int file, int rank)
{
    u8 n = 0;
    for (int dr = -1; dr <= 1; ++dr)
        for (int df = -1; df <= 1; ++df)
            if ((df || dr) && IsOnBoard(file + df, rank + dr) && IsFieldAttackedByWhite(b, file + df, rank + dr)) ++n;
    return n;
}

bool HasBlackKingFewFieldsAgainstQueenAndFigures(const TChessboard& board)
{
    // The queen is part of the sum: a queen, two rooks and a bishop make 4 and pass, a queen with
    // two rooks does not.
    if (board.WhiteQueens == 0 || board.WhiteQueens + board.WhiteRooks + board.WhiteBishops + board.WhiteKnights < 4) return false;
    const int edge = std::min(EdgeDistance[board.BlackKingFile], EdgeDistance[board.BlackKingRank]);
    // The smaller of both distances must be exactly 1, so a king on the edge itself fails just
    // like one nearer the centre.
    if (edge != 1) return false;
    TChessboard b = board;
    TLiftedBlackKing lifted(b);
    return CountBlackKingFreeFields(b) < 3;
}

bool IsProtectedWhitePawnNextToBlackKing(const TChessboard& b)
{
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = b.BlackKingFile + df, r = b.BlackKingRank + dr;
            // Ranks count from 0, so r < 2 drops the first two ranks. A pawn on the second could
            // only be protected from the first, where no pawn stands, and the limit also keeps r -
            // 1 on the board.
            if ((!df && !dr) || !IsOnBoard(f, r) || r < 2 || b.Fields[MakeSquare(f, r)] != WPAWN) continue;
            // White pawns capture upwards, so a protector stands one rank lower on a neighbouring
            // file. The file limits keep the lookup from wrapping to the other side of the board.
            if ((f > 0 && b.Fields[MakeSquare(f - 1, r - 1)] == WPAWN) || (f < 7 && b.Fields[MakeSquare(f + 1, r - 1)] == WPAWN)) return true;
        }
    return false;
}

bool CanBlackKingWalkTwoSteps(const TChessboard& board)
{
    TChessboard b = board;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    TLiftedBlackKing lifted(b);
    // A white figure's field counts as open when no other white figure guards it, since the king
    // could capture there.
    auto open = [&](int f, int r) { return !IsBlackFigure(b.Fields[MakeSquare(f, r)]) && !IsFieldAttackedByWhite(b, f, r); };
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int nf = kf + df, nr = kr + dr;
            if ((!df && !dr) || !IsOnBoard(nf, nr) || !open(nf, nr)) continue;
            for (int ef = -1; ef <= 1; ++ef)
                for (int er = -1; er <= 1; ++er) {
                    const int mf = nf + ef, mr = nr + er;
                    // The second field must be two steps from the start, which rules out going
                    // back or sideways. From e4 by way of e5, d6 qualifies but d5 does not.
                    if ((!ef && !er) || !IsOnBoard(mf, mr) || KingDistance(mf, mr, kf, kr) != 2) continue;
                    if (open(mf, mr)) return true;
                }
        }
    return false;
}

bool IsLoneMobileBlackFigureRookOrQueen(const TChessboard& b)
{
    TFieldList<23> list;
    // A mobile king or pawn is counted as well, so a count of one that turns out to be a rook or
    // queen means nothing else of Black's can move.
    if (CountMobileBlackFigures(b, &list) != 1 || list.Count < 1) return false;
    const u8 code = b.Fields[list.Fields[0] & 63];
    if (code != BROOK && code != BQUEEN) return false;
    return !BlackKingHasFlightSquare(b, b.BlackKingFile, b.BlackKingRank);
}

bool CanWhiteQueenCoverBlackKingNeighbour(const TChessboard& b, int q)
{
    const int qf = SquareFile(q), qr = SquareRank(q);
    // Only a queen on a line with her king can be pinned, so the pin test is asked in that case
    // alone.
    const bool maybePinned = OnOneLine(q, b.WhiteKingSquare());
    const bool pinned = maybePinned && b.IsPinnedToWhiteKing(qf, qr);
    const int pf = Sign(qf - b.WhiteKingFile), pr = Sign(qr - b.WhiteKingRank);
    for (int nfo = -1; nfo <= 1; ++nfo)
        for (int nro = -1; nro <= 1; ++nro) {
            const int nf = b.BlackKingFile + nfo, nr = b.BlackKingRank + nro;
            if ((!nfo && !nro) || !IsOnBoard(nf, nr)) continue;
            const int n = MakeSquare(nf, nr);
            for (int df = -1; df <= 1; ++df)
                for (int dr = -1; dr <= 1; ++dr) {
                    if (!df && !dr) continue;
                    // A pinned queen may still slide along the pin line, towards her king or away
                    // from him, and every other direction is skipped.
                    if (pinned && !((df == pf && dr == pr) || (df == -pf && dr == -pr))) continue;
                    for (int f = qf + df, r = qr + dr; IsOnBoard(f, r); f += df, r += dr) {
                        const int sq = MakeSquare(f, r);
                        const u8 code = b.Fields[sq];
                        if (IsWhiteFigure(code)) break;
                        // This stands between the two breaks on purpose: the queen cannot enter a
                        // white figure's square, but she can capture on a black one and look on
                        // from there before the slide ends.
                        if (sq == n || (OnOneLine(sq, n) && IsLineEmptyBetween(b, sq, n))) return true;
                        if (IsBlackFigure(code)) break;
                    }
                }
        }
    return false;
}
