// Mate in one for White: only checking moves are built, from the geometry of each white figure
// and the black king, and tried until one mates.
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"
#include "core/MakeMoveCommon.h"
#include "core/MoveWriter.h"
#include "core/PlyStack.h"

using namespace MakeMoveCommon;

namespace {

bool IsBlackPawnCode(u8 code) { return IsBlackFigure(code) && FigureType(code) == FT_PAWN; }

// The white figure on `from` shares a line with its king and the move leaves that line while the
// figure is pinned. Edge squares the king does not share cannot be pinned.
bool IsMoveOffPinLine(const TChessboard& b, int from, int to)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int ff = SquareFile(from), fr = SquareRank(from);
    if (!AreOnOneLine(ff, fr, kf, kr) || (ff == kf && fr == kr)) return false;
    if (IsEdgeSquare(ff, fr)) {
        const bool sharesFile = (ff == 0 || ff == 7) && kf == ff;
        const bool sharesRank = (fr == 0 || fr == 7) && kr == fr;
        if (!sharesFile && !sharesRank) return false;
    }
    const int tf = SquareFile(to), tr = SquareRank(to);
    if ((ff - tf) * (fr - kr) == (fr - tr) * (ff - kf)) return false;
    return b.IsPinnedToWhiteKing(ff, fr);
}

// The tracked pair of a figure kind, for the in-place testers.
i8* TrackedPair(TChessboard& b, u8 code)
{
    switch (code) {
    case WROOK: return b.WhiteRookFields;
    case WBISHOP: return b.WhiteBishopFields;
    case WKNIGHT: return b.WhiteKnightFields;
    default: return nullptr;
    }
}

} // namespace

// The full-make test: the move on a copy in the child slot, then check and parry.
bool TChessboard::DoesWhitePromotionMate(int from, int to, u8 promotionType)
{
    TChessboard local;
    TChessboard* child = PlyStack ? PlyStack->ChildSlot(PliesLeft) : &local;
    if (child == this) child = &local;
    *child = *this;
    child->Parent = this;
    TMove move{(u8)from, (u8)to, promotionType, 0};
    if (!child->MakeWhiteMoveChecked(&move)) return false;
    if (child->BlackKingChecker < 0) return false;
    return !child->CanBlackParryCheck();
}

bool TChessboard::DoesWhiteMoveMate(int from, int to) { return DoesWhitePromotionMate(from, to, 0); }

bool TChessboard::DoesWhiteFileRankMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return DoesWhitePromotionMate(MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank), 0);
}

bool TChessboard::DoesWhiteMoveFromE1Mate(int to) { return DoesWhitePromotionMate(4, to, 0); }

namespace {

// In place: the caller has established that the figure on the target attacks the black king.
bool InPlaceMateTest(TChessboard& b, int from, int to)
{
    if (b.Fields[to] != EMPTY) return b.DoesWhitePromotionMate(from, to, 0);
    if (IsMoveOffPinLine(b, from, to)) return false;
    const u8 code = b.Fields[from];
    i8* pair = TrackedPair(b, code);
    i8 saved[2] = {0, 0};
    if (pair) saved[0] = pair[0], saved[1] = pair[1];
    b.Fields[to] = code;
    b.Fields[from] = EMPTY;
    if (pair) {
        if (pair[0] == from) pair[0] = (i8)to;
        else pair[1] = (i8)to;
    }
    b.BlackKingChecker = (i8)to;
    // A discovered check along a line the moved figure does not cover makes it a double check.
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int ff = SquareFile(from), fr = SquareRank(from);
    if (AreOnOneLine(ff, fr, kf, kr)) {
        const bool straight = ff == kf || fr == kr;
        const bool covered = code == WROOK ? straight : (code == WBISHOP ? !straight : false);
        if (!covered) {
            const u8 first = FirstFigureFrom(b, kf, kr, Sign(ff - kf), Sign(fr - kr));
            if (straight ? IsWhiteLineSlider(first) : IsWhiteDiagonalSlider(first)) b.BlackKingChecker = (i8)DoubleCheck;
        }
    }
    const bool parried = b.CanBlackParryCheck();
    b.BlackKingChecker = -1;
    b.Fields[from] = code;
    b.Fields[to] = EMPTY;
    if (pair) pair[0] = saved[0], pair[1] = saved[1];
    return !parried;
}

} // namespace

bool TChessboard::DoesWhiteRookMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return InPlaceMateTest(*this, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank));
}

bool TChessboard::DoesWhiteBishopMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return InPlaceMateTest(*this, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank));
}

bool TChessboard::DoesWhiteKnightMoveMate(int fromFile, int fromRank, int toFile, int toRank)
{
    return InPlaceMateTest(*this, MakeSquare(fromFile, fromRank), MakeSquare(toFile, toRank));
}

namespace {

// The candidates of one position, tried in square order until one mates.
class TMateInOneSearch {
public:
    TMateInOneSearch(TChessboard& b, TMove* found)
        : B(b), Found(found), Kf(b.BlackKingFile), Kr(b.BlackKingRank)
    {
    }

    bool Run(bool directChecks);

private:
    TChessboard& B;
    TMove* Found;  // the mating move goes here when set
    int Kf, Kr;

    bool Hit(int from, int to, u8 promotion)
    {
        if (Found) *Found = TMove{(u8)from, (u8)to, promotion, 0};
        return true;
    }
    bool HitRecord(const TMove& move)
    {
        if (Found) *Found = move;
        return true;
    }
    // The candidate testers of the core, recording the move when it mates.
    bool Mates(int from, int to, u8 promotion = 0)
    {
        return B.DoesWhitePromotionMate(from, to, promotion) && Hit(from, to, promotion);
    }
    // The in-place testers trust the caller that the figure on `to` attacks the black king.
    template <bool (TChessboard::*Tester)(int, int, int, int)>
    bool MatesInPlace(int from, int to)
    {
        return (B.*Tester)(SquareFile(from), SquareRank(from), SquareFile(to), SquareRank(to)) && Hit(from, to, 0);
    }
    bool KnightMates(int from, int to) { return MatesInPlace<&TChessboard::DoesWhiteKnightMoveMate>(from, to); }
    bool BishopMates(int from, int to) { return MatesInPlace<&TChessboard::DoesWhiteBishopMoveMate>(from, to); }
    bool RookMates(int from, int to) { return MatesInPlace<&TChessboard::DoesWhiteRookMoveMate>(from, to); }
    bool MatesByFileRank(int f, int r, int tf, int tr)
    {
        return B.DoesWhiteFileRankMoveMate(f, r, tf, tr) && Hit(MakeSquare(f, r), MakeSquare(tf, tr), 0);
    }
    bool MatesByMove(int from, int to) { return B.DoesWhiteMoveMate(from, to) && Hit(from, to, 0); }
    bool MatesByCastling(int to) { return B.DoesWhiteMoveFromE1Mate(to) && Hit(4, to, 0); }

    u8 At(int f, int r) const { return B.Fields[MakeSquare(f, r)]; }
    bool PathToKingEmpty(int f, int r, int vacated = -1) const;
    bool LastMoveWasBlackDoubleStep(int square) const
    {
        return B.Parent && B.LastMove.To == square && B.LastMove.From == square + 16 && IsBlackPawnCode(B.Fields[square]);
    }

    bool Castlings();
    bool PawnChecks(int f, int r);
    bool PromotionChecks(int from, int to);
    bool KnightChecks(int f, int r);
    bool BishopChecks(int f, int r);
    bool RookChecks(int f, int r);
    bool QueenChecks(int f, int r);
    bool DiscoveredChecks(int f, int r);
};

bool TMateInOneSearch::PathToKingEmpty(int f, int r, int vacated) const
{
    return IsLineBetweenEmpty(B.Fields, f, r, Kf, Kr, vacated);
}

bool TMateInOneSearch::Castlings()
{
    if (B.WhiteKingChecker >= 0) return false;
    if (Kf == 5 && B.Fields[7] == WROOK && B.Fields[5] == EMPTY && B.Fields[6] == EMPTY && PathToKingEmpty(5, 0) &&
        B.HasWhiteCastlingRight(true) && !B.IsFieldAttackedByBlack(6, 0) && !B.IsFieldAttackedByBlack(5, 0) &&
        MatesByCastling(6))
        return true;
    return Kf == 3 && B.Fields[0] == WROOK && B.Fields[1] == EMPTY && B.Fields[2] == EMPTY && B.Fields[3] == EMPTY &&
           PathToKingEmpty(3, 0) && B.HasWhiteCastlingRight(false) && !B.IsFieldAttackedByBlack(3, 0) &&
           !B.IsFieldAttackedByBlack(2, 0) && MatesByCastling(2);
}

bool TMateInOneSearch::PromotionChecks(int from, int to)
{
    if (IsMoveOffPinLine(B, from, to)) return false;
    const int tf = SquareFile(to), tr = SquareRank(to);
    const bool onLine = (Kr == tr || Kf == tf) && PathToKingEmpty(tf, tr, from);
    const bool onDiagonal = Kf != tf && AbsInt(Kf - tf) == AbsInt(Kr - tr) && PathToKingEmpty(tf, tr, from);
    if ((onLine || onDiagonal) && Mates(from, to, FT_QUEEN)) return true;
    if (onLine && Mates(from, to, FT_ROOK)) return true;
    if (onDiagonal && Mates(from, to, FT_BISHOP)) return true;
    return AbsInt(Kf - tf) * AbsInt(Kr - tr) == 2 && Mates(from, to, FT_KNIGHT);
}

bool TMateInOneSearch::PawnChecks(int f, int r)
{
    const int sq = MakeSquare(f, r);
    // En passant that uncovers a line through the taken pawn.
    if (r == 4) {
        for (int side : {-1, 1}) {
            const int tf = f + side;
            if (tf < 0 || tf > 7 || !LastMoveWasBlackDoubleStep(sq + side)) continue;
            const bool lineOpens = (Kf != tf && AbsInt(Kf - tf) == AbsInt(Kr - 4)) || Kr == 4;
            if (lineOpens && MatesByFileRank(f, 4, tf, 5)) return true;
        }
    }
    if (Kr == r + 2) {
        if (AbsInt(Kf - f) == 1) {
            if (B.Fields[sq + 8] == EMPTY && Mates(sq, sq + 8)) return true;
        } else if (Kf == f) {
            if (f > 0 && IsBlackFigure(B.Fields[sq + 7]) && Mates(sq, sq + 7)) return true;
            if (f < 7 && IsBlackFigure(B.Fields[sq + 9]) && Mates(sq, sq + 9)) return true;
        }
        if (AbsInt(Kf - f) == 2) {
            const int mid = sq + 8 + Sign(Kf - f);
            if (IsBlackFigure(B.Fields[mid]) && MatesByFileRank(f, r, SquareFile(mid), r + 1)) return true;
        }
        if (r == 4) {
            if (f < 7 && (Kf == f || Kf == f + 2) && LastMoveWasBlackDoubleStep(sq + 1) && MatesByMove(sq, sq + 9))
                return true;
            if (f > 0 && (Kf == f || Kf == f - 2) && LastMoveWasBlackDoubleStep(sq - 1) && MatesByMove(sq, sq + 7))
                return true;
        }
    }
    if (Kr == 4 && r == 1 && AbsInt(Kf - f) == 1 && B.Fields[sq + 8] == EMPTY && B.Fields[sq + 16] == EMPTY &&
        Mates(sq, sq + 16))
        return true;
    if (r == 6) {
        if (B.Fields[sq + 8] == EMPTY && PromotionChecks(sq, sq + 8)) return true;
        if (f > 0 && IsBlackFigure(B.Fields[sq + 7]) && PromotionChecks(sq, sq + 7)) return true;
        if (f < 7 && IsBlackFigure(B.Fields[sq + 9]) && PromotionChecks(sq, sq + 9)) return true;
    }
    return false;
}

bool TMateInOneSearch::KnightChecks(int f, int r)
{
    int t[2][2];
    const int n = KnightCheckingJumps(f, r, Kf, Kr, t);
    for (int i = 0; i < n; ++i) {
        const int x = t[i][0], y = t[i][1];
        if (IsOnBoard(x, y) && !IsWhiteFigure(At(x, y)) && KnightMates(MakeSquare(f, r), MakeSquare(x, y))) return true;
    }
    return false;
}

bool TMateInOneSearch::BishopChecks(int f, int r)
{
    if (SquareColour(MakeSquare(f, r)) != SquareColour(MakeSquare(Kf, Kr))) return false;
    if (AbsInt(Kf - f) == AbsInt(Kr - r)) {
        const int sf = Sign(Kf - f), sr = Sign(Kr - r);
        int x = f + sf, y = r + sr;
        while ((x != Kf || y != Kr) && At(x, y) == EMPTY) x += sf, y += sr;
        if ((x != Kf || y != Kr) && IsBlackFigure(At(x, y)) && PathToKingEmpty(x, y)) return BishopMates(MakeSquare(f, r), MakeSquare(x, y));
        return false;
    }
    int rays[2][2];
    DiagonalRaysTowardKing(f, r, Kf, Kr, rays);
    for (const auto& ray : rays) {
        for (int x = f + ray[0], y = r + ray[1]; IsOnBoard(x, y); x += ray[0], y += ray[1]) {
            const u8 code = At(x, y);
            if (IsWhiteFigure(code)) break;
            if (x != Kf && AbsInt(Kf - x) == AbsInt(Kr - y)) {
                if (PathToKingEmpty(x, y) && BishopMates(MakeSquare(f, r), MakeSquare(x, y))) return true;
                break;
            }
            if (code != EMPTY) break;
        }
    }
    return false;
}

bool TMateInOneSearch::RookChecks(int f, int r)
{
    if (f == Kf || r == Kr) {
        const int sf = Sign(Kf - f), sr = Sign(Kr - r);
        int x = f + sf, y = r + sr;
        while ((x != Kf || y != Kr) && At(x, y) == EMPTY) x += sf, y += sr;
        if ((x != Kf || y != Kr) && IsBlackFigure(At(x, y)) && PathToKingEmpty(x, y)) return RookMates(MakeSquare(f, r), MakeSquare(x, y));
        return false;
    }
    const int targets[2][2] = {{f, Kr}, {Kf, r}};
    for (const auto& t : targets) {
        const int tf = t[0], tr = t[1];
        if (IsWhiteFigure(At(tf, tr)) || !IsBetweenEmpty(B, f, r, tf, tr) || !PathToKingEmpty(tf, tr)) continue;
        if (RookMates(MakeSquare(f, r), MakeSquare(tf, tr))) return true;
    }
    return false;
}

bool TMateInOneSearch::QueenChecks(int f, int r)
{
    const int q = MakeSquare(f, r);
    const u16 entry = SquareRelationTable[MakeSquare(Kf, Kr)][q];
    if (entry == 0xFFFF) return false;
    if (entry & 0x8000) {
        // On a common line: the capture of a lone black blocker.
        const int sf = Sign(Kf - f), sr = Sign(Kr - r);
        int blockers = 0, blocker = -1;
        for (int x = f + sf, y = r + sr; x != Kf || y != Kr; x += sf, y += sr)
            if (At(x, y) != EMPTY) ++blockers, blocker = MakeSquare(x, y);
        if (blockers == 1 && IsBlackFigure(B.Fields[blocker]) && !IsMoveOffPinLine(B, q, blocker) &&
            Mates(q, blocker))
            return true;
    }
    const u8* list = SquareRelationLists + (entry & 0x7FFF);
    const int count = list[0];
    int previous = q;
    bool rayEnded = false;
    for (int i = 1; i <= count; ++i) {
        const u8 item = list[i];
        const int t = item & 63;
        if (item & 0x40) {
            previous = q;
            rayEnded = false;
        }
        if (rayEnded) continue;
        const u8 code = B.Fields[t];
        if (IsWhiteFigure(code) || !IsBetweenEmpty(B, SquareFile(previous), SquareRank(previous), SquareFile(t), SquareRank(t)) ||
            (previous != q && B.Fields[previous] != EMPTY)) {
            rayEnded = true;
            continue;
        }
        previous = t;
        if (!PathToKingEmpty(SquareFile(t), SquareRank(t))) {
            if (code != EMPTY) rayEnded = true;
            continue;
        }
        if (Mates(q, t)) return true;
        if (code != EMPTY) rayEnded = true;
    }
    return false;
}

bool TMateInOneSearch::DiscoveredChecks(int f, int r)
{
    const u8 code = At(f, r);
    const u8 type = FigureType(code);
    if (!AreOnOneLine(f, r, Kf, Kr) || (f == Kf && r == Kr)) return false;
    const bool straight = f == Kf || r == Kr;
    if (straight) {
        if (type == FT_ROOK || type == FT_QUEEN || B.WhiteRooks + B.WhiteQueens == 0) return false;
        if (IsEdgeSquare(f, r)) {
            const bool sharesEdge = ((f == 0 || f == 7) && Kf == f) || ((r == 0 || r == 7) && Kr == r);
            if (B.BlackKingEdgeDistance() != 0 || !sharesEdge) return false;
        }
    } else if (type == FT_BISHOP || type == FT_QUEEN || B.WhiteBishops + B.WhiteQueens == 0) {
        return false;
    }
    if (!PathToKingEmpty(f, r)) return false;
    const u8 behind = FirstFigureFrom(B, f, r, Sign(f - Kf), Sign(r - Kr));
    if (!(straight ? IsWhiteLineSlider(behind) : IsWhiteDiagonalSlider(behind))) return false;
    TMove moves[MaxMovesPerPosition];
    const int sq = MakeSquare(f, r);
    u8 n = 0;
    switch (type) {
    case FT_KING: n = B.GenerateWhiteKingMoves(f, r, moves); break;
    case FT_PAWN: n = B.GenerateWhitePawnMoves(f, r, moves); break;
    case FT_BISHOP: n = B.GenerateBishopDiagonalMoves(sq, moves); break;
    case FT_ROOK: n = B.GenerateRookLineMoves(sq, moves); break;
    case FT_KNIGHT: n = B.GenerateKnightMoves(f, r, moves); break;
    default: break;
    }
    for (int i = 0; i < n; ++i)
        if (B.DoesWhitePromotionMate(moves[i].From, moves[i].To, moves[i].PromotionType())) return HitRecord(moves[i]);
    return false;
}

bool TMateInOneSearch::Run(bool directChecks)
{
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = B.Fields[sq];
        if (!IsWhiteFigure(code)) continue;
        const int f = SquareFile(sq), r = SquareRank(sq);
        switch (code) {
        case WKING:
            if (sq == 4 && Castlings()) return true;
            break;
        case WPAWN:
            if (PawnChecks(f, r)) return true;
            break;
        case WKNIGHT:
            if (directChecks && KnightChecks(f, r)) return true;
            break;
        case WBISHOP:
            if (directChecks && BishopChecks(f, r)) return true;
            break;
        case WROOK:
            if (directChecks && RookChecks(f, r)) return true;
            break;
        case WQUEEN:
            if (directChecks && QueenChecks(f, r)) return true;
            break;
        default: break;
        }
        if (DiscoveredChecks(f, r)) return true;
    }
    return false;
}

} // namespace

bool TChessboard::HasWhiteMateInOne() { return FindWhiteMateInOne(nullptr); }

bool TChessboard::FindWhiteMateInOne(TMove* mating)
{
    if (WhiteKingChecker >= 0) {
        TMove evasions[MaxMovesPerPosition];
        const u8 n = GenerateWhiteCheckEvasions(evasions);
        for (int i = 0; i < n; ++i)
            if (DoesWhitePromotionMate(evasions[i].From, evasions[i].To, evasions[i].PromotionType())) {
                if (mating) *mating = evasions[i];
                return true;
            }
        return false;
    }
    bool directChecks = true;
    if (WhiteQueens == 0 && !(NodeFlags & NF_EARLY_SPLIT) && FigureFieldsValid &&
        WhiteRooks + WhiteBishops + WhiteKnights <= 1 && !IsEdgeSquare(BlackKingFile, BlackKingRank)) {
        bool seventhRankPawn = false;
        for (int sq = 48; sq < 56; ++sq)
            if (Fields[sq] == WPAWN) seventhRankPawn = true;
        if (!seventhRankPawn) {
            u8 twoOnDiagonal = 0, threeOnOneRank = 0;
            const u8 n = CountBlackKingUncoveredNeighbourFields(&twoOnDiagonal, &threeOnOneRank);
            if (WhiteRooks + WhiteBishops + WhiteKnights == 0) {
                if (n >= 1) return false;
            } else if (WhiteRooks) {
                if (n >= 3) return false;
            } else if (WhiteBishops) {
                if (n >= 3) return false;
                if (n == 2 && !twoOnDiagonal) directChecks = false;
            } else {
                if (n >= 4) return false;
                if (n == 3 && !threeOnOneRank) return false;
                if (n == 3) directChecks = false;
            }
        }
    }
    return TMateInOneSearch(*this, mating).Run(directChecks);
}
