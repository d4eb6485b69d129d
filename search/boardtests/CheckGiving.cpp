// The White and Black members are one template over the side that gives check, written in Black's
// terms: ranks are "relative" (Black's own: 7 is its back rank, its pawns move towards 0), mirrored
// for White.
#include "search/boardtests/CheckGiving.h"

#include "core/AttacksGeometry.h"
#include "core/AttacksInternal.h"
#include "core/BoardQueries.h"
#include "core/PlyStack.h"
#include "search/boardfacts/FreeMoveTest.h"
#include "search/boardtests/OffLineMoves.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardfacts/Attackers.h"

namespace {

template <bool W>
struct TSide {
    const TChessboard& B;

    static int Abs(int relRank) { return W ? 7 - relRank : relRank; }
    int At(int file, int relRank) const { return MakeSquare(file, Abs(relRank)); }
    static bool Own(u8 code) { return W ? IsWhiteFigure(code) : IsBlackFigure(code); }
    static bool Enemy(u8 code) { return W ? IsBlackFigure(code) : IsWhiteFigure(code); }
    static u8 Code(u8 type) { return (u8)((W ? FC_WHITE : FC_BLACK) | type); }
    static u8 EnemyCode(u8 type) { return (u8)((W ? FC_BLACK : FC_WHITE) | type); }
    static bool OwnStraight(u8 code) { return W ? IsWhiteLineSlider(code) : IsBlackLineSlider(code); }
    static bool OwnDiagonal(u8 code) { return W ? IsWhiteDiagonalSlider(code) : IsBlackDiagonalSlider(code); }

    int KingFile() const { return W ? B.BlackKingFile : B.WhiteKingFile; }        // the king to be checked
    int KingRank() const { return W ? B.BlackKingRank : B.WhiteKingRank; }
    int KingRel() const { return W ? 7 - KingRank() : KingRank(); }
    int King() const { return MakeSquare(KingFile(), KingRank()); }
    int OwnKing() const { return W ? B.WhiteKingSquare() : B.BlackKingSquare(); }
    i8 OwnChecker() const { return W ? B.WhiteKingChecker : B.BlackKingChecker; }
    u8 At(int sq) const { return B.Fields[sq]; }
    bool Free(int from, int to) const { return PassesFreeMoveTest<W>(B, from, to); }
    bool IsRel(int sq, int relRank) const { return SquareRank(sq) == Abs(relRank); }

    // `sq` sees the checked king: on one of its lines with every square between empty (`vacated` empty too).
    bool Sees(int sq, int vacated = -1) const
    {
        return IsLineBetweenEmpty(B.Fields, SquareFile(sq), SquareRank(sq), KingFile(), KingRank(), vacated);
    }
    bool SeesAlong(int sq, bool diagonal) const
    {
        const int df = AbsInt(SquareFile(sq) - KingFile()), dr = AbsInt(SquareRank(sq) - KingRank());
        const bool isDiagonal = df == dr;
        return (diagonal ? isDiagonal : (df == 0 || dr == 0)) && Sees(sq);
    }
    bool PawnAttacksKing(int sq) const
    {
        return AbsInt(SquareFile(sq) - KingFile()) == 1 && SquareRank(sq) + (W ? 1 : -1) == KingRank();
    }

    // First figure met walking from `sq` (exclusive) by (df, dr); EMPTY at the edge.
    u8 FirstAlong(int sq, int df, int dr) const
    {
        for (int x = SquareFile(sq) + df, y = SquareRank(sq) + dr; IsOnBoard(x, y); x += df, y += dr)
            if (At(MakeSquare(x, y)) != EMPTY) return At(MakeSquare(x, y));
        return EMPTY;
    }

    // The figure on `sq` stands on an open line to the checked king with an own slider behind it.
    bool MasksOwnSlider(int sq, int& df, int& dr) const
    {
        if (!Sees(sq)) return false;
        df = Sign(SquareFile(sq) - KingFile()), dr = Sign(SquareRank(sq) - KingRank());
        const u8 beyond = FirstAlong(sq, df, dr);
        return (df == 0 || dr == 0) ? OwnStraight(beyond) : OwnDiagonal(beyond);
    }

    // --- services of the out-of-check and discovered-check steps ---

    // The own figure on `sq` has a move off the line (dx, dy).
    bool CanMoveOffLine(int sq, int dx, int dy) const
    {
        return W ? CanWhiteFigureMoveOffLine(B, SquareFile(sq), SquareRank(sq), dx, dy)
                 : CanBlackFigureMoveOffLine(B, SquareFile(sq), SquareRank(sq), dx, dy);
    }

    u8 ListAttackersLegal(int sq, u8* list) const
    {
        return W ? ListWhiteFiguresAttackingFieldLegal(B, SquareFile(sq), SquareRank(sq), list)
                 : ListBlackFiguresAttackingFieldLegal(B, SquareFile(sq), SquareRank(sq), list);
    }

    // Own figures other than the king that can step onto the empty `sq` (interpositions).
    int ListMovingTo(int sq, int* out) const
    {
        u8 pairs[32];
        const int f = SquareFile(sq), r = SquareRank(sq);
        const u8 n = W ? ListWhiteFiguresThatCanMoveToField(B, f, r, pairs) : ListBlackFiguresThatCanMoveToField(B, f, r, pairs);
        for (int i = 0; i < n; ++i) out[i] = MakeSquare(pairs[2 * i], pairs[2 * i + 1]);
        return n;
    }

    // The capture (or step) of the figure from `from` onto `to` checks: directly from `to` by its
    // type, or by uncovering an own slider behind `from`. The direct line from `to` to the king is
    // walked on the board as it stands, so the mover's own square still blocks it, as in the queen's
    // test. On a legal board this never decides: a mover standing on that line with a free path would
    // be checking the king already.
    bool MoveToChecks(int from, int to) const
    {
        const u8 code = At(from);
        const int df = AbsInt(SquareFile(to) - KingFile()), dr = AbsInt(SquareRank(to) - KingRank());
        switch (FigureType(code)) {
        case FT_PAWN: if (PawnAttacksKing(to)) return true; break;
        case FT_KNIGHT: if (df * dr == 2) return true; break;
        case FT_BISHOP: if (SeesAlong(to, true)) return true; break;
        case FT_ROOK: if (SeesAlong(to, false)) return true; break;
        case FT_QUEEN: if (Sees(to)) return true; break;
        default: break;
        }
        int sx, sy;
        if (MasksOwnSlider(from, sx, sy)) {
            // Leaving the square uncovers the slider unless the move stays on that line: a move along the
            // line (a pawn pushed on the file towards the king) uncovers nothing, and counting it would
            // report a check that is not there.
            const int tx = Sign(SquareFile(to) - KingFile()), ty = Sign(SquareRank(to) - KingRank());
            const bool stays = AreOnOneLine(SquareFile(to), SquareRank(to), KingFile(), KingRank()) && tx == sx && ty == sy;
            if (!stays) return true;
        }
        return false;
    }

    // --- the steps of the member ---

    bool PawnChecks() const
    {
        if (KingRel() > 4) return false;
        for (int s : {-1, 1}) {
            const int tf = KingFile() + s, trel = KingRel() + 1;
            if (tf < 0 || tf > 7) continue;
            const int t = At(tf, trel);
            if (Own(At(t))) continue;
            if (Enemy(At(t))) {
                for (int c : {-1, 1})
                    if (tf + c >= 0 && tf + c <= 7 && At(At(tf + c, trel + 1)) == Code(FT_PAWN) && Free(At(tf + c, trel + 1), t)) return true;
                continue;
            }
            const int above = At(tf, trel + 1);
            if (At(above) == Code(FT_PAWN) && Free(above, t)) return true;
            if (At(above) == EMPTY && KingRel() == 3 && At(At(tf, 6)) == Code(FT_PAWN) && Free(At(tf, 6), t)) return true;
        }
        return false;
    }

    // The enemy pawn that has just double-stepped to `to` (a board with a parent only: on a board without
    // one the last move is not a move of this line, and a capture en passant the position does not allow
    // would count as a way out of check or a check).
    bool IsFreshDoubleStep(int to) const
    {
        if (!B.Parent || B.LastMove.To != to || At(to) != EnemyCode(FT_PAWN)) return false;
        return B.LastMove.From == (W ? to + 16 : to - 16);
    }

    bool PinnedWithoutFigure(int from, int to, int lifted) const
    {
        return W ? IsPinnedToWhiteKingWithoutFigure(B, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to), lifted) != 0
                 : IsPinnedToBlackKingWithoutFigure(B, SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to), lifted) != 0;
    }

    bool EnPassantDirectCheck() const
    {
        if (KingRel() != 1) return false;
        const int to = B.LastMove.To;
        if (!IsRel(to, 3) || !IsFreshDoubleStep(to) || AbsInt(SquareFile(to) - KingFile()) != 1) return false;
        const int landing = At(SquareFile(to), 2);
        for (int s : {-1, 1}) {
            const int x = SquareFile(to) + s;
            if (x < 0 || x > 7 || At(At(x, 3)) != Code(FT_PAWN)) continue;
            if (!PinnedWithoutFigure(At(x, 3), landing, to)) return true;
        }
        return false;
    }

    // An own rook or queen (bishop or queen) is the first figure on the ray from `sq` by (df, dr), `sq` excluded.
    static bool OwnStraightAlong(const TChessboard& b, int sq, int df, int dr)
    {
        return W ? IsWhiteRookOrQueenAlongRay(b, SquareFile(sq), SquareRank(sq), df, dr)
                 : IsBlackRookOrQueenAlongRay(b, SquareFile(sq), SquareRank(sq), df, dr);
    }
    static bool OwnDiagonalAlong(const TChessboard& b, int sq, int df, int dr)
    {
        return W ? IsWhiteBishopOrQueenAlongRay(b, SquareFile(sq), SquareRank(sq), df, dr)
                 : IsBlackBishopOrQueenAlongRay(b, SquareFile(sq), SquareRank(sq), df, dr);
    }

    // The en passant capture by the own pawn on `pawn` of the enemy pawn that has just double-stepped beside
    // it opens a line from an own slider to the checked king. The line through the capturing pawn's square is
    // followed by where the king stands (its rank, a diagonal, its file: one of the three); the diagonal
    // through the taken pawn's square is tried after that, by the first figure beyond that square alone, the
    // squares between it and the king not looked at. That last test is a quick one: it can say "check" for a
    // capture that gives none (a figure between the king and the taken pawn), never "no check" for one that
    // gives check. The walks read the board as it stands: no capture is made, not even on a copy.
    bool DiscoversByEnPassant(int pawn) const
    {
        const int taken = B.LastMove.To;
        const int landing = At(SquareFile(taken), 2);
        const int kf = KingFile(), kr = KingRank();
        const int pf = SquareFile(pawn), pr = SquareRank(pawn), tf = SquareFile(taken);
        if (kr == pr) {
            // On the pawns' rank both pawns leave it: the line is open past the farther one.
            if (IsLineBetweenEmpty(B.Fields, kf, kr, pf, pr, taken)) {
                const int farther = AbsInt(pf - kf) > AbsInt(tf - kf) ? pawn : taken;
                if (OwnStraightAlong(B, farther, Sign(pf - kf), 0)) return true;
            }
        } else if (AbsInt(pf - kf) == AbsInt(pr - kr)) {
            // The capturing pawn counts as standing on its landing square for the walk between the king and its
            // square, where it may land; the figure beyond is looked for on the board as it stands, so a landing
            // square beyond the pawn does not close the line: another answer that can only say "check" too often.
            const bool landsBetween = IsFieldBetweenFields(landing, King(), pawn);
            if (!landsBetween && IsLineBetweenEmpty(B.Fields, kf, kr, pf, pr) && OwnDiagonalAlong(B, pawn, Sign(pf - kf), Sign(pr - kr)))
                return true;
        } else if (pf == kf) {
            if (IsLineBetweenEmpty(B.Fields, kf, kr, pf, pr) && OwnStraightAlong(B, pawn, 0, Sign(pr - kr))) return true;
        }
        const int tr = SquareRank(taken);
        return tf != kf && AbsInt(tf - kf) == AbsInt(tr - kr) && OwnDiagonalAlong(B, taken, Sign(tf - kf), Sign(tr - kr));
    }

    bool EnPassantDiscoveredCheck(int pawn) const
    {
        const int to = B.LastMove.To;
        if (!IsRel(pawn, 3) || !IsFreshDoubleStep(to) || AbsInt(to - pawn) != 1 || SquareRank(to) != SquareRank(pawn)) return false;
        const bool discovers = W ? DoesWhiteEnPassantDiscoverCheck(B, SquareFile(pawn), SquareRank(pawn))
                                 : DoesBlackEnPassantDiscoverCheck(B, SquareFile(pawn), SquareRank(pawn));
        return discovers && !PinnedWithoutFigure(pawn, At(SquareFile(to), 2), to);
    }

    bool PromotionChecks(int sq) const
    {
        const int f = SquareFile(sq);
        for (int s : {0, -1, 1}) {
            if (f + s < 0 || f + s > 7) continue;
            const int t = At(f + s, 0);
            if (s == 0 ? At(t) != EMPTY : !Enemy(At(t)) || FigureType(At(t)) == FT_KING) continue;
            if (Sees(t, sq) && Free(sq, t)) return true;
            if ((KingRel() == 1 || KingRel() == 2) && KingRel() * AbsInt(SquareFile(t) - KingFile()) == 2 && Free(sq, t)) return true;
        }
        return false;
    }

    bool BishopChecks(int sq) const
    {
        const int f = SquareFile(sq), r = SquareRank(sq), kf = KingFile(), kr = KingRank();
        if (AbsInt(f - kf) == AbsInt(r - kr)) {
            int between = -1, count = 0;
            for (int x = f + Sign(kf - f), y = r + Sign(kr - r); x != kf; x += Sign(kf - f), y += Sign(kr - r))
                if (At(MakeSquare(x, y)) != EMPTY) between = MakeSquare(x, y), ++count;
            return count == 1 && Enemy(At(between)) && Free(sq, between);
        }
        if ((AbsInt(f - kf) - AbsInt(r - kr)) % 2 != 0) return false;
        const int meets[2][2] = {{((f - r) + (kf + kr)) / 2, ((kf + kr) - (f - r)) / 2}, {((f + r) + (kf - kr)) / 2, ((f + r) - (kf - kr)) / 2}};
        for (const auto& m : meets) {
            if (!IsOnBoard(m[0], m[1])) continue;
            const int s = MakeSquare(m[0], m[1]);
            if (s == sq || s == King() || Own(At(s))) continue;
            if (IsLineBetweenEmpty(B.Fields, f, r, m[0], m[1]) && Sees(s) && Free(sq, s)) return true;
        }
        return false;
    }

    bool RookChecks(int sq) const
    {
        const int f = SquareFile(sq), r = SquareRank(sq), kf = KingFile(), kr = KingRank();
        if (f == kf || r == kr) {
            int between = -1, count = 0;
            for (int x = f + Sign(kf - f), y = r + Sign(kr - r); x != kf || y != kr; x += Sign(kf - f), y += Sign(kr - r))
                if (At(MakeSquare(x, y)) != EMPTY) between = MakeSquare(x, y), ++count;
            return count == 1 && Enemy(At(between)) && Free(sq, between);
        }
        for (int c : {MakeSquare(f, kr), MakeSquare(kf, r)}) {
            if (Own(At(c))) continue;
            if (IsLineBetweenEmpty(B.Fields, f, r, SquareFile(c), SquareRank(c)) && Sees(c) && Free(sq, c)) return true;
        }
        return false;
    }

    bool QueenChecks(int sq) const
    {
        for (int d = 0; d < 9; ++d) {
            const int sx = d % 3 - 1, sy = d / 3 - 1;
            if (d == 4) continue;
            for (int x = SquareFile(sq) + sx, y = SquareRank(sq) + sy; IsOnBoard(x, y); x += sx, y += sy) {
                const int t = MakeSquare(x, y);
                if (Own(At(t))) break;
                if (t != King() && Sees(t) && Free(sq, t)) return true;
                if (At(t) != EMPTY) break;
            }
        }
        return false;
    }

    bool KnightChecks(int sq) const
    {
        const int k = King();
        for (int i = 0; i < KnightJumps.Count[k]; ++i) {
            const int t = k + KnightJumps.Offsets[k][i];
            const int df = AbsInt(SquareFile(t) - SquareFile(sq)), dr = AbsInt(SquareRank(t) - SquareRank(sq));
            if (df * dr == 2) return true;
        }
        return false;
    }

    bool CastlingChecks() const
    {
        const int e = At(4, 7);
        if (At(e) != Code(FT_KING)) return false;
        auto usable = [&](bool kingSide) {
            if (!(W ? B.HasWhiteCastlingRight(kingSide) : B.HasBlackCastlingRight(kingSide))) return false;
            const int files[3] = {kingSide ? 5 : 1, kingSide ? 6 : 2, kingSide ? -1 : 3};
            for (int x : files)
                if (x >= 0 && At(At(x, 7)) != EMPTY) return false;
            const int safe[2] = {kingSide ? 5 : 2, kingSide ? 6 : 3};
            for (int x : safe) {
                const int y = Abs(7);
                if (W ? B.IsFieldAttackedByBlack(x, y) : IsFieldAttackedByWhite(B, x, y)) return false;
            }
            return true;
        };
        if (KingRel() == 7 && Sees(e)) return usable(true) || usable(false);
        if (KingFile() == 3 && Sees(At(3, 7))) return usable(false);
        if (KingFile() == 5 && Sees(At(5, 7))) return usable(true);
        return false;
    }

    bool GiveCheck() const
    {
        if (OwnChecker() >= 0) return W ? CanWhiteGiveCheckOutOfCheck(B) : CanBlackGiveCheckOutOfCheck(B);
        if (PawnChecks() || EnPassantDirectCheck()) return true;
        for (int sq = 0; sq < 64; ++sq) {
            const u8 code = At(sq);
            if (!Own(code)) continue;
            switch (FigureType(code)) {
            case FT_PAWN: if (IsRel(sq, 1) && PromotionChecks(sq)) return true; break;
            case FT_BISHOP: if (BishopChecks(sq)) return true; break;
            case FT_ROOK: if (RookChecks(sq)) return true; break;
            case FT_QUEEN: if (W ? CanWhiteQueenGiveCheck(B, sq) : CanBlackQueenGiveCheck(B, sq)) return true; break;
            case FT_KNIGHT: if (KnightChecks(sq)) return true; break;
            default: break;
            }
            // The discovered check decides only when the figure can leave the line: one that cannot does not
            // end the scan, since a figure further on may still check, and ending it would report a position
            // with a check as one without.
            int dx, dy;
            if (FigureType(code) != FT_QUEEN && MasksOwnSlider(sq, dx, dy) && CanMoveOffLine(sq, dx, dy)) return true;
            if (FigureType(code) == FT_KING && CastlingChecks()) return true;
            if (code == Code(FT_PAWN) && EnPassantDiscoveredCheck(sq)) return true;
        }
        return false;
    }

    bool GiveCheckOutOfCheck() const
    {
        const int c = OwnChecker();
        if (c >= 0 && c < 64) {
            u8 list[16];
            const u8 n = ListAttackersLegal(c, list);
            for (int i = 0; i < n && i < 16; ++i)
                if (MoveToChecks(list[i] & 63, c)) return true;
            if (B.LastMove.To == c && IsRel(c, 3) && IsFreshDoubleStep(c)) {
                const int landing = At(SquareFile(c), 2);
                for (int s : {-1, 1}) {
                    const int x = SquareFile(c) + s;
                    if (x < 0 || x > 7 || At(At(x, 3)) != Code(FT_PAWN) || PinnedWithoutFigure(At(x, 3), landing, c)) continue;
                    if ((KingRel() == 1 && AbsInt(KingFile() - SquareFile(c)) == 1) || DiscoversByEnPassant(At(x, 3))) return true;
                }
            }
            if (FigureType(At(c)) & (FT_BISHOP | FT_ROOK)) {
                const int k = OwnKing();
                const int sx = Sign(SquareFile(c) - SquareFile(k)), sy = Sign(SquareRank(c) - SquareRank(k));
                for (int x = SquareFile(k) + sx, y = SquareRank(k) + sy; MakeSquare(x, y) != c; x += sx, y += sy) {
                    int movers[32];
                    const int m = ListMovingTo(MakeSquare(x, y), movers);
                    for (int i = 0; i < m; ++i)
                        if (MoveToChecks(movers[i], MakeSquare(x, y))) return true;
                }
            }
        }
        int dx, dy;
        return MasksOwnSlider(OwnKing(), dx, dy) && CanMoveOffLine(OwnKing(), dx, dy);
    }
};

} // namespace

bool CanBlackGiveCheck(const TChessboard& b) { return TSide<false>{b}.GiveCheck(); }
bool CanWhiteGiveCheck(const TChessboard& b) { return TSide<true>{b}.GiveCheck(); }
bool CanBlackGiveCheckOutOfCheck(const TChessboard& b) { return TSide<false>{b}.GiveCheckOutOfCheck(); }
bool CanWhiteGiveCheckOutOfCheck(const TChessboard& b) { return TSide<true>{b}.GiveCheckOutOfCheck(); }
bool CanBlackQueenGiveCheck(const TChessboard& b, int field) { return TSide<false>{b}.QueenChecks(field); }
bool CanWhiteQueenGiveCheck(const TChessboard& b, int field) { return TSide<true>{b}.QueenChecks(field); }

bool DoesBlackEnPassantDiscoverCheck(const TChessboard& b, int file, int rank)
{
    return TSide<false>{b}.DiscoversByEnPassant(MakeSquare(file, rank));
}

bool DoesWhiteEnPassantDiscoverCheck(const TChessboard& b, int file, int rank)
{
    return TSide<true>{b}.DiscoversByEnPassant(MakeSquare(file, rank));
}

bool CanWhitePawnGiveCheck(const TChessboard& b) { return TSide<true>{b}.PawnChecks(); }

bool CanWhiteGiveDiscoveredCheck(const TChessboard& b)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    auto masks = [&](int sq, u8 code) {
        const int f = SquareFile(sq), r = SquareRank(sq);
        if (code == WBISHOP && f != kf && r != kr) return false;
        if (code == WROOK && AbsInt(f - kf) != AbsInt(r - kr)) return false;
        return IsFieldBetweenBlackKingAndWhiteSlider(b, sq);
    };
    if (b.FigureFieldsValid) {
        for (int i = 0; i < b.WhiteKnights && i < 2; ++i)
            if (b.WhiteKnightFields[i] >= 0 && masks(b.WhiteKnightFields[i], WKNIGHT)) return true;
        for (int i = 0; i < b.WhiteBishops && i < 2; ++i)
            if (b.WhiteBishopFields[i] >= 0 && masks(b.WhiteBishopFields[i], WBISHOP)) return true;
        for (int i = 0; i < b.WhiteRooks && i < 2; ++i)
            if (b.WhiteRookFields[i] >= 0 && masks(b.WhiteRookFields[i], WROOK)) return true;
        return false;
    }
    for (u8 code : {WKNIGHT, WBISHOP, WROOK})
        for (int sq = 0; sq < 64; ++sq)
            if (b.Fields[sq] == code && masks(sq, code)) return true;
    return false;
}
