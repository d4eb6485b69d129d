/*
 * Keeps the menus' texts, command ids and shortcut keys in compile-time tables and hands them out
 * as spans. A menu is a flat run of entries in which begin and end markers enclose a submenu, so
 * one pass from front to back can build it. Entries carry their texts in three languages; one is
 * picked only when ComposeMenuItemText joins label and hint. Hints are plain text with no tie to
 * the accelerator table, so a changed shortcut needs an edit in both. The functions only read the
 * tables and can be called in any order.
 */
#include "app/program/MenuTable.h"

#include <iterator>
#include <string>

namespace {

// Also serves as the label of separators and submenu ends. It holds strings, not null pointers, so
// code that reads the label of such an entry still gets a valid pointer.
constexpr TText NoHint{L"", L"", L""};

// The texts of a label or hint stand in the order Polish, English, Ukrainian. All three are plain
// wide strings, so a swapped pair compiles and shows up only in the running menu. Giving a hint
// doesn't bind a key: the binding is a row of MainAccelerators.
constexpr TMenuEntry Item(uint16_t id, TText label, TText hint = NoHint)
{
    return TMenuEntry{TMenuEntryKind::Item, id, label, hint};
}
// Id 0 goes with entries that have no command. Submenu titles and submenu ends use it too, so a
// search by id has to look at the kind or leave out 0.
constexpr TMenuEntry Separator() { return TMenuEntry{TMenuEntryKind::Separator, 0, NoHint, NoHint}; }
// The entries that follow belong to the submenu until a SubmenuEnd() in the same table closes it.
// No compile-time check pairs the two; without the end, later items would count as part of the
// submenu.
constexpr TMenuEntry SubmenuBegin(TText title) { return TMenuEntry{TMenuEntryKind::SubmenuBegin, 0, title, NoHint}; }
constexpr TMenuEntry SubmenuEnd() { return TMenuEntry{TMenuEntryKind::SubmenuEnd, 0, NoHint, NoHint}; }
// For texts that read the same in every language: key names such as "Ctrl+O", but also the
// language names and the processor label. Keys whose names differ, like the arrow in
// "Ctrl+Shift+Right arrow", are written out as three texts instead.
constexpr TText Keys(const wchar_t* keys) { return SameInAllLanguages(keys); }

// An ampersand underlines the next letter and makes it the item's access key, chosen for each
// language on its own; to show the sign itself it would have to be doubled. The file names in the
// labels are plain text and don't follow a renamed file. Ctrl+O and Ctrl+S send ACC_OPEN_FILE and
// ACC_SAVE_FILE, not the ids used here, so one action can arrive under two ids.
constexpr TMenuEntry FilePopup[] = {
    Item(CMD_NEW_FILE, {L"&Nowy plik", L"&New file", L"&Новий файл"}),
    Item(CMD_OPEN_DEFAULT_FILE, {L"&Otwórz plik domyślny (myChessProblems.cp)",
                                 L"&Open defaulf file (myChessProblems.cp)",
                                 L"&Відкрити типовий файл (myChessProblems.cp)"}),
    Item(CMD_OPEN_SAMPLE_FILE, {L"Otwórz &przykładowe kompozycje (sample_problems.cp)",
                                L"&Open sample compositions (&sample_problems.cp)",
                                L"Відкрити &зразки композицій (sample_problems.cp)"}),
    Item(CMD_OPEN_FILE, {L"Otwórz plik z problemami szachowymi (.cp) ...",
                         L"Open file with chess problems (.cp) ...",
                         L"Відкрити файл із шаховими задачами (.cp) ..."}, Keys(L"Ctrl+O")),
    Item(CMD_SAVE_FILE, {L"&Zapisz zmiany", L"&Save changes", L"&Зберегти зміни"}, Keys(L"Ctrl + S")),
    Item(CMD_SAVE_FILE_AS, {L"Zapisz &jako...", L"Save &as...", L"Зберегти &як..."}),
    Separator(),
    Item(CMD_APPEND_PROBLEMS, {L"&Dołącz problemy z innego pliku .cp...",
                               L"&Append problems from another .cp file...",
                               L"&Додати задачі з іншого файлу .cp..."}),
    Item(CMD_REMOVE_LISTED_PROBLEMS, {L"&Usuń problemy obecne w innym pliku .cp...",
                                      L"&Remove problems that are present in another .cp file...",
                                      L"В&илучити задачі, наявні в іншому файлі .cp..."}),
    Separator(),
    Item(CMD_EXIT, {L"&Zakończ", L"E&xit", L"Ви&хід"}),
};

// Hints here come in two kinds. Those naming keys need a row in MainAccelerators: the shift, undo,
// redo and FEN copy items share their CMD id with that row, while Ctrl+C and Ctrl+V send ACC_COPY
// and ACC_PASTE. Those of the stipulation items describe clicks on the arrows and have no row.
// Steps of 1 and 10 are separate commands, since the entry gives no amount besides its id.
constexpr TMenuEntry PositionPopup[] = {
    Item(CMD_COPY, {L"Kopiuj", L"Copy", L"Копіювати"}, Keys(L"Ctrl+C")),
    Item(CMD_COPY_WITHOUT_VARIANTS, {L"Kopiuj bez wariantów", L"Copy without variants", L"Копіювати без варіантів"}),
    Item(CMD_COPY_WITHOUT_VARIANTS_OR_TAGS, {L"Kopiuj bez wariantów i tagów", L"Copy without variants or tags",
                                             L"Копіювати без варіантів і тегів"}),
    Item(CMD_COPY_FEN, {L"Kopiuj kod FEN pozycji", L"Copy FEN code of position", L"Копіювати код FEN позиції"},
         Keys(L"Ctrl+Shift+C")),
    Item(CMD_COPY_FULL_FEN, {L"Kopiuj pełny kod FEN pozycji", L"Copy full FEN code of position",
                             L"Копіювати повний код FEN позиції"}),
    Item(CMD_PASTE, {L"Wklej (pozycję/FEN/ruchy)", L"Paste (position/FEN/moves)", L"Вставити (позицію/FEN/ходи)"},
         Keys(L"Ctrl+V")),
    Item(CMD_PASTE_MIRROR, {L"Wklej jako lustrzane odbicie", L"Paste as mirror", L"Вставити дзеркально"}),
    Separator(),
    Item(CMD_ROTATE_POSITION, {L"Obróć pozycję o 90°", L"Rotate position 90°", L"Повернути позицію на 90°"}),
    Item(CMD_SWAP_COLOURS, {L"Zamień białe i czarne", L"Swap black and white", L"Поміняти білі й чорні"}),
    Item(CMD_SHIFT_LEFT, {L"Przesuń pozycję w lewo", L"Shift position left", L"Зсунути позицію ліворуч"},
         Keys(L"Ctrl+L")),
    Item(CMD_SHIFT_RIGHT, {L"Przesuń pozycję w prawo", L"Shift position right", L"Зсунути позицію праворуч"},
         Keys(L"Ctrl+R")),
    Item(CMD_SHIFT_UP, {L"Przesuń pozycję w górę", L"Shift position up", L"Зсунути позицію вгору"},
         Keys(L"Ctrl+U")),
    Item(CMD_SHIFT_DOWN, {L"Przesuń pozycję w dół", L"Shift position down", L"Зсунути позицію вниз"},
         Keys(L"Ctrl+D")),
    Separator(),
    Item(CMD_COPY_MOVES_SHORT, {L"Kopiuj ruchy - notacja skrócona", L"Copy moves - short notation",
                                L"Копіювати ходи - коротка нотація"}),
    Item(CMD_COPY_MOVES_LONG, {L"Kopiuj ruchy - notacja pełna", L"Copy moves - full notation",
                               L"Копіювати ходи - повна нотація"}),
    Item(CMD_COPY_VARIANTS_SHORT, {L"Kopiuj warianty - notacja skrócona", L"Copy variants - short notation",
                                   L"Копіювати варіанти - коротка нотація"}),
    Item(CMD_COPY_VARIANTS_LONG, {L"Kopiuj warianty - notacja pełna", L"Copy variants - full notation",
                                  L"Копіювати варіанти - повна нотація"}),
    Separator(),
    Item(CMD_TOGGLE_POSITION_SETTING, {L"Włącz/wyłącz tryb ustawiania pozycji",
                                       L"Switch on/off position setting mode",
                                       L"Увімкнути/вимкнути режим розстановки позиції"}),
    Item(CMD_STIPULATION_PLUS_1, {L"Zwiększ liczbę ruchów (#n)", L"Increase stipulation (#n)",
                                  L"Збільшити кількість ходів (#n)"},
         {L"Kliknij strzałkę w górę", L"Click arrow up", L"Клацніть стрілку вгору"}),
    Item(CMD_STIPULATION_MINUS_1, {L"Zmniejsz liczbę ruchów (#n)", L"Decrease stipulation (#n)",
                                   L"Зменшити кількість ходів (#n)"},
         {L"Kliknij strzałkę w dół", L"Click arrow down", L"Клацніть стрілку вниз"}),
    Item(CMD_STIPULATION_PLUS_10, {L"Zwiększ liczbę ruchów (#n) o 10", L"Increase stipulation (#n) by 10",
                                   L"Збільшити кількість ходів (#n) на 10"},
         {L"Prawy klik na strzałce w górę", L"Right click arrow up", L"Правий клік на стрілці вгору"}),
    Item(CMD_STIPULATION_MINUS_10, {L"Zmniejsz liczbę ruchów (#n) o 10", L"Decrease stipulation (#n) by 10",
                                    L"Зменшити кількість ходів (#n) на 10"},
         {L"Prawy klik na strzałce w dół", L"Right click arrow down", L"Правий клік на стрілці вниз"}),
    Separator(),
    Item(CMD_UNDO_EDIT, {L"Cofnij ostatnią zmianę", L"Undo last change", L"Скасувати останню зміну"},
         Keys(L"Ctrl+Z")),
    Item(CMD_REDO_EDIT, {L"Ponów ostatnią zmianę", L"Redo last change", L"Повторити останню зміну"},
         Keys(L"Ctrl+Y")),
};

// Names a mouse action, not a key, so no accelerator row goes with it. It must stay above
// ProblemPopup, whose compile-time initialiser reads it.
constexpr TText RightMouseClick{L"prawy klik myszy", L"right mouseclick", L"правий клік миші"};

// CMD_SOLVE and CMD_BEST_DEFENCE both show F5, yet MainAccelerators has one plain F5 row, which
// sends ACC_SOLVE; the tables alone don't say which of the two the key leads to. An entry has one
// hint, so a second way to a command goes into the label: CMD_SOLVE_ALL names the right click
// there and Shift+F5 in the hint.
constexpr TMenuEntry ProblemPopup[] = {
    SubmenuBegin({L"Typ problemu", L"Problem type", L"Тип задачі"}),
    Item(CMD_TYPE_DIRECT_MATE, {L"Dwu-, trzy-/wielochodówka", L"Two-,Three-/Moremover", L"Дво-, три-/багатоходівка"}),
    // The engine solves direct mates only: the other types say so and cannot be chosen.
    Item(CMD_TYPE_SELFMATE, {L"Samomat", L"Selfmate", L"Самомат"}),
    Item(CMD_TYPE_HELPMATE, {L"Mat pomocniczy", L"Helpmate", L"Кооперативний мат"}),
    SubmenuEnd(),
    Separator(),
    Item(CMD_SOLVE, {L"&Rozwiąż problem", L"&Solve problem", L"&Розв'язати задачу"}, Keys(L"F5")),
    Item(CMD_SOLVE_ALL, {L"Znajdź &wszystkie rozwiązania (prawy klik na przycisku Start)",
                         L"Find &all solutions(right click on Start button)",
                         L"Знайти &всі розв'язки (правий клік на кнопці Старт)"}, Keys(L"Shift+F5")),
    Item(CMD_BEST_DEFENCE, {L"Znajdź najlepszą obronę &czarnych", L"Find best defence for &black",
                            L"Знайти найкращий захист &чорних"}, Keys(L"F5")),
    Item(CMD_BEST_DEFENCE_THOROUGH, {L"Znajdź najlepszą obronę czarnych - &dokładniejsze szukanie",
                                     L"Find best defence for black - more &thorough search",
                                     L"Знайти найкращий захист чорних - &ретельніший пошук"}, RightMouseClick),
    Item(CMD_STOP, {L"&Zatrzymaj rozwiązywanie", L"&Stop solving", L"&Зупинити розв'язування"}),
    Item(CMD_SOLVE_MAIN_VARIANT, {L"Rozwiąż i pokaż cały &wariant główny", L"Solve and show whole main &variant",
                                  L"Розв'язати й показати весь головний &варіант"},
         {L"Alt+F5 lub środkowy klik", L"Alt+F5 or middle-click", L"Alt+F5 або середній клік"}),
    Item(CMD_PAUSE, {L"&Wstrzymaj (prawy klik)", L"&Pause (right click)", L"&Пауза (правий клік)"}),
    Item(CMD_PAUSE_ONE_THREAD, {L"Wstrzymaj &jeden wątek (prawy klik + ctrl)",
                                L"&Pause one thread (right click + ctrl)",
                                L"Призупинити &один потік (правий клік + ctrl)"}),
    Item(CMD_RESUME, {L"Wzn&ów rozwiązywanie", L"&Resume solving", L"Проде&вжити розв'язування"}),
    Separator(),
    Item(CMD_MOVE_BACK, {L"&Cofnij ruch", L"&Move back", L"&Хід назад"}),
    Item(CMD_REDO_MOVE, {L"&Ponów ruch", L"Re&do move", L"Повт&орити хід"}),
    Item(CMD_EDIT_LAST_MOVE_COMMENT, {L"Dodaj/edytuj &komentarz do ostatniego ruchu",
                                      L"Add/edit &comment to last move",
                                      L"Додати/змінити &коментар до останнього ходу"}, RightMouseClick),
    Separator(),
    Item(CMD_NEXT_PROBLEM, {L"&Następny problem", L"&Next problem", L"&Наступна задача"},
         {L"Ctrl+Shift+strzałka w prawo", L"Ctrl+Shift+Right arrow", L"Ctrl+Shift+стрілка праворуч"}),
    Item(CMD_PREVIOUS_PROBLEM, {L"&Poprzedni problem", L"&Previous problem", L"&Попередня задача"},
         {L"Strzałka w lewo", L"Left arrow", L"Стрілка ліворуч"}),
    Item(CMD_NEW_PROBLEM, {L"N&owy problem", L"&New problem", L"Н&ова задача"}, Keys(L"Ctrl+N")),
    Item(CMD_FIRST_PROBLEM, {L"Przejdź do p&ierwszego problemu", L"Go to &first problem",
                             L"Перейти до &першої задачі"}, Keys(L"Ctrl+Home")),
    Item(CMD_LAST_PROBLEM, {L"Przejdź do &ostatniego problemu", L"Go to &last problem",
                            L"Перейти до &останньої задачі"}, Keys(L"Ctrl+End")),
    Separator(),
    Item(CMD_PREVIOUSLY_VIEWED, {L"Przejdź do poprzednio oglądanego problemu", L"Go to previously viewed problem",
                                 L"Перейти до попередньо переглянутої задачі"},
         {L"Ctrl Minus", L"Ctrl Minus", L"Ctrl Мінус"}),
    Item(CMD_RETURN_VIEWED, {L"Powrót po Ctrl-Minus", L"Return from Ctrl-Minus", L"Повернутися після Ctrl-Мінус"},
         {L"Ctrl Plus", L"Ctrl Plus", L"Ctrl Плюс"}),
    Separator(),
    Item(CMD_ADD_TAG, {L"Dodaj tag do problemu...", L"Add tag to the problem...", L"Додати тег до задачі..."},
         Keys(L"Ctrl+T")),
    Item(CMD_REMOVE_TAG, {L"Usuń tag z bieżącego problemu...", L"Remove tag from current problem...",
                          L"Вилучити тег з поточної задачі..."}, Keys(L"Ctrl+Shift+T")),
    Item(CMD_IMPORT_TAG_SET, {L"Dołącz zestaw tagów z innego pliku .cp...",
                              L"Append set of tags from other .cp file...",
                              L"Додати набір тегів з іншого файлу .cp..."}),
    Separator(),
    Item(CMD_FIND_PROBLEM, {L"Znajdź problem...", L"Find problem...", L"Знайти задачу..."}, Keys(L"Ctrl+F")),
    Item(CMD_FIND_NEXT, {L"Znajdź następny", L"Find next", L"Знайти наступну"}, Keys(L"F3")),
    Item(CMD_FIND_PREVIOUS, {L"Znajdź poprzedni", L"Find previous", L"Знайти попередню"}, Keys(L"Shift+F3")),
    Item(CMD_SELECT_PROBLEM_NUMBER, {L"Wybierz numer problemu...", L"Select problem number...",
                                     L"Вибрати номер задачі..."}, Keys(L"Ctrl+G")),
    Item(CMD_SELECT_PROBLEM_FROM_LIST, {L"Wybierz problem z listy...", L"Select problem from list...",
                                        L"Вибрати задачу зі списку..."}, Keys(L"Ctrl+Shift+G")),
    Item(CMD_FIND_SIMILAR, {L"Znajdź podobne pozycje", L"Find similar positions", L"Знайти схожі позиції"}),
};

// The entries give kind, id, label and hint, but no check mark or greyed state. A toggle therefore
// reads the same in both states, and a mark would have to be set on the finished menu by command
// id.
constexpr TMenuEntry ViewPopup[] = {
    Item(CMD_ROTATE_VIEW, {L"&Obróć widok szachownicy", L"&Rotate chessboard view", L"&Повернути вигляд шахівниці"}),
    Item(CMD_TOGGLE_PROGRESS_PANEL, {L"&Powiększ/zmniejsz obszar informacji o postępie",
                                     L"&Enlarge/minimize progress information area",
                                     L"&Збільшити/зменшити область інформації про перебіг"}),
};

// Every command here is offered by VariantMenu too, partly with other wording. These ids are
// therefore not unique across the tables, and finding an entry's text by id needs the table as
// well.
constexpr TMenuEntry VariantPopup[] = {
    Item(CMD_SAVE_MAIN_VARIANT, {L"Zapisz ruchy jako wariant główny", L"Save moves as main variant",
                                 L"Зберегти ходи як головний варіант"}),
    Item(CMD_SAVE_VARIANT, {L"Zapisz ruchy jako wariant...", L"Save moves as variant...",
                            L"Зберегти ходи як варіант..."}),
    Separator(),
    Item(CMD_SHOW_MAIN_VARIANT, {L"Pokaż wariant główny", L"Show main variant", L"Показати головний варіант"}),
    Item(CMD_SHOW_VARIANT, {L"Pokaż wariant...", L"Show variant...", L"Показати варіант..."}),
    Separator(),
    Item(CMD_ANIMATE_MAIN_VARIANT, {L"Animuj wariant główny", L"Animate main variant",
                                    L"Анімувати головний варіант"}),
    Item(CMD_ANIMATE_VARIANT, {L"Animuj wariant...", L"Animate variant...", L"Анімувати варіант..."}),
    Item(CMD_STOP_ANIMATION, {L"Zatrzymaj animację wariantu", L"Stop variant animation",
                              L"Зупинити анімацію варіанту"}),
    Separator(),
    Item(CMD_REMOVE_VARIANT, {L"Usuń wariant...", L"Remove variant...", L"Вилучити варіант..."}),
};

// The 64 seconds in the quick test's label are plain text, written three times, and wouldn't
// follow a change to the limit itself. Hints such as "Shift+Ctrl+F5" put Shift first, whereas
// DescribeAccelerator writes Ctrl first, so a hint and a key description can't be compared as
// strings. CMD_HEURISTICS_VERDICT, bound to Ctrl+Shift+D, has no item in these menus.
constexpr TMenuEntry AdvancedPopup[] = {
    Item(CMD_HEURISTICS_SOLVE, {L"Wybierz &heurystyki i znajdź rozwiązanie", L"Select &heuristics and find solution",
                                L"Вибрати &евристики й знайти розв'язок"}, Keys(L"Ctrl+F5")),
    Item(CMD_HEURISTICS_SOLVE_ALL, {L"Wybierz &heurystyki i znajdź wszystkie rozwiązania",
                                    L"Select &heuristics and find all solutions",
                                    L"Вибрати &евристики й знайти всі розв'язки"}, Keys(L"Shift+Ctrl+F5")),
    Item(CMD_SORT_INDICATIONS, {L"Wskazówki &sortowania...", L"Sort &indications...", L"Підказки &сортування..."},
         Keys(L"Ctrl+W")),
    Separator(),
    Item(CMD_OPTIONS, {L"&Opcje", L"&Options", L"&Параметри"}),
    Separator(),
    Item(CMD_SAVE_TEMP_REGISTER, {L"Zapisz rejestr tymczasowy bieżącego problemu",
                                  L"Save temporary register of current problem",
                                  L"Зберегти тимчасовий реєстр поточної задачі"}),
    Item(CMD_SAVE_TEMP_REGISTER_AS, {L"Zapisz rejestr tymczasowy bieżącego problemu jako...",
                                     L"Save temporary register of current problem as...",
                                     L"Зберегти тимчасовий реєстр поточної задачі як..."}),
    Item(CMD_LOAD_TEMP_REGISTER, {L"Wczytaj rejestr tymczasowy bieżącego problemu z pliku domyślnego",
                                  L"Read temporary register of current problem from default file",
                                  L"Завантажити тимчасовий реєстр поточної задачі з типового файлу"}),
    Item(CMD_LOAD_TEMP_REGISTER_FROM, {L"Wczytaj rejestr tymczasowy z pliku...",
                                       L"Read temporary register from file...",
                                       L"Завантажити тимчасовий реєстр з файлу..."}),
    Item(CMD_CLEAR_TEMP_REGISTER, {L"Wyczyść rejestr tymczasowy bieżącego problemu",
                                   L"Clear temporary register of current problem",
                                   L"Очистити тимчасовий реєстр поточної задачі"}),
    Separator(),
    Item(CMD_SKIP_MOVE, {L"Pomiń analizę bieżącego ruchu i przejdź do &następnego",
                         L"Skip analysis of current move and go to the &next one",
                         L"Пропустити аналіз поточного ходу й перейти до &наступного"}),
    Item(CMD_SHOW_POSITION_ID, {L"Pokaż &identyfikator bieżącej pozycji i skopiuj go do schowka",
                                L"Display &id of current position and copy it to clipboard",
                                L"Показати &ідентифікатор поточної позиції й скопіювати його до буфера обміну"}),
    Separator(),
    Item(CMD_REGRESSION_TEST, {L"Uruchom test regresyjny (rozwiąż wszystkie problemy z bieżącego pliku)",
                               L"Run regression test (solve all problems in the current file)",
                               L"Запустити регресійний тест (розв'язати всі задачі поточного файлу)"}),
    Item(CMD_QUICK_REGRESSION_TEST,
         {L"Uruchom szybki test regresyjny (rozwiązywanie pojedynczego problemu nie dłużej niż 64 s)",
          L"Run quick regression test (solve single problem for no longer than 64 sec.)",
          L"Запустити швидкий регресійний тест (розв'язування однієї задачі не довше 64 с)"}),
    Separator(),
    Item(CMD_GLOBAL_REGISTER_STATUS,
         {L"Pokaż bieżący stan rejestru globalnego (dane przeliczone w pamięci)",
          L"Display current status of global register (precalculated data in memory)",
          L"Показати поточний стан глобального реєстру (попередньо обчислені дані в пам'яті)"}),
    Item(CMD_PRECALC_FILES_STATUS,
         {L"Sprawdź pliki danych przeliczonych (rejestr globalny) na dysku",
          L"Verify files of precalulcated data (global register) on disk",
          L"Перевірити файли попередньо обчислених даних (глобальний реєстр) на диску"}),
    Item(CMD_PRECALC_FILES_STATUS_RESUME,
         {L"Sprawdź pliki danych przeliczonych na dysku - wznów od bież. typu pozycji",
          L"Verify files of precalulcated data on disk - resume from cur.pos.type",
          L"Перевірити файли попередньо обчислених даних на диску - продовжити з пот. типу позиції"}),
    Item(CMD_MAX_MATE_NEXT, {L"Pokaż &maks. #n dla pozycji tego typu + następna pozycja",
                             L"Show &max #n for positions of this type + next position",
                             L"Показати &макс. #n для позицій цього типу + наступна позиція"}, Keys(L"Ctrl+M")),
    Item(CMD_MAX_MATE_PREVIOUS, {L"Pokaż maks. #n dla pozycji tego typu - poprzednia pozycja",
                                 L"Show max #n for positions of this type - previous position",
                                 L"Показати макс. #n для позицій цього типу - попередня позиція"},
         Keys(L"Ctrl+Shift+M")),
    Item(CMD_POSITION_INFORMATION, {L"&Informacje o pozycji", L"&Information about position",
                                    L"&Інформація про позицію"}, Keys(L"Ctrl+I")),
    Item(CMD_PASTE_POSITION_BY_INDEX, {L"Wklej pozycję tego typu według indeksu",
                                       L"Paste position of this type by index",
                                       L"Вставити позицію цього типу за індексом"}),
    Item(CMD_PREVIOUS_POSITION_OF_TYPE, {L"Poprzednia pozycja tego typu", L"Previous position of this type",
                                         L"Попередня позиція цього типу"}, Keys(L"Shift+Ctrl+P")),
    Item(CMD_NEXT_POSITION_OF_TYPE, {L"Następna pozycja tego typu", L"Next position of this type",
                                     L"Наступна позиція цього типу"}, Keys(L"Shift+Ctrl+N")),
    Separator(),
    Item(CMD_VERIFY_PRECALC_TYPE,
         {L"Sprawdź poprawność wygenerowanych danych przeliczonych (Nalimov) dla tego typu pozycji",
          L"Verify correctness of generated precalculated data (Nalimov) for this position type",
          L"Перевірити правильність згенерованих попередньо обчислених даних (Nalimov) для цього типу позиції"}),
    Item(CMD_VERIFY_PARTIAL_PRECALC,
         {L"Sprawdź poprawność częściowo wygenerowanych danych przeliczonych dla tego typu pozycji",
          L"Verify correctness of partially generated precalculated data for this position type",
          L"Перевірити правильність частково згенерованих попередньо обчислених даних для цього типу позиції"}),
    Separator(),
    Item(CMD_CHECK_FEN_FILE,
         {L"Sprawdź, czy kody FEN z wybranego pliku (dowolny format tekstowy) występują w bieżącym pliku...",
          L"Check if FEN codes from selected file (any text format) exist in the current file...",
          L"Перевірити, чи є коди FEN з вибраного файлу (будь-який текстовий формат) у поточному файлі..."}),
};

// The affinity submenu lists processor 0 alone, under kFirstAffinityCommand; items for further
// processors are not in this table. The five priorities are ordinary items: nothing here groups
// them or says which one is in force.
constexpr TMenuEntry PriorityPopup[] = {
    Item(CMD_PRIORITY_HIGH, {L"&Wysoki", L"&High", L"&Високий"}),
    Item(CMD_PRIORITY_ABOVE_NORMAL, {L"&Powyżej normalnego", L"&Above normal", L"В&ище звичайного"}),
    Item(CMD_PRIORITY_NORMAL, {L"&Normalny", L"&Normal", L"&Звичайний"}),
    Item(CMD_PRIORITY_BELOW_NORMAL, {L"Poniżej n&ormalnego (zalecany)", L"&Below normal (recommended)",
                                     L"Н&ижче звичайного (рекомендовано)"}),
    Item(CMD_PRIORITY_LOW, {L"N&iski", L"&Low", L"Ни&зький"}),
    Separator(),
    SubmenuBegin({L"&Koligacja procesorów", L"Processor &affinity", L"&Прив'язка до процесорів"}),
    Item(kFirstAffinityCommand, Keys(L"Procesor 0")),
    SubmenuEnd(),
};

// None of these commands has a row in MainAccelerators, F1 included, so the items show no hints. A
// key for one of them takes a new row there and a hint here.
constexpr TMenuEntry HelpPopup[] = {
    Item(CMD_OPEN_MANUAL, {L"Otwórz &instrukcję (szybki start)", L"Open &manual (quick start)",
                           L"Відкрити &посібник (швидкий старт)"}),
    Item(CMD_OPEN_README, {L"&Otwórz readme.txt", L"&Open readme.txt", L"&Відкрити readme.txt"}),
    Item(CMD_ABOUT, {L"O &programie", L"&About", L"&Про програму"}),
    Separator(),
    Item(CMD_THREADS_HINT, {L"&Wątki...", L"&Threads...", L"П&отоки..."}),
};

// The language popup keeps its texts in every language so that a user who cannot read the current one finds it.
constexpr TMenuEntry LanguagePopup[] = {
    Item(CMD_LANGUAGE_POLISH, Keys(L"&Polski")),
    Item(CMD_LANGUAGE_ENGLISH, Keys(L"&English")),
    Item(CMD_LANGUAGE_UKRAINIAN, Keys(L"Українськ&а")),
};

// GetMainMenuPopups returns the popups in this order. Each row turns its entry array into a span,
// so the number of items follows the array and an added item needs no count changed. The last
// title holds the word for language in all three languages, so it can be found whichever one is
// set.
constexpr TPopupDef MainMenuPopups[] = {
    {{L"&Plik", L"&File", L"&Файл"}, FilePopup},
    {{L"P&ozycja", L"&Position", L"&Позиція"}, PositionPopup},
    {{L"P&roblem", L"P&roblem", L"&Задача"}, ProblemPopup},
    {{L"&Widok", L"&View", L"&Вигляд"}, ViewPopup},
    {{L"Warian&ty", L"Var&iant", L"Вар&іанти"}, VariantPopup},
    {{L"&Zaawansowane", L"&Advanced", L"&Додатково"}, AdvancedPopup},
    {{L"Priory&tet", L"Priori&ty", L"Пріори&тет"}, PriorityPopup},
    {{L"Pomo&c", L"&Help", L"&Довідка"}, HelpPopup},
    {Keys(L"&Language/Język/Mова"), LanguagePopup},
};
// A popup added or dropped above stops the build until kMainMenuPopupCount changes with it. Only
// the number is checked; two popups exchanging places would pass unnoticed.
static_assert(std::size(MainMenuPopups) == kMainMenuPopupCount);

// Closing from the tray has a command name of its own, apart from CMD_EXIT in the file popup. Code
// that changes what leaving the program does has to consider both.
constexpr TMenuEntry TrayMenu[] = {
    Item(CMD_TRAY_SHOW, {L"Pokaż program", L"Show program", L"Показати програму"}),
    Separator(),
    Item(CMD_TRAY_CLOSE, {L"Zamknij program", L"Close program", L"Закрити програму"}),
};

// The items use CMD_LINE ids even where the main menu offers a like-sounding command:
// CMD_LINE_SKIP_MOVE stands beside CMD_SKIP_MOVE, CMD_LINE_COPY_FEN beside CMD_COPY_FEN. The id
// says nothing about the line the menu was opened on, so that has to be kept until the command
// arrives.
constexpr TMenuEntry AnalysisOrderMenu[] = {
    Item(CMD_LINE_COPY_POSITION, {L"Kopiuj pozycję do schowka", L"Copy position to clipboard",
                                  L"Копіювати позицію до буфера обміну"}),
    Item(CMD_LINE_COPY_FEN, {L"Kopiuj FEN pozycji do schowka", L"Copy FEN of the position to clipboard",
                             L"Копіювати FEN позиції до буфера обміну"}),
    Item(CMD_LINE_NEW_INSTANCE, {L"Pokaż pozycję w nowym oknie programu",
                                 L"Display position in new instance of program",
                                 L"Показати позицію в новому екземплярі програми"}),
    Separator(),
    Item(CMD_LINE_MOVE_LAST, {L"Przesuń bieżący ruch na koniec kolejki analizy",
                              L"Shift current move to be analyzed as the last one",
                              L"Перемістити поточний хід у кінець черги аналізу"}),
    Item(CMD_LINE_SWAP_NEXT, {L"Zamień kolejność analizy z następnym ruchem",
                              L"Swap order of analysis with the next move",
                              L"Поміняти порядок аналізу з наступним ходом"}),
    Item(CMD_LINE_SKIP_MOVE, {L"Przejdź do analizy następnego ruchu", L"Skip to analysis of next move",
                              L"Перейти до аналізу наступного ходу"}),
};

// Has one command more than VariantPopup: CMD_RENAME_VARIANT, which the main menu lacks. The other
// items repeat its ids in the same order, so an item moved or dropped in one table leaves the two
// menus out of step until the other is edited.
constexpr TMenuEntry VariantMenu[] = {
    Item(CMD_SAVE_MAIN_VARIANT, {L"Zapisz jako wariant główny", L"Save as main variant",
                                 L"Зберегти як головний варіант"}),
    Item(CMD_SAVE_VARIANT, {L"Zapisz wariant jako...", L"Save variant as...", L"Зберегти варіант як..."}),
    Separator(),
    Item(CMD_SHOW_MAIN_VARIANT, {L"Pokaż wariant główny", L"Show main variant", L"Показати головний варіант"}),
    Item(CMD_SHOW_VARIANT, {L"Pokaż wariant...", L"Show variant...", L"Показати варіант..."}),
    Separator(),
    Item(CMD_ANIMATE_MAIN_VARIANT, {L"Animuj wariant główny (ruch po ruchu)", L"Animate main variant (move by move)",
                                    L"Анімувати головний варіант (хід за ходом)"}),
    Item(CMD_ANIMATE_VARIANT, {L"Animuj wariant...", L"Animate variant...", L"Анімувати варіант..."}),
    Item(CMD_STOP_ANIMATION, {L"Zatrzymaj animację wariantu", L"Stop animating variant",
                              L"Зупинити анімацію варіанту"}),
    Separator(),
    Item(CMD_RENAME_VARIANT, {L"Zmień nazwę tego wariantu...", L"Rename this variant...",
                              L"Перейменувати цей варіант..."}),
    Item(CMD_REMOVE_VARIANT, {L"Usuń wariant...", L"Remove variant...", L"Вилучити варіант..."}),
};

// By its label the command concerns the move the menu was opened for, unlike
// CMD_EDIT_LAST_MOVE_COMMENT in the main menu. The id can't say which move that is, so it has to
// be remembered while the menu is open.
constexpr TMenuEntry MoveCommentMenu[] = {
    Item(CMD_EDIT_MOVE_COMMENT, {L"Dodaj/edytuj komentarz do tego ruchu", L"Add/edit comment to to this move",
                                 L"Додати/змінити коментар до цього ходу"}),
};

// The entries hold no address. Opening and copying both need to know which link was clicked, so
// that must be kept while the menu is open; the last item leaves the link aside and concerns the
// whole description.
constexpr TMenuEntry DescriptionLinkMenu[] = {
    Item(CMD_LINK_OPEN, {L"Otwórz stronę w domyślnej przeglądarce", L"Open page in default browser",
                         L"Відкрити сторінку в типовому браузері"}),
    Item(CMD_LINK_COPY, {L"Kopiuj adres do schowka", L"Copy address to clipboard",
                         L"Копіювати адресу до буфера обміну"}),
    Item(CMD_EDIT_DESCRIPTION, {L"Edytuj opis problemu...", L"Edit problem description...",
                                L"Редагувати опис задачі..."}),
};

// Emptied and rebuilt before each showing; the placeholder keeps the popup non-empty.
constexpr TMenuEntry VariantListMenu[] = {
    Item(kFirstVariantListCommand, Keys(L"-")),
};

// Must list the same menus as the switch in GetContextMenuEntries, six in both. The compiler
// doesn't compare them: an id listed here without a case there yields an empty menu, and a case
// without an id here is missed by code that goes through the list.
constexpr TMenuId ContextMenuIds[] = {MENU_TRAY, MENU_ANALYSIS_ORDER, MENU_VARIANT, MENU_MOVE_COMMENT,
                                      MENU_DESCRIPTION_LINK, MENU_VARIANT_LIST};

// Letters are virtual-key codes, which equal the capital letters: 'C' is 0x43, while a small 'c',
// 0x63, would mean 3 on the number pad. The modifiers are part of the key, so Ctrl+G and
// Ctrl+Shift+G are two rows, and a pair of key and modifiers should occur once only. Some rows
// send the CMD id of the menu item, others an ACC id, so a change to a command may have to look at
// both.
constexpr TAcceleratorDef MainAccelerators[] = {
    {'C', KEYMOD_CTRL, ACC_COPY},
    {'C', KEYMOD_CTRL | KEYMOD_SHIFT, CMD_COPY_FEN},
    {'V', KEYMOD_CTRL, ACC_PASTE},
    {'F', KEYMOD_CTRL, ACC_FIND},
    {'G', KEYMOD_CTRL, ACC_SELECT_NUMBER},
    {'G', KEYMOD_CTRL | KEYMOD_SHIFT, ACC_SELECT_FROM_LIST},
    {'N', KEYMOD_CTRL, ACC_NEW_PROBLEM},
    {'P', KEYMOD_CTRL, ACC_NO_ACTION_CTRL_P},
    {'O', KEYMOD_CTRL, ACC_OPEN_FILE},
    {'S', KEYMOD_CTRL, ACC_SAVE_FILE},
    {'I', KEYMOD_CTRL, CMD_POSITION_INFORMATION},
    {'P', KEYMOD_CTRL | KEYMOD_SHIFT, CMD_PREVIOUS_POSITION_OF_TYPE},
    {'N', KEYMOD_CTRL | KEYMOD_SHIFT, CMD_NEXT_POSITION_OF_TYPE},
    {'M', KEYMOD_CTRL, CMD_MAX_MATE_NEXT},
    {'M', KEYMOD_CTRL | KEYMOD_SHIFT, CMD_MAX_MATE_PREVIOUS},
    {'W', KEYMOD_CTRL, CMD_SORT_INDICATIONS},
    {'L', KEYMOD_CTRL, CMD_SHIFT_LEFT},
    {'R', KEYMOD_CTRL, CMD_SHIFT_RIGHT},
    {'U', KEYMOD_CTRL, CMD_SHIFT_UP},
    {'D', KEYMOD_CTRL, CMD_SHIFT_DOWN},
    {'Z', KEYMOD_CTRL, CMD_UNDO_EDIT},
    {'Y', KEYMOD_CTRL, CMD_REDO_EDIT},
    {VKEY_F3, KEYMOD_NONE, ACC_FIND_NEXT},
    {VKEY_F3, KEYMOD_SHIFT, ACC_FIND_PREVIOUS},
    {VKEY_F5, KEYMOD_NONE, ACC_SOLVE},
    {VKEY_F5, KEYMOD_SHIFT, ACC_SOLVE_ALL},
    {VKEY_F5, KEYMOD_CTRL, CMD_HEURISTICS_SOLVE},
    {VKEY_F5, KEYMOD_CTRL | KEYMOD_SHIFT, CMD_HEURISTICS_SOLVE_ALL},
    {VKEY_F5, KEYMOD_ALT, ACC_SOLVE_MAIN_VARIANT},
    {VKEY_HOME, KEYMOD_CTRL, ACC_FIRST_PROBLEM},
    {VKEY_END, KEYMOD_CTRL, ACC_LAST_PROBLEM},
    {'D', KEYMOD_CTRL | KEYMOD_SHIFT, CMD_HEURISTICS_VERDICT},
    {VKEY_RIGHT, KEYMOD_CTRL | KEYMOD_SHIFT, CMD_NEXT_PROBLEM},
    {VKEY_LEFT, KEYMOD_CTRL | KEYMOD_SHIFT, CMD_PREVIOUS_PROBLEM},
    {'T', KEYMOD_CTRL, CMD_ADD_TAG},
    {'T', KEYMOD_CTRL | KEYMOD_SHIFT, CMD_REMOVE_TAG},
    {VKEY_OEM_MINUS, KEYMOD_CTRL, CMD_PREVIOUSLY_VIEWED},
    {VKEY_OEM_PLUS, KEYMOD_CTRL, CMD_RETURN_VIEWED},
};

}  // namespace

// The spans returned in this file point into constexpr arrays that live as long as the program, so
// callers may keep them and copy nothing. They don't depend on the language: after a switch the
// same entries are read again and only the composed texts change.
std::span<const TPopupDef> GetMainMenuPopups() { return MainMenuPopups; }

std::span<const TMenuEntry> GetContextMenuEntries(TMenuId menu)
{
    switch (menu) {
    case MENU_TRAY: return TrayMenu;
    case MENU_ANALYSIS_ORDER: return AnalysisOrderMenu;
    case MENU_VARIANT: return VariantMenu;
    case MENU_MOVE_COMMENT: return MoveCommentMenu;
    case MENU_DESCRIPTION_LINK: return DescriptionLinkMenu;
    case MENU_VARIANT_LIST: return VariantListMenu;
    // An unknown id gives an empty span instead of an error. Every context menu table above has at
    // least one entry, so an empty result can only mean that the id has no case here.
    default: return {};
    }
}

// For code that treats the context menus alike: go through these ids and ask GetContextMenuEntries
// for each. The popups of the menu bar are not among them.
std::span<const TMenuId> GetContextMenuIds() { return ContextMenuIds; }

std::span<const TAcceleratorDef> GetMainAccelerators() { return MainAccelerators; }

// Writes the modifiers in the fixed order Ctrl, Shift, Alt, then the key. {'G', KEYMOD_CTRL |
// KEYMOD_SHIFT} gives "Ctrl+Shift+G", {VKEY_F5, KEYMOD_ALT} gives "Alt+F5", and a key without a
// modifier stands alone, as "F3". The names are English whatever the language, so this text can't
// replace the translated menu hints.
std::wstring DescribeAccelerator(const TAcceleratorDef& accelerator)
{
    std::wstring text;
    if (accelerator.modifiers & KEYMOD_CTRL) text += L"Ctrl+";
    if (accelerator.modifiers & KEYMOD_SHIFT) text += L"Shift+";
    if (accelerator.modifiers & KEYMOD_ALT) text += L"Alt+";
    switch (accelerator.virtualKey) {
    case VKEY_HOME: text += L"Home"; break;
    case VKEY_END: text += L"End"; break;
    case VKEY_LEFT: text += L"Left"; break;
    case VKEY_RIGHT: text += L"Right"; break;
    case VKEY_F3: text += L"F3"; break;
    case VKEY_F5: text += L"F5"; break;
    case VKEY_ESCAPE: text += L"Esc"; break;
    // Written as a word because the sign would read "Ctrl++". Without this case the default branch
    // would turn the key's code into an unrelated character.
    case VKEY_OEM_PLUS: text += L"Plus"; break;
    case VKEY_OEM_MINUS: text += L"Minus"; break;
    // Right for letters and digits, whose virtual-key code is the character itself: 0x47 becomes
    // "G". Another key needs a case of its own first; F4, with the code 0x73, would come out as
    // "s".
    default: text += (wchar_t)accelerator.virtualKey; break;
    }
    return text;
}

// The language is settled at the moment of the call, so the texts must be composed again after a
// switch. In English CMD_OPEN_FILE gives its label, a tab and "Ctrl+O"; an entry without a hint,
// submenu titles among them, gives the label alone.
std::wstring ComposeMenuItemText(const TMenuEntry& entry)
{
    std::wstring text = SelectText(entry.label);
    const wchar_t* hint = SelectText(entry.hint);
    // The pointer is tested before the character it points to; the other order would read through
    // a null pointer. An empty hint must add no tab, or the item would end in one with nothing
    // behind it.
    if (hint && *hint) {
        // Windows draws what follows the tab in a column of its own at the right of the menu. This
        // is display only and makes no key work.
        text += L'\t';
        text += hint;
    }
    return text;
}
