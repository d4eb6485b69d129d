#include "solving/tools/PrecalcCheck.h"

#include <chrono>
#include <cinttypes>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <thread>
#include <vector>

#include "core/Chessboard.h"
#include "platform/EngineSettings.h"
#include "platform/Files.h"
#include "platform/LanguageTexts.h"
#include "platform/Sync.h"
#include "platform/System.h"
#include "platform/Threads.h"
#include "problems/ProblemContext.h"
#include "globalregister/GlobalRegister.h"
#include "globalregister/GlobalRegisterLookups.h"
#include "globalregister/GlobalRegisterMateIndex.h"
#include "globalregister/GlobalSubregister.h"
#include "globalregister/MaxMateIndexes.h"
#include "globalregister/PositionIndex.h"
#include "globalregister/PrecalcFiles.h"
#include "globalregister/PrecalcSettings.h"
#include "globalregister/PrecalcVerification.h"
#include "temporaryregister/RegisterFileUtils.h"
#include "temporaryregister/TemporaryRegister.h"
#include "solving/tools/PrecalcConfirmation.h"

namespace fs = std::filesystem;

std::atomic<bool> PrecalcCheckUnattended{false};
std::atomic<bool> PrecalcVerificationStopped{false};
std::atomic<bool> PrecalcCheckLoopStarted{false};
std::atomic<u64> PrecalcCheckLastFaultCount{0};
std::atomic<u32> PrecalcCheckThreadCount{0};
std::atomic<TPrecalcFixConfirmation> PrecalcCheckConfirmation{ConfirmPrecalcValueByOwnSearch};

namespace {

// Plies every work board gets: the successors' evaluation needs room below the position.
constexpr u16 CheckPlies = 13;
constexpr u64 ProgressStep = 500000;
constexpr const char* BreakLoopText = "Break loop";
constexpr size_t WorkerStackBytes = 8u << 20;

TPrecalcCheckCounts LastCounts;
std::mutex LastCountsLock;

struct TBreakLoop : std::runtime_error {
    TBreakLoop() : std::runtime_error(BreakLoopText) {}
};

std::wstring Widen(const std::string& text) { return AnsiToWide(text); }

// Options, quotas and the displayed board as they were before the run, put back on every way out.
class TRunSettings {
public:
    TRunSettings(TProblemContext& problem, TChessboard& displayed) : m_Problem(problem), m_Displayed(displayed), m_Board(displayed)
    {
        m_PackedForRandomAccess = EngineSettings.UseDataPackedForRandomAccess;
        m_ForceDisk = EngineSettings.GlobalRegisterForceDiskAccess;
    }
    ~TRunSettings()
    {
        EngineSettings.UseDataPackedForRandomAccess = m_PackedForRandomAccess;
        EngineSettings.GlobalRegisterForceDiskAccess = m_ForceDisk;
        if (m_bQuotasChanged) {
            EngineSettings.PrecalcMemoryQuotaBytes = m_PrecalcQuota;
            EngineSettings.MaxMemRatioForTempReg = m_TempRatio;
            EngineSettings.TempRegMemoryQuotaMB = m_TempQuota;
            if (m_Problem.TemporaryRegister) m_Problem.TemporaryRegister->ComputeCapacity();
        }
        m_Displayed = m_Board;
    }
    TRunSettings(const TRunSettings&) = delete;
    TRunSettings& operator=(const TRunSettings&) = delete;

    // The data may take 90% of the physical memory, the temporary register at most 3%.
    void WidenQuotas()
    {
        m_PrecalcQuota = EngineSettings.PrecalcMemoryQuotaBytes;
        m_TempRatio = EngineSettings.MaxMemRatioForTempReg;
        m_TempQuota = EngineSettings.TempRegMemoryQuotaMB;
        m_bQuotasChanged = true;
        const u64 total = GetTotalPhysicalMemory();
        if (total) EngineSettings.PrecalcMemoryQuotaBytes = total / 10 * 9;
        if (EngineSettings.MaxMemRatioForTempReg > 3) EngineSettings.MaxMemRatioForTempReg = 3;
        if (total) EngineSettings.TempRegMemoryQuotaMB = (u32)((total >> 20) * EngineSettings.MaxMemRatioForTempReg / 100);
        if (m_Problem.TemporaryRegister) m_Problem.TemporaryRegister->ComputeCapacity();
    }

private:
    TProblemContext& m_Problem;
    TChessboard& m_Displayed;
    TChessboard m_Board;
    u8 m_PackedForRandomAccess = 0;
    bool m_ForceDisk = false;
    bool m_bQuotasChanged = false;
    u64 m_PrecalcQuota = 0;
    u8 m_TempRatio = 0;
    u32 m_TempQuota = 0;
};

struct TFileCloserLocal {
    void operator()(std::FILE* f) const
    {
        if (f) std::fclose(f);
    }
};

// What one run shares with its per-index steps.
struct TPrecalcCheckRun {
    TProblemContext* Problem = nullptr;
    TGlobalSubregister* Subregister = nullptr;
    u64 IndexCount = 0;
    std::string PosType;
    // The type's indexes follow the scheme of a type with pawns (white king on 32 fields).
    bool bPawnScheme = false;
    std::atomic<u64> Started{0};
    // Counted under the failure-file lock; atomic so that the progress report reads them without it.
    std::atomic<u64> Found{0}, Fixable{0}, Fixed{0};
    std::atomic<u64> LastReport{0};
    bool bSecondPass = false;
    std::vector<bool> FirstPassFaults;
    std::atomic<u8> FixMode{PCF_FIX_OFF};
    u16 PartialLimit = 0;
    std::unique_ptr<std::FILE, TFileCloserLocal> DataFile;
    u8 EntryWidth = 1;
    std::wstring FailurePath;
    const TPrecalcCheckUi* Ui = nullptr;
    TPrecalcFixConfirmation Confirm = nullptr;
    TPlatformLock FailureLock{4000};
    TPlatformLock ProgressLock{4000};
    std::mutex AskLock;
    bool bFixQuestionAsked = false;
};

TPrecalcAnswer Ask(const TPrecalcCheckUi& ui, const std::wstring& text, const std::wstring& caption, TPrecalcButtons buttons,
                   TPrecalcIcon icon = TPrecalcIcon::Question)
{
    return ui.Ask ? ui.Ask(text, caption, buttons, icon) : TPrecalcAnswer::No;
}

void Inform(const TPrecalcCheckUi& ui, const std::wstring& text, TPrecalcIcon icon = TPrecalcIcon::Information)
{
    if (ui.Ask) ui.Ask(text, Tr(TMsg::CaptionInformation), TPrecalcButtons::Ok, icon);
}

void SetStatus(const TPrecalcCheckUi& ui, const std::wstring& text)
{
    if (ui.SetStatus) ui.SetStatus(text);
}

void Repaint(const TPrecalcCheckUi& ui)
{
    if (ui.Repaint) ui.Repaint();
}

void RepaintStatusArea(const TPrecalcCheckUi& ui)
{
    if (ui.RepaintStatusArea) ui.RepaintStatusArea();
    else Repaint(ui);
}

std::wstring CountsText(u64 found, u64 fixable, u64 fixed)
{
    char text[160];
    std::snprintf(text, sizeof text, "%llu fault(s) found, %llu fixable, %llu fixed", (unsigned long long)found,
                  (unsigned long long)fixable, (unsigned long long)fixed);
    return Widen(text);
}

// Stop ends the loop; pause and skip hold the step until the state is run again.
void WaitWhileHeld(const TProblemContext& problem)
{
    for (;;) {
        const u8 state = problem.SolveState.GetState();
        if (state >= SS_STOP || PrecalcVerificationStopped) throw TBreakLoop();
        if (state == SS_RUN) return;
        // Polled in 10 ms steps: a stop given during a pause lands within 100 ms.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

// The failure-file lock is never taken under the progress lock: a step that holds it while its line is
// written must not wait for a report that waits for it.
void ReportProgress(TPrecalcCheckRun& run, u64 started)
{
    const auto due = [&] {
        const u64 last = run.LastReport.load();
        return started > last && started - last >= ProgressStep;
    };
    if (!due()) return;
    TPlatformLockGuard guard(run.ProgressLock);
    if (!due()) return;
    run.LastReport = started;
    const u64 found = run.Found, fixable = run.Fixable, fixed = run.Fixed;
    char percent[32];
    std::snprintf(percent, sizeof percent, "%0.1f%% (", started * 100.0 / (double)std::max<u64>(run.IndexCount, 1));
    SetStatus(*run.Ui, Widen(percent) + CountsText(found, fixable, fixed) + L")");
    // Only the status area changed: the board and the rest of the window are not painted again.
    RepaintStatusArea(*run.Ui);
}

// Asked once per run, by the first step that meets a lost mate; the others wait for the answer.
void SettleFixMode(TPrecalcCheckRun& run)
{
    std::lock_guard<std::mutex> guard(run.AskLock);
    if (run.bFixQuestionAsked || run.FixMode != PCF_FIX_ASK) return;
    run.bFixQuestionAsked = true;
    const TPrecalcAnswer answer = Ask(*run.Ui, L"Error encountered. Try fix?", L"Question", TPrecalcButtons::YesNo);
    run.FixMode = answer == TPrecalcAnswer::Yes ? PCF_FIX_ON : PCF_FIX_OFF;
}

void AppendFailureLine(const TPrecalcCheckRun& run, const std::string& line)
{
    // A line that cannot be written is lost; the fault still counts. The file is plain text appended one line
    // at a time, written in text mode as the program's other logs (lines end in CR LF on Windows); the second
    // pass reads it back either way.
    std::unique_ptr<std::FILE, TFileCloserLocal> file(OpenRegisterFile(fs::path(run.FailurePath), "a"));
    if (file) std::fwrite(line.data(), 1, line.size(), file.get());
}

// How the write of one mended entry went: the file could not be positioned at the entry (nothing further is
// done for the fault), the write itself failed, or the entry is in the file.
enum class TEntryWrite { NotReached, Failed, Written };

TEntryWrite WriteEntry(TPrecalcCheckRun& run, u64 index, u16 moves)
{
    std::FILE* file = run.DataFile.get();
    if (!file || !SeekFileTo(file, index * run.EntryWidth)) return TEntryWrite::NotReached;
    const u8 bytes[2] = {(u8)(moves & 0xFF), (u8)(moves >> 8)};
    if (std::fwrite(bytes, 1, run.EntryWidth, file) != run.EntryWidth) return TEntryWrite::Failed;
    return std::fflush(file) == 0 ? TEntryWrite::Written : TEntryWrite::Failed;
}

u16 PliesToMoves(i16 plies) { return plies > 0 ? (u16)(plies / 2 + 1) : 0; }

// The body of the loop for one position index.
void VerifyPrecalculatedDataAtIndex(TPrecalcCheckRun& run, TChessboard& board, u64 index)
{
    const u64 started = ++run.Started;
    WaitWhileHeld(*run.Problem);
    TGlobalSubregister& s = *run.Subregister;
    const u16 stored = ReadMateByIndex(s, index);
    // A skipped index reports no progress; the next index that is checked reports the started count, and
    // every index, skipped or not, has polled the solve state above.
    if (run.bSecondPass && !run.FirstPassFaults[index] && stored != 0) return;
    const bool decoded = run.bPawnScheme ? IndexToBoardKingOn32Fields(s, index, board) : IndexToBoardKingOn10Fields(s, index, board);
    // The board's check fields and the black king's edge distance come with its derived fields; the edge
    // distance lives in the position flags, where the board record keeps it and every reader of it looks
    // (not among the node flags). The whole recount is needed, not the check fields alone: the decoder of a
    // type whose pawns may stand on all 64 squares (as its index count has it) can put a pawn on the first or
    // last rank, which the recount refuses, and the board of the index before would otherwise keep its
    // material and figure lists. Such an index names no position: a pawn on the first or last rank cannot stand
    // there in a game, and the engine's search of it would generate moves no pawn has (a pawn on the last rank
    // steps off the board), so it is not verified. Both kings in check, or Black in check, is no position to
    // verify.
    if (!decoded || !board.RecomputeFromSquares(false) || board.BlackKingChecker >= 0) return;
    board.Parent = nullptr;
    board.LastMove = TMove{0, 0, 0, 0};
    board.PliesLeft = board.RootPliesLeft = CheckPlies;
    const u16 computed = VerifyPrecalculatedPosition(board, &s);
    const i16 storedValue = (i16)stored;
    const bool partialMiss = run.PartialLimit && storedValue == 0 && computed >= run.PartialLimit;
    if (computed == stored || partialMiss) return ReportProgress(run, started);

    char placement[TChessboard::FenBufferSize];
    board.WriteFENChars(placement, true, 1);
    if (run.FixMode == PCF_FIX_ASK && storedValue == 0) SettleFixMode(run);
    const bool fixable = storedValue == 0 || (computed >= 1 && (i16)computed < storedValue);
    const bool bWrite = run.FixMode != PCF_FIX_OFF && fixable;
    // The successors can be wrong themselves: only a value the search finds on its own is taken.
    const u16 moves = PliesToMoves((i16)computed);
    const bool confirmed = bWrite && run.Confirm && run.Confirm(board, (i16)moves, (i16)PliesToMoves(storedValue), &run.Problem->SolveState);
    TEntryWrite write = TEntryWrite::NotReached;
    {
        TPlatformLockGuard guard(run.FailureLock);
        AppendFailureLine(run, FormatPrecalcFailureLine(index, placement, storedValue, computed));
        ++run.Found;
        if (fixable) ++run.Fixable;
        if (confirmed) write = WriteEntry(run, index, moves);
        if (write == TEntryWrite::Written) ++run.Fixed;
    }
    // Only a confirmed value goes into memory, with fix mode off too (nothing is confirmed then): an unconfirmed
    // one would be read by the predecessors checked later in this run and by every search after it, and a wrong
    // successor entry spreads into them as a false mate. A value whose place in the file could not be reached
    // is not set either: nothing further is done for that fault. A confirmed value whose write failed is set:
    // the engine's own search proved it, and the fault stays only in the file (counted as not fixed).
    if (write != TEntryWrite::NotReached) {
        try {
            TGlobalRegister::SetMateByIndex(&s, index, (i16)moves);
        } catch (...) {
            // A packed buffer without room for the update keeps its old entry; the file has the new one.
        }
    }
    ReportProgress(run, started);
}

// Runs the step over every index on up to `threads` threads, each with its own work board; the first
// exception stops the start of further indexes and is handed back after every thread has returned. Each
// thread of this pool gets its board when it is started, so no thread ever looks for a slot of its own: the
// table of threads and slots, and its "too many threads" case, have no part here.
std::string RunIndexLoop(TPrecalcCheckRun& run, const TChessboard& displayed, u32 threads)
{
    const u64 count = run.IndexCount;
    if (count == 0) return "";
    threads = (u32)std::max<u64>(1, std::min<u64>(threads, count));
    std::vector<std::unique_ptr<TChessboard>> boards;
    for (u32 i = 0; i < threads; ++i) {
        auto board = std::make_unique<TChessboard>();
        board->InitEmpty(true);
        std::copy(std::begin(displayed.Fields), std::end(displayed.Fields), board->Fields);
        // The boards belong to the problem being checked, as its own boards do.
        board->Problem = run.Problem;
        boards.push_back(std::move(board));
    }
    std::atomic<u64> next{0};
    std::atomic<bool> failed{false};
    std::mutex errorLock;
    std::string error;
    auto worker = [&](TChessboard& board) {
        try {
            for (u64 index = next++; index < count && !failed; index = next++) VerifyPrecalculatedDataAtIndex(run, board, index);
        } catch (const std::exception& e) {
            std::lock_guard<std::mutex> guard(errorLock);
            if (!failed.exchange(true)) error = e.what();
        } catch (const std::string& text) {
            // The verification's register error: a successor of a type that has no data and cannot be decided.
            std::lock_guard<std::mutex> guard(errorLock);
            if (!failed.exchange(true)) error = text;
        } catch (const char* text) {
            // The register's look-ups report an unknown storage kind with a plain text.
            std::lock_guard<std::mutex> guard(errorLock);
            if (!failed.exchange(true)) error = text ? text : "Unknown error";
        } catch (...) {
            std::lock_guard<std::mutex> guard(errorLock);
            if (!failed.exchange(true)) error = "Unknown error";
        }
    };
    {
        // Every index may call the engine's search to confirm a fix: the workers get a search thread's stack.
        std::vector<std::unique_ptr<TPlatformThread>> pool;
        for (u32 i = 0; i < threads; ++i) {
            auto thread = std::make_unique<TPlatformThread>();
            TChessboard* board = boards[i].get();
            if (thread->Start([&worker, board] { worker(*board); }, WorkerStackBytes)) pool.push_back(std::move(thread));
        }
        // Without any worker the loop runs here.
        if (pool.empty()) worker(*boards[0]);
        for (auto& thread : pool) thread->Join();
    }
    for (auto& board : boards) board->ReleasePlyStack();
    return error;
}

// The option questions of an attended run; false ends the run.
bool AskRunOptions(const TPrecalcCheckUi& ui, TPrecalcCheckRun& run)
{
    if (EngineSettings.UseDataPackedForRandomAccess != 0) {
        const TPrecalcAnswer a = Ask(ui,
                                     SelectLanguageText(
                                         L"Opcja używania skompresowanych danych \"random access\" (ini: UseDataPackedForRandomAccess) jest włączona - spowalnia to proces generowania danych.\nCzy chcesz kontynuować?\n\nUWAGA: wybierz ANULUJ, aby kontynuować ze zmienionym ustawieniem wymuszającym rozpakowanie danych do pamięci (dla lepszej wydajności)",
                                         L"Option to use compressed data \"random access\" (ini: UseDataPackedForRandomAccess) is on - it slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL, to continue with changed setting to force unpack data to memory (for better performance)",
                                         L"Опцію використання стиснених даних \"random access\" (ini: UseDataPackedForRandomAccess) увімкнено - це сповільнює процес генерування даних.\nБажаєте продовжити?\n\nПРИМІТКА: виберіть СКАСУВАТИ, щоб продовжити зі зміненим налаштуванням, яке примусово розпаковує дані в пам'ять (для кращої продуктивності)"),
                                     Tr(TMsg::CaptionQuestion), TPrecalcButtons::YesNoCancel);
        if (a == TPrecalcAnswer::No) return false;
        if (a == TPrecalcAnswer::Cancel) EngineSettings.UseDataPackedForRandomAccess = 0;
    }
    if (EngineSettings.GlobalRegisterForceDiskAccess) {
        const TPrecalcAnswer a = Ask(ui,
                                     SelectLanguageText(
                                         L"Opcja używania danych z dysku (ini: GlobalRegisterForceDiskAccess) bez ładowania do pamięci jest włączona - to ZNACZNIE spowalnia proces generowania danych.\nCzy chcesz kontynuować?\n\nUWAGA: wybierz ANULUJ, aby kontynuować ze zmienionym ustawieniem (ładowanie danych do pamięci dla znacznie lepszej wydajności)",
                                         L"Option to use data from disk (ini: GlobalRegisterForceDiskAccess) without loading to memory is on - it SIGNIFICANTLY slows down data generation process.\nDo you want to continue?\n\nNOTE: Select CANCEL to continue wit changed setting (load data to memory for much better performance)",
                                         L"Опцію використання даних з диска (ini: GlobalRegisterForceDiskAccess) без завантаження в пам'ять увімкнено - це ЗНАЧНО сповільнює процес генерування даних.\nБажаєте продовжити?\n\nПРИМІТКА: виберіть СКАСУВАТИ, щоб продовжити зі зміненим налаштуванням (завантаження даних у пам'ять для значно кращої продуктивності)"),
                                     Tr(TMsg::CaptionQuestion), TPrecalcButtons::YesNoCancel);
        if (a == TPrecalcAnswer::No) return false;
        if (a == TPrecalcAnswer::Cancel) EngineSettings.GlobalRegisterForceDiskAccess = false;
    }
    if (!EngineSettings.PrecalcPath.empty()) {
        const std::wstring text = SelectLanguageText(L"Jest dodatkowa ścieżka PrecalcPath = ", L"There is an additional PrecalcPath = ",
                                                     L"Є додатковий шлях PrecalcPath = ") +
                                  EngineSettings.PrecalcPath +
                                  SelectLanguageText(L"\nCzy chcesz kontynuować?", L"\nDo you want to continue?", L"\nБажаєте продовжити?");
        if (Ask(ui, text, Tr(TMsg::CaptionQuestion), TPrecalcButtons::YesNo) != TPrecalcAnswer::Yes) return false;
    }
    const TPrecalcAnswer fix = Ask(ui, L"Should program try to fix data, in case an error is encountered?\n\nNote: select CANCEL to ask later",
                                   L"Question", TPrecalcButtons::YesNoCancel);
    run.FixMode = fix == TPrecalcAnswer::Yes ? PCF_FIX_ON : fix == TPrecalcAnswer::No ? PCF_FIX_OFF : PCF_FIX_ASK;
    return true;
}

fs::path PlainDataFile(const TGlobalSubregister& s)
{
    const TPrecalcSettings settings = ReadPrecalcSettings();
    // The plain file of the program folder's location, else the one of the PrecalcPath location: the two
    // locations the data files are named in, tried in the order their names are built.
    const fs::path first = BuildPrecalcFileName(s, PFK_PLAIN, false, false, settings);
    if (!settings.PrecalcPath.empty() && !IsExistingDataFile(first)) {
        const fs::path second = BuildPrecalcFileName(s, PFK_PLAIN, false, true, settings);
        if (IsExistingDataFile(second)) return second;
    }
    return first;
}

// -1 when the file cannot be read.
int ReadFlagsByte(const fs::path& path)
{
    std::unique_ptr<std::FILE, TFileCloserLocal> file(OpenRegisterFile(path, "rb"));
    if (!file) return -1;
    const int c = std::fgetc(file.get());
    return c == EOF ? -1 : c;
}

// Marks the first pass's faults; 0 ready, 1 the run must end (message shown), 2 no memory (full pass).
int PrepareSecondPass(const TPrecalcCheckUi& ui, TPrecalcCheckRun& run)
{
    try {
        run.FirstPassFaults.assign(run.IndexCount, false);
    } catch (const std::bad_alloc&) {
        return 2;
    }
    const std::wstring firstPath = PrecalcFailureFilePath(run.PosType, false);
    const std::wstring secondPath = PrecalcFailureFilePath(run.PosType, true);
    std::unique_ptr<std::FILE, TFileCloserLocal> file(OpenRegisterFile(fs::path(firstPath), "rb"));
    if (!file) {
        Inform(ui, L"Cannot open file " + firstPath);
        return 1;
    }
    if (DoesFileExist(fs::path(secondPath))) {
        Inform(ui, L"Istnieje plik 2-giego passu " + secondPath + L"\n\n Zmerge'uj go ręcznie z plikiem 1-szego passu " + firstPath);
        return 1;
    }
    char line[1024];
    while (std::fgets(line, sizeof line, file.get())) {
        if (!std::strchr(line, ',')) continue;
        char* end = nullptr;
        const unsigned long long index = std::strtoull(line, &end, 10);
        if (end == line || *end != ',') continue;
        if (index < run.IndexCount) run.FirstPassFaults[index] = true;
    }
    return 0;
}

// Opens the plain data file for the fixes; without it, fixing is switched off.
void OpenDataFileForFixes(const TPrecalcCheckUi& ui, TPrecalcCheckRun& run, const fs::path& path, int flags, bool attended)
{
    // A data set of two bits per index is not opened for update: its entry is a quarter of a byte, and a write of
    // one or two bytes at the index's offset would overwrite the entries of other indexes (a corrupted data
    // file). Its fixes go into memory only, and the user is told, as for a file that cannot be opened.
    if (flags != 255 && !run.Subregister->m_b2BitEntries) run.DataFile.reset(OpenRegisterFile(path, "r+b"));
    if (run.DataFile || run.FixMode == PCF_FIX_OFF) return;
    run.FixMode = PCF_FIX_OFF;
    if (attended)
        Inform(ui, L"Cannot open file " + path.wstring() +
                       L" for update.\nAny detected incoherencies will not be fixed.\n\nUse ini option AskIfSaveAfterDecompressAllToMem in "
                       L"order to create updatable uncompressed precalc file.");
}

// The loop and its end; the sub-register is held by the caller.
void RunLoopAndFinish(TProblemContext& problem, TChessboard& displayed, const TPrecalcCheckUi& ui, TPrecalcCheckRun& run, bool attended)
{
    PrecalcCheckLoopStarted = true;
    const u32 configured = PrecalcCheckThreadCount;
    const u32 threads = configured ? configured : std::max<u32>(1, GetPhysicalCoreCount());
    const std::string error = RunIndexLoop(run, displayed, threads);
    if (!error.empty()) {
        problem.SolveState.StopAllThreads();
        const std::string reason = error == BreakLoopText ? "Cancelled by user" : error;
        if (attended)
            Ask(ui, L"Check failed because of the following reason:\n" + Widen(reason), Tr(TMsg::CaptionError), TPrecalcButtons::Ok,
                TPrecalcIcon::Information);
    }
    SetStatus(ui, problem.SolveState.IsStopped() ? std::wstring(L"Cancelled")
                                                 : L"Complete (" + CountsText(run.Found, run.Fixable, run.Fixed) + L")");
    {
        std::lock_guard<std::mutex> guard(LastCountsLock);
        LastCounts = {run.Found.load(), run.Fixable.load(), run.Fixed.load()};
    }
    PrecalcCheckLastFaultCount = run.Found.load();
}

} // namespace

TPrecalcCheckCounts GetLastPrecalcCheckCounts()
{
    std::lock_guard<std::mutex> guard(LastCountsLock);
    return LastCounts;
}

std::wstring PrecalcFailureFilePath(const std::string& posType, bool bSecondPass)
{
    const std::string name = "PrecalcFailures" + posType + (bSecondPass ? "_pass2" : "") + ".txt";
    const fs::path folder = EngineSettings.ProgramFolder.empty() ? fs::path() : fs::path(EngineSettings.ProgramFolder);
    return (folder / name).wstring();
}

std::string FormatPrecalcFailureLine(u64 index, const std::string& placement, i16 stored, u16 computed)
{
    char text[256];
    std::snprintf(text, sizeof text, "%llu,%s,%d,%d\n", (unsigned long long)index, placement.c_str(), (int)stored, (int)computed);
    return text;
}

u32 RunPrecalcCheck(TProblemContext& problem, TChessboard& displayed, bool bPartial, const TPrecalcCheckUi& ui)
{
    const bool attended = !PrecalcCheckUnattended;
    PrecalcCheckLoopStarted = false;
    PrecalcCheckLastFaultCount = 0;
    {
        std::lock_guard<std::mutex> guard(LastCountsLock);
        LastCounts = {};
    }
    Repaint(ui);
    if (TGlobalRegister* reg = GlobalRegisterInstance) ReleaseGlobalRegisterBuffers(*reg, false);
    if (problem.TemporaryRegister) problem.TemporaryRegister->SetBucketCount(16384, true);

    // The displayed board is kept from here, before its plies are raised below, and is put back on every way
    // out: a raise kept after the run would leave the shown position of a short mate with 13 plies to search,
    // and a later solve of it would look for a mate in seven.
    TRunSettings settings(problem, displayed);
    TPrecalcCheckRun run;
    run.Problem = &problem;
    run.Ui = &ui;
    run.Confirm = PrecalcCheckConfirmation.load();
    if (attended) {
        if (!AskRunOptions(ui, run)) return 1;
    } else {
        EngineSettings.UseDataPackedForRandomAccess = 0;
        EngineSettings.GlobalRegisterForceDiskAccess = false;
        run.FixMode = PCF_FIX_OFF;
    }
    settings.WidenQuotas();

    if (displayed.PliesLeft < 5) displayed.PliesLeft = displayed.RootPliesLeft = CheckPlies;
    UnloadSubregisterOfBoard(displayed);
    TGlobalSubregister* sub = GetOrLoadSubregisterByMaterialForBoard(displayed);
    if (!sub) {
        if (attended)
            Inform(ui, SelectLanguageText(L"Brak informacji o pozycjach tego typu", L"No information about positions of this type",
                                          L"Немає інформації про позиції цього типу"));
        return 1;
    }
    struct TRelease {
        TGlobalSubregister* Sub;
        ~TRelease() { ReleaseGlobalSubregister(Sub); }
    } release{sub};

    run.Subregister = sub;
    run.IndexCount = sub->GetIndexCount();
    run.PosType = sub->m_sPosType;
    // The decoder goes by the type's pawns, as the position index defines it: a type with pawns folds only by
    // the file mirror and keeps its white king on 32 fields, one without pawns on 10, whichever way its groups
    // of equal men are numbered (the combination mapping, which both decoders read themselves). Chosen by the
    // mapping flag instead, a pawnless type with mapped groups would be decoded on the wrong king fields.
    run.bPawnScheme = sub->m_bHasPawns != 0;
    const fs::path dataPath = PlainDataFile(*sub);
    const int flags = ReadFlagsByte(dataPath);
    run.EntryWidth = flags >= 0 && flags != 255 && (flags & PH_TWO_BYTE_ENTRIES) ? 2 : 1;

    const std::wstring firstPath = PrecalcFailureFilePath(run.PosType, false);
    if (attended) {
        std::error_code ec;
        const bool nonEmpty = fs::exists(fs::path(firstPath), ec) && fs::file_size(fs::path(firstPath), ec) > 0 && !ec;
        if (nonEmpty && Ask(ui, L"Unempty log file " + firstPath + L" already exists\nApply second-pass fixes to data?", Tr(TMsg::CaptionQuestion),
                            TPrecalcButtons::YesNo) == TPrecalcAnswer::Yes)
            run.bSecondPass = true;
    }
    if (bPartial) {
        std::set<u64> indexes;
        // The value alone, from the data as they are now: no index is listed and no cache file of the
        // longest-mate browsing is read or written (one written before the data grew would give a stale value).
        const u16 largest = GetMaxMateIndexes(*sub, indexes, 0, false);
        const u16 n = largest == GlobalRegisterNoAnswer ? 0 : largest;
        if (attended) Inform(ui, L"Max. mate in the partially generated file is #" + std::to_wstring(n));
        run.PartialLimit = n ? (u16)(2 * n - 1) : 0;
    }
    if (run.bSecondPass) {
        const int prepared = PrepareSecondPass(ui, run);
        if (prepared == 1) return 1;
        if (prepared == 2) {
            Inform(ui, L"Not enough memory to run fast second pass - full pass will be run.");
            run.bSecondPass = false;
        }
    }
    run.FailurePath = PrecalcFailureFilePath(run.PosType, run.bSecondPass);
    OpenDataFileForFixes(ui, run, dataPath, flags, attended);

    RunLoopAndFinish(problem, displayed, ui, run, attended);
    run.DataFile.reset();
    if (attended) problem.SolveState.StopAllThreads();
    Repaint(ui);
    return 0;
}
