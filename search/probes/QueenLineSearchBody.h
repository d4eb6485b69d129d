// The queen-line search, once for every search mode: the re-search of long mates in the queen-triangulation
// pattern. White's queen pins a black rook against the king along a diagonal, and White wins by handing the
// move over with a queen triangle.
//
// Three searches: (1) would White, allowed to pass, mate within L plies if Black's first reply may not be
// a pawn move (the threat depth L); (2) does White mate directly within L + 3 plies (then the ordinary
// search finds it and this one stops); (3) the full-depth register-free search with White held to the
// queen's triangle while the position stands as recorded. Only (3) proves anything: it runs with Black's
// pawn moves free, so its mate is a mate of the position. The first two are gates, with the blocked pawn
// moves only in force while they run; their results are never handed out.
//
// The mode picks the searches: SearchDefenderReplies<Mode,false>, FindMate<Mode,false> and
// FindMateNoRegister<Mode>. Included by the one source file of each mode's entry point only.
#pragma once
#include <algorithm>
#include <cstring>

#include "core/AttacksGeometry.h"
#include "core/PlyStack.h"
#include "core/SpecialHeuristicNames.h"
#include "problems/ProblemContext.h"
#include "search/shortsearches/HeuristicParams.h"
#include "search/boardfacts/AttackAndReach.h"
#include "search/boardtests/UnblockList.h"
#include "search/probes/ZugzwangTriangles.h"
#include "search/searchstate/SearchRecursion.h"

namespace QueenLineSearchDetail {

constexpr int MinimumPlies = 21;
constexpr i16 NoBlockLevel = -1;  // 65535 as u16: never equals a ply count
// Set on the board once the triangle search has been prepared for it (the solve driver reads it).
constexpr u16 NodeFlagQueenTriangle = 0x200;

// Puts back, however the routine ends (a stop, a skip or a thrown error included), the block level, the
// board's heuristics and the triangle search's running byte. The defence-analysis modes are the mode-0
// re-search run with other searches, and that routine defines the steps: a stop or skip puts the block
// level back to none before it returns, in every mode. Left at the depth of the interrupted search, the
// level would stay on the thread after a skip (the solve goes on there) until the next solve resets it:
// every later queen-line or block-black-pawns search of the thread would fail its gate and never run, the
// quicker-mate deepening would no longer try the re-search, and no node of the thread would split its moves
// over the worker threads again.
class TBlockedPawnsScope {
public:
    TBlockedPawnsScope(TChessboard& board, TSearchStateData& state)
        : Board(board), State(state), Level(state.BlockBlackPawnsPly), Heur(board.Heur), HeurParams(board.HeurParams)
    {
    }
    ~TBlockedPawnsScope()
    {
        State.BlockBlackPawnsPly = Level;
        Board.Heur = Heur;
        if (TriangleRunning) {
            // Only a thrown error leaves the triangle search without its own ending.
            State.ZugzwangTriangles.bTriangleSearchRunning = 0;
            State.ZugzwangTriangles.bTriangleActive = 0;
            Board.HeurParams = HeurParams;
        }
    }
    TBlockedPawnsScope(const TBlockedPawnsScope&) = delete;
    TBlockedPawnsScope& operator=(const TBlockedPawnsScope&) = delete;

    bool TriangleRunning = false;

private:
    TChessboard& Board;
    TSearchStateData& State;
    const i16 Level;
    const u32 Heur, HeurParams;
};

// White passes on the board: the move from and to the white king's field, one ply less, the repetition
// bound of the new ply cleared, the black king out of check.
inline void MakeWhitePass(TChessboard& b)
{
    const u8 king = b.WhiteKingSquare();
    b.LastMove = TMove{king, king, 0, 0};
    --b.PliesLeft;
    if (b.PliesLeft < PlyStackSlots) b.PlyStack->SearchState.Data.PerPlyWord[b.PliesLeft] = 0;
    b.BlackKingChecker = -1;
}

// Gives the copy n plies at the same distance from its search root; a copy that lands on the root's
// plies becomes a root itself.
inline void Reroot(TChessboard& b, u16 n)
{
    b.RootPliesLeft = (u16)(b.RootPliesLeft + n - b.PliesLeft);
    b.PliesLeft = n;
    if (b.RootPliesLeft == b.PliesLeft) b.Parent = nullptr;
}

// A stop or skip aimed at this thread.
inline bool IsThreadStopped(const TChessboard& b)
{
    const TSolveState& st = b.Problem->SolveState;
    const u8 state = st.GetState();
    return (state == SS_SKIPMOVE || state == SS_STOP) && st.Addresses((u16)b.PlyStack->SearchState.Data.ContextNumber);
}

// The queen stands on a diagonal of the black king with only black rooks between them, the nearest of
// them next to the king.
inline bool PinsRookNextToKing(const TChessboard& b, int queen)
{
    const int qf = SquareFile(queen), qr = SquareRank(queen);
    const int kf = b.BlackKingFile, kr = b.BlackKingRank;
    const int df = kf - qf, dr = kr - qr;
    if (df == 0 || (df < 0 ? -df : df) != (dr < 0 ? -dr : dr)) return false;
    const int sf = df > 0 ? 1 : -1, sr = dr > 0 ? 1 : -1;
    int lastRook = -1;
    for (int f = qf + sf, r = qr + sr; f != kf; f += sf, r += sr) {
        const u8 code = b.Fields[MakeSquare(f, r)];
        if (code == BROOK) lastRook = MakeSquare(f, r);
        else if (code != EMPTY) return false;
    }
    return lastRook >= 0 && KingDistance(lastRook, MakeSquare(kf, kr)) == 1;
}

inline bool PassesGates(const TChessboard& b, const TSearchStateData& s)
{
    if (!b.FigureFieldsValid || b.WhiteQueens == 0 || b.Pass == 2 || b.WhiteKingChecker >= 0) return false;
    if (b.PliesLeft < MinimumPlies) return false;
    // The probe boards are built in the ply stack's slots, one per ply. While the second block is in use,
    // every ply at or below its limit has the one slot SecondBlock[limit]: the threat probe's board (slot
    // d + 1, for d + 1 up to the limit) would lie there, and the defender search on it would build each
    // reply's child over that very board, so that every reply after the first is made on the position of
    // the one before and the probe answers for positions that never arose. The triangle search's nodes at
    // those plies would build their children over their own boards in the same way, and a mate it then
    // reports would be shown against replies from wrong positions, not against Black's defences: an
    // unproved mate. With the second block in use the search is therefore not run.
    if (s.SecondBlockLimit != SecondBlockUnused) return false;
    if (b.Parent && b.LastMove.PromotionType() != 0 &&
        !CanWhiteSafelyMoveToField(b, SquareFile(b.LastMove.To), SquareRank(b.LastMove.To)))
        return false;
    const int queen = b.WhiteQueenField;
    if (queen < 0 || queen > 63 || !PinsRookNextToKing(b, queen)) return false;
    if (s.ZugzwangTriangles.bTriangleSearchRunning || (u16)s.BlockBlackPawnsPly != 65535) return false;
    return !CanBlackPawnCapture(b) && !CanBlackPawnReleaseListedFigure(b);
}

// The largest threat depth searched for a board with `plies` to go.
inline int MaxThreatDepth(int plies)
{
    const int u = (plies / 3) | 1;
    return u < 3 ? 4 : std::min(u + 1, 14);
}

} // namespace QueenLineSearchDetail

// (board with White to move) True when the triangulation search proves a mate of the position. Mode 0
// hands the mate out only with its first move, a White figure's move of this board, which goes to keyMove
// (when not null) and stays in the ply stack's LastMatingMove; the defence-analysis modes take the proved
// mate as it is (their register-free node may answer from its move preparation without a move). The
// triangle record stays active after a mate. False changes nothing the caller relies on: it searches as
// usual. The ply stack's BlockBlackPawnsPly and the board's Heur are as on entry after every exit.
template <int Mode>
bool RunQueenLineSearch(TChessboard& B, TMove* keyMove)
{
    using namespace QueenLineSearchDetail;
    if (!B.PlyStack || !B.Problem) return false;
    TPlyStack& stack = *B.PlyStack;
    TSearchStateData& s = stack.SearchState.Data;
    if (!PassesGates(B, s)) return false;

    TBlockedPawnsScope scope(B, s);
    B.Heur &= ~(u32)SH_REDUCTIONTOGLOBREGPOS;
    const int P = B.PliesLeft;
    const int maxThreat = MaxThreatDepth(P);
    // The defence analysis' search clears the black king's checker on B; the blocked-pawns re-search changes
    // B only in its heuristics, its flag bit and the ply stack (with White to move there is no checker).
    if constexpr (Mode != 0) B.BlackKingChecker = -1;

    // 1. The threat depth.
    int threat = 0;
    for (int L = 2; L <= maxThreat && threat == 0; L += 2) {
        TChessboard& t1 = *stack.ChildSlot((u16)P);
        t1 = B;
        t1.Parent = &B;
        MakeWhitePass(t1);
        TChessboard& t2 = *stack.ChildSlot((u16)(P - 1));
        t2 = t1;
        t2.Parent = &t1;
        Reroot(t2, (u16)L);
        t2.Heur |= SH_USEBLOCKBLACKPAWNSLEVEL;
        const u32 params = t2.HeurParams;
        t2.HeurParams = ComputeHeurParams(t2);
        s.BlockBlackPawnsPly = (i16)L;
        t2.PliesLeft = (u16)(L + 1);
        TChessboard& t3 = *stack.ChildSlot((u16)(L + 1));
        t3 = t2;
        t3.Parent = &t2;
        MakeWhitePass(t3);
        const TSearchResult r = SearchRecursion::SearchDefenderReplies<Mode, false>(t3);
        t2.HeurParams = params;
        if (IsThreadStopped(B)) return false;
        s.BlockBlackPawnsPly = NoBlockLevel;
        t2.Heur &= ~(u32)SH_USEBLOCKBLACKPAWNSLEVEL;
        if (r == SR_MATE) threat = L;
    }
    if (threat == 0) return false;

    // 2. A mate within the threat depth and three plies more is the ordinary search's to find.
    {
        TChessboard& t4 = *stack.ChildSlot((u16)(threat + 4));
        t4 = B;
        t4.Parent = &B;
        Reroot(t4, (u16)(threat + 3));
        t4.Heur |= SH_USEBLOCKBLACKPAWNSLEVEL;
        const u32 params = t4.HeurParams;
        t4.HeurParams = ComputeHeurParams(t4);
        s.BlockBlackPawnsPly = (i16)(threat + 3);
        const TSearchResult r = SearchRecursion::FindMate<Mode, false>(t4, true);
        t4.HeurParams = params;
        if (IsThreadStopped(B)) return false;
        s.BlockBlackPawnsPly = NoBlockLevel;
        t4.Heur &= ~(u32)SH_USEBLOCKBLACKPAWNSLEVEL;
        if (r == SR_MATE) return false;
    }

    // 3. The triangulation, at full depth, with every black move allowed.
    const int queen = B.WhiteQueenField;
    TZugzwangTriangleRecord record{};
    BuildZugzwangTriangleRecord(B, record, queen);
    s.ZugzwangTriangles = record;
    // The defence analysis' search also notes the plies of the position that set the target, and the record's
    // depth byte (the threat depth that found the line, plus one); the blocked-pawns re-search writes neither.
    if (record.QueenHomeField != NoSquare) {
        B.NodeFlags |= NodeFlagQueenTriangle;
        s.TargetField = (i8)record.QueenHomeField;
        if constexpr (Mode != 0) s.TargetFieldPly = (u16)P;
    }
    if (record.ReflectedField == NoSquare) {
        if (record.QueenHomeField == NoSquare) {
            B.NodeFlags |= NodeFlagQueenTriangle;
            s.TargetField = (i8)queen;
            if constexpr (Mode != 0) s.TargetFieldPly = (u16)P;
        }
        return false;
    }
    if constexpr (Mode != 0) s.ZugzwangTriangles.TriangleDepth = (u8)(threat + 1);
    std::memcpy(s.ZugzwangTriangles.ReferenceFields, B.Fields, 64);
    s.ZugzwangTriangles.bTriangleSearchRunning = 1;
    s.ZugzwangTriangles.bTriangleActive = 1;
    scope.TriangleRunning = true;
    B.Heur |= SH_ZUGZWANGTRIANGLES;
    B.NodeFlags |= NodeFlagQueenTriangle;
    B.HeurParams = ComputeHeurParams(B);
    // Mode 0 hands the mate out with the first move the node leaves here (read below), so a move left by
    // an earlier search must not pass for it; the defence-analysis modes read no move and leave it alone.
    if constexpr (Mode == SM_SOLVE) s.LastMatingMove = TMove{0, 0, 0, 0};
    const TSearchResult r = SearchRecursion::FindMateNoRegister<Mode>(B, true);
    B.Heur &= ~(u32)SH_ZUGZWANGTRIANGLES;
    B.HeurParams = ComputeHeurParams(B);
    s.ZugzwangTriangles.bTriangleSearchRunning = 0;
    scope.TriangleRunning = false;
    if constexpr (Mode == SM_SOLVE) {
        const TMove key = s.LastMatingMove;
        // A mate is handed out only with its first move: a White figure's move of this board.
        if (r == SR_MATE && key.From != key.To && key.From < 64 && key.To < 64 && IsWhiteFigure(B.Fields[key.From])) {
            if (keyMove) *keyMove = key;
            return true;
        }
    } else {
        (void)keyMove;
        if (r == SR_MATE) return true;
    }
    s.ZugzwangTriangles.bTriangleActive = 0;
    return false;
}
