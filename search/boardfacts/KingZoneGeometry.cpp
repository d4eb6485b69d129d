// Counts and line geometry around the black king.
#include "search/boardfacts/KingZoneGeometry.h"

#include "core/AttacksInternal.h"

using namespace AttackScan;

namespace {

bool IsWithinZone(const TChessboard& b, int f, int r)
{
    return AbsInt(f - b.BlackKingFile) <= 1 && AbsInt(r - b.BlackKingRank) <= 1;
}

// Rook lines: along the rank towards the king's file, or the file towards its rank, up to the first
// square within one line of the king; the square reached is not examined.
bool RookLinesReachZone(const TChessboard& b, int f, int r)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = AbsInt(f - kf), dr = AbsInt(r - kr);
    if (df > 1 && dr > 1) return false;
    if (df <= 1 && dr <= 1) return true;
    // Exactly one distance is above 1 here, and the walk runs along that axis. With the king on
    // file 6, rank 7 and a rook on file 0, rank 6, it steps through files 1 to 4, which must be
    // empty, and succeeds on file 5 whatever stands there.
    const int sf = df > 1 ? Sign(kf - f) : 0, sr = df > 1 ? 0 : Sign(kr - r);
    for (int x = f + sf, y = r + sr; IsOnBoard(x, y); x += sf, y += sr) {
        if (sf ? AbsInt(x - kf) <= 1 : AbsInt(y - kr) <= 1) return true;
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    }
    return false;
}

bool BishopLinesReachZone(const TChessboard& b, int f, int r)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = AbsInt(f - kf), dr = AbsInt(r - kr);
    // The two straight cases come first because one of the signs below would be 0 and the walk
    // would leave the diagonal.
    if (f == kf) return dr <= 2;
    if (r == kr) return df <= 2;
    // A diagonal that touches the 3 x 3 block has distances differing by at most 2. With the king
    // on file 4, rank 7 and a bishop on file 0, rank 1 they are 4 and 6, and the walk enters the
    // block on file 5, rank 6.
    if (AbsInt(df - dr) > 2) return false;
    if (df <= 2 && dr <= 2) return true;
    const int sf = Sign(kf - f), sr = Sign(kr - r);
    for (int x = f + sf, y = r + sr; IsOnBoard(x, y); x += sf, y += sr) {
        if (IsWithinZone(b, x, y)) return true;
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return false;
    }
    return false;
}

bool IsKnightNear(const TChessboard& b, int f, int r)
{
    const int df = AbsInt(f - b.BlackKingFile), dr = AbsInt(r - b.BlackKingRank);
    // Given the limit of three steps, the sum rules out just the corner three files and three
    // ranks away. One knight jump plus one king step covers at most 3 + 2, so from that corner no
    // jump lands beside the king.
    return KingDistance(f, r, b.BlackKingFile, b.BlackKingRank) <= 3 && df + dr <= 5;
}

// Shared entry test of the two slider questions: the black king is on the board, the square is on
// a line with it and holds a white slider of that line's kind. The step sf, sr is written on
// success alone, so callers must not use it after false.
bool SliderLinePrelude(const TChessboard& b, int square, int& sf, int& sr, bool& straight)
{
    if (b.BlackKingFile < 0) return false;
    const int f = SquareFile(square), r = SquareRank(square), kf = b.BlackKingFile, kr = b.BlackKingRank;
    if (!AreOnOneLine(f, r, kf, kr) || (f == kf && r == kr)) return false;
    straight = f == kf || r == kr;
    const u8 code = b.Fields[square];
    if (straight ? !IsWhiteLineSlider(code) : !IsWhiteDiagonalSlider(code)) return false;
    // Beside the king there is no square between the two for a blocker to stand on.
    if (KingDistance(f, r, kf, kr) <= 1) return false;
    sf = Sign(kf - f), sr = Sign(kr - r);
    return true;
}

// First figure from the slider towards the black king; -1 when the king is reached first.
int FirstBlockerTowardKing(const TChessboard& b, int square, int sf, int sr)
{
    // The walk has no board limit. It ends because the start and step come from SliderLinePrelude
    // and so lead to the king; any other step could run off the board. The king test has to come
    // first, as the king's square is itself occupied and would be returned as a blocker.
    for (int x = SquareFile(square) + sf, y = SquareRank(square) + sr;; x += sf, y += sr) {
        if (x == b.BlackKingFile && y == b.BlackKingRank) return -1;
        if (b.Fields[MakeSquare(x, y)] != EMPTY) return MakeSquare(x, y);
    }
}

} // namespace

u8 CountWhiteFiguresAroundBlackKing(const TChessboard& board, TFieldList<23>& list)
{
    if (board.BlackKingFile < 0) return list.Count;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            if ((!df && !dr) || !IsOnBoard(f, r)) continue;
            u8 attackers[16];
            const u8 n = ListWhiteFiguresAttackingFieldExceptKing(board, f, r, attackers);
            // AddUnique keeps a figure that bears on several squares of the zone down to one
            // entry, and `& 63` keeps the entry a valid board index. Figures already in the
            // caller's list are part of the returned count.
            for (int i = 0; i < n; ++i)
                if (board.Fields[attackers[i] & 63] != WPAWN) list.AddUnique(attackers[i] & 63);
        }
    return list.Count;
}

u8 CountWhiteFiguresGuardingBlackKingZone(const TChessboard& board)
{
    TFieldList<23> list;
    return CountWhiteFiguresAroundBlackKing(board, list);
}

int CountBlackFiguresAroundBlackKing(const TChessboard& board)
{
    if (board.BlackKingFile < 0) return 0;
    int n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = board.BlackKingFile + df, r = board.BlackKingRank + dr;
            if (IsOnBoard(f, r) && IsBlackFigure(board.Fields[MakeSquare(f, r)])) ++n;
        }
    // The loop includes the king's own square, so one is taken off for the king.
    return n - 1;
}

void CollectOffEdgeSquaresOfFigure(const TChessboard& board, TFieldList<64>& list, u8 code)
{
    for (int sq = 0; sq < 64; ++sq)
        if (board.Fields[sq] == code && !IsEdgeSquare(SquareFile(sq), SquareRank(sq))) list.AddUnique((u8)sq);
}

bool IsWhiteFigureNearBlackKing(const TChessboard& board, int file, int rank)
{
    if (board.BlackKingFile < 0) return false;
    const u8 code = board.Fields[MakeSquare(file, rank)];
    if (code == WPAWN) {
        const int dr = board.BlackKingRank - rank;
        // The pawn must be level with the king or up to two ranks below it. With the king on rank
        // 6, ranks 4 to 6 qualify; a pawn on rank 7 has already passed it.
        return dr >= 0 && dr <= 2 && AbsInt(file - board.BlackKingFile) <= 2;
    }
    if (code == WKNIGHT) return IsKnightNear(board, file, rank);
    // The line rules go by the slider bits alone, which a black rook, bishop or queen carries as well.
    if ((code & FT_ROOK) && RookLinesReachZone(board, file, rank)) return true;
    // A figure with both slider bits, such as a queen, gets here when its rook lines fail and may
    // still succeed on a diagonal.
    return (code & FT_BISHOP) && BishopLinesReachZone(board, file, rank);
}

bool CanFigureReachBlackKingZone(const TChessboard& board, int file, int rank)
{
    if (board.BlackKingFile < 0) return false;
    const u8 code = board.Fields[MakeSquare(file, rank)];
    if (code == BKNIGHT) return IsKnightNear(board, file, rank);
    // The black knight has been answered above, so this turns away white knights along with empty
    // squares.
    if (code == EMPTY || FigureType(code) == FT_KNIGHT) return false;
    if ((code & FT_ROOK) && RookLinesReachZone(board, file, rank)) return true;
    return (code & FT_BISHOP) && BishopLinesReachZone(board, file, rank);
}

bool IsWhiteSliderXRayingBlackKing(const TChessboard& board, int square)
{
    int sf, sr;
    bool straight;
    if (!SliderLinePrelude(board, square, sf, sr, straight)) return false;
    const int blocker = FirstBlockerTowardKing(board, square, sf, sr);
    // No blocker means the slider already attacks the king directly, which is not the case asked
    // for.
    if (blocker < 0) return false;
    const u8 code = board.Fields[blocker];
    if (IsBlackFigure(code) && (straight ? IsBlackLineSlider(code) : IsBlackDiagonalSlider(code))) return false;
    // The second walk starts behind the blocker. Reaching the king from there proves that the
    // blocker is the sole figure in between; a second one makes the answer false.
    return FirstBlockerTowardKing(board, blocker, sf, sr) < 0;
}

u8 FindBlackFigurePinnedByWhiteSlider(const TChessboard& board, int square)
{
    int sf, sr;
    bool straight;
    if (!SliderLinePrelude(board, square, sf, sr, straight)) return 0;
    const int blocker = FirstBlockerTowardKing(board, square, sf, sr);
    if (blocker < 0) return 0;
    const u8 code = board.Fields[blocker];
    if (!IsBlackFigure(code) || IsPawnOf<false>(code) || (straight ? IsBlackLineSlider(code) : IsBlackDiagonalSlider(code))) return 0;
    // Returning 0 for none cannot be confused with a pinned figure on square 0: that is a corner,
    // and a corner does not lie between two other squares of a line.
    return FirstBlockerTowardKing(board, blocker, sf, sr) < 0 ? (u8)blocker : 0;
}
