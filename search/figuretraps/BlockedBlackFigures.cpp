#include "search/figuretraps/BlockedBlackFigures.h"

#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/BoardQueries.h"
#include "core/FieldList.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "search/shortsearches/FullMoveLists.h"
#include "search/boardfacts/HeavyFigureExits.h"
#include "search/boardtests/TrappedFigures.h"
#include "search/probes/BlackEscapeProbes.h"
#include "search/shortsearches/BlackMobility.h"
#include "search/shortsearches/ShortMateSearches.h"
#include "problems/ProblemContext.h"

namespace {

TSearchStateData& StateOf(TChessboard& board) { return board.PlyStack->SearchState.Data; }

bool IsBlackOfficer(u8 code) { return code == BBISHOP || code == BROOK || code == BQUEEN || code == BKNIGHT; }

int Material(u8 queens, u8 rooks, u8 bishops, u8 knights, u8 pawns)
{
    return (u8)(3 * (bishops + knights)) + (u8)(9 * queens) + (u8)(5 * rooks) + pawns;
}

constexpr int kDiagonal[4][2] = {{-1, -1}, {-1, 1}, {1, -1}, {1, 1}};
constexpr int kOrthogonal[4][2] = {{-1, 0}, {1, 0}, {0, -1}, {0, 1}};

bool IsBlackKingInCorner(const TChessboard& b)
{
    return (b.BlackKingFile == 0 || b.BlackKingFile == 7) && (b.BlackKingRank == 0 || b.BlackKingRank == 7);
}

bool IsOnBlackKingEdge(const TChessboard& b)
{
    return b.BlackKingFile == 0 || b.BlackKingFile == 7 || b.BlackKingRank == 0 || b.BlackKingRank == 7;
}

// Every target of the figure's legal moves lies next to the black king (`exactlyOne`: and there is one).
bool AreTargetsNextToBlackKing(TChessboard& b, int sq, bool exactlyOne)
{
    u8 targets[65];
    ListLegalTargetsOfBlackFigure(b, targets, sq);
    if (exactlyOne && targets[64] != 1) return false;
    for (int i = 0; i < targets[64]; ++i)
        if (KingDistance(targets[i], b.BlackKingSquare()) != 1) return false;
    return true;
}

// A white pawn diagonally next to the bishop that Black cannot win and White holds need not free it.
bool IsIgnorableWhitePawn(const TChessboard& b, int nf, int nr)
{
    u8 list[17];
    if (ListBlackFiguresAttackingFieldWithXRayMarkPinned(b, nf, nr, list) >= 3) return false;
    if (nr < 6) {
        if (nf > 0 && b.Fields[MakeSquare(nf - 1, nr + 1)] == BPAWN) return false;
        if (nf < 7 && b.Fields[MakeSquare(nf + 1, nr + 1)] == BPAWN) return false;
    }
    if (nr > 1 && ((nf > 0 && b.Fields[MakeSquare(nf - 1, nr - 1)] == WPAWN) || (nf < 7 && b.Fields[MakeSquare(nf + 1, nr - 1)] == WPAWN)))
        return true;
    const u8 defenders = b.ListWhiteFiguresAttackingField(nf, nr, list);
    if (defenders >= 2) return true;
    return defenders == 1 && !b.IsFieldAttackedByBlack(SquareFile(list[0] & 63), SquareRank(list[0] & 63));
}

bool IsBishopBlocked(TChessboard& b, int f, int r)
{
    for (const auto& d : kDiagonal) {
        const int nf = f + d[0], nr = r + d[1];
        if (!IsOnBoard(nf, nr) || IsBlackFigure(b.Fields[MakeSquare(nf, nr)])) continue;
        if (b.Fields[MakeSquare(nf, nr)] == WPAWN && IsIgnorableWhitePawn(b, nf, nr)) continue;
        u8 counter = 0;
        TFieldList<23> guards;
        if (!IsBlackBishopTrapped(b, f, r, counter, guards, true)) return false;
    }
    return true;
}

bool IsKnightHemmedIn(const TChessboard& b, int sq)
{
    for (int j = 0; j < KnightJumps.Count[sq]; ++j)
        if (!IsBlackFigure(b.Fields[sq + KnightJumps.Offsets[sq][j]])) return false;
    return true;
}

bool IsOuterRing(int sq) { return sq < 9 || SquareFile(sq) == 0 || SquareFile(sq) == 7 || sq >= 55; }

// The lone black knight on the rim: no safe jump now, or after some white move that does not take it.
bool IsLoneRimKnightCaught(TChessboard& b, int sq)
{
    const int f = SquareFile(sq), r = SquareRank(sq);
    if (IsBlackKnightWithoutSafeJump(b, f, r, 0)) return true;
    // Two faults are kept out here. On a board where Black is to move a white move would be White's second
    // in a row, and the knight would be judged in a position that cannot arise. With no ply left the move
    // would wrap the unsigned ply count of the child, which then indexes far past the ply stack.
    if (!b.IsWhiteToMove() || b.PliesLeft < 1) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    for (int i = 0; i < n; ++i) {
        if (moves[i].To == sq) continue;
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        if (IsBlackKnightWithoutSafeJump(child, f, r, 0)) return true;
    }
    return false;
}

// The fixed figures of one call: every visit of a blocked figure in the collecting passes counts, so a
// figure both passes look at counts twice; the ply stack's list takes the squares while it has room.
struct TFixedFigures {
    int Count = 0;
    void Add(TSearchStateData& s, int sq)
    {
        ++Count;
        if (s.FixedBlackFigureCount < 16) s.FixedBlackFigureFields[s.FixedBlackFigureCount++] = (u8)sq;
    }
};

} // namespace

bool IsNextToBlockedBlackLineFigure(const TChessboard& b, int f, int r, const u8* blocked)
{
    for (const auto& d : kOrthogonal) {
        const int nf = f + d[0], nr = r + d[1];
        if (!IsOnBoard(nf, nr)) continue;
        const int sq = MakeSquare(nf, nr);
        if (blocked[sq] && (b.Fields[sq] == BROOK || b.Fields[sq] == BQUEEN)) return true;
    }
    for (const auto& d : kDiagonal) {
        const int nf = f + d[0], nr = r + d[1];
        if (!IsOnBoard(nf, nr)) continue;
        const int sq = MakeSquare(nf, nr);
        if (blocked[sq] && (b.Fields[sq] == BBISHOP || b.Fields[sq] == BQUEEN)) return true;
    }
    const int from = MakeSquare(f, r);
    for (int j = 0; j < KnightJumps.Count[from]; ++j) {
        const int sq = from + KnightJumps.Offsets[from][j];
        if (blocked[sq] && b.Fields[sq] == BKNIGHT) return true;
    }
    return false;
}

bool IsBlackFigureScreeningKeyWhiteFigure(const TChessboard& b, int f, int r)
{
    if (!(b.Heur & SH_KEYWHITEFIGURE)) return false;
    const TSearchStateData& s = b.PlyStack->SearchState.Data;
    const int key = s.KeyWhiteFigureField, king = b.BlackKingSquare(), sq = MakeSquare(f, r);
    if (key > 63) return false;
    const int dx = SquareFile(king) - SquareFile(key), dy = SquareRank(king) - SquareRank(key);
    const bool rookLine = s.KeyWhiteFigureIsRook != 0;
    if (rookLine ? (dx != 0 && dy != 0) : (AbsInt(dx) != AbsInt(dy) || dx == 0)) return false;
    if (!IsFieldBetweenFields(sq, key, king)) return false;
    const u8 code = b.Fields[sq];
    if (code == BKNIGHT) return true;
    return rookLine ? code == BBISHOP : code == BROOK;
}

bool IsBlackRookBoxedIn(const TChessboard& b, int f, int r)
{
    for (const auto& d : kOrthogonal)
        if (IsOnBoard(f + d[0], r + d[1]) && IsWhiteFigure(b.Fields[MakeSquare(f + d[0], r + d[1])])) return false;
    if (r < 7 && IsBlackFigure(b.Fields[MakeSquare(f, r + 1)])) return true;
    int empty = 0;
    for (const auto& d : kOrthogonal) {
        if (d[1] == 1) continue;
        const int nf = f + d[0], nr = r + d[1];
        if (!IsOnBoard(nf, nr) || b.Fields[MakeSquare(nf, nr)] != EMPTY) continue;
        if (++empty > 1) return false;
        const bool edge = nf == 0 || nf == 7 || nr == 0 || nr == 7;
        const int bf = nf + d[0], br = nr + d[1];
        if (!edge && !(IsOnBoard(bf, br) && IsBlackFigure(b.Fields[MakeSquare(bf, br)]))) return false;
    }
    if (r < 7 && b.Fields[MakeSquare(f, r + 1)] == EMPTY) {
        if (empty != 0) return false;
        return r + 1 == 7 || IsBlackFigure(b.Fields[MakeSquare(f, r + 2)]);
    }
    return true;
}

void ListLegalTargetsOfBlackFigure(TChessboard& b, u8* out, int field)
{
    out[64] = 0;
    if (b.IsWhiteToMove()) {
        // With no ply left neither White's evasion nor White's pass can be made: the child's unsigned ply
        // count would wrap, and the pass would clear a ply word far past the end of the ply stack.
        if (b.PliesLeft < 1) return;
        if (b.WhiteKingChecker >= 0) {
            TMove moves[MaxMovesPerPosition];
            const u8 n = GenerateFullWhiteMoveList(b, moves);
            for (int i = 0; i < n; ++i) {
                TChessboard& child = CopyIntoChildSlot(b);
                TMove m = moves[i];
                if (!child.MakeWhiteMove(&m)) continue;
                // An evasion that takes the figure leaves a white unit or nothing on its field: asked there,
                // the question would list that unit's moves as the black figure's targets. A figure taken
                // has no target.
                if (IsBlackFigure(child.Fields[field])) ListLegalTargetsOfBlackFigure(child, out, field);
                return;
            }
            return;
        }
        TChessboard& child = CopyIntoChildSlot(b);
        child.PliesLeft = (u16)(b.PliesLeft - 1);
        child.LastMove = TMove{b.WhiteKingSquare(), b.WhiteKingSquare(), 0, 0};
        child.BlackKingChecker = -1;
        b.PlyStack->SearchState.Data.PerPlyWord[child.PliesLeft] = 0;
        ListLegalTargetsOfBlackFigure(child, out, field);
        return;
    }
    // With no ply left a black move would wrap the child's unsigned ply count (the make-move hooks then
    // index past the ply stack): no move is made and the list stays empty.
    if (b.PliesLeft < 1) return;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateBlackFigureMoves(b, field, moves);
    bool seen[64] = {};
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (child.MakeBlackMove(&m, false) == 0) continue;
        if (seen[moves[i].To]) continue;
        seen[moves[i].To] = true;
        out[out[64]++] = moves[i].To;
    }
}

u8 FindBlockedBlackFigures(TChessboard& B, u8* out, u8 flag)
{
    TSearchStateData& S = StateOf(B);
    const bool atRoot = B.PliesLeft == B.RootPliesLeft;
    if (atRoot) {
        S.bBlockedFiguresAtRoot = 1;
        // The root's list starts empty: the count stored at the end names the first entries, and entries
        // appended behind those of an earlier search would leave the pawn release test reading the
        // figures of another position.
        S.FixedBlackFigureCount = 0;
    }
    std::memset(out, 0, 8);
    int n = 0;
    u8 blocked[64] = {};
    u8 safeMove[64];
    std::memset(safeMove, 1, sizeof safeMove);
    u8 dropList[16];
    int dropCount = 0;
    int freeQueens = 0, freeRooks = 0, freeBishops = 0, freeKnights = 0, activeRooks = 0;
    TFixedFigures fixed;
    int officers = 0;
    for (int sq = 0; sq < 64; ++sq) officers += IsBlackOfficer(B.Fields[sq]);
    const int whiteMaterial = Material(B.WhiteQueens, B.WhiteRooks, B.WhiteBishops, B.WhiteKnights, B.WhitePawns);
    const int blackMaterial = Material(B.BlackQueens, B.BlackRooks, B.BlackBishops, B.BlackKnights, B.BlackPawns);
    const bool kingHasFlight = BlackKingHasFlightSquare(B, B.BlackKingFile, B.BlackKingRank);
    bool full = false;
    for (int pass = 0; pass <= 2 && !full; ++pass) {
        if (pass == 2 && !(fixed.Count != 0 && n <= dropCount)) break;
        auto add = [&](int sq) {
            if (pass == 0) return;
            out[n++] = (u8)sq;
            if (n >= 8) full = true;
        };
        for (int sq = 0; sq < 64 && !full; ++sq) {
            const u8 code = B.Fields[sq];
            if (!IsBlackOfficer(code)) continue;
            const int f = SquareFile(sq), r = SquareRank(sq);
            if (pass >= 1 && blocked[sq]) fixed.Add(S, sq);
            if (code == BQUEEN) {
                if (pass == 0) {
                    TFieldList<23> visited, guards;
                    blocked[sq] = IsBlackQueenTrappedNear(B, f, r, visited, guards, true, true);
                    if (!blocked[sq] && !DoesBlackFigureKeepEscape(B, sq))
                        blocked[sq] = CountBlackQueenEscapeRoutes(B, sq) < 2;
                }
                if (blocked[sq]) add(sq);
                else if (pass == 0) ++freeQueens;
                continue;
            }
            if (code == BROOK) {
                if (pass == 0) {
                    bool open = false;
                    for (const auto& d : kOrthogonal)
                        open |= IsOnBoard(f + d[0], r + d[1]) && !IsBlackFigure(B.Fields[MakeSquare(f + d[0], r + d[1])]);
                    u8 counter = 0;
                    TFieldList<23> guards;
                    blocked[sq] = !open || IsBlackRookTrapped(B, f, r, counter, guards);
                } else {
                    if (freeQueens && !IsNextToBlockedBlackLineFigure(B, f, r, blocked)) continue;
                    if (activeRooks) {
                        const bool kingCornered = IsOnBlackKingEdge(B) && KingDistance(sq, B.BlackKingSquare()) == 1 && !kingHasFlight;
                        if (freeKnights || freeBishops || kingCornered) {
                            if (!IsFieldTouchedByMarkedFigureOfNoLowerValue(B, sq, blocked)) continue;
                            bool recorded = false;
                            for (int i = 0; i < S.GuardedFreeRookCount; ++i) recorded |= S.GuardedFreeRookFields[i] == sq;
                            if (!recorded && S.GuardedFreeRookCount < 16) S.GuardedFreeRookFields[S.GuardedFreeRookCount++] = (u8)sq;
                        }
                    }
                }
                if (blocked[sq]) add(sq);
                else if (safeMove[sq] == 0 && blackMaterial > whiteMaterial * 3 / 2) add(sq);
                else if (pass == 0) {
                    if (IsBlackFigureScreeningKeyWhiteFigure(B, f, r)) continue;
                    ++freeRooks;
                    if (!IsBlackRookBoxedIn(B, f, r)) {
                        safeMove[sq] = DoesBlackFigureKeepEscape(B, sq);
                        if (safeMove[sq]) ++activeRooks;
                    }
                }
                continue;
            }
            // Bishops and knights.
            if (pass == 2) {
                if (freeQueens) continue;
                if (!(kingHasFlight && whiteMaterial <= blackMaterial)) continue;
            } else if (pass == 1 && blocked[sq]) {
                const bool direct = activeRooks == 0 && freeQueens == 0 &&
                                    (IsNextToBlockedBlackLineFigure(B, f, r, blocked) || freeKnights + freeBishops < 3);
                const bool corner = !direct && IsBlackKingInCorner(B) && KingDistance(sq, B.BlackKingSquare()) == 1 &&
                                    (f == B.BlackKingFile || r == B.BlackKingRank) && AreTargetsNextToBlackKing(B, sq, false);
                if (!direct && !corner) {
                    if (!IsFieldTouchedByMarkedFigureOfNoLowerValue(B, sq, blocked)) continue;
                    if ((B.BlackQueens || B.BlackRooks) && dropCount < 16) dropList[dropCount++] = (u8)sq;
                }
            }
            if (code == BBISHOP) {
                if (pass == 0) {
                    blocked[sq] = IsBishopBlocked(B, f, r);
                    if (!blocked[sq] && IsBlackKingInCorner(B) && KingDistance(sq, B.BlackKingSquare()) == 1 &&
                        (f == B.BlackKingFile || r == B.BlackKingRank))
                        blocked[sq] = AreTargetsNextToBlackKing(B, sq, true);
                }
                if (blocked[sq]) add(sq);
                else if (pass == 0 && !IsBlackFigureScreeningKeyWhiteFigure(B, f, r)) ++freeBishops;
                continue;
            }
            if (pass == 0) {
                blocked[sq] = IsKnightHemmedIn(B, sq);
                if (!blocked[sq] && officers == 1 && IsOuterRing(sq)) {
                    int firstPawn = 64;
                    for (int p = 0; p < 64 && firstPawn == 64; ++p)
                        if (B.Fields[p] == BPAWN) firstPawn = p;
                    if (firstPawn >= 16) blocked[sq] = IsLoneRimKnightCaught(B, sq);
                }
            }
            if (blocked[sq]) add(sq);
            else if (pass == 0 && !IsBlackFigureScreeningKeyWhiteFigure(B, f, r)) ++freeKnights;
        }
        if (pass == 2 && n != 0) S.bBlockedFoundInLastPass = 1;
    }
    if (flag == 1 && n >= 1 && n <= 7) {
        bool allNextToKing = true;
        for (int i = 0; i < n; ++i) allNextToKing &= KingDistance(out[i], B.BlackKingSquare()) == 1;
        TMove forcing;
        if (allNextToKing && FindWhiteMoveForcingSingleReplies(B, &forcing)) {
            TChessboard& child = CopyIntoChildSlot(B);
            TMove m = forcing;
            int excluded = -1;
            if (child.MakeWhiteMove(&m)) {
                TMove escape;
                // Out of check the threat reaches further: an escape must also survive White's checks.
                const u8 escapes = child.BlackKingChecker >= 0 ? CountBlackEscapesFromMateThreat(child, escape)
                                                               : CountBlackEscapesFromMateThreatWithChecksSearch(child, escape);
                if (escapes == 1 && child.Fields[escape.From] != BKING) excluded = escape.From;
            }
            for (int sq = 0; sq < 64 && n < 8; ++sq) {
                if (!IsBlackOfficer(B.Fields[sq]) || sq == excluded) continue;
                bool listed = false;
                for (int i = 0; i < n; ++i) listed |= out[i] == sq;
                if (!listed) out[n++] = (u8)sq;
            }
        }
    }
    if (dropCount > 0) {
        bool heavyListed = false;
        for (int i = 0; i < n; ++i) heavyListed |= B.Fields[out[i]] == BROOK || B.Fields[out[i]] == BQUEEN;
        if (!heavyListed) {
            int kept = 0;
            for (int i = 0; i < n; ++i) {
                bool dropped = false;
                for (int j = 0; j < dropCount; ++j) dropped |= dropList[j] == out[i];
                if (!dropped) out[kept++] = out[i];
            }
            for (int i = kept; i < n; ++i) out[i] = 0;
            n = kept;
        }
    }
    if (atRoot) {
        // The count may pass the list's 16 entries (a figure counts in each pass); its readers take at
        // most 16 of them.
        S.FixedBlackFigureCount = (u8)fixed.Count;
        S.TrappedQueenCount = (u8)(B.BlackQueens > freeQueens ? B.BlackQueens - freeQueens : 0);
        S.TrappedRookCount = (u8)(B.BlackRooks > freeRooks ? B.BlackRooks - freeRooks : 0);
        S.TrappedBishopCount = (u8)(B.BlackBishops > freeBishops ? B.BlackBishops - freeBishops : 0);
        S.TrappedKnightCount = (u8)(B.BlackKnights > freeKnights ? B.BlackKnights - freeKnights : 0);
        // Counted per visit, the fixed figures may outnumber the officers (four officers, three of them
        // fixed in both passes: 4 - 6); the byte would wrap to 254 unfixed officers, so the count stops at 0.
        S.UnfixedOfficerCount = (u8)(officers > fixed.Count ? officers - fixed.Count : 0);
        // The relaxation and the position tests judge Black's room by these two, taken where the search starts.
        const int free = freeQueens + freeRooks + freeBishops + freeKnights;
        S.FreeBlackOfficersAtRoot = (i8)free;
        S.BlockedBlackOfficersAtRoot = (u8)(officers > free ? officers - free : 0);
        u8 immobile = 0;
        for (int sq = 0; sq < 64; ++sq) {
            const u8 code = B.Fields[sq];
            if ((code == WBISHOP || code == WROOK || code == WQUEEN || code == WKNIGHT) && IsWhiteFigureImmobile(B, sq)) ++immobile;
        }
        S.ImmobileWhiteOfficerCount = immobile;
        CollectUnblockCandidates(B, out, (u8)n);
    }
    const int whiteOfficers = B.WhiteQueens + B.WhiteRooks + B.WhiteBishops + B.WhiteKnights;
    if (n >= 6 && n == officers && whiteOfficers >= 4 && !HasBlackFigureLegalMove(B)) {
        u8 count = (u8)n;
        RemoveFarthestBlackKnightFromList(B, out, &count);
        n = count;
    }
    return (u8)n;
}

namespace {

// The position repeats one four, six, eight ... plies up the parent chain: the same 64 fields over moves
// that are neither pawn moves nor captures, the same castling rights, the same side to move, and the
// earlier position with plies left (1 up to the problem's stipulation).
bool RepeatsEarlierPosition(const TChessboard& b)
{
    const int stipulation = b.Problem ? b.Problem->StipulationPlies : 0xFFFF;
    int back = 0;
    for (const TChessboard* x = &b; x->Parent; x = x->Parent) {
        const TChessboard* p = x->Parent;
        const TMove& m = x->LastMove;
        // A pass (from and to the king's own field) neither moves a pawn nor takes anything.
        const bool pass = m.From == m.To;
        if (m.From > 63 || m.To > 63 || FigureType(p->Fields[m.From]) == FT_PAWN || (!pass && p->Fields[m.To] != EMPTY)) return false;
        ++back;
        if (back < 4 || back % 2 != 0 || ((p->PliesLeft ^ b.PliesLeft) & 1) != 0) continue;
        if (p->PliesLeft == 0 || p->PliesLeft > stipulation || std::memcmp(p->Fields, b.Fields, 64) != 0) continue;
        if (GetWhiteCastlingRights(*p) == GetWhiteCastlingRights(b) && GetBlackCastlingRights(*p) == GetBlackCastlingRights(b))
            return true;
    }
    return false;
}

} // namespace

bool FindWhiteMoveForcingSingleReplies(TChessboard& b, TMove* out)
{
    if (b.PliesLeft <= 1) return false;
    TMove moves[MaxMovesPerPosition];
    const u8 n = GenerateFullWhiteMoveList(b, moves);
    for (int i = 0; i < n; ++i) {
        TChessboard& child = CopyIntoChildSlot(b);
        TMove m = moves[i];
        if (!child.MakeWhiteMove(&m)) continue;
        TMove escape{};
        bool success = false;
        if (child.BlackKingChecker < 0) {
            success = CountBlackEscapesFromMateThreatWithChecksSearch(child, escape) == 1 && escape.From == child.BlackKingSquare();
        } else {
            const u8 e = CountBlackEscapesFromMateThreat(child, escape);
            if (e == 2) success = true;
            else if (e == 1 && child.PliesLeft > 1) {
                TChessboard& grandchild = CopyIntoChildSlot(child);
                TMove reply = escape;
                if (grandchild.MakeBlackMove(&reply, false) >= 1 && !RepeatsEarlierPosition(grandchild)) {
                    TMove next;
                    success = FindWhiteMoveForcingSingleReplies(grandchild, &next);
                }
            }
        }
        if (success) {
            *out = moves[i];
            return true;
        }
    }
    return false;
}

u8 FindBlockedBlackFiguresAfterBlackMove(TChessboard& board, const TMove& move)
{
    // The list's fields that the analysis of the child may rewrite are put back afterwards, the length
    // the list had before its last shortening among them.
    TSearchStateData& s = StateOf(board);
    const u8 count = s.UnblockCount, savedCount = s.UnblockSavedCount, hasPawns = s.bUnblockListHasPawns,
             setAtRoot = s.bUnblockListSetAtRoot;
    const u16 initPlies = s.UnblockInitPlies;
    u8 current[sizeof s.UnblockCurrentFields], root[sizeof s.UnblockRootFields];
    std::memcpy(current, s.UnblockCurrentFields, sizeof current);
    std::memcpy(root, s.UnblockRootFields, sizeof root);
    TChessboard& child = CopyIntoChildSlot(board);
    TMove m = move;
    if (child.MakeBlackMove(&m, false) <= 0) return 0;
    u8 list[8];
    const u8 n = FindBlockedBlackFigures(child, list, 0);
    s.UnblockCount = count;
    s.UnblockSavedCount = savedCount;
    s.bUnblockListHasPawns = hasPawns;
    s.bUnblockListSetAtRoot = setAtRoot;
    s.UnblockInitPlies = initPlies;
    std::memcpy(s.UnblockCurrentFields, current, sizeof current);
    std::memcpy(s.UnblockRootFields, root, sizeof root);
    return n;
}
