// White figure checking-move test.
#include "search/shortsearches/WhiteFigureCheckingMove.h"

#include "core/AttacksGeometry.h"
#include "core/MoveText.h"
#include "core/PlyStack.h"

namespace {

int SignOf(int v) { return (v > 0) - (v < 0); }

// Candidates in the order they were added. Add drops whatever exceeds the fixed array, so Count
// stays a valid bound.
struct TCandidateList {
    TMove Moves[MaxMovesPerPosition];
    int Count = 0;
    void Add(int from, int to, u8 promotion = 0)
    {
        if (Count < MaxMovesPerPosition) Moves[Count++] = TMove{(u8)from, (u8)to, promotion, 0};
    }
};

// Collects moves of one white figure that could check by geometry, then has Verify play them. The
// Add methods may therefore offer a move that turns out illegal or harmless, but a check they
// leave out is not found.
class TCheckCandidates {
public:
    TCheckCandidates(TChessboard& board, int field)
        : B(board), Field(field), F(SquareFile(field)), R(SquareRank(field)), Kf(board.BlackKingFile), Kr(board.BlackKingRank),
          Df(Kf - F), Dr(Kr - R)
    {
    }

    // An empty field or a black figure has no candidates. The queen skips the discovered checks
    // because on an open line to the king she would be attacking it herself, so she has nothing to
    // uncover.
    bool Run()
    {
        const u8 code = B.Fields[Field];
        switch (code) {
        case WKING: AddCastlings(); break;
        case WPAWN: AddPawnMoves(); break;
        case WBISHOP: AddBishopMoves(); break;
        case WROOK: AddRookMoves(); break;
        case WQUEEN: AddQueenMoves(); break;
        case WKNIGHT: AddKnightMoves(); break;
        default: return false;
        }
        if (code != WQUEEN) AddDiscoveredChecks(code);
        return Verify();
    }

private:
    TChessboard& B;
    // The order of declaration matters: members are initialised in this order, and Df and Dr are
    // computed from F, R, Kf and Kr.
    const int Field, F, R, Kf, Kr, Df, Dr;
    TCandidateList C;

    bool Empty(int f, int r) const { return B.Fields[MakeSquare(f, r)] == EMPTY; }
    bool Black(int f, int r) const { return IsBlackFigure(B.Fields[MakeSquare(f, r)]); }
    // Every square strictly between (f, r) and the black king is empty, the figure's own square counting
    // as empty.
    bool OpenToKing(int f, int r) const { return IsLineBetweenEmpty(B.Fields, f, r, Kf, Kr, Field); }

    // Castling checks through the rook, which lands on file 5 or file 3, so the black king must
    // stand on that file with nothing between. With the king on rank 7, ranks 1 to 6 must be
    // empty.
    void AddCastlings()
    {
        if (Field != 4 || B.WhiteKingChecker >= 0) return;
        auto fileUpToKingEmpty = [&](int file) {
            for (int y = 1; y < Kr; ++y)
                if (!Empty(file, y)) return false;
            return true;
        };
        if (B.Fields[7] == WROOK && Empty(5, 0) && Empty(6, 0) && B.HasWhiteCastlingRight(true) && Kf == 5 && fileUpToKingEmpty(5) &&
            !B.IsFieldAttackedByBlack(6, 0) && !B.IsFieldAttackedByBlack(5, 0))
            C.Add(4, 6);
        // On the queen's side file 1 must be empty for the rook to pass, but it may be attacked,
        // since the king does not cross it.
        if (B.Fields[0] == WROOK && Empty(1, 0) && Empty(2, 0) && Empty(3, 0) && B.HasWhiteCastlingRight(false) && Kf == 3 &&
            fileUpToKingEmpty(3) && !B.IsFieldAttackedByBlack(3, 0) && !B.IsFieldAttackedByBlack(2, 0))
            C.Add(4, 2);
    }

    void AddPawnMoves()
    {
        bool enPassant = false;
        int lastTo = -1;
        if (R == 4 && B.Parent) {
            lastTo = B.LastMove.To;
            // A double step lowers the square number by 16, for example 52 to 36. That puts the
            // black pawn on rank 4 like this one, so a difference of 1 between their squares means
            // neighbours and cannot wrap round the board edge.
            enPassant = B.LastMove.From - B.LastMove.To == 16 && B.Fields[lastTo] == BPAWN;
        }
        if (enPassant && AbsInt(lastTo - Field) == 1) AddEnPassantUncoveringCheck(lastTo);
        // A pawn that advances one rank attacks the rank after that, so the king must be two ranks
        // ahead. A straight step checks a king one file aside; a capture checks one on the pawn's
        // own file or two files aside.
        if (Dr == 2) {
            if (AbsInt(Df) == 1 && Empty(F, R + 1)) {
                C.Add(Field, Field + 8);
            } else {
                if (Df == 0) {
                    if (F > 0 && Black(F - 1, R + 1)) C.Add(Field, MakeSquare(F - 1, R + 1));
                    if (F < 7 && Black(F + 1, R + 1)) C.Add(Field, MakeSquare(F + 1, R + 1));
                }
                // The capture has to land between the two files: from file 2 with the king on file
                // 4 it goes to file 3.
                if (AbsInt(Df) == 2 && Black((F + Kf) / 2, R + 1)) C.Add(Field, MakeSquare((F + Kf) / 2, R + 1));
                if (enPassant) {
                    // The capture lands on file F + 1 and from there attacks files F and F + 2;
                    // the next branch mirrors this.
                    if (lastTo == Field + 1 && (Kf == F || Kf == F + 2)) C.Add(Field, Field + 9);
                    else if (lastTo == Field - 1 && (Kf == F || Kf == F - 2)) C.Add(Field, Field + 7);
                }
            }
        } else if (R == 1) {
            // The double step ends on rank 3 and attacks rank 4, three ranks above the start. Both
            // squares on the way must be empty.
            if (Dr == 3 && AbsInt(Df) == 1 && Empty(F, 2) && Empty(F, 3)) C.Add(Field, Field + 16);
        } else if (R == 6) {
            int targets[3], n = 0;
            if (Empty(F, 7)) targets[n++] = F;
            if (F < 7 && Black(F + 1, 7)) targets[n++] = F + 1;
            if (F > 0 && Black(F - 1, 7)) targets[n++] = F - 1;
            for (int i = 0; i < n; ++i) {
                const int tf = targets[i];
                // The queen is offered when either line works, the rook and bishop only for their
                // own. The knight needs distances of 1 and 2, whose product is 2.
                const bool rook = (Kr == 7 || Kf == tf) && OpenToKing(tf, 7);
                const bool bishop = AbsInt(Kf - tf) == AbsInt(Kr - 7) && OpenToKing(tf, 7);
                const int to = MakeSquare(tf, 7);
                if (rook || bishop) C.Add(Field, to, FT_QUEEN);
                if (rook) C.Add(Field, to, FT_ROOK);
                if (bishop) C.Add(Field, to, FT_BISHOP);
                if (AbsInt(tf - Kf) * AbsInt(7 - Kr) == 2) C.Add(Field, to, FT_KNIGHT);
            }
        }
    }

    // The en passant capture takes both pawns off the black king's rank or diagonal: walk from the king
    // past the black pawn and look for a white slider of the line's kind.
    void AddEnPassantUncoveringCheck(int lastTo)
    {
        const int lf = SquareFile(lastTo), lr = SquareRank(lastTo);
        // The file is left out because the capturing pawn lands on it directly above the captured
        // one and closes it again.
        const bool straight = lr == Kr, diagonal = AbsInt(lf - Kf) == AbsInt(lr - Kr);
        if (!straight && !diagonal) return;
        const int sf = SignOf(lf - Kf), sr = SignOf(lr - Kr);
        for (int x = Kf + sf, y = Kr + sr; IsOnBoard(x, y); x += sf, y += sr) {
            const int sq = MakeSquare(x, y);
            const u8 code = B.Fields[sq];
            if (code == EMPTY) continue;
            if (straight ? IsWhiteLineSlider(code) : IsWhiteDiagonalSlider(code)) {
                C.Add(Field, lastTo + 8);
                continue;
            }
            // Only the two pawns that vanish from the line may be passed. With the king on 32,
            // pawns on 35 and 36 and a rook on 39, the walk reaches the rook and offers the
            // capture to 44.
            if (sq != lastTo && sq != Field) break;
        }
    }

    void AddBishopMoves()
    {
        // A bishop never changes square colour, so a king on the other colour cannot be checked by
        // it directly.
        if (((F + R) & 1) != ((Kf + Kr) & 1)) return;
        if (AbsInt(Df) == AbsInt(Dr)) {
            AddCaptureTowardKing();
            return;
        }
        int rays[2][2];
        // Off the king's diagonals, the bishop's diagonals cross them at two points, both towards
        // the king along the longer distance. From file 2, rank 0 with the king on file 4, rank 6,
        // these are squares 16 and 38.
        if (AbsInt(Df) <= AbsInt(Dr)) {
            rays[0][0] = -1, rays[0][1] = SignOf(Dr), rays[1][0] = 1, rays[1][1] = SignOf(Dr);
        } else {
            rays[0][0] = SignOf(Df), rays[0][1] = -1, rays[1][0] = SignOf(Df), rays[1][1] = 1;
        }
        for (const auto& ray : rays)
            for (int x = F + ray[0], y = R + ray[1]; IsOnBoard(x, y); x += ray[0], y += ray[1]) {
                const u8 code = B.Fields[MakeSquare(x, y)];
                if (IsWhiteFigure(code)) break;
                // The crossing is tested before a black figure ends the ray, so a capture on the
                // crossing still counts. A ray meets only one of the king's diagonals, so the
                // search stops there whether or not the way is open.
                if (AbsInt(x - Kf) == AbsInt(y - Kr)) {
                    if (IsLineBetweenEmpty(B.Fields, x, y, Kf, Kr)) C.Add(Field, MakeSquare(x, y));
                    break;
                }
                if (IsBlackFigure(code)) break;
            }
    }

    // On a line with the black king: the capture of the first figure toward the king when it is black and
    // the rest of the way to the king is open.
    void AddCaptureTowardKing()
    {
        const int sf = SignOf(Df), sr = SignOf(Dr);
        // The loop stops at the king, so an already open line yields no candidate. Callers must
        // make sure the figure is on a line with the king, or the walk would miss it and leave the
        // board.
        for (int x = F + sf, y = R + sr; x != Kf || y != Kr; x += sf, y += sr) {
            const u8 code = B.Fields[MakeSquare(x, y)];
            if (code == EMPTY) continue;
            if (IsBlackFigure(code) && IsLineBetweenEmpty(B.Fields, x, y, Kf, Kr)) C.Add(Field, MakeSquare(x, y));
            return;
        }
    }

    void AddRookMoves()
    {
        if (F == Kf || R == Kr) {
            AddCaptureTowardKing();
            return;
        }
        // A rook off the king's lines can check from just two corners: its own file on the king's
        // rank, and the king's file on its own rank. From 0 against a king on 60 these are 56 and
        // 4. A black figure on the corner is captured.
        for (const auto& target : {std::pair<int, int>{F, Kr}, std::pair<int, int>{Kf, R}}) {
            const int tf = target.first, tr = target.second;
            if (IsWhiteFigure(B.Fields[MakeSquare(tf, tr)])) continue;
            if (IsLineBetweenEmpty(B.Fields, F, R, tf, tr) && IsLineBetweenEmpty(B.Fields, tf, tr, Kf, Kr)) C.Add(Field, MakeSquare(tf, tr));
        }
    }

    // The queen has too many crossings to work out, so every reachable square is tried, including
    // the capture that ends a ray.
    void AddQueenMoves()
    {
        for (int sf = -1; sf <= 1; ++sf)
            for (int sr = -1; sr <= 1; ++sr) {
                if (sf == 0 && sr == 0) continue;
                for (int x = F + sf, y = R + sr; IsOnBoard(x, y); x += sf, y += sr) {
                    const u8 code = B.Fields[MakeSquare(x, y)];
                    if (IsWhiteFigure(code)) break;
                    if (OpenToKing(x, y)) C.Add(Field, MakeSquare(x, y));
                    if (IsBlackFigure(code)) break;
                }
            }
    }

    void AddKnightMoves()
    {
        constexpr int jumps[8][2] = {{-2, -1}, {-2, 1}, {-1, -2}, {-1, 2}, {1, -2}, {1, 2}, {2, -1}, {2, 1}};
        for (const auto& j : jumps) {
            const int x = F + j[0], y = R + j[1];
            if (!IsOnBoard(x, y) || AbsInt(x - Kf) * AbsInt(y - Kr) != 2) continue;
            if (!IsWhiteFigure(B.Fields[MakeSquare(x, y)])) C.Add(Field, MakeSquare(x, y));
        }
    }

    // Finds a white slider behind the figure on an open line to the king and adds the figure's
    // ordinary moves. Moves that stay on the line uncover nothing and are left for Verify to
    // reject.
    void AddDiscoveredChecks(u8 code)
    {
        const bool diagonal = AbsInt(Df) == AbsInt(Dr), straight = Df == 0 || Dr == 0;
        if (!((diagonal && code != WBISHOP) || (straight && code != WROOK))) return;
        if (!IsLineBetweenEmpty(B.Fields, F, R, Kf, Kr)) return;
        // The walk goes away from the king. With the king on 56, a knight on 16 and a rook on 0,
        // it passes 8 and finds the rook.
        const int sf = -SignOf(Df), sr = -SignOf(Dr);
        int x = F + sf, y = R + sr;
        while (IsOnBoard(x, y) && B.Fields[MakeSquare(x, y)] == EMPTY) x += sf, y += sr;
        if (!IsOnBoard(x, y)) return;
        const u8 behind = B.Fields[MakeSquare(x, y)];
        if (!(diagonal ? IsWhiteDiagonalSlider(behind) : IsWhiteLineSlider(behind))) return;
        if (C.Count + 64 > MaxMovesPerPosition) return;
        TMove own[MaxMovesPerPosition];
        int n = 0;
        switch (code) {
        case WKING: n = B.GenerateWhiteKingMovesLeavingBlackKingLine(F, R, own); break;
        case WPAWN: n = B.GenerateWhitePawnMoves(F, R, own); break;
        case WROOK: n = B.GenerateRookLineMoves(Field, own); break;
        case WBISHOP: n = B.GenerateBishopDiagonalMoves(Field, own); break;
        case WKNIGHT: n = B.GenerateKnightMoves(F, R, own); break;
        default: break;
        }
        // Only the direct checks already listed are compared, so a move that both checks and
        // uncovers is tried once.
        const int direct = C.Count;
        for (int i = 0; i < n; ++i) {
            bool known = false;
            for (int k = 0; k < direct && !known; ++k) known = IsSameMove(C.Moves[k], own[i]);
            if (!known && C.Count < MaxMovesPerPosition) C.Moves[C.Count++] = own[i];
        }
    }

    // Plays each candidate on a fresh copy in the child slot and stops at the first that is
    // accepted and leaves Black in check. B itself stays unchanged.
    bool Verify()
    {
        if (!B.PlyStack || B.PliesLeft == 0) return false;
        for (int i = 0; i < C.Count; ++i) {
            if (C.Moves[i].From != Field) continue;
            TChessboard& child = CopyIntoChildSlot(B);
            TMove move = C.Moves[i];
            if (child.MakeWhiteMove(&move) && child.BlackKingChecker >= 0) return true;
        }
        return false;
    }
};

} // namespace

bool CanWhiteFigureGiveCheck(TChessboard& board, u8 field)
{
    if (field > 63 || !board.PlyStack || board.PliesLeft == 0) return false;
    // With Black to move, the question is what White could do if Black passed. The pass is made on
    // a copy, so the caller's board keeps its side to move. A black king already in check cannot
    // pass, and the answer is then false.
    if (!board.IsWhiteToMove()) {
        if (board.BlackKingChecker >= 0) return false;
        TChessboard& passed = CopyIntoChildSlot(board);
        if (!passed.MakeBlackPassMoveInPlace()) return false;
        return CanWhiteFigureGiveCheck(passed, field);
    }
    TCheckCandidates candidates(board, field);
    return candidates.Run();
}
