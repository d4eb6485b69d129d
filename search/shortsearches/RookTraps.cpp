#include "search/shortsearches/RookTraps.h"

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"

namespace {

int ValueOf(u8 code) { return FigureValueByType[code & 31]; }

// Black bears on the square with two figures, or with one that is not the trapped figure.
bool BlackHoldsSquare(const TChessboard& b, int sf, int sr, int trapped)
{
    u8 black[16];
    const u8 m = ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, sf, sr, black);
    return m >= 2 || (m == 1 && black[0] != trapped);
}

constexpr int Orthogonal[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};

}  // namespace

bool IsFieldFreeOfWhiteGuard(const TChessboard& b, int sf, int sr, int tf, int tr, const TFieldList<23>& excluded)
{
    u8 white[16];
    const u8 n = ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, sf, sr, white);
    int guard = -1;
    for (int i = 0; i < n && i < 16; ++i) {
        if (white[i] >= 64 || excluded.Contains(white[i])) continue;
        if (guard < 0 || ValueOf(b.Fields[white[i]]) < ValueOf(b.Fields[guard])) guard = white[i];
    }
    if (guard < 0) return true;
    const int trapped = MakeSquare(tf, tr);
    if (b.Fields[guard] != WPAWN) return BlackHoldsSquare(b, sf, sr, trapped);
    // A pawn guard holds the square unless it is White's only attacker there (pinned, x-ray and tied
    // attackers count as attackers) and the square lies next to the black king.
    return n == 1 && KingDistance(sf, sr, b.BlackKingFile, b.BlackKingRank) == 1 && BlackHoldsSquare(b, sf, sr, trapped);
}

bool CanRookEscapeAlongLines(const TChessboard& b, int sf, int sr, int tf, int tr)
{
    const TFieldList<23> none{};
    for (const auto& d : Orthogonal)
        for (int x = sf + d[0], y = sr + d[1]; IsOnBoard(x, y); x += d[0], y += d[1]) {
            const u8 code = b.Fields[MakeSquare(x, y)];
            if (IsBlackFigure(code)) break;
            if (code == EMPTY && KingDistance(x, y, tf, tr) <= 1) continue;
            if (IsWhiteFigure(code) && code >= WBISHOP) return true;
            if (IsFieldFreeOfWhiteGuard(b, x, y, tf, tr, none)) return true;
            if (code != EMPTY) break;
        }
    return false;
}

bool CanBlackWinWhiteFigureOnField(const TChessboard& b, int file, int rank, const TFieldList<23>& l1, const TFieldList<23>& l2,
                                   const TFieldList<23>& l3)
{
    u8 black[16];
    const u8 m = b.ListBlackFiguresAttackingField(file, rank, black);
    int takers = 0;
    for (int i = 0; i < m && i < 16; ++i) {
        const u8 sq = black[i] & 63;
        if (!l1.Contains(sq) && !l2.Contains(sq) && !l3.Contains(sq)) ++takers;
    }
    if (takers == 0) return false;
    if (takers > 1) return true;
    u8 white[16];
    const u8 n = ListWhiteFiguresAttackingFieldExceptKingWithXRayMarkPinned(b, file, rank, white);
    for (int i = 0; i < n && i < 16; ++i)
        if (white[i] < 64) return false;
    return KingDistance(file, rank, b.WhiteKingFile, b.WhiteKingRank) != 1;
}

bool IsBlackRookBoxedIn(const TChessboard& b, int file, int rank, TFieldList<23>& reached, const TFieldList<23>& excluded,
                        const TFieldList<23>& listB, const TFieldList<23>& listC)
{
    reached.AddUnique((u8)MakeSquare(file, rank));
    if (CanRookEscapeAlongLines(b, file, rank, file, rank)) return false;
    for (const auto& d : Orthogonal) {
        const int x = file + d[0], y = rank + d[1];
        if (!IsOnBoard(x, y)) continue;
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (IsBlackFigure(code)) continue;
        if (IsWhiteFigure(code)) {
            if (CanBlackWinWhiteFigureOnField(b, x, y, excluded, listB, listC)) return false;
            continue;
        }
        if (!IsFieldFreeOfWhiteGuard(b, x, y, file, rank, excluded)) continue;
        reached.AddUnique((u8)MakeSquare(x, y));
        if (CanRookEscapeAlongLines(b, x, y, file, rank)) return false;
    }
    return true;
}

bool IsBlackRookConfinedToOneLine(const TChessboard& b, int file, int rank, TFieldList<23>& reached, const TFieldList<23>& excluded)
{
    const int rook = MakeSquare(file, rank);
    const int u = IsFieldFreeOfWhiteGuard(b, file, rank, file, rank, excluded) ? 1 : 0;
    TFieldList<64> queue;
    queue.AddUnique((u8)rook);
    bool fileWalked[8] = {}, rankWalked[8] = {};
    int notedFile = -1, notedRank = -1;
    // Every square enters the queue once, so the loop ends within 64 rounds.
    for (int i = 0; i < queue.Count; ++i) {
        const int qf = SquareFile(queue.Fields[i]), qr = SquareRank(queue.Fields[i]);
        for (bool alongFile : {true, false}) {
            bool& walked = alongFile ? fileWalked[qf] : rankWalked[qr];
            if (walked) continue;
            walked = true;
            int freeSquares = 0;
            for (int sign : {-1, 1})
                for (int x = qf + (alongFile ? 0 : sign), y = qr + (alongFile ? sign : 0); IsOnBoard(x, y);
                     x += alongFile ? 0 : sign, y += alongFile ? sign : 0) {
                    const int sq = MakeSquare(x, y);
                    if (!IsBlackFigure(b.Fields[sq]) && IsFieldFreeOfWhiteGuard(b, x, y, file, rank, excluded)) {
                        reached.AddUnique((u8)sq);
                        queue.AddUnique((u8)sq);
                        int& noted = alongFile ? notedFile : notedRank;
                        const int line = alongFile ? x : y;
                        if (noted >= 0 && noted != line) return false;
                        noted = line;
                        // The walk's free squares (both directions of the line) with the rook's own square
                        // counted once more when it is free: the answer is false at the square that passes
                        // two, not after the walk, so that the squares behind it stay out of the reached list
                        // the trap record reads.
                        if (++freeSquares + u > 2) return false;
                    }
                    if (b.Fields[sq] != EMPTY) break;
                }
        }
    }
    return true;
}

u8 ClassifyBlackRookTrap(const TChessboard& b, int file, int rank, TFieldList<23>& reached, const TFieldList<23>& excluded,
                         const TFieldList<23>& listB, const TFieldList<23>& listC)
{
    reached.AddUnique((u8)MakeSquare(file, rank));
    u8 result = 1;
    static constexpr int Neighbours[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};
    for (const auto& d : Neighbours) {
        const int x = file + d[0], y = rank + d[1];
        if (!IsOnBoard(x, y) || IsBlackFigure(b.Fields[MakeSquare(x, y)])) continue;
        const bool boxed = IsBlackRookBoxedIn(b, file, rank, reached, excluded, listB, listC);
        // Both tests are asked every time: the second adds the fields it reaches to the list even where the
        // first already holds the rook, and the trap record reads them.
        const bool confined = IsBlackRookConfinedToOneLine(b, file, rank, reached, excluded);
        if (!boxed && !confined) return 0;
        if (!boxed) result = 2;
    }
    return result;
}
