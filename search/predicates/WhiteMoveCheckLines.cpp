// Check, pin and line tests of the white move selection and the position solver.
#include "search/predicates/WhiteMoveCheckLines.h"

#include <initializer_list>
#include <utility>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "search/probes/FiguresBearingOnField.h"

namespace {

bool HasBishopBit(u8 code) { return (code & 4) != 0; }
bool HasRookBit(u8 code) { return (code & 8) != 0; }

// The first figure from (f, r) stepping by (df, dr), exclusive; EMPTY when the edge comes first.
u8 FirstFigureBeyond(const u8* fields, int f, int r, int df, int dr, int* at = nullptr)
{
    for (int x = f + df, y = r + dr; IsOnBoard(x, y); x += df, y += dr)
        if (fields[MakeSquare(x, y)] != EMPTY) {
            if (at) *at = MakeSquare(x, y);
            return fields[MakeSquare(x, y)];
        }
    return EMPTY;
}

// A white slider of the line's kind behind `through`, seen from the black king over empty squares.
bool OpensWhiteLine(const u8* fields, int kf, int kr, int through)
{
    const int f = SquareFile(through), r = SquareRank(through);
    if (!IsLineBetweenEmpty(fields, f, r, kf, kr)) return false;
    // The direction points from the king outward, so the scan starts behind `through`: king e8 and
    // `through` e5 give (0, -1), and a white rook on e1 is found if e4 to e2 are empty.
    const int df = Sign(f - kf), dr = Sign(r - kr);
    const u8 code = FirstFigureBeyond(fields, f, r, df, dr);
    if (!IsWhiteFigure(code)) return false;
    return (df != 0 && dr != 0) ? HasBishopBit(code) : HasRookBit(code);
}

bool DiscoveryTest(const TChessboard& b, const TMove& m)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int f = SquareFile(m.From), r = SquareRank(m.From);
    if (!IsLineBetweenEmpty(b.Fields, f, r, kf, kr)) return false;
    if (IsMoveAlongDirection(m, Sign(f - kf), Sign(r - kr))) return false;
    return OpensWhiteLine(b.Fields, kf, kr, m.From);
}

// The figure of `code` on `to` attacks the black king over the squares as they are (from vacated).
bool ChecksFrom(const TChessboard& b, u8 type, int to, int from)
{
    const int kf = b.BlackKingFile, kr = b.BlackKingRank, tf = SquareFile(to), tr = SquareRank(to);
    const int adf = AbsInt(tf - kf), adr = AbsInt(tr - kr);
    if (type == FT_KNIGHT) return adf * adr == 2;
    const bool diagonal = adf == adr && adf != 0, straight = (adf == 0) != (adr == 0);
    if (!((diagonal && (type & 4)) || (straight && (type & 8)))) return false;
    // `from` is passed as already vacated. A pawn promoting from e7 to e8 with the black king on
    // e5 needs this: the new queen looks down through e7, where the pawn still stands on this
    // board.
    return IsLineBetweenEmpty(b.Fields, tf, tr, kf, kr, from);
}

bool CastlingChecks(const TChessboard& b, const TMove& m)
{
    const int rookFile = (SquareFile(m.From) + SquareFile(m.To)) / 2, rank = SquareRank(m.From);
    if (b.BlackKingRank == rank) {
        // The rook lands between the kings' files on their common rank.
        const int df = Sign(b.BlackKingFile - SquareFile(m.From));
        // Starts beside the white king's old square, which castling empties: with the black king
        // on a1 and short castling, d1, c1 and b1 must be empty for the rook on f1 to see through
        // e1.
        for (int x = SquareFile(m.From) + df; x != b.BlackKingFile; x += df) {
            const int sq = MakeSquare(x, rank);
            if (sq != MakeSquare(rookFile, rank) && b.Fields[sq] != EMPTY) return false;
        }
        return true;
    }
    if (b.BlackKingFile != rookFile) return false;
    return IsLineBetweenEmpty(b.Fields, rookFile, rank, b.BlackKingFile, b.BlackKingRank);
}

// Three squares on one rank, file or diagonal (two of them equal counts as collinear).
bool AreCollinear(int p, int q, int r)
{
    const int pf = SquareFile(p), pr = SquareRank(p), qf = SquareFile(q), qr = SquareRank(q), rf = SquareFile(r), rr = SquareRank(r);
    if (p == q || q == r || p == r) return true;
    // The slope test below would also accept steps no slider makes, such as a1, b3, c5, so both
    // pairs must first share a rank, file or diagonal.
    if (!AreOnOneLine(pf, pr, qf, qr) || !AreOnOneLine(qf, qr, rf, rr)) return false;
    return (qf - pf) * (rr - pr) == (qr - pr) * (rf - pf);
}

} // namespace

bool DoesWhiteMoveGiveCheckByLines(const TChessboard& board, const TMove& m)
{
    const u8 code = board.Fields[m.From];
    switch (FigureType(code)) {
    case FT_KING:
        if (AbsInt(SquareFile(m.To) - SquareFile(m.From)) >= 2) return CastlingChecks(board, m);
        break;
    case FT_PAWN:
        if (SquareRank(m.To) == 7) return DoesWhitePromotionGiveCheck(board, m);
        if (SquareRank(m.To) + 1 == board.BlackKingRank && AbsInt(SquareFile(m.To) - board.BlackKingFile) == 1) return true;
        // A pawn that changes file onto an empty square captures en passant. That empties two
        // squares, while the discovery test at the end looks only through the square the figure
        // left.
        if (SquareFile(m.To) != SquareFile(m.From) && board.Fields[m.To] == EMPTY) return DoesEnPassantGiveCheck(board, m);
        break;
    case FT_BISHOP: case FT_ROOK: case FT_QUEEN: case FT_KNIGHT:
        if (ChecksFrom(board, FigureType(code), m.To, m.From)) return true;
        break;
    default: return false;
    }
    return DiscoveryTest(board, m);
}

bool DoesEnPassantGiveCheck(const TChessboard& board, const TMove& m)
{
    const int kf = board.BlackKingFile, kr = board.BlackKingRank;
    if (SquareRank(m.To) + 1 == kr && AbsInt(SquareFile(m.To) - kf) == 1) return true;
    TChessboard b = board;
    const int captured = MakeSquare(SquareFile(m.To), SquareRank(m.From));
    // Both pawns are lifted before any line is followed. White rook a5, pawns d5 and e5, black
    // king h5: after e5xd6 the scan from h5 passes e5 and the emptied d5 and finds the rook; a
    // pawn left on d5 would stop it.
    b.Fields[m.From] = EMPTY;
    b.Fields[captured] = EMPTY;
    // Through the capturing pawn's square, unless the pawn stays on that line.
    const int f = SquareFile(m.From), r = SquareRank(m.From);
    if (IsLineBetweenEmpty(b.Fields, f, r, kf, kr) && !IsMoveAlongDirection(m, Sign(f - kf), Sign(r - kr)) &&
        OpensWhiteLine(b.Fields, kf, kr, m.From))
        return true;
    // Through the captured pawn's square along a rank or diagonal (its file holds the capturing pawn).
    const int cf = SquareFile(captured), cr = SquareRank(captured);
    if (cf == kf || !AreOnOneLine(cf, cr, kf, kr)) return false;
    return OpensWhiteLine(b.Fields, kf, kr, captured);
}

bool DoesWhitePromotionGiveCheck(const TChessboard& board, const TMove& m)
{
    const u8 type = m.PromotionType() ? m.PromotionType() : (u8)FT_QUEEN;
    if (ChecksFrom(board, type, m.To, m.From)) return true;
    // The pawn's departure can open its old rank: with a rook on a7, the black king on h7 and the
    // rank otherwise empty, d7 to d8 gives check by the rook even when the new figure does not.
    return DiscoveryTest(board, m);
}

bool DoesWhiteMovePinBlackFigure(const TChessboard& board, const TMove& m, int a, int b)
{
    const int king = board.BlackKingSquare();
    const u8 mover = board.Fields[m.From];
    // Direct means the mover is a slider arriving on the line through `a` and the king with
    // nothing between it and `a`. Otherwise the square it leaves must lie on that line, so that a
    // slider behind can take over.
    const bool direct = AreCollinear(m.To, a, king) && (mover & 0x0C) != 0 &&
                        IsLineBetweenEmpty(board.Fields, SquareFile(m.To), SquareRank(m.To), SquareFile(a), SquareRank(a));
    if (!direct) {
        if (!AreCollinear(m.From, a, king)) return false;
        if (!IsLineBetweenEmpty(board.Fields, SquareFile(m.From), SquareRank(m.From), SquareFile(a), SquareRank(a))) return false;
    }
    const int kf = board.BlackKingFile, kr = board.BlackKingRank, af = SquareFile(a), ar = SquareRank(a);
    if (a == king || !AreOnOneLine(af, ar, kf, kr)) return false;
    // A figure on the edge can be pinned only along that edge, with the king on it.
    const bool edgeFile = af == 0 || af == 7, edgeRank = ar == 0 || ar == 7;
    if (edgeFile || edgeRank) {
        // The pinning slider must stand beyond `a`. With `a` on h5 and the king on g6 the line
        // leaves the board there; with the king on h6 it goes on to h4.
        if (board.BlackKingEdgeDistance() != 0) return false;
        const bool alongEdge = (edgeFile && af == kf) || (edgeRank && ar == kr);
        if (!alongEdge) return false;
    }
    if (AreCollinear(a, king, b)) return false;
    TChessboard after = board;
    const bool promotes = mover == WPAWN && SquareRank(m.To) == 7;
    after.Fields[m.To] = promotes ? (u8)(FC_WHITE | (m.PromotionType() ? m.PromotionType() : (u8)FT_QUEEN)) : mover;
    after.Fields[m.From] = EMPTY;
    after.FigureFieldsValid = 0;
    return after.IsPinnedToBlackKing(af, ar);
}

u8 ListWhiteKingStepsOffLine(const TChessboard& board, int file, int rank, TMove* out)
{
    const int wf = board.WhiteKingFile, wr = board.WhiteKingRank, king = board.WhiteKingSquare();
    if (!IsLineBetweenEmpty(board.Fields, wf, wr, file, rank)) return 0;
    const int df = Sign(wf - file), dr = Sign(wr - rank);
    const u8 behind = FirstFigureBeyond(board.Fields, wf, wr, df, dr);
    if (!IsWhiteFigure(behind) || !((df != 0 && dr != 0) ? HasBishopBit(behind) : HasRookBit(behind))) return 0;
    u8 n = 0;
    for (int sf = -1; sf <= 1; ++sf)
        for (int sr = -1; sr <= 1; ++sr) {
            // Both directions along the line are left out because the king would go on blocking
            // it, which leaves six steps at most.
            if ((sf == 0 && sr == 0) || (sf == df && sr == dr) || (sf == -df && sr == -dr)) continue;
            const int x = wf + sf, y = wr + sr;
            if (!IsOnBoard(x, y) || IsWhiteFigure(board.Fields[MakeSquare(x, y)])) continue;
            // The king is taken off his old square for this test: with a black rook on e8 and the
            // king on e4, e3 is attacked through e4.
            if (board.IsFieldAttackedByBlackWithoutFigure(x, y, king)) continue;
            out[n++] = TMove{(u8)king, (u8)MakeSquare(x, y), 0, 0};
        }
    return n;
}

u8 CountWhiteRookMovesFromField(const TChessboard& board, int field)
{
    u8 n = 0;
    for (const auto& d : {std::pair{1, 0}, std::pair{-1, 0}, std::pair{0, 1}, std::pair{0, -1}})
        for (int x = SquareFile(field) + d.first, y = SquareRank(field) + d.second; IsOnBoard(x, y); x += d.first, y += d.second) {
            const u8 code = board.Fields[MakeSquare(x, y)];
            if (code == EMPTY) {
                ++n;
                continue;
            }
            // A black figure ends the ray but its square still counts: from a1 with a black figure
            // on c1 and a white one on a3, the squares b1, c1 and a2 give 3.
            if (!IsWhiteFigure(code)) ++n;
            break;
        }
    return n;
}

bool IsFieldCrossedByBlackLines(const TChessboard& board, u32 move)
{
    const int t = (int)((move >> 8) & 0xFF);
    if (t > 63 || IsBlackFigure(board.Fields[t])) return false;
    const int tf = SquareFile(t), tr = SquareRank(t);
    int notes[8], count = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if (df == 0 && dr == 0) continue;
            const u8 code = FirstFigureBeyond(board.Fields, tf, tr, df, dr);
            if (!IsBlackFigure(code) || !((df != 0 && dr != 0) ? HasBishopBit(code) : HasRookBit(code))) continue;
            // Notes the neighbour on the far side, where the slider's line would go on; with the
            // target on the edge that square may not exist, and the line is not counted.
            if (IsOnBoard(tf - df, tr - dr)) notes[count++] = MakeSquare(tf - df, tr - dr);
        }
    // One straight line gives at most two notes, from its two ends, so three prove at least two
    // different lines.
    if (count >= 3) return true;
    if (count < 2) return false;
    const int e1 = notes[0], e2 = notes[1];
    const int f1 = SquareFile(e1), r1 = SquareRank(e1), f2 = SquareFile(e2), r2 = SquareRank(e2);
    // Two sliders facing each other on one rank or file share a line: target d4 with rooks on a4
    // and h4 notes e4 and c4, both on rank 4, so the answer is false. The diagonal tests below do
    // the same for c3 and e5.
    if ((f1 == f2 && f2 == tf) || (r1 == r2 && r2 == tr)) return false;
    auto onDiagonal = [](int fa, int ra, int fb, int rb) { return AbsInt(fa - fb) == AbsInt(ra - rb); };
    if (!onDiagonal(f1, r1, f2, r2) || !onDiagonal(f1, r1, tf, tr)) return true;
    if (onDiagonal(f2, r2, tf, tr)) return false;
    return true;
}
