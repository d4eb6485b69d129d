// Found key moves, the key-move rings, the first-move map queries and the solving-heuristics record.
#include "search/searchstate/FoundKeyMoves.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "core/MoveText.h"
#include "core/PlyStack.h"
#include "problems/ProblemContext.h"

namespace {

// One lock for every problem: recording a key is rare, and the stop decision must see the list whole.
std::mutex& KeyMoveLock()
{
    // Built on the first call, and C++ makes that construction thread-safe, so the lock is usable
    // whatever order static objects are initialised in.
    static std::mutex lock;
    return lock;
}

// Kept apart from the key-move lock, so storing heuristics and recording a key never wait for each
// other.
std::mutex& HeuristicsRecordLock()
{
    static std::mutex lock;
    return lock;
}

bool ContainsMove(const std::vector<TMove>& moves, const TMove& move)
{
    return std::any_of(moves.begin(), moves.end(), [&](const TMove& m) { return IsSameMove(m, move); });
}

// The constructor runs during static initialisation, so the rings are marked free without an
// explicit call at program start.
struct TKeyMoveRingPoolInit {
    TKeyMoveRingPoolInit() { InitKeyMoveRingPool(); }
} KeyMoveRingPoolInit;

} // namespace

TKeyMoveRing KeyMoveRingPool[KeyMoveRingCount];
std::atomic<u64> KeyMoveRingsInUse{0};

bool TKeyMoveList::Contains(const TMove& move) const { return ContainsMove(Moves, move); }

// Duplicates are refused only when bUnique is set; otherwise the same move may stand in the list
// several times. No lock is taken here, so threads sharing a list must synchronise themselves.
void TKeyMoveList::Add(const TMove& move)
{
    if (bUnique && Contains(move)) return;
    Moves.push_back(move);
}

// Marks each ring as free without looking at whether somebody holds it. Call it only while no ring
// is in use: a held ring would be handed out a second time.
void InitKeyMoveRingPool()
{
    for (TKeyMoveRing& ring : KeyMoveRingPool) {
        __atomic_store_n(&ring.WriteIndex, (u8)0, __ATOMIC_RELAXED);
        ring.Count.store(0, std::memory_order_relaxed);
        __atomic_exchange_n(&ring.InUse, (u8)0, __ATOMIC_ACQ_REL);
        ring.Spare = 0;
    }
    KeyMoveRingsInUse.store(0);
}

// Claims the first free ring of the pool, or returns null when all are taken. The caller owns the
// ring until it passes it to ReleaseKeyMoveRing.
TKeyMoveRing* AcquireKeyMoveRing()
{
    for (TKeyMoveRing& ring : KeyMoveRingPool) {
        // The exchange tests and claims in one step: of several threads trying the same ring, just
        // one reads back 0. A separate load and store would let two of them take it.
        if (__atomic_exchange_n(&ring.InUse, (u8)1, __ATOMIC_ACQ_REL) != 0) continue;
        // Reset only after the claim, since before it the ring may still belong to another holder.
        // Old moves stay in the array; Count alone tells how many entries are valid.
        __atomic_store_n(&ring.WriteIndex, (u8)0, __ATOMIC_RELAXED);
        ring.Count.store(0, std::memory_order_release);
        KeyMoveRingsInUse.fetch_add(1);
        return &ring;
    }
    return nullptr;
}

// Null is accepted, so a failed acquire needs no special case. Release each acquired ring exactly
// once: the in-use counter is unsigned and is lowered without a check.
void ReleaseKeyMoveRing(TKeyMoveRing* ring)
{
    if (!ring) return;
    // The release store pairs with the exchange in AcquireKeyMoveRing, so the next holder's reset
    // comes after this holder's last writes.
    __atomic_store_n(&ring->InUse, (u8)0, __ATOMIC_RELEASE);
    KeyMoveRingsInUse.fetch_sub(1);
}

// Under the lock, adds a new key to the ring, if there is one, and to the list, then decides from
// the list's length whether to stop.
void TProblemContext::RecordFoundKeyMove(const TMove& move)
{
    std::lock_guard<std::mutex> guard(KeyMoveLock());
    // A key found again, for instance by a second thread, must leave here: counted twice, one
    // solution would look like a dual.
    if (ContainsMove(FoundKeyMoves, move)) return;
    if (TKeyMoveRing* ring = FoundKeyMoveBuffer) {
        const u8 index = __atomic_fetch_add(&ring->WriteIndex, (u8)1, __ATOMIC_ACQ_REL);
        // A position has fewer legal moves than the ring has entries; a ring that is somehow full
        // keeps what it has rather than write past its end.
        if (index < KeyMoveRingCapacity) {
            ring->Moves[index] = move;
            // Raised after the move is written, with release order, so a reader that loads Count
            // with acquire order sees complete entries up to that number.
            ring->Count.fetch_add(1, std::memory_order_release);
        }
    }
    FoundKeyMoves.push_back(move);
    const size_t found = FoundKeyMoves.size();
    // With PO_STOPONDUAL the second different key stops the search; with PO_STOPON3SOL alone, two
    // keys let it go on and the third stops it.
    const bool dual = (OptionFlags & PO_STOPONDUAL) && found >= 2;
    const bool third = (OptionFlags & PO_STOPON3SOL) && found >= 3;
    if (dual || third) {
        // The stop goes to the problem the start board points at, which need not be this context;
        // this context's own state serves only when that link is absent.
        TSolveState& state = StartBoard && StartBoard->Problem ? StartBoard->Problem->SolveState : SolveState;
        state.StopAllThreads();
    }
}

bool TProblemContext::HasRealFirstMoveEntry() const
{
    if (!FirstMoveMap) return false;
    for (const auto& entry : *FirstMoveMap) {
        const u32 key = entry.first;
        // Compares two bytes of the key: 0x0C1C00 has 0x0C and 0x1C, which differ, so the entry
        // counts; 0x0C0C00 has equal bytes and is passed over.
        if (((key >> 16) & 0xFF) != ((key >> 8) & 0xFF)) return true;
    }
    return false;
}

bool TProblemContext::IsMoveInFirstMoveMap(const TMove& move) const
{
    if (!FirstMoveMap) return false;
    const auto it = FirstMoveMap->lower_bound(FirstMoveKey(move));
    // lower_bound gives the first key not below the wanted one, which may be a larger key, hence
    // the equality test.
    return it != FirstMoveMap->end() && it->first == FirstMoveKey(move);
}

// Stores the position after the move with the given fields. A move whose From equals To, or a
// board without a ply stack, stores the board as it stands. Recording the same key again replaces
// both entries.
void TProblemContext::RecordFirstMoveEntry(const TChessboard& board, const TMove& move, const u8* fields, u8 count)
{
    TFirstMovePositionRecord record;
    if (move.From != move.To && board.PlyStack) {
        // The child slot for this depth is overwritten, so the caller must not still need what it
        // held.
        TChessboard& child = *board.PlyStack->ChildSlot(board.PliesLeft);
        child = board;
        // Set after the copy, which has just brought over the board's own Parent.
        child.Parent = const_cast<TChessboard*>(&board);
        TMove m = move;
        (void)child.MakeWhiteMove(&m);
        record.Reference = child;
    } else {
        record.Reference = board;
    }
    // Fields beyond the record's capacity are dropped. With a count of 0, `fields` is not read.
    record.Count = (u8)std::min<int>(count, (int)sizeof record.Fields);
    if (record.Count) std::memcpy(record.Fields, fields, record.Count);
    const u32 key = FirstMoveKey(move);
    // Created on the first record; until then the two queries above answer false on the null map.
    if (!FirstMoveMap) FirstMoveMap = std::make_unique<TFirstMoveMap>();
    (*FirstMoveMap)[key] = TFirstMoveRecord{};
    FirstMoveRecords[key] = record;
}

void TProblemContext::RecordSolvingHeuristics(const TChessboard& board)
{
    std::lock_guard<std::mutex> guard(HeuristicsRecordLock());
    const bool continuation = ContinuationAnalysisActive != 0;
    const i8 kind = continuation ? -1 : 1;
    TSolvingHeuristicsRecord& r = SolvingHeuristics;
    // An ordinary analysis (1) outranks a continuation (-1). A stored 1 is never replaced by a -1,
    // while a stored -1 gives way to a 1 even for the same position. Within one kind, the first
    // record of a position stays until another position comes.
    const bool store = r.IsEmpty() || kind > r.Kind || (kind == r.Kind && std::memcmp(r.Position, board.Fields, 64) != 0);
    if (store) r.Store(board, continuation);
}

bool TProblemContext::ApplySolvingHeuristics(TChessboard& board) const
{
    if (SolvingHeuristics.IsEmpty()) return false;
    // A record that does not fit the board's problem is refused, and the caller must choose the
    // heuristics itself: reporting it as applied would leave the analysis without any.
    return SolvingHeuristics.Apply(board);
}

void TSolvingHeuristicsRecord::Store(const TChessboard& board, bool bContinuation)
{
    Kind = bContinuation ? -1 : 1;
    std::memcpy(Position, board.Fields, 64);
    Heur = board.Heur;
    HeurParams = board.HeurParams;
    if (board.Problem) {
        ProblemParam1 = board.Problem->HeuristicParam1;
        ProblemParam2 = board.Problem->HeuristicParam2;
    }
    // Without a ply stack only the values above are renewed; the remaining fields keep what they
    // held.
    if (!board.PlyStack) return;
    const TSearchStateData& d = board.PlyStack->SearchState.Data;
    // Clamped to the eight slots of the record's arrays. With a count of 3, slots 3 to 7 receive
    // the empty marks 255 and -1.
    UnblockCount = d.UnblockCount < 8 ? d.UnblockCount : 8;
    for (int i = 0; i < 8; ++i) {
        UnblockListedSquares[i] = i < UnblockCount ? d.UnblockCurrentFields[i] : 255;
        UnblockRootList[i] = i < UnblockCount ? (i8)d.UnblockRootFields[i] : -1;
    }
    // Apply copies the same fields back one by one, so a setting added here must be added there
    // too, or it is stored and never restored.
    KeepKingOnTheEdgeStrict = d.KeepKingOnTheEdgeStrict;
    EdgeRelaxEnabled = d.EdgeRelaxEnabled;
    EdgeRelaxStepOne = d.EdgeRelaxStepOne;
    EdgeRelaxStepTwo = d.EdgeRelaxStepTwo;
    KeepEdgeAfterQueenPromotion = d.KeepEdgeAfterQueenPromotion;
    EdgeSearch = d.EdgeSearch;
    KingEdgeExceptionAllowance = d.KingEdgeExceptionAllowance;
    KingEdgeExceptionDepth = d.KingEdgeExceptionDepth;
    bKeepKingAllowExceptions = d.bKeepKingAllowExceptions;
    bInclCorner = d.bInclCorner;
    bExtEdgeStrict = d.bExtEdgeStrict;
    CornerDistance = d.CornerDistance;
    DynRelaxCaptures = d.DynRelaxCaptures;
    bDynRelaxExtEdgeOnly = d.bDynRelaxExtEdgeOnly;
    bDynRelaxOnAdvancedPawn = d.bDynRelaxOnAdvancedPawn;
    DeferCheckMoves = d.DeferCheckMoves;
    bDeferCheckNeedsPawn = d.bDeferCheckNeedsPawn;
    DontLoseFiguresPawnMode = d.DontLoseFiguresPawnMode;
    MainDiagonalBlackField = d.MainDiagonalBlackField;
    bDLFUDynamic = d.bDLFUDynamic;
    bSaveQueenRookOption = d.bSaveQueenRookOption;
    KeyField = d.KeyField;
    KeyWhiteFigureField = d.KeyWhiteFigureField;
    KeyWhiteFigureIsRook = d.KeyWhiteFigureIsRook;
    KeyLineField = d.KeyLineField;
    KeyBlockedFigureField = d.KeyBlockedFigureField;
    SaveQueenRookMode = d.SaveQueenRookMode;
    FinalPassFlag = d.FinalPassFlag;
    FFMThreatLevel = d.FFMThreatLevel;
    FFMRelaxationCount = d.FFMRelaxationCount;
    FFMInitialLevel = d.FFMInitialLevel;
    FFMAddCaptures = d.FFMAddCaptures;
    VerifyHeuristics = d.VerifyHeuristics;
    FFMCustom = d.CustomThreatLevel;
    PreliminaryPass = d.PreliminaryPass;
    HeurBeforePreliminaryPass = d.HeurBeforePreliminaryPass;
    EnableHeurFallback = d.EnableHeurFallback;
}

// Checks everything before the first write, so a refusal leaves the board, its problem and its ply
// stack untouched.
bool TSolvingHeuristicsRecord::Apply(TChessboard& board) const
{
    if (IsEmpty() || !board.Problem || !board.Problem->StartBoard) return false;
    // The stored position is compared with the problem's start board, not with `board`, which may
    // already be some moves further on.
    if (std::memcmp(Position, board.Problem->StartBoard->Fields, 64) != 0) return false;
    board.Heur = Heur;
    board.HeurParams = HeurParams;
    // The board's own watched figures are traced from the squares of the ply stack's watched list.
    for (int i = 0; i < 8; ++i)
        board.DontLetFigureUnblock[i] =
            UnblockListedSquares[i] == 255 ? 255 : board.TraceFigureFromRoot(UnblockListedSquares[i]);
    board.Problem->HeuristicParam1 = ProblemParam1;
    board.Problem->HeuristicParam2 = ProblemParam2;
    // Still a success: the board and its problem have their heuristics, and there is no search
    // state to fill.
    if (!board.PlyStack) return true;
    TSearchStateData& d = board.PlyStack->SearchState.Data;
    d.UnblockCount = UnblockCount;
    for (int i = 0; i < 8; ++i) {
        d.UnblockCurrentFields[i] = UnblockListedSquares[i];
        // The empty mark -1 becomes 255 as an unsigned byte, matching the mark used for the
        // squares.
        d.UnblockRootFields[i] = (u8)UnblockRootList[i];
    }
    d.KeepKingOnTheEdgeStrict = KeepKingOnTheEdgeStrict;
    d.EdgeRelaxEnabled = EdgeRelaxEnabled;
    d.EdgeRelaxStepOne = EdgeRelaxStepOne;
    d.EdgeRelaxStepTwo = EdgeRelaxStepTwo;
    d.KeepEdgeAfterQueenPromotion = KeepEdgeAfterQueenPromotion;
    d.EdgeSearch = EdgeSearch;
    d.KingEdgeExceptionAllowance = KingEdgeExceptionAllowance;
    d.KingEdgeExceptionDepth = KingEdgeExceptionDepth;
    d.bKeepKingAllowExceptions = bKeepKingAllowExceptions;
    d.bInclCorner = bInclCorner;
    d.bExtEdgeStrict = bExtEdgeStrict;
    d.CornerDistance = CornerDistance;
    d.DynRelaxCaptures = DynRelaxCaptures;
    d.bDynRelaxExtEdgeOnly = bDynRelaxExtEdgeOnly;
    d.bDynRelaxOnAdvancedPawn = bDynRelaxOnAdvancedPawn;
    d.DeferCheckMoves = DeferCheckMoves;
    d.bDeferCheckNeedsPawn = bDeferCheckNeedsPawn;
    d.DontLoseFiguresPawnMode = DontLoseFiguresPawnMode;
    d.MainDiagonalBlackField = MainDiagonalBlackField;
    d.bDLFUDynamic = bDLFUDynamic;
    d.bSaveQueenRookOption = bSaveQueenRookOption;
    d.KeyField = KeyField;
    d.KeyWhiteFigureField = KeyWhiteFigureField;
    d.KeyWhiteFigureIsRook = KeyWhiteFigureIsRook;
    d.KeyLineField = KeyLineField;
    d.KeyBlockedFigureField = KeyBlockedFigureField;
    d.SaveQueenRookMode = SaveQueenRookMode;
    d.FinalPassFlag = FinalPassFlag;
    d.FFMThreatLevel = FFMThreatLevel;
    d.FFMRelaxationCount = FFMRelaxationCount;
    d.FFMInitialLevel = FFMInitialLevel;
    d.FFMAddCaptures = FFMAddCaptures;
    d.VerifyHeuristics = VerifyHeuristics;
    d.CustomThreatLevel = FFMCustom;
    d.PreliminaryPass = PreliminaryPass;
    d.HeurBeforePreliminaryPass = HeurBeforePreliminaryPass;
    d.EnableHeurFallback = EnableHeurFallback;
    return true;
}
