/*
 * Reads small measures from the squares around either king and leaves the given position
 * unchanged. The two distance measures copy the board, lift the black king and run the same
 * depth-first walk, whose memo tables live for one call; they differ in how the walk starts and in
 * whether its second step may enter a white figure's square. The other measures scan nearby
 * squares directly and ask the board who attacks them. The pawn test also compares with the parent
 * board, which must hold the position before the reply.
 */
#include "search/shortsearches/KingZoneMeasures.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/boardfacts/BlackKingFreeFields.h"
#include "search/shortsearches/MateInTwo.h"

namespace {

// Both markers are negative, so a test for >= 0 recognises a finished distance. Unreachable
// exceeds the length of any path without a repeated square and still fits an i8, even after one
// step is added.
constexpr i8 NotComputed = -1;
constexpr i8 OnPath = -2;
constexpr i8 Unreachable = 64;

bool IsCentral(int square)
{
    const int f = SquareFile(square), r = SquareRank(square);
    return f >= 2 && f <= 5 && r >= 2 && r <= 5;
}

// One call's memo tables: the depth-first walk stores the first result found per square, which
// keeps the walk to at most 64 expansions.
struct TCentreWalk {
    const TChessboard& B;
    bool WhiteFigureAtSecondStep;
    i8 Attacked[64];
    i8 Distance[64];

    TCentreWalk(const TChessboard& board, bool whiteFigureAtSecondStep)
        : B(board), WhiteFigureAtSecondStep(whiteFigureAtSecondStep)
    {
        std::memset(Attacked, NotComputed, sizeof Attacked);
        std::memset(Distance, NotComputed, sizeof Distance);
    }

    // The answer refers to the copy with the black king lifted, so a line that the king used to
    // block also covers the squares behind him.
    bool IsAttacked(int square)
    {
        if (Attacked[square] == NotComputed)
            Attacked[square] = IsFieldAttackedByWhite(B, SquareFile(square), SquareRank(square)) ? 1 : 0;
        return Attacked[square] != 0;
    }

    // Refuses only squares on the current path, which prevents cycles. A finished square may be
    // entered again, and Step then answers it from the table.
    bool MayEnter(int square, bool allowWhite) const
    {
        if (Distance[square] == OnPath) return false;
        const u8 code = B.Fields[square];
        return code == EMPTY || (allowWhite && IsWhiteFigure(code));
    }

    // Neighbours in the fixed order (file offset outer, rank offset inner); the walk goes on with
    // step number nextStep.
    int ExpandNeighbours(int square, int nextStep, bool allowWhite)
    {
        // A dead end returns 64 and becomes 65 here, which is not below best, so a square with
        // only dead ends stays at exactly 64.
        int best = Unreachable;
        const int f = SquareFile(square), r = SquareRank(square);
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                if ((df == 0 && dr == 0) || !IsOnBoard(f + df, r + dr)) continue;
                const int n = MakeSquare(f + df, r + dr);
                if (!MayEnter(n, allowWhite)) continue;
                const int d = 1 + (WhiteFigureAtSecondStep ? GetBlackKingDistanceToCentreFrom(n, nextStep)
                                                           : GetBlackKingDistanceToCentreVariantFrom(n, nextStep));
                if (d < best) best = d;
            }
        return best;
    }

    // The recursive step of the first form: the king's second step may pass a white figure's square.
    int GetBlackKingDistanceToCentreFrom(int square, int step) { return Step(square, step); }
    // The recursive step of the second form: empty squares only, from the king's own square at step 0.
    int GetBlackKingDistanceToCentreVariantFrom(int square, int step) { return Step(square, step); }

    int Step(int square, int step)
    {
        if (Distance[square] >= 0) return Distance[square];
        const bool attacked = IsAttacked(square);
        // Step 0 is exempt because it is the king's own square, which may be in check. The refusal
        // is not stored in Distance; the attack table makes repeating it cheap.
        if (step >= 1 && attacked) return Unreachable;
        // The goal must be empty: a white figure on a central square can be passed at the second
        // step but does not count as arrival, and the walk goes on from there.
        if (IsCentral(square) && B.Fields[square] == EMPTY) return 0;
        Distance[square] = OnPath;
        // The flag concerns the squares entered next: expanding a step 1 square opens white
        // figures' squares for step 2. Their protection is tested when Step is entered for them.
        const int best = ExpandNeighbours(square, step + 1, WhiteFigureAtSecondStep && step == 1);
        Distance[square] = (i8)(best > Unreachable ? Unreachable : best);
        return best;
    }
};

// Six stands for every longer way and for none at all, so callers cannot tell these apart.
int Capped(int d) { return d < 6 ? d : 6; }

} // namespace

u8 GetBlackKingDistanceToCentre(const TChessboard& board)
{
    TChessboard b = board;
    const int k = b.BlackKingSquare();
    if (IsCentral(k)) return 0;
    b.Fields[k] = EMPTY;
    TCentreWalk walk(b, true);
    // The walk starts at the neighbours, so the king's square has to be closed by hand. With open,
    // unattacked squares a king on g8 gets 2: f7 costs one step and central e6 another.
    walk.Distance[k] = OnPath;
    return (u8)Capped(walk.ExpandNeighbours(k, 1, false));
}

u8 GetBlackKingDistanceToCentreVariant(const TChessboard& board)
{
    TChessboard b = board;
    const int k = b.BlackKingSquare();
    // Lifting the king also makes his own square empty, so a king already in the block gets 0 at
    // step 0.
    b.Fields[k] = EMPTY;
    TCentreWalk walk(b, false);
    return (u8)Capped(walk.GetBlackKingDistanceToCentreVariantFrom(k, 0));
}

u8 CountWhiteKingFreeFields(const TChessboard& b)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int king = MakeSquare(kf, kr);
    u8 n = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int x = kf + df, y = kr + dr;
            if ((df == 0 && dr == 0) || !IsOnBoard(x, y) || IsWhiteFigure(b.Fields[MakeSquare(x, y)])) continue;
            // The king is left out of the attack test: with a black rook on e8 and the king on e4,
            // e3 is still covered and must not count. A square holding a black figure counts if
            // Black does not protect it.
            if (!b.IsFieldAttackedByBlackWithoutFigure(x, y, king)) ++n;
        }
    return n;
}

bool HasBlackPawnLostProtectionNearBlackKing(const TChessboard& b)
{
    if (!b.Parent) return false;
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    for (int f = kf - 3; f <= kf + 3; ++f)
        for (int r = kr - 3; r <= kr + 3; ++r) {
            if (!IsOnBoard(f, r) || b.Fields[MakeSquare(f, r)] != BPAWN) continue;
            // The parent is asked about the square, not about the pawn, so a pawn that has just
            // arrived is judged by whether Black covered its new square before.
            if (!b.IsFieldAttackedByBlack(f, r) && b.Parent->IsFieldAttackedByBlack(f, r)) return true;
        }
    return false;
}

u16 CountBlackKingNeighbourSquaresOfWhiteFigures(const TChessboard& b)
{
    static constexpr int Order[8][2] = {{-1, -1}, {-1, 0}, {-1, 1}, {0, 1}, {1, 1}, {1, 0}, {1, -1}, {0, -1}};
    u8 squares[8];
    int n = 0;
    for (const auto& o : Order) {
        const int x = b.BlackKingFile + o[0], y = b.BlackKingRank + o[1];
        if (!IsOnBoard(x, y)) continue;
        const u8 code = b.Fields[MakeSquare(x, y)];
        if (IsWhiteFigure(code) && code != WKING && code != WPAWN) squares[n++] = (u8)MakeSquare(x, y);
    }
    if (n < 2) return (u16)n;
    u8 protectors[8][32];
    u8 protectorCount[8];
    bool loose[8] = {};
    int looseCount = 0;
    for (int i = 0; i < n; ++i) {
        protectorCount[i] = b.ListWhiteFiguresAttackingFieldWithoutBatteries(SquareFile(squares[i]), SquareRank(squares[i]), protectors[i]);
        if (protectorCount[i] == 0) {
            loose[i] = true;
            ++looseCount;
        }
    }
    bool added = true;
    // Looseness spreads from figures without any protector, so two figures that protect only each
    // other stay firm. Each further pass needs a newly loose figure, which bounds the loop. If A
    // is unprotected, B is held only by A and C only by B, all three become loose and the result
    // is 3 + 256 * 3 = 771.
    while (added && looseCount >= 1 && looseCount < n) {
        added = false;
        for (int i = 0; i < n; ++i) {
            // A figure with two or more protectors is never marked, even if all of them are loose.
            if (loose[i] || protectorCount[i] != 1) continue;
            for (int j = 0; j < n; ++j)
                if (loose[j] && protectors[i][0] == squares[j]) {
                    loose[i] = true;
                    ++looseCount;
                    added = true;
                    break;
                }
        }
    }
    return (u16)(n + 256 * looseCount);
}
