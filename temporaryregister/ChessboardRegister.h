// TChessboardRegister<bool>: the plain register of proved results, kept per depth in ordered maps.
//
// Each problem object owns one as its SolvedProblemRegister, tied to the problem's start position and kept
// in the solved-problem files (".cspdb": the entries; ".cpdb": the summary of the last solve). The same
// class is the base of the temporary register and its sub-registers, which add a hash table.
//
// Depths are plies still to play. At an odd depth d (White to move) the result 1 means White mates within
// d plies, 0 that White cannot; at an even depth 1 means Black holds out for d plies, 0 that Black is
// mated within d plies.
#pragma once
#include <atomic>
#include <map>
#include <string>
#include <vector>

#include "core/Chessboard.h"
#include "core/ChessboardId.h"
#include "temporaryregister/RegisterEntry.h"
#include "temporaryregister/RegisterLocks.h"

class TAggregatedTemporaryChessboardRegister;

// Revision stamp written with every stored result and summary.
constexpr u16 RegisterRevisionStamp = 970;
// Bytes reckoned per register entry when the capacity is derived from the memory budget.
constexpr u32 RegisterBytesPerEntry = 96;

template <class TResult>
struct TSubproblemRegisterInfo;

// The value stored with a position in the per-depth maps; its 12 bytes are stored whole in ".cspdb" files.
template <>
struct TSubproblemRegisterInfo<bool> {
    u16 Depth = 0;
    u16 Revision = RegisterRevisionStamp;
    u32 Value = 0;  // the move recorded with the result (a TMove as its four bytes), 0 when none
    bool Result = false;
    u8 Padding[3] = {};
};
static_assert(sizeof(TSubproblemRegisterInfo<bool>) == 12);

// The 48-byte summary of the last solve of a problem, the head of its ".cpdb" file.
struct TSolvedProblemSummary {
    u16 Plies = 0;            // the problem's stipulation in plies
    u8 HasPartialResult = 0;  // 1: the partial-result fields hold a result
    u8 HasCompleteResult = 0; // 1: the complete-result fields and the moves hold a result
    u32 PartialDate = 0;      // year x 10,000 + month x 100 + day, local
    u32 PartialTime = 0;      // hour x 10,000 + minute x 100 + second, local
    u32 PartialMilliseconds = 0;
    u32 PartialRevision = RegisterRevisionStamp;
    u32 PartialHasKeyMove = 0;
    u8 PartialKeyFrom = 0;
    u8 PartialKeyTo = 0;
    u8 PartialKeyPromotion = 0;  // figure type, low five bits
    u8 Padding = 0;
    u32 CompleteDate = 0;
    u32 CompleteTime = 0;
    u32 CompleteMilliseconds = 0;
    u32 CompleteRevision = RegisterRevisionStamp;
    u32 CompleteMoveCount = 0;
};
static_assert(sizeof(TSolvedProblemSummary) == 48);

template <class TResult>
class TChessboardRegister;

template <>
class TChessboardRegister<bool> {
public:
    using TInfo = TSubproblemRegisterInfo<bool>;
    using TDepthMap = std::map<TChessboardRegisterItem, TInfo>;

    std::map<u16, TDepthMap> DepthMaps;     // guarded by Lock
    TChessboardRegisterItem RootPosition{};  // the position the solved-problem files belong to
    u8 bPruneImpliedEntries = 1;            // 0 only while a ".cspdb" file loads: a record erases none it implies
    u8 bTemporary = 0;                      // 1: temporary register or sub-register, no files
    std::atomic<u8> bStoreShortEntries{1};  // 0: results of at most 3 plies are dropped (set by the clean-up)
    TChessboardId RootId;
    // The stored results of the position, guarded by Lock: a solve records them on its own thread while the
    // window reads them (the start button's books, the find of unsolved problems).
    TSolvedProblemSummary Summary;
    std::vector<u32> SummaryMoves;
    u8 SummaryMovesFlag = 0;
    std::string SolvedFileName;   // the ".cspdb" file
    std::string SummaryFileName;  // the ".cpdb" file
    std::atomic<u32> ElementsIn{0};          // entries of odd depth in DepthMaps
    std::atomic<u32> DoubtfulElementsIn{0};  // never raised in this class
    mutable TRecursiveRWSpinLock Lock;
    // The memory figures may change while a solve runs (the options dialog): read and written atomically.
    std::atomic<u64> MemoryBudget{0};
    std::atomic<u64> UsableMemory{0};
    std::atomic<u32> Capacity{0};  // entries allowed; 0: nothing is stored
    TAggregatedTemporaryChessboardRegister* Owner = nullptr;  // the temporary register holding a sub-register

    TChessboardRegister();
    // Virtual: the solved-problem register is held and deleted through a `TChessboardRegister<bool>*` (the
    // problem's pointer), and this class has derived registers. Deleted through that pointer without a virtual
    // destructor, a derived register would not run its own destructor: undefined behaviour, with its tables
    // and sub-registers leaked.
    virtual ~TChessboardRegister();
    TChessboardRegister(const TChessboardRegister&) = delete;
    TChessboardRegister& operator=(const TChessboardRegister&) = delete;

    virtual u32 GetElementsCount() const;
    virtual u32 GetDoubtfulElementsCount() const;
    virtual u32 RemoveAllDoubtful();

    // Budget from the option TempRegBudgetMB, limited to the physical memory.
    void ComputeCapacity();
    // The same from a given budget in bytes (tests and callers that set their own quota).
    void SetMemoryBudget(u64 bytes);

    // Empties the per-depth maps and the summary moves and sets both result marks of the summary to 0;
    // returns the old ElementsIn. Takes no lock.
    u32 Clear();

    // Records a result for an odd depth (Insert) or an even depth (InsertDefence). A result that
    // contradicts a stored conclusive one throws a text; with `save` the ".cspdb" file is rewritten.
    void Insert(u16 depth, const TChessboard& board, bool result, const u32* value, bool save);
    void Insert(u16 depth, const u8* position, bool result, const u32* value, bool save);
    void InsertDefence(u16 depth, const TChessboard& board, bool result, const u32* value, bool save);
    void InsertDefence(u16 depth, const u8* position, bool result, const u32* value, bool save);
    // 1, 0, or 254 when the register has no answer.
    u8 Find(u16 depth, const TChessboard& board) const;
    u8 Find(u16 depth, const u8* position) const;
    u8 FindDefence(u16 depth, const TChessboard& board, u32* value) const;
    u8 FindDefence(u16 depth, const u8* position, u32* value) const;

    // Ties the register to a position and loads that position's solved-problem files; nothing happens
    // when the position is the one already tied. The ".cspdb" records are read until a read fails; a
    // contradiction (or a defence move off the board) ends the load with a text, the records before it kept.
    void SetPositionAndLoad(const u8* position);
    // Rewrites the ".cspdb" file: the new file is complete before the old one becomes the ".BAK" copy.
    bool SaveSolvedProblemFile();
    // Reads the ".cpdb" file into Summary and SummaryMoves; false when it is missing or shorter than the
    // summary, or its key moves cannot be read (then SummaryMoves is empty and the complete mark 0). A partial
    // result whose key leaves the board gets the mark 0.
    bool LoadCpdbFile();
    // Writes the ".cpdb" file the same safe way; false for a temporary register or a failed write.
    bool SaveCpdbFile();
    // What the solving control records after a solve, then writes with SaveCpdbFile.
    void RecordPartialResult(u16 plies, u32 milliseconds, const TMove* keyMove);
    void RecordCompleteResult(u16 plies, u32 milliseconds, const std::vector<u32>& keyMoves, u8 movesFlag);

private:
    void InsertResult(u16 depth, const u8* position, bool result, const u32* value, bool save, bool defence);
    bool IsFullAfterCleanup();
    void PruneImpliedEntries(const TChessboardRegisterItem& item, u16 depth, bool result, bool defence);
    void LoadSolvedProblemRecords();
    // Clear under the exclusive lock, for the loads of a solve's thread, which readers of other threads meet.
    void ClearUnderLock();
};

