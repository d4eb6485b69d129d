/*
 * Keeps the shell's messages, captions and labels in one constant table and hands out entries by
 * message id. An id is turned straight into an array index, so the rows must stand in exactly the
 * order of the TMsg enumerators. A call such as Tr(TMsg::CaptionError) comes to GetText for the
 * whole triple, and SelectText in the header then picks the string for the current LanguageId. As
 * no language is chosen here, a change of LanguageId shows at the next Tr call, while strings
 * already fetched stay as they were. The table is never written, so threads can read it together
 * without a lock.
 */
#include "platform/LanguageTexts.h"

namespace {

// Each row lists Polish, English and Ukrainian in that order. Adjacent literals join into one
// string, so only the comma separates the languages: if one is lost, two languages merge and the
// last pointer becomes null, yet the number of rows stays right and the code still compiles. Where
// Ukrainian shows the English text, that text is repeated so that the third pointer is still set.
// A text with a format specifier, such as %d in BoardNotLoadedYet, needs the same specifier in all
// three languages, because the code that formats it cannot tell which one was picked.
constexpr TText MessageTexts[] = {
    // CaptionInformation
    {L"Informacja", L"Information", L"Інформація"},
    // CaptionQuestion
    {L"Pytanie", L"Question", L"Питання"},
    // CaptionWarning
    {L"Ostrzeżenie", L"Warning", L"Попередження"},
    // CaptionError
    {L"Błąd", L"Error", L"Помилка"},
    // CaptionErrorOccurred
    {L"Wystąpił błąd", L"An error occurred", L"Сталася помилка"},
    // CaptionAbout
    {L"O programie", L"About", L"Про програму"},
    // SecondInstanceNote
    {L"Uwaga:\nProgram zostanie otwarty w trybie tylko do odczytu dla plików .lichess.\n\n"
     L"Należy też zachować szczególną ostrożność przy zapisywaniu plików z problemami (.cp) - choć kolejne "
     L"okna programu ostrzegają i proponują synchronizację/ponowne wczytanie",
     L"Note:\nProgram will be opened in read-only mode for .lichess files.\n\n"
     L"Also particular care should be taken while saving problem files (.cp) - although program instances warn "
     L"and suggest sychronization/reload",
     L"Увага:\nПрограму буде відкрито в режимі лише для читання для файлів .lichess.\n\n"
     L"Також слід бути особливо обережним під час збереження файлів задач (.cp) - хоча екземпляри програми "
     L"попереджають і пропонують синхронізацію/перезавантаження"},
    // CannotRegisterWindow (English in every language)
    SameInAllLanguages(L"Cannot register window."),
    // ErrorCreatingWindow
    SameInAllLanguages(L"Error creating window"),
    // ErrorLoadingBitmaps
    SameInAllLanguages(L"Error loading bitmaps."),
    // FileChangedWithUnsavedChanges
    {L"Otwarty plik został zmieniony przez inną aplikację.\n\nZdecydowanie zaleca się ponowne jego otwarcie "
     L"(zamknięcie i otwarcie).\n\nWszystkie niezapisane zmiany zostaną utracone.\nJeśli chcesz je zachować, "
     L"zapisz je do innego pliku (Plik... Zapisz jako).",
     L"The opened file has been changed by an external application.\n\nIt is strongly recommended to reopen it "
     L"(close and open it again)\n\nAny unsaved changes will be lost.\nIf you want to save them, it is "
     L"recommended to save to another file (File... Save As).",
     L"Відкритий файл було змінено іншою програмою.\n\nНаполегливо рекомендується відкрити його знову "
     L"(закрити й відкрити).\n\nУсі незбережені зміни буде втрачено.\nЯкщо хочете їх зберегти, збережіть їх "
     L"в інший файл (Файл... Зберегти як)."},
    // FileChangedAskReload
    {L"Otwarty plik został zmieniony przez inną aplikację.\n\nZdecydowanie zaleca się ponowne jego otwarcie "
     L"(zamknięcie i otwarcie).\n\nCzy wczytać plik ponownie?",
     L"The opened file has been changed by an external application.\n\nIt is strongly recommended to reopen it "
     L"(close and open it again)\n\nDo you want to reload the file?",
     L"Відкритий файл було змінено іншою програмою.\n\nНаполегливо рекомендується відкрити його знову "
     L"(закрити й відкрити).\n\nПерезавантажити файл?"},
    // Initialising
    {L"Inicjalizacja...", L"Initialization...", L"Ініціалізація..."},
    // RecompressionClamped
    {L"Wartość parametru AskForGlobalRegisterRecompression nie powinna być większa niż "
     L"UseDataPackedForRandomAccess.",
     L"Value of parameter AskForGlobalRegisterRecompression should not be greater than "
     L"UseDataPackedForRandomAccess.",
     L"Value of parameter AskForGlobalRegisterRecompression should not be greater than "
     L"UseDataPackedForRandomAccess."},
    // MovesLogSwitchedOn
    {L"Program został otwarty z opcją zapisu dziennika pełnej analizy - ta opcja nie jest zalecana (bardzo "
     L"wydłuża rozwiązywanie i tworzy duże pliki dziennika)",
     L"Program has been opened with the option to write log of full analysis - this option is not recommended "
     L"(it makes solving last much longer and produces large log files)",
     L"Program has been opened with the option to write log of full analysis - this option is not recommended "
     L"(it makes solving last much longer and produces large log files)"},
    // UnableToLoadMenu
    SameInAllLanguages(L"Unable to Load menu"),
    // UnableToSetTrayIcon
    SameInAllLanguages(L"Unable to Set Tray Icon"),
    // ScalingWarning
    {L"Wygląda na to, że włączone jest niestandardowe skalowanie ekranu (niestandardowe powiększenie "
     L"wyświetlanych elementów na stosunkowo małych monitorach o wysokiej rozdzielczości, aby były lepiej "
     L"widoczne).\n\nNiestandardowe skalowanie może czasem powodować problemy z wyświetlaniem w tym programie. "
     L"Jeśli je zauważysz, zaleca się przełączenie na skalowanie standardowe lub wyłączenie skalowania "
     L"(zmniejszenie do 100%) w ustawieniach ekranu.\n\nWybierz 'Nie', aby nie wyświetlać więcej tego "
     L"komunikatu.",
     L"It looks like non-standard display scaling is on (it is a non-standard enlargement of displayed elements "
     L"on relatively small monitors with high resolution to make them more visible).\n\nNon-standard scaling "
     L"can occassionally cause display problems in this program. If you experience such problems, it is "
     L"recommended to switch to standard scaling or set scaling off (reduce to 100%) in display settings.\n\n"
     L"Select 'No' to prevent displaying this message again.",
     L"Схоже, увімкнено нестандартне масштабування екрана (нестандартне збільшення елементів на відносно "
     L"малих моніторах з високою роздільною здатністю, щоб вони були краще видимі).\n\nНестандартне "
     L"масштабування іноді може спричиняти проблеми з відображенням у цій програмі. Якщо ви їх помітите, "
     L"рекомендується перейти на стандартне масштабування або вимкнути його (зменшити до 100%) у "
     L"налаштуваннях екрана.\n\nВиберіть 'Ні', щоб більше не показувати це повідомлення."},
    // AffinityChangedOutside
    {L"Ustawienia zostały zmienione poza programem.\nSpróbuj ponownie zmienić ustawienia.",
     L"Settings were changed outside the program.\nRetry the attempt to change settings.",
     L"Налаштування було змінено поза програмою.\nСпробуйте змінити налаштування ще раз."},
    // AboutContact
    {L"Autor: zespół Karvenlode\nKontakt: karvenlode@example.org",
     L"Author: the Karvenlode team\nContact: karvenlode@example.org",
     L"Автор: команда Karvenlode\nКонтакт: karvenlode@example.org"},
    // AboutUkrainianSupport
    {L"Obsługa języka ukraińskiego została dodana w wersji 3.0.",
     L"Support for the Ukrainian language was added in version 3.0.",
     L"Підтримку української мови додано у версії 3.0."},
    // AboutAssertionLibrary
    {L"Odporność silnika sprawdzono biblioteką asercji Quellink.",
     L"The engine's robustness was validated with the assertion library Quellink.",
     L"Надійність рушія перевірено бібліотекою тверджень Quellink."},
    // MainVariantName
    {L"Wariant główny", L"Main variant", L"Головний варіант"},
    // TagsWord
    {L"Tagi", L"Tags", L"Теги"},
    // BoardNotLoadedYet
    {L"Liczba wczytanych problemów: %d", L"Number of problems read: %d", L"Кількість прочитаних задач: %d"},
    // LastMoveDetailsUnavailable
    {L"Ostatni ruch - szczegóły niedostępne", L"Last move - details unavailable",
     L"Останній хід - подробиці недоступні"},
    // MoveCellTooltip
    {L"Naciśnij prawy przycisk myszy, aby dodać komentarz do ruchu (tylko jeśli ruch należy już do wariantu). "
     L"Naciśnij lewy przycisk myszy, aby wykonać ten ruch na szachownicy.",
     L"Press the right mouse button to add a comment to the move (available only if the move is already a part "
     L"of a variant). Press the left mouse button to make this move on the chessboard.",
     L"Натисніть праву кнопку миші, щоб додати коментар до ходу (лише якщо хід уже є частиною варіанта). "
     L"Натисніть ліву кнопку миші, щоб зробити цей хід на шахівниці."},
    // VariantBranchesTooltip
    {L"Kliknij prawym przyciskiem, aby wyświetlić menu wariantów/odgałęzień",
     L"Right click to display context menu with variants/branches",
     L"Клацніть правою кнопкою, щоб показати меню варіантів/відгалужень"},
    // MovesMadeSoFarTab
    {L"Dotychczasowe ruchy", L"Moves made so far", L"Зроблені ходи"},
    // PositionDetailsTab
    {L"Szczegóły pozycji", L"Position details", L"Подробиці позиції"},
};
// The array has no written size, so std::size counts the rows really present, and Count, being the
// last enumerator, equals the number of ids before it. Adding an id without a row, or a row
// without an id, therefore stops the build. Only the number is compared: two swapped rows pass
// this check and each id would then show the other's text, so insert a new row at the same
// position as its enumerator.
static_assert(std::size(MessageTexts) == (size_t)TMsg::Count, "one text per message id");

}  // namespace

// Returns a reference into the constant table, so nothing is copied and the result stays valid for
// the whole run. CaptionInformation is 0 and CaptionWarning is 2, for example, so
// TMsg::CaptionWarning yields the third row. Callers that want just the string for the current
// language go through Tr.
const TText& GetText(TMsg id)
{
    // TMsg is based on uint16_t, so the converted value cannot be negative and a single upper
    // bound is enough to keep the index inside the table.
    const size_t index = (size_t)id;
    // An id outside the table, including TMsg::Count itself, falls back to row 0, the
    // CaptionInformation triple. Callers thus get a real text and never a null or dangling
    // reference, but a wrong id shows up as the word "Information" rather than as an error.
    return MessageTexts[index < std::size(MessageTexts) ? index : 0];
}

// The span is a view of the table itself and carries its length, so a caller can walk all rows
// without knowing Count. Position i in it belongs to the id with value i. It owns nothing and
// stays valid for the whole run.
std::span<const TText> GetMessageTexts() { return MessageTexts; }
