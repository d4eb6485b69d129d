// The checking moves a mate in one can consist of, built from the geometry of each white figure and the
// black king and walked square by square (a1 ... h8): for each white figure its direct checks, then its
// discovered checks; in check, White's evasions. Each candidate goes to a tester by its kind until one
// is accepted. The mate in one walks them with the core's mate testers; the search's test of a mate in
// one or a forcing check walks the same candidates with testers of its own.
//
// A tester provides, each returning whether it accepts the move:
//   Promotion(from, to, promotion type)        the move made in full (0 for no promotion)
//   Move(from, to), FileRank(f, r, tf, tr)     the same without promotion
//   FromE1(to)                                 castling, as the king's move from e1
//   RookInPlace / BishopInPlace / KnightInPlace(from, to)
//                                              a figure's check of which the walk has established that
//                                              the figure on `to` attacks the black king
// and may provide QueenInPlace(from, to): a queen move onto an empty square or a black figure's from which
// the queen attacks the black king (without it the move goes to Promotion(from, to, 0)),
// and PawnInPlace(from, to): the same for a pawn's step or double step (below the seventh rank),
// and may provide SeeBoard(occupied, white knights, white diagonal sliders, white line sliders): the walk's
// sets of the board (as codes read, whatever the counters), given before the first candidate.
#pragma once
#include "core/AttacksGeometry.h"
#include "core/Chessboard.h"
#include "core/MakeMoveCommon.h"

namespace MateInOneCandidates {

using namespace MakeMoveCommon;

// The white figure on `from` shares a line with its king and the move leaves that line while the
// figure is pinned. Edge squares the king does not share cannot be pinned.
inline bool IsMoveOffPinLine(const TChessboard& b, int from, int to)
{
    const int kf = b.WhiteKingFile, kr = b.WhiteKingRank;
    const int ff = SquareFile(from), fr = SquareRank(from);
    if ((unsigned)kf < 8 && (unsigned)kr < 8) {
        if (RayTables.Direction[MakeSquare(kf, kr)][from] == 255) return false;
    } else if (!AreOnOneLine(ff, fr, kf, kr) || (ff == kf && fr == kr)) {
        return false;
    }
    if (IsEdgeSquare(ff, fr)) {
        const bool sharesFile = (ff == 0 || ff == 7) && kf == ff;
        const bool sharesRank = (fr == 0 || fr == 7) && kr == fr;
        if (!sharesFile && !sharesRank) return false;
    }
    const int tf = SquareFile(to), tr = SquareRank(to);
    if ((ff - tf) * (fr - kr) == (fr - tr) * (ff - kf)) return false;
    return b.IsPinnedToWhiteKing(ff, fr);
}


// The candidates of one position, tried in square order until the tester accepts one.
template <class TTester>
class TCandidateWalk {
public:
    TCandidateWalk(TChessboard& b, TTester& tester, TMove* found)
        : B(b), Tester(tester), Found(found), Kf(b.BlackKingFile), Kr(b.BlackKingRank), King(MakeSquare(Kf, Kr)),
          Occupied(OccupiedSquares(b.Fields))
    {
    }

    bool Run(bool directChecks);

private:
    TChessboard& B;
    TTester& Tester;
    TMove* Found;  // the accepted move goes here when set
    int Kf, Kr, King;
    // The occupied squares as the walk found them; the testers leave the squares as they found them.
    u64 Occupied;
    // The squares with nothing between them and the black king on one of its lines, read when first needed
    // (never empty once read: the king's neighbours are in it).
    u64 KingSeen = 0;
    u64 KingSight()
    {
        if (!KingSeen)
            for (int d = 0; d < 8; ++d) KingSeen |= RayUpToFirst(King, d, Occupied);
        return KingSeen;
    }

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
    // The candidates go to the tester by their kind, and the accepted one is recorded.
    bool Mates(int from, int to, u8 promotion = 0)
    {
        return Tester.Promotion(from, to, promotion) && Hit(from, to, promotion);
    }
    bool KnightMates(int from, int to) { return Tester.KnightInPlace(from, to) && Hit(from, to, 0); }
    bool BishopMates(int from, int to) { return Tester.BishopInPlace(from, to) && Hit(from, to, 0); }
    bool RookMates(int from, int to) { return Tester.RookInPlace(from, to) && Hit(from, to, 0); }
    bool MatesByFileRank(int f, int r, int tf, int tr)
    {
        return Tester.FileRank(f, r, tf, tr) && Hit(MakeSquare(f, r), MakeSquare(tf, tr), 0);
    }
    bool MatesByMove(int from, int to) { return Tester.Move(from, to) && Hit(from, to, 0); }
    bool MatesByCastling(int to) { return Tester.FromE1(to) && Hit(4, to, 0); }
    bool QueenMates(int from, int to)
    {
        if constexpr (requires { Tester.QueenInPlace(from, to); }) return Tester.QueenInPlace(from, to) && Hit(from, to, 0);
        else return Mates(from, to);
    }

    bool PawnStepMates(int from, int to)
    {
        if constexpr (requires { Tester.PawnInPlace(from, to); }) return Tester.PawnInPlace(from, to) && Hit(from, to, 0);
        else return Mates(from, to);
    }

    u8 At(int f, int r) const { return B.Fields[MakeSquare(f, r)]; }
    bool PathToKingEmpty(int f, int r, int vacated = -1);
    bool BetweenEmpty(int fa, int ra, int fb, int rb) const;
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
    [[gnu::noinline]] bool QueenChecks(int f, int r);
    bool DiscoveredChecks(int f, int r);
};

// (f, r) and the black king are two different squares on one line with every square between empty,
// `vacated` counting as empty.
template <class TTester>
bool TCandidateWalk<TTester>::PathToKingEmpty(int f, int r, int vacated)
{
    const int sq = MakeSquare(f, r);
    if (vacated < 0) return (KingSight() >> sq & 1) != 0;
    if (RayTables.Direction[sq][King] == 255) return false;
    u64 between = SquaresBetween(sq, King) & Occupied;
    if (vacated >= 0) between &= ~(1ull << vacated);
    return between == 0;
}

// Every square strictly between A and B is empty (true for A = B).
template <class TTester>
bool TCandidateWalk<TTester>::BetweenEmpty(int fa, int ra, int fb, int rb) const
{
    const int a = MakeSquare(fa, ra), b = MakeSquare(fb, rb);
    if (RayTables.Direction[a][b] == 255) return IsBetweenEmpty(B, fa, ra, fb, rb);
    return (SquaresBetween(a, b) & Occupied) == 0;
}

template <class TTester>
bool TCandidateWalk<TTester>::Castlings()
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

template <class TTester>
bool TCandidateWalk<TTester>::PromotionChecks(int from, int to)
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

template <class TTester>
bool TCandidateWalk<TTester>::PawnChecks(int f, int r)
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
            if (B.Fields[sq + 8] == EMPTY && PawnStepMates(sq, sq + 8)) return true;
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
        PawnStepMates(sq, sq + 16))
        return true;
    if (r == 6) {
        if (B.Fields[sq + 8] == EMPTY && PromotionChecks(sq, sq + 8)) return true;
        if (f > 0 && IsBlackFigure(B.Fields[sq + 7]) && PromotionChecks(sq, sq + 7)) return true;
        if (f < 7 && IsBlackFigure(B.Fields[sq + 9]) && PromotionChecks(sq, sq + 9)) return true;
    }
    return false;
}

template <class TTester>
bool TCandidateWalk<TTester>::KnightChecks(int f, int r)
{
    int t[2][2];
    const int n = KnightCheckingJumps(f, r, Kf, Kr, t);
    for (int i = 0; i < n; ++i) {
        const int x = t[i][0], y = t[i][1];
        if (IsOnBoard(x, y) && !IsWhiteFigure(At(x, y)) && KnightMates(MakeSquare(f, r), MakeSquare(x, y))) return true;
    }
    return false;
}

template <class TTester>
bool TCandidateWalk<TTester>::BishopChecks(int f, int r)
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

template <class TTester>
bool TCandidateWalk<TTester>::RookChecks(int f, int r)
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
        if (IsWhiteFigure(At(tf, tr)) || !BetweenEmpty(f, r, tf, tr) || !PathToKingEmpty(tf, tr)) continue;
        if (RookMates(MakeSquare(f, r), MakeSquare(tf, tr))) return true;
    }
    return false;
}

template <class TTester>
bool TCandidateWalk<TTester>::QueenChecks(int f, int r)
{
    const int q = MakeSquare(f, r);
    const u16 entry = SquareRelationTable[MakeSquare(Kf, Kr)][q];
    if (entry == 0xFFFF) return false;
    if (entry & 0x8000) {
        // On a common line: the capture of a lone black blocker.
        const u64 blockers = SquaresBetween(q, King) & Occupied;
        const int blocker = blockers ? std::countr_zero(blockers) : -1;
        if (blockers && !(blockers & (blockers - 1)) && IsBlackFigure(B.Fields[blocker]) && !IsMoveOffPinLine(B, q, blocker) &&
            QueenMates(q, blocker))
            return true;
    }
    // The list holds, ray by ray outward from the queen, the squares of its rays on the king's lines. A square
    // is tried when the queen reaches it (nothing between, no white figure on it) and it sees the king.
    u64 reach = 0;
    for (int d = 0; d < 8; ++d) reach |= RayUpToFirst(q, d, Occupied);
    const u64 targets = reach & KingSight();
    const u8* list = SquareRelationLists + (entry & 0x7FFF);
    const int count = list[0];
    for (int i = 1; i <= count; ++i) {
        const int t = list[i] & 63;
        if (!(targets >> t & 1)) continue;
        if (!IsWhiteFigure(B.Fields[t]) && QueenMates(q, t)) return true;
    }
    return false;
}

template <class TTester>
bool TCandidateWalk<TTester>::DiscoveredChecks(int f, int r)
{
    const u8 code = At(f, r);
    const u8 type = FigureType(code);
    const int fromKing = RayTables.Direction[King][MakeSquare(f, r)];
    if (fromKing == 255) return false;
    const bool straight = !IsDiagonalDirection(fromKing);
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
    const int sq = MakeSquare(f, r);
    const u64 beyond = Occupied & RayTables.Ray[sq][fromKing];
    const u8 behind = beyond ? B.Fields[NearestOnRay(beyond, fromKing)] : (u8)EMPTY;
    if (!(straight ? IsWhiteLineSlider(behind) : IsWhiteDiagonalSlider(behind))) return false;
    TMove moves[MaxMovesPerPosition];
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
        if (Tester.Promotion(moves[i].From, moves[i].To, moves[i].PromotionType())) return HitRecord(moves[i]);
    return false;
}

// The squares from which a knight has a checking jump onto the board, by the king's square: exactly where
// KnightCheckingJumps names a square on the board.
inline constexpr auto KnightCheckSources = [] {
    struct {
        u64 Of[64];
    } t{};
    for (int king = 0; king < 64; ++king)
        for (int sq = 0; sq < 64; ++sq) {
            int to[2][2] = {};
            const int n = KnightCheckingJumps(SquareFile(sq), SquareRank(sq), SquareFile(king), SquareRank(king), to);
            for (int i = 0; i < n; ++i)
                if (IsOnBoard(to[i][0], to[i][1])) t.Of[king] |= 1ull << sq;
        }
    return t;
}();

// The squares from which a white pawn may check a king on the square by a step, capture or double step:
// the rank two below the king within two files, and on a king on the fifth rank the second rank's
// neighbouring files. (Promotions and en passant on the fifth rank are added by the walk.)
inline constexpr auto PawnCheckSources = [] {
    struct {
        u64 Of[64];
    } t{};
    for (int king = 0; king < 64; ++king) {
        const int kf = SquareFile(king), kr = SquareRank(king);
        for (int f = kf - 2; f <= kf + 2; ++f)
            if (kr >= 2 && f >= 0 && f <= 7) t.Of[king] |= 1ull << MakeSquare(f, kr - 2);
        if (kr == 4)
            for (int f : {kf - 1, kf + 1})
                if (f >= 0 && f <= 7) t.Of[king] |= 1ull << MakeSquare(f, 1);
    }
    return t;
}();

inline constexpr u64 SeventhRankSquares = 0x00FF000000000000ull;
inline constexpr u64 FifthRankSquares = 0x000000FF00000000ull;
inline constexpr u64 A1ColourSquares = 0xAA55AA55AA55AA55ull;

template <class TTester>
bool TCandidateWalk<TTester>::Run(bool directChecks)
{
    // The white pawns and knights, and the white sliders of each kind of line, read in one pass. The bishops,
    // rooks and queens to visit are taken from the sliders' sets: a square in them holding no such figure
    // gives no candidate (the visit goes by the square's code).
    u64 pawns = 0, knights = 0, diagonalSliders = 0, lineSliders = 0;
#if defined(__SSE2__) || defined(_M_X64)
    for (int i = 0; i < 4; ++i) {
        const __m128i chunk = _mm_loadu_si128(reinterpret_cast<const __m128i*>(B.Fields + 16 * i));
        const auto bits = [&](__m128i equal) { return (u64)(u32)_mm_movemask_epi8(equal) << (16 * i); };
        const auto withCode = [&](u8 code) { return bits(_mm_cmpeq_epi8(chunk, _mm_set1_epi8((char)code))); };
        const auto withBits = [&](u8 mask) {
            const __m128i m = _mm_set1_epi8((char)mask);
            return bits(_mm_cmpeq_epi8(_mm_and_si128(chunk, m), m));
        };
        pawns |= withCode(WPAWN), knights |= withCode(WKNIGHT);
        diagonalSliders |= withBits(0x44), lineSliders |= withBits(0x48);
    }
#else
    for (int sq = 0; sq < 64; ++sq) {
        const u8 code = B.Fields[sq];
        const u64 bit = 1ull << sq;
        if (code == WPAWN) pawns |= bit;
        if (code == WKNIGHT) knights |= bit;
        if (IsWhiteDiagonalSlider(code)) diagonalSliders |= bit;
        if (IsWhiteLineSlider(code)) lineSliders |= bit;
    }
#endif
    // A tester that reads the board around the black king itself may take these sets instead of reading them again.
    if constexpr (requires { Tester.SeeBoard(Occupied, knights, diagonalSliders, lineSliders); })
        Tester.SeeBoard(Occupied, knights, diagonalSliders, lineSliders);
    // A discovered check needs a white figure first on a line from the black king with a white slider of
    // that line's kind next behind it.
    // Only the sliders on a line of their own kind through the king are looked at (a queen on either).
    u64 discovering = 0;
    const u64 aligned = (diagonalSliders & LineTables.Diagonals[King]) | (lineSliders & LineTables.Straights[King]);
    for (u64 sliders = aligned; sliders; sliders &= sliders - 1) {
        const int s = std::countr_zero(sliders);
        const u64 between = SquaresBetween(King, s) & Occupied;
        if (between && !(between & (between - 1)) && IsWhiteFigure(B.Fields[std::countr_zero(between)])) discovering |= between;
    }
    // Every other figure is visited only where its own checks can produce a candidate; the rest would try none.
    u64 pawnSources = PawnCheckSources.Of[King] | SeventhRankSquares;
    if (B.Parent && B.LastMove.From == B.LastMove.To + 16) pawnSources |= FifthRankSquares;
    u64 visit = discovering | (pawns & pawnSources) | (B.Fields[4] == WKING ? 1ull << 4 : 0);
    if (directChecks) {
        const u64 kingColour = (A1ColourSquares >> King & 1) ? A1ColourSquares : ~A1ColourSquares;
        visit |= (knights & KnightCheckSources.Of[King]) | (diagonalSliders & kingColour) | lineSliders;
    }
    // Square order a1 ... h8. The testers leave the squares as they found them, so the sets read once stay valid.
    for (; visit != 0; visit &= visit - 1) {
        const int sq = std::countr_zero(visit);
        const int f = SquareFile(sq), r = SquareRank(sq);
        switch (B.Fields[sq]) {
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
        if ((discovering >> sq & 1) && DiscoveredChecks(f, r)) return true;
    }
    return false;
}


// The pre-test on the black king's uncovered neighbours, for thin White material (no queen, at most one
// rook, bishop or knight, no pawn on the seventh rank, the tracked fields valid, the black king off the
// edge): 0 no check can mate, 1 only the pawns' direct checks and the discovered checks can, 2 every
// candidate is tried.
inline int PreTestByFreeFields(TChessboard& b)
{
    if (b.WhiteQueens != 0 || (b.NodeFlags & NF_EARLY_SPLIT) || !b.FigureFieldsValid ||
        b.WhiteRooks + b.WhiteBishops + b.WhiteKnights > 1 || IsEdgeSquare(b.BlackKingFile, b.BlackKingRank))
        return 2;
    for (int sq = 48; sq < 56; ++sq)
        if (b.Fields[sq] == WPAWN) return 2;
    u8 twoOnDiagonal = 0, threeOnOneRank = 0;
    const u8 n = b.CountBlackKingUncoveredNeighbourFields(&twoOnDiagonal, &threeOnOneRank);
    if (b.WhiteRooks + b.WhiteBishops + b.WhiteKnights == 0) return n >= 1 ? 0 : 2;
    if (b.WhiteRooks) return n >= 3 ? 0 : 2;
    if (b.WhiteBishops) {
        if (n >= 3) return 0;
        return (n == 2 && !twoOnDiagonal) ? 1 : 2;
    }
    if (n >= 4 || (n == 3 && !threeOnOneRank)) return 0;
    return n == 3 ? 1 : 2;
}

// White in check: the evasions, each by the tester's full make. Otherwise the pre-test, then the walk.
// True at the first candidate the tester accepts, which goes to `found` when set.
template <class TTester>
bool FindAcceptedCandidate(TChessboard& b, TTester& tester, TMove* found)
{
    if (b.WhiteKingChecker >= 0) {
        TMove evasions[MaxMovesPerPosition];
        const u8 n = b.GenerateWhiteCheckEvasions(evasions);
        for (int i = 0; i < n; ++i)
            if (tester.Promotion(evasions[i].From, evasions[i].To, evasions[i].PromotionType())) {
                if (found) *found = evasions[i];
                return true;
            }
        return false;
    }
    const int pre = PreTestByFreeFields(b);
    if (pre == 0) return false;
    return TCandidateWalk<TTester>(b, tester, found).Run(pre == 2);
}

} // namespace MateInOneCandidates
