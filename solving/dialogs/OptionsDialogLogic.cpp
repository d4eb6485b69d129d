/*
 * Holds the part of the options dialog that needs no window: its texts, its tooltips, and the
 * conversion between EngineSettings and the typed fields. ReadOptionsIntoDialogInput turns the
 * settings into field texts, and ApplyOptionsDialogInput takes them back. The apply writes each
 * field to EngineSettings as soon as it passes its check, so it first takes a snapshot, and a
 * refusal puts that back. Notices gather in the result in the order in which they are to be shown.
 * Saving the options to disk is left to the caller.
 */
#include "solving/dialogs/OptionsDialogLogic.h"

#include <cctype>
#include <cstdio>

#include "platform/TextUtils.h"
#include "platform/Options.h"
#include "platform/System.h"
#include "tablebase/TablebaseSettings.h"

namespace {

// Indexed by TOptText, so the entries must stand in the order of that enum; each holds the Polish,
// the English and the Ukrainian text. The %s and %d marks are filled by FillPlaceholders from a
// list of strings, so a translation has to keep them in the order of the other languages: in
// BadLichessLevels the host comes first, then the maximum.
constexpr TText OptionsDialogTexts[] = {
    // Caption
    {L"Opcje", L"Options", L"Параметри"},
    // ThreadsLabel
    {L"Liczba wątków ^ liczba poziomów wielowątkowości", L"Num.of threads ^ num.of multithreading levels",
     L"Кількість потоків ^ кількість рівнів багатопотоковості"},
    // QuickModeLabel
    {L"Dodawaj powtórzone pozycje do danych tymczasowych", L"Add repeated positions to temporary data",
     L"Додавати повторені позиції до тимчасових даних"},
    // QuickModeYes
    {L"Tak (tryb szybki)", L"Yes (quick mode)", L"Так (швидкий режим)"},
    // QuickModeNo
    {L"Nie (tryb bezpieczny)", L"No (safe mode)", L"Ні (безпечний режим)"},
    // TempRegRatioLabel
    {L"Maks. % pamięci RAM, jaki mogą zająć dane tymczasowe problemu",
     L"Max. % of RAM that temporary data of a problem can occupy",
     L"Макс. % оперативної пам'яті для тимчасових даних задачі"},
    // SchedulerLevelsLabel
    {L"Liczba poziomów planisty (domyślnie=6, wył.=0)", L"Num.of scheduler levels (default=6, off=0)",
     L"Кількість рівнів планувальника (типово=6, вимк.=0)"},
    // CustomSchedulerLabel (the Polish text is the English one)
    {L"Custom scheduler", L"Custom scheduler", L"Власний планувальник"},
    // MainVariantSortLabel
    {L"Używaj wariantu głównego jako wskazówek sortowania dla silnika",
     L"Use main variant as sort indications for engine",
     L"Використовувати головний варіант як підказки сортування для рушія"},
    // MainVariantSortCheck
    {L" (może przyspieszyć rozwiązywanie)", L" (can speed up solving)", L" (може пришвидшити розв'язування)"},
    // ObserverLevelsLabel
    {L"Liczba poziomów obserwatora (domyślnie=0, wył.=0)", L"Num.of observer levels (default=0, off=0)",
     L"Кількість рівнів спостерігача (типово=0, вимк.=0)"},
    // PrecalcRatioLabel
    {L"Maks. % pamięci, jaki mogą zająć dane przeliczone/Nalimova",
     L"Max. % of memory that precalculated/Nalimov data can occupy",
     L"Макс. % пам'яті для попередньо обчислених даних/даних Налимова"},
    // LichessLevelsLabel
    {L"Liczba poziomów ruchów z rozwiązaniami pobieranymi z %s (domyślnie=1, wył.=0, wył. także w GUI=-1)",
     L"Num.of move levels with solutions taken from %s (default=1, off=0, even in GUI off=-1)",
     L"Кількість рівнів ходів із розв'язками з %s (типово=1, вимк.=0, вимк. і в інтерфейсі=-1)"},
    // ClearRegisterLabel
    {L"Zawsze czyść dane tymczasowe przy rozpoczęciu rozwiązywania",
     L"Always clear temporary data when starting solving",
     L"Завжди очищати тимчасові дані на початку розв'язування"},
    // PromptHeuristicsLabel
    {L"Zawsze pokazuj okno wyboru heurystyk", L"Always display heuristics selection dialog",
     L"Завжди показувати вікно вибору евристик"},
    // ShowMainVariantLabel
    {L"Zawsze pokazuj wariant główny po przejściu do problemu",
     L"Always display main variant when navigating to a problem",
     L"Завжди показувати головний варіант при переході до задачі"},
    // MinimizeToTrayLabel
    {L"Minimalizuj program do obszaru powiadomień (zasobnik)", L"Minimize program to notification area (sys.tray)",
     L"Згортати програму в область сповіщень (трей)"},
    // No
    {L"Nie", L"No", L"Ні"},
    // Yes
    {L"Tak", L"Yes", L"Так"},
    // OnlyWithCtrl
    {L"Tylko z klawiszem Ctrl", L"Only with Ctrl key", L"Лише з клавішею Ctrl"},
    // LogMovesLabel
    {L"Zapisuj pełny dziennik analizy (niezalecane)", L"Write full log of analysis (unrecommended)",
     L"Записувати повний журнал аналізу (не рекомендовано)"},
    // WarnSecondInstanceLabel
    {L"Ostrzegaj, jeśli to nie pierwsze okno programu", L"Warn if not the first instance of program",
     L"Попереджати, якщо це не перший екземпляр програми"},
    // OnlyInfoInStatusBar
    {L"Tylko informacja w pasku stanu", L"Only info in status bar", L"Лише повідомлення в рядку стану"},
    // ManualControlLabel
    {L"Włącz ręczne sterowanie silnikiem", L"Enable manual engine control", L"Увімкнути ручне керування рушієм"},
    // YesNotRecommended
    {L"Tak (niezalecane)", L"Yes (not recommended)", L"Так (не рекомендовано)"},
    // SaveSettings
    {L"&Zapisz ustawienia", L"&Save settings", L"&Зберегти налаштування"},
    // Ok
    SameInAllLanguages(L"&OK"),
    // Cancel
    {L"&Anuluj", L"&Cancel", L"&Скасувати"},
    // BadPrecalcRatio
    {L"Niepoprawna wartość w polu z udziałem pamięci dla danych przeliczonych.",
     L"Improper value in field with memory ratio for precalculated data.",
     L"Неправильне значення в полі частки пам'яті для попередньо обчислених даних."},
    // BadTempRegRatio
    {L"Niepoprawna wartość w polu z udziałem pamięci dla danych tymczasowych.",
     L"Improper value in field with memory ratio for temporary data.",
     L"Неправильне значення в полі частки пам'яті для тимчасових даних."},
    // BadSchedulerLevels
    {L"Niepoprawna liczba poziomów planisty (min=0, maks=%d).", L"Invalid number of scheduler levels (min=0, max=%d).",
     L"Неправильна кількість рівнів планувальника (мін=0, макс=%d)."},
    // BadLichessLevels
    {L"Niepoprawna liczba poziomów analizy z rozwiązaniami pobieranymi z %s (min=-1, maks=%d).",
     L"Invalid number of levels of analysis with solutions dowanloaded from %s (min=-1, max=%d).",
     L"Неправильна кількість рівнів аналізу з розв'язками, завантаженими з %s (мін=-1, макс=%d)."},
    // LevelsAdjusted (English in every language)
    SameInAllLanguages(L"Improper value in multithreading levels option: value truncated/adjusted"),
    // TooManyThreads
    {L"Zbyt wiele wątków i/lub poziomów wielowątkowości.", L"Too many threads and/or multithreading levels.",
     L"Забагато потоків та/або рівнів багатопотоковості."},
    // ManualControlWarning
    {L"Pamiętaj, że ręcznego sterowania silnikiem (dostępnego z menu kontekstowego obszaru postępu) należy "
     L"używać bardzo ostrożnie, w przeciwnym razie można pominąć rozwiązania lub uzyskać fałszywe wyniki.",
     L"Note that manual engine control (reachable from context menu in progress info area) should be used very "
     L"carefully, otherwise can result in skipping solutions or false positives.",
     L"Зверніть увагу: ручне керування рушієм (доступне з контекстного меню області перебігу) слід "
     L"використовувати дуже обережно, інакше можна пропустити розв'язки або отримати хибні результати."},
    // LogWithSchedulerWarning
    {L"Pełny dziennik analizy jest włączony. Zdecydowanie zaleca się wyłączenie planisty dla czytelności/"
     L"liniowości zapisów dziennika.",
     L"Full analysis logging is on. It is highly recommended to switch off scheduler for readability/linearity "
     L"of log records.",
     L"Увімкнено повний журнал аналізу. Наполегливо рекомендується вимкнути планувальник для читабельності/"
     L"лінійності записів журналу."},
    // CustomSchedulerOffNote
    {L"Uwaga: z powodu SchedulerLevels=0 Custom scheduler będzie wyłączony",
     L"Note: Due to SchedulerLevels=0, Custom scheduler will be off",
     L"Примітка: через SchedulerLevels=0 власний планувальник буде вимкнено"},
    // ThreadSettingsNotSaved
    {L"Pamiętaj, że ustawienia wątków nie zostaną zapisane", L"Note that thread settings will not be saved",
     L"Зверніть увагу, що налаштування потоків не буде збережено"},
};
// Catches a missing or surplus entry, but not two entries that were swapped.
static_assert(std::size(OptionsDialogTexts) == (size_t)TOptText::Count, "one text per options dialog text id");

// Each entry gives up to three control ids that share one text, with 0 for an unused place. The
// ids are plain numbers, so renumbering a control in the resources has to be repeated here. The
// dialog has one tooltip slot for each of the 22 nonzero ids. These texts exist in English only.
constexpr TOptionsToolTip OptionsToolTips[] = {
    {{861, 0, 0},
     L"Number of threads that analyse the first move. Later moves are analysed in one thread, using the "
     L"temporary data of the first move (removed when you navigate away from the problem). The count is chosen "
     L"from the hardware, and the engine may force more threads."},
    {{866, 0, 0},
     L"How many levels of White's first moves are analysed in several threads: 4^2 means up to 16 threads at "
     L"once (more with the scheduler). Default: 1 level on machines with at most 4 processors or cores, else 2. "
     L"The engine may force another number, so the value is a recommendation."},
    {{921, 922, 0},
     L"Safe mode: a position repetition does not put the position into the register of doubtful positions. "
     L"Quick mode does, acting as an implicit heuristic that is never relaxed and may, rarely, overlook a "
     L"solution. The engine forces safe mode in some position types."},
    {{925, 0, 0},
     L"The scheduler switches between threads for White moves outside the multithreading levels (up to the 8th "
     L"move by default). Default 6 levels, at most 9. Not active in FindForcedMate passes until that heuristic "
     L"is relaxed. Unsuitable together with the full analysis log."},
    {{972, 0, 0},
     L"The custom scheduler uses the scheduler in specific positions outside the scheduler levels. It should be "
     L"on."},
    {{951, 0, 0},
     L"Percentage of memory that the temporary data of the problem being solved may occupy. Above it the "
     L"simplest positions (usually mates in two) are removed."},
    {{969, 0, 0},
     L"Percentage of memory that loaded precalculated data may occupy. Above it the least recently used data "
     L"is removed."},
    {{976, 0, 0}, L"White moves of the variant saved as the main variant are sorted first."},
    {{987, 0, 0},
     L"How many first White moves are looked up in the online Syzygy tablebase service; 1 by default (the "
     L"problem's own position). Answers are cached per problem in the folder \"SavedTmpSyzygyData\"."},
    {{966, 0, 0},
     L"Applies to the first move: removes all temporary data before solving. Mainly for testing."},
    {{940, 0, 0},
     L"Show the heuristics selection dialog at every start of a mate search; otherwise only when Ctrl is held "
     L"while clicking Start."},
    {{973, 0, 0}, L"Showing the main variant when navigating to a problem may spoil your own solving."},
    {{986, 0, 0},
     L"One log file per thread; slow, and the files grow large. Some final moves and variants taken from the "
     L"temporary register may be missing. Lines carry position ids. The scheduler should be off."},
    {{982, 983, 984},
     L"No: minimise normally. Yes: always minimise to the notification area. Only with Ctrl key (default): "
     L"minimise to the notification area when Ctrl is held."},
    {{989, 990, 991},
     L"What to do when another instance of the program is already running: nothing, a message box at start, or "
     L"a note in the status bar. Two instances share the cache files (the second one only reads them) and may "
     L"overwrite each other's problem files."},
    {{995, 994, 0},
     L"Manual engine control is risky: skipping a White move can give false negatives, skipping a Black move "
     L"false positives."},
};

std::string StripBlanks(const std::string& text) { return TrimBlanks(text); }

}  // namespace

std::wstring GetTablebaseServiceHostText()
{
    // Widened byte by byte, without a code page, which is exact for a host name in ASCII.
    const std::string& host = EngineSettings.Tablebase.Service.Host;
    return std::wstring(host.begin(), host.end());
}

namespace {

// Every option that an apply may change, to put back after a refusal.
struct TOptionsSnapshot {
    // The initialisers read the settings when the object is created, so it has to be created
    // before the first write. It covers the fields written up to the last possible refusal, plus
    // the temporary quota; a setting that is newly written before that point must be added here
    // and in Restore.
    uint8_t precalcRatio = EngineSettings.MaxMemRatioForPrecalculatedData;
    uint64_t precalcQuota = EngineSettings.PrecalcMemoryQuotaBytes;
    uint8_t tempRegRatio = EngineSettings.MaxMemRatioForTempReg;
    uint32_t tempRegQuota = EngineSettings.TempRegMemoryQuotaMB;
    uint16_t schedulerLevels = EngineSettings.SchedulerLevels;
    int16_t lichessLevels = EngineSettings.LichessLevels;
    uint64_t threadsPerLevel = EngineSettings.ThreadsPerLevel;
    uint8_t multithreadingLevels = EngineSettings.MultithreadingLevels;

    void Restore() const
    {
        EngineSettings.MaxMemRatioForPrecalculatedData = precalcRatio;
        EngineSettings.PrecalcMemoryQuotaBytes = precalcQuota;
        EngineSettings.MaxMemRatioForTempReg = tempRegRatio;
        EngineSettings.TempRegMemoryQuotaMB = tempRegQuota;
        EngineSettings.SchedulerLevels = schedulerLevels;
        EngineSettings.LichessLevels = lichessLevels;
        EngineSettings.ThreadsPerLevel = threadsPerLevel;
        EngineSettings.MultithreadingLevels = multithreadingLevels;
    }
};

std::string FieldText(const std::wstring& text, size_t maxLength)
{
    // The cut counts wide characters and comes before the conversion. With a limit of 14, a longer
    // number is shortened, not refused.
    return WideToAnsi(text.substr(0, maxLength));
}

// A ratio field: a plain number from 0 to 100.
bool ReadRatio(const std::wstring& field, uint8_t& ratio)
{
    uint64_t value = 0;
    // A number too long for 64 bits is saturated by the reader, so it fails the comparison with
    // 100 instead of wrapping into the range. "0" and "100" pass; "101", "-1", "5%" and an empty
    // field do not, and then ratio keeps its value.
    if (!ReadDialogNumberText(FieldText(field, 254), value) || value > 100) return false;
    ratio = (uint8_t)value;
    return true;
}

// A signed field within limits; a 0 counts only when it was written as a digit.
bool ReadBoundedNumber(const std::wstring& field, long long low, long long high, long long& value)
{
    const TLeadingNumber number = ReadLeadingNumber(FieldText(field, 14));
    // Characters after the number are ignored, so "6x" counts as 6. On a refusal value is not
    // written.
    if (number.bEmpty || number.value < low || number.value > high) return false;
    // ReadLeadingNumber gives 0 for text without a number as well. "abc" is therefore refused here
    // while "0" passes; "-0" is refused too, because its first character is the sign.
    if (number.value == 0 && !number.bStartsWithDigitZero) return false;
    value = number.value;
    return true;
}

// Common exit of each failed check. Notices gathered earlier stay in the result, and the reason
// for the refusal goes behind them.
TOptionsApplyResult Refuse(TOptionsApplyResult& result, const TOptionsSnapshot& before, std::wstring text)
{
    before.Restore();
    result.bApplied = false;
    result.notices.push_back({TNoticeKind::Refusal, std::move(text)});
    return result;
}

// Bends the two thread fields into their ranges instead of refusing them. Whether the pair is
// affordable together is decided afterwards by IsThreadBudgetAcceptable.
void ApplyThreadFields(const TOptionsDialogInput& input, TOptionsApplyResult& result)
{
    long long threads = ReadLeadingNumber(FieldText(input.threadsPerLevel, 14)).value;
    // An empty or unreadable field reads as 0 and becomes 1 thread. Changes to the thread count
    // bring no remark.
    if (threads > kMaxThreadsPerLevel) threads = kMaxThreadsPerLevel;
    if (threads < 1) threads = 1;
    EngineSettings.ThreadsPerLevel = (uint64_t)threads;

    // With a single thread there is nothing to spread over levels, so the levels field is not even
    // read.
    if (EngineSettings.ThreadsPerLevel < 2) {
        EngineSettings.MultithreadingLevels = 1;
        return;
    }
    long long levels = ReadLeadingNumber(FieldText(input.multithreadingLevels, 14)).value;
    // A negative number is replaced before asRead is taken, so it brings no remark. A 0 or a
    // number above the maximum is changed after it and does: "-3" gives 1 silently, "0" gives 1
    // with the remark.
    if (levels < 0) levels = 1;
    const long long asRead = levels;
    if (levels == 0) levels = 1;
    if (levels > kMaxMultithreadingLevels) levels = kMaxMultithreadingLevels;
    EngineSettings.MultithreadingLevels = (uint8_t)levels;
    if (levels != asRead) result.notices.push_back({TNoticeKind::Remark, TrOpt(TOptText::LevelsAdjusted)});
}

// Nothing here can fail, so it runs after the last check that may refuse, and the snapshot need
// not hold these settings. Manual engine control is left out because the caller has to compare its
// old and new value.
void ApplyChoices(const TOptionsDialogInput& input)
{
    EngineSettings.QuickMode = input.bQuickMode;
    EngineSettings.PromptHeuristics = input.bPromptHeuristics;
    EngineSettings.ShowMainVariant = input.bShowMainVariant;
    EngineSettings.LogMoves = input.bLogMoves;
    EngineSettings.MinimizeToTray = input.minimizeToTray > 2 ? 2 : input.minimizeToTray;
    EngineSettings.WarnAboutSecondInstanceOfProgram = input.warnAboutSecondInstance > 2 ? 2 : input.warnAboutSecondInstance;
    EngineSettings.ClearRegisterOnStartSolving = input.bClearRegisterOnStartSolving;
    EngineSettings.CustomScheduler = input.bCustomScheduler;
    EngineSettings.UseMainVariantAsSortIndications = input.bUseMainVariantAsSortIndications;
}

}  // namespace

// Accepts digits with blanks around them and nothing else: no sign, no decimal point, no blank
// inside. value is written only on success.
bool ReadDialogNumberText(const std::string& text, uint64_t& value)
{
    const std::string digits = StripBlanks(text);
    if (digits.empty()) return false;
    uint64_t number = 0;
    for (char c : digits) {
        if (c < '0' || c > '9') return false;
        const uint64_t digit = (uint64_t)(c - '0');
        // The test comes before the multiplication, so the product cannot wrap. With
        // 1844674407370955161 read so far, a next digit 5 gives exactly UINT64_MAX, while a 6
        // exceeds the limit and is set to UINT64_MAX. From there each further digit leaves it at
        // the maximum.
        number = number > (UINT64_MAX - digit) / 10 ? UINT64_MAX : number * 10 + digit;
    }
    value = number;
    return true;
}

// Reads an optional sign and the digits behind it, and stops at the first other character: "4^2"
// gives 4 and "-1" gives -1. Text without a leading number gives 0, so a caller who must tell that
// from a typed 0 needs the two flags.
TLeadingNumber ReadLeadingNumber(const std::string& text)
{
    const std::string s = StripBlanks(text);
    // The zero flag looks at the first character after trimming, so "0" and "07" set it, but "+0"
    // does not.
    TLeadingNumber number{s.empty(), 0, !s.empty() && s[0] == '0'};
    size_t i = 0;
    while (i < s.size() && (s[i] == ' ' || s[i] == '\t')) ++i;
    bool bNegative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) bNegative = s[i++] == '-';
    // Growth stops once the value has reached 1000000000000, while the remaining digits are still
    // passed over. Fourteen nines therefore give 9999999999999, thirteen nines. Negating such a
    // value cannot overflow.
    long long value = 0;
    for (; i < s.size() && s[i] >= '0' && s[i] <= '9'; ++i) {
        // Saturate far outside every accepted range instead of overflowing.
        if (value < 1000000000000LL) value = value * 10 + (s[i] - '0');
    }
    number.value = bNegative ? -value : value;
    return number;
}

std::string FormatMemoryQuotaText(uint64_t bytes)
{
    // Rounds down to whole megabytes. Below 1000 they are printed as they are, from there on as
    // gigabytes of 1024: 999 gives "999 MB", 1000 gives "1.0 GB" and 1536 gives "1.5 GB".
    const uint64_t megabytes = bytes >> 20;
    char text[64];
    if (megabytes < 1000) std::snprintf(text, sizeof text, "%d MB", (int)megabytes);
    else std::snprintf(text, sizeof text, "%0.1f GB", (double)megabytes / 1024.0);
    return text;
}

namespace {

// Each quota reads the machine's memory as the system tells it now, not a count taken once.
uint64_t TotalPhysicalMemoryNow() { return GetMemoryStatus().TotalPhysicalBytes; }

}  // namespace

// A ratio of -1 stands for the quota in force. Any other ratio goes through the same function as
// the apply, so the preview follows the rule that will be used.
std::wstring FormatPrecalcQuotaText(long long ratio)
{
    const uint64_t bytes = ratio == -1 ? EngineSettings.PrecalcMemoryQuotaBytes.load()
                                       : ComputePrecalcQuotaBytes((unsigned)ratio, TotalPhysicalMemoryNow());
    return AnsiToWide(FormatMemoryQuotaText(bytes));
}

std::wstring FormatTempRegQuotaText(long long ratio)
{
    // The stored quota is in megabytes and is widened before the shift, since 4096 MB already
    // needs more than 32 bits as bytes. A ratio is multiplied before it is divided, which keeps
    // the fraction: 25 percent of 16 GiB shows as "4.0 GB". The apply uses ComputeTempRegQuotaMB
    // instead, so a rule changed there is not followed by this preview.
    const uint64_t bytes = ratio == -1 ? (uint64_t)EngineSettings.TempRegMemoryQuotaMB << 20
                                       : (uint64_t)ratio * TotalPhysicalMemoryNow() / 100;
    return AnsiToWide(FormatMemoryQuotaText(bytes));
}

// Counterpart of ApplyOptionsDialogInput: numbers become text as a user would type them, and the
// switches are copied.
TOptionsDialogInput ReadOptionsIntoDialogInput()
{
    TOptionsDialogInput input;
    input.threadsPerLevel = std::to_wstring(EngineSettings.ThreadsPerLevel);
    input.multithreadingLevels = std::to_wstring(EngineSettings.MultithreadingLevels);
    input.tempRegRatio = std::to_wstring(EngineSettings.MaxMemRatioForTempReg);
    input.schedulerLevels = std::to_wstring(EngineSettings.SchedulerLevels);
    input.precalcRatio = std::to_wstring(EngineSettings.MaxMemRatioForPrecalculatedData);
    input.lichessLevels = std::to_wstring(EngineSettings.LichessLevels);
    input.bQuickMode = EngineSettings.QuickMode;
    input.bCustomScheduler = EngineSettings.CustomScheduler;
    input.bUseMainVariantAsSortIndications = EngineSettings.UseMainVariantAsSortIndications;
    input.bClearRegisterOnStartSolving = EngineSettings.ClearRegisterOnStartSolving;
    input.bPromptHeuristics = EngineSettings.PromptHeuristics;
    input.bShowMainVariant = EngineSettings.ShowMainVariant;
    // Limited to 2 because the dialog uses the value as an index into three buttons. The same
    // holds for the second-instance choice below. The load() gives both arms of the conditional a
    // plain value.
    input.minimizeToTray = EngineSettings.MinimizeToTray > 2 ? 2 : EngineSettings.MinimizeToTray.load();
    input.bLogMoves = EngineSettings.LogMoves;
    input.warnAboutSecondInstance = EngineSettings.WarnAboutSecondInstanceOfProgram > 2 ? 2 : EngineSettings.WarnAboutSecondInstanceOfProgram.load();
    input.bEnableManualEngineControl = EngineSettings.EnableManualEngineControl;
    return input;
}

// Adds up the threads of all levels, each level multiplying the one before: 4 threads on 2 levels
// count as 4 + 16 = 20. The total must stay below kThreadBudget; a total equal to it is refused.
bool IsThreadBudgetAcceptable(uint64_t threadsPerLevel, unsigned levels)
{
    uint64_t power = 1;
    uint64_t sum = 0;
    for (unsigned level = 0; level < levels; ++level) {
        power *= threadsPerLevel;
        // Leaving here also protects the next multiplication: neither factor is then above the
        // budget, so the product cannot grow past its square.
        if (power > (uint64_t)kThreadBudget) return false;
        sum += power;
        if (sum > (uint64_t)kThreadBudget) return false;
    }
    return sum < (uint64_t)kThreadBudget;
}

// The order matters: first the checks that can refuse, then the settings that cannot, then the
// warnings, which look at the final settings.
TOptionsApplyResult ApplyOptionsDialogInput(const TOptionsDialogInput& input)
{
    TOptionsApplyResult result;
    // Taken before the first write, since it reads the settings as they are now.
    const TOptionsSnapshot before;

    uint8_t precalcRatio = 0;
    if (!ReadRatio(input.precalcRatio, precalcRatio))
        return Refuse(result, before, TrOpt(TOptText::BadPrecalcRatio));
    EngineSettings.MaxMemRatioForPrecalculatedData = precalcRatio;
    // Ratio and quota change together, and the snapshot holds both, so a later refusal cannot
    // leave a quota that belongs to another ratio.
    EngineSettings.PrecalcMemoryQuotaBytes = ComputePrecalcQuotaBytes(precalcRatio, TotalPhysicalMemoryNow());

    uint8_t tempRegRatio = 0;
    if (!ReadRatio(input.tempRegRatio, tempRegRatio))
        return Refuse(result, before, TrOpt(TOptText::BadTempRegRatio));
    // The quota in megabytes follows at the end, when nothing can be refused any more.
    EngineSettings.MaxMemRatioForTempReg = tempRegRatio;

    long long schedulerLevels = 0;
    if (!ReadBoundedNumber(input.schedulerLevels, 0, kMaxSchedulerLevels, schedulerLevels))
        return Refuse(result, before,
                      FillPlaceholders(TrOpt(TOptText::BadSchedulerLevels), {std::to_wstring(kMaxSchedulerLevels)}));
    // The cast is covered by the bounds check above.
    EngineSettings.SchedulerLevels = (uint16_t)schedulerLevels;

    long long lichessLevels = 0;
    if (!ReadBoundedNumber(input.lichessLevels, -1, kMaxLichessLevels, lichessLevels))
        return Refuse(result, before,
                      FillPlaceholders(TrOpt(TOptText::BadLichessLevels),
                                       {GetTablebaseServiceHostText(), std::to_wstring(kMaxLichessLevels)}));
    EngineSettings.LichessLevels = (int16_t)lichessLevels;

    ApplyThreadFields(input, result);
    // The levels' remark, when there is one, is shown before this refusal.
    if (!IsThreadBudgetAcceptable(EngineSettings.ThreadsPerLevel, EngineSettings.MultithreadingLevels))
        return Refuse(result, before, TrOpt(TOptText::TooManyThreads));
    // Compares what was finally stored, not what was typed: a field that is bent back to the old
    // number does not count as a change.
    result.bThreadSettingsChanged =
        EngineSettings.ThreadsPerLevel != before.threadsPerLevel || EngineSettings.MultithreadingLevels != before.multithreadingLevels;

    // From here on nothing refuses, so settings outside the snapshot may be written. The old value
    // is kept to see whether the menu texts need renewing.
    const bool bWasManual = EngineSettings.EnableManualEngineControl;
    EngineSettings.EnableManualEngineControl = input.bEnableManualEngineControl;
    result.bManualEngineControlChanged = bWasManual != EngineSettings.EnableManualEngineControl;
    // Warns when the control is switched on, not at each later apply while it stays on.
    if (!bWasManual && EngineSettings.EnableManualEngineControl)
        result.notices.push_back({TNoticeKind::Warning, TrOpt(TOptText::ManualControlWarning)});

    ApplyChoices(input);

    // Both combinations are judged after ApplyChoices, because they depend on the new log and
    // custom scheduler switches. They are reported at each apply for which they hold, even if
    // nothing was changed.
    if (EngineSettings.LogMoves && EngineSettings.SchedulerLevels != 0)
        result.notices.push_back({TNoticeKind::Warning, TrOpt(TOptText::LogWithSchedulerWarning)});
    if (EngineSettings.SchedulerLevels == 0 && EngineSettings.CustomScheduler)
        result.notices.push_back({TNoticeKind::Warning, TrOpt(TOptText::CustomSchedulerOffNote)});

    // Worked out even when the ratio is unchanged, since the memory reported by the system may
    // differ from last time. The flag is set only for a different quota, and the window then has
    // the register capacities recomputed.
    const uint32_t quota = ComputeTempRegQuotaMB(EngineSettings.MaxMemRatioForTempReg, TotalPhysicalMemoryNow());
    if (quota != EngineSettings.TempRegMemoryQuotaMB) {
        EngineSettings.TempRegMemoryQuotaMB = quota;
        result.bTempRegQuotaChanged = true;
    }
    result.bApplied = true;
    return result;
}

const TText& GetOptionsDialogText(TOptText id)
{
    const size_t index = (size_t)id;
    // An id outside the table, such as TOptText::Count, gives the first entry, the caption,
    // instead of reading past the end.
    return OptionsDialogTexts[index < std::size(OptionsDialogTexts) ? index : 0];
}

std::span<const TText> GetOptionsDialogTexts() { return OptionsDialogTexts; }

// The view refers to a constant table that lives as long as the program, so the tooltip slots can
// keep its text pointers without copying.
std::span<const TOptionsToolTip> GetOptionsToolTips() { return OptionsToolTips; }
