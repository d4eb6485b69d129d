/*
 * Supplies the messages and hints of the board in the language in force. BoardText takes the row
 * of a fixed table by the number of the text and the column by LanguageId, and hands back a string
 * of its own to the caller. The table is constant and nothing is cached, so the only thing that
 * varies between two calls with the same id is the language. Rows carry no name or number, which
 * makes their order part of the contract with TBoardText.
 */
#include "app/model/BoardTexts.h"

#include "platform/TextUtils.h"

namespace {

// One message in its three languages. The fields are filled by position, so a row must list
// Polish, English and Ukrainian in this order. Two slips would still compile: a missing comma
// joins two neighbouring literals into one text and moves the rest one field forward, and a row
// with fewer than three strings leaves the last pointer null, from which no std::wstring may be
// built.
struct TEntry {
    // The fields point to string literals, which live as long as the program, so nothing here is
    // owned or freed.
    const wchar_t* Polish;
    const wchar_t* English;
    const wchar_t* Ukrainian;
};

// Rows stand in the order of the values of TBoardText: the value 0 reads the first row, and a new
// text needs its row at the same place as its value. Three texts contain %d and come back with it
// unfilled, so the number has to be put in afterwards; a translation must keep exactly one %d
// there, because a missing or additional one would no longer match the single argument. The text
// that ends in a colon and a line break is the beginning of a message, meant to be followed by the
// details.
constexpr TEntry Texts[] = {
    {L"Narz\u0119dzie jest niedost\u0119pne, gdy program analizuje pozycj\u0119",
     L"The tool is unavailable when engine is analysing a position",
     L"\u0406\u043d\u0441\u0442\u0440\u0443\u043c\u0435\u043d\u0442 \u043d\u0435\u0434\u043e\u0441\u0442\u0443\u043f\u043d\u0438\u0439 \u043f\u0456\u0434 \u0447\u0430\u0441 \u0430\u043d\u0430\u043b\u0456\u0437\u0443 \u043f\u043e\u0437\u0438\u0446\u0456\u0457"},
    {L"Zmiana warunku (d\u0142ugo\u015bci analizy) jest teraz niedost\u0119pna.\n\nPrze\u0142\u0105cz si\u0119 w tryb ustawiania pozycji (narz\u0119dzie 'r\u0119ka' w prawym dolnym rogu szachownicy - jest dost\u0119pne, gdy analiza nie trwa)",
     L"Tool to change stipulation (length of analysis) is currently unavailable.\n\nSwitch to position setting mode (tool 'hand' in right bottom of chessboard - it is available when position analysis is not pending)",
     L"\u0417\u043c\u0456\u043d\u0430 \u0443\u043c\u043e\u0432\u0438 (\u0434\u043e\u0432\u0436\u0438\u043d\u0438 \u0430\u043d\u0430\u043b\u0456\u0437\u0443) \u0437\u0430\u0440\u0430\u0437 \u043d\u0435\u0434\u043e\u0441\u0442\u0443\u043f\u043d\u0430.\n\n\u041f\u0435\u0440\u0435\u0439\u0434\u0456\u0442\u044c \u0443 \u0440\u0435\u0436\u0438\u043c \u0440\u043e\u0437\u0441\u0442\u0430\u0432\u043b\u0435\u043d\u043d\u044f (\u0456\u043d\u0441\u0442\u0440\u0443\u043c\u0435\u043d\u0442 '\u0440\u0443\u043a\u0430' \u043f\u0440\u0430\u0432\u043e\u0440\u0443\u0447 \u0432\u043d\u0438\u0437\u0443 \u0434\u043e\u0448\u043a\u0438)"},
    {L"Trwa analiza - pozycji nie mo\u017cna zmieni\u0107", L"Analysis pending - position cannot be modified",
     L"\u0422\u0440\u0438\u0432\u0430\u0454 \u0430\u043d\u0430\u043b\u0456\u0437 - \u043f\u043e\u0437\u0438\u0446\u0456\u044e \u043d\u0435 \u043c\u043e\u0436\u043d\u0430 \u0437\u043c\u0456\u043d\u0438\u0442\u0438"},
    {L"Operacja b\u0119dzie wykonana na pozycji startowej problemu. Czy chcesz kontynuowa\u0107?",
     L"The operation will be applied to the starting position of the problem. Do you want to continue?",
     L"\u041e\u043f\u0435\u0440\u0430\u0446\u0456\u044e \u0431\u0443\u0434\u0435 \u0432\u0438\u043a\u043e\u043d\u0430\u043d\u043e \u043d\u0430 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457. \u041f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?"},
    {L"Obr\u00f3t b\u0119dzie wykonany na pozycji startowej problemu. Czy chcesz kontynuowa\u0107?",
     L"The rotation will be applied to the starting position of the problem. Do you want to continue?",
     L"\u041f\u043e\u0432\u043e\u0440\u043e\u0442 \u0431\u0443\u0434\u0435 \u0432\u0438\u043a\u043e\u043d\u0430\u043d\u043e \u043d\u0430 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457. \u041f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?"},
    {L"Zmiana b\u0119dzie wykonana na pozycji startowej problemu. Czy chcesz kontynuowa\u0107?",
     L"The colour exchange will be applied to the starting position of the problem. Do you want to continue?",
     L"\u0417\u043c\u0456\u043d\u0443 \u0431\u0443\u0434\u0435 \u0432\u0438\u043a\u043e\u043d\u0430\u043d\u043e \u043d\u0430 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457. \u041f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?"},
    {L"Niedozwolony ruch", L"Illegal move", L"\u041d\u0435\u0434\u043e\u043f\u0443\u0441\u0442\u0438\u043c\u0438\u0439 \u0445\u0456\u0434"},
    {L"Pat", L"Stalemate", L"\u041f\u0430\u0442"},
    {L"Program odmawia wykonania tego ruchu.\nUniemo\u017cliwia on zamatowanie czarnego kr\u00f3la...",
     L"Engine refuses to make this move.\nIt makes mating black king impossible...",
     L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u0432\u0456\u0434\u043c\u043e\u0432\u043b\u044f\u0454\u0442\u044c\u0441\u044f \u0440\u043e\u0431\u0438\u0442\u0438 \u0446\u0435\u0439 \u0445\u0456\u0434.\n\u0412\u0456\u043d \u0443\u043d\u0435\u043c\u043e\u0436\u043b\u0438\u0432\u043b\u044e\u0454 \u043c\u0430\u0442 \u0447\u043e\u0440\u043d\u043e\u043c\u0443 \u043a\u043e\u0440\u043e\u043b\u044e..."},
    {L"Niepoprawna pozycja", L"Invalid position", L"\u041d\u0435\u043f\u0440\u0430\u0432\u0438\u043b\u044c\u043d\u0430 \u043f\u043e\u0437\u0438\u0446\u0456\u044f"},
    {L"Niepoprawna pozycja: czarny kr\u00f3l nie mo\u017ce by\u0107 szachowany w pozycji startowej.",
     L"Invalid position: Black king cannot be checked in starting position.",
     L"\u041d\u0435\u043f\u0440\u0430\u0432\u0438\u043b\u044c\u043d\u0430 \u043f\u043e\u0437\u0438\u0446\u0456\u044f: \u0447\u043e\u0440\u043d\u043e\u043c\u0443 \u043a\u043e\u0440\u043e\u043b\u044e \u043d\u0435 \u043c\u043e\u0436\u043d\u0430 \u0434\u0430\u0432\u0430\u0442\u0438 \u0448\u0430\u0445 \u0443 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457."},
    {L"Nie mo\u017cna wykona\u0107 wi\u0119cej ruch\u00f3w z powodu warunku #%d",
     L"No more moves can be made because of stipulation #%d",
     L"\u0411\u0456\u043b\u044c\u0448\u0435 \u0445\u043e\u0434\u0456\u0432 \u043d\u0435 \u043c\u043e\u0436\u043d\u0430 \u0437\u0440\u043e\u0431\u0438\u0442\u0438 \u0447\u0435\u0440\u0435\u0437 \u0443\u043c\u043e\u0432\u0443 #%d"},
    {L"Operacja nie powiod\u0142a si\u0119", L"Operation failed", L"\u041e\u043f\u0435\u0440\u0430\u0446\u0456\u044f \u043d\u0435 \u0432\u0434\u0430\u043b\u0430\u0441\u044f"},
    {L"Operacja nie powiod\u0142a si\u0119:\n", L"Operation failed:\n", L"\u041e\u043f\u0435\u0440\u0430\u0446\u0456\u044f \u043d\u0435 \u0432\u0434\u0430\u043b\u0430\u0441\u044f:\n"},
    {L"Kod FEN jest niedost\u0119pny", L"FEN code is unavailable", L"\u041a\u043e\u0434 FEN \u043d\u0435\u0434\u043e\u0441\u0442\u0443\u043f\u043d\u0438\u0439"},
    {L"Bie\u017c\u0105ca pozycja nie jest pozycj\u0105 startow\u0105 problemu.\nCzy chcesz kontynuowa\u0107?",
     L"Current position is not a starting position of the problem.\nDo you want to continue?",
     L"\u041f\u043e\u0442\u043e\u0447\u043d\u0430 \u043f\u043e\u0437\u0438\u0446\u0456\u044f \u043d\u0435 \u0454 \u043f\u043e\u0447\u0430\u0442\u043a\u043e\u0432\u043e\u044e \u043f\u043e\u0437\u0438\u0446\u0456\u0454\u044e \u0437\u0430\u0434\u0430\u0447\u0456.\n\u041f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?"},
    {L"Bie\u017c\u0105ca pozycja traktowana niezale\u017cnie mo\u017ce by\u0107 interpretowana inaczej ni\u017c oryginalna/startowa (roszady i/lub bicie w przelocie)\nCzy chcesz kontynuowa\u0107?",
     L"Current position treated independently can be interpreted in another way than the original/starting position (castling and/or en-passant issues)\nDo you want to continue?",
     L"\u041f\u043e\u0442\u043e\u0447\u043d\u0430 \u043f\u043e\u0437\u0438\u0446\u0456\u044f, \u0432\u0437\u044f\u0442\u0430 \u043e\u043a\u0440\u0435\u043c\u043e, \u043c\u043e\u0436\u0435 \u0442\u043b\u0443\u043c\u0430\u0447\u0438\u0442\u0438\u0441\u044f \u0456\u043d\u0430\u043a\u0448\u0435 (\u0440\u043e\u043a\u0456\u0440\u043e\u0432\u043a\u0430 \u0442\u0430/\u0430\u0431\u043e \u0432\u0437\u044f\u0442\u0442\u044f \u043d\u0430 \u043f\u0440\u043e\u0445\u043e\u0434\u0456)\n\u041f\u0440\u043e\u0434\u043e\u0432\u0436\u0438\u0442\u0438?"},
    {L"Uwaga: program nie uwzgl\u0119dnia dodatkowych informacji o roszadach ani biciu w przelocie (problemy s\u0105 rozwi\u0105zywane standardowo: wszystkie dost\u0119pne roszady s\u0105 mo\u017cliwe; bicie w przelocie nie jest mo\u017cliwe w pierwszym ruchu)",
     L"Note: Program does not consider additional information about castling or en passant (problems are solved in a standard way: all available castlings are treated as possible; en passant is not possible in the first move)",
     L"\u0423\u0432\u0430\u0433\u0430: \u043f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u043d\u0435 \u0432\u0440\u0430\u0445\u043e\u0432\u0443\u0454 \u0434\u043e\u0434\u0430\u0442\u043a\u043e\u0432\u0438\u0445 \u0432\u0456\u0434\u043e\u043c\u043e\u0441\u0442\u0435\u0439 \u043f\u0440\u043e \u0440\u043e\u043a\u0456\u0440\u043e\u0432\u043a\u0443 \u0447\u0438 \u0432\u0437\u044f\u0442\u0442\u044f \u043d\u0430 \u043f\u0440\u043e\u0445\u043e\u0434\u0456"},
    {L"Uwaga: w pozycji lustrzanej zmieniaj\u0105 si\u0119 mo\u017cliwo\u015bci roszad",
     L"Note: in the mirror position possibilities of castling are changed",
     L"\u0423\u0432\u0430\u0433\u0430: \u0443 \u0434\u0437\u0435\u0440\u043a\u0430\u043b\u044c\u043d\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457 \u0437\u043c\u0456\u043d\u044e\u044e\u0442\u044c\u0441\u044f \u043c\u043e\u0436\u043b\u0438\u0432\u043e\u0441\u0442\u0456 \u0440\u043e\u043a\u0456\u0440\u043e\u0432\u043a\u0438"},
    {L"Niekt\u00f3re warianty pozycji nie zosta\u0142y poprawnie odwr\u00f3cone (roszady)",
     L"Some variants that position contains were not rotated properly (castling)",
     L"\u0414\u0435\u044f\u043a\u0456 \u0432\u0430\u0440\u0456\u0430\u043d\u0442\u0438 \u043d\u0435 \u0431\u0443\u043b\u043e \u043f\u0440\u0430\u0432\u0438\u043b\u044c\u043d\u043e \u0432\u0456\u0434\u0434\u0437\u0435\u0440\u043a\u0430\u043b\u0435\u043d\u043e (\u0440\u043e\u043a\u0456\u0440\u043e\u0432\u043a\u0430)"},
    {L"Program nie obs\u0142uguje tego formatu", L"Program is unable handle this format",
     L"\u041f\u0440\u043e\u0433\u0440\u0430\u043c\u0430 \u043d\u0435 \u043f\u0456\u0434\u0442\u0440\u0438\u043c\u0443\u0454 \u0446\u0435\u0439 \u0444\u043e\u0440\u043c\u0430\u0442"},
    {L"Obraz nie zosta\u0142 poprawnie rozpoznany", L"Image was not recognized properly",
     L"\u0417\u043e\u0431\u0440\u0430\u0436\u0435\u043d\u043d\u044f \u043d\u0435 \u0440\u043e\u0437\u043f\u0456\u0437\u043d\u0430\u043d\u043e"},
    {L"Brak tekstu w schowku", L"No text data in clipboard", L"\u0423 \u0431\u0443\u0444\u0435\u0440\u0456 \u043d\u0435\u043c\u0430\u0454 \u0442\u0435\u043a\u0441\u0442\u0443"},
    {L"Czy do\u0142\u0105czy\u0107 komentarze?", L"Do you want to include comments?", L"\u0414\u043e\u0434\u0430\u0442\u0438 \u043a\u043e\u043c\u0435\u043d\u0442\u0430\u0440\u0456?"},
    {L"B\u0142\u0105d podczas wklejania danych ze schowka", L"Error pasting data from clipboard",
     L"\u041f\u043e\u043c\u0438\u043b\u043a\u0430 \u0432\u0441\u0442\u0430\u0432\u043b\u044f\u043d\u043d\u044f \u0434\u0430\u043d\u0438\u0445 \u0456\u0437 \u0431\u0443\u0444\u0435\u0440\u0430"},
    {L"Brak mata w tej pozycji", L"No mate in this position",
     L"\u041d\u0435\u043c\u0430\u0454 \u043c\u0430\u0442\u0443 \u0432 \u0446\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457"},
    {L"#%d w bie\u017c\u0105cej pozycji", L"#%d in current position",
     L"#%d \u0443 \u043f\u043e\u0442\u043e\u0447\u043d\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457"},
    {L"Rej.tymcz.: #%d (lub mniej) w bie\u017c\u0105cej pozycji", L"Temp.reg.: #%d (or less) in current position",
     L"\u0422\u0438\u043c\u0447.\u0440\u0435\u0454\u0441\u0442\u0440: #%d (\u0430\u0431\u043e \u043c\u0435\u043d\u0448\u0435) \u0443 \u043f\u043e\u0442\u043e\u0447\u043d\u0456\u0439 \u043f\u043e\u0437\u0438\u0446\u0456\u0457"},
    {L"Prawy klik: menu kontekstowe z wariantami/rozga\u0142\u0119zieniami",
     L"Right click to display context menu with variants/branches",
     L"\u041f\u0440\u0430\u0432\u0438\u0439 \u043a\u043b\u0456\u043a: \u043a\u043e\u043d\u0442\u0435\u043a\u0441\u0442\u043d\u0435 \u043c\u0435\u043d\u044e \u0437 \u0432\u0430\u0440\u0456\u0430\u043d\u0442\u0430\u043c\u0438/\u0440\u043e\u0437\u0433\u0430\u043b\u0443\u0436\u0435\u043d\u043d\u044f\u043c\u0438"},
    {L"Prawy przycisk myszy: dodanie komentarza do ruchu (tylko gdy ruch jest ju\u017c cz\u0119\u015bci\u0105 wariantu). Lewy przycisk myszy: wykonanie tego ruchu na szachownicy.",
     L"Press the right mouse button to add a comment to the move (available only if the move is already a part of a variant). Press the left mouse button to make this move on the chessboard.",
     L"\u041f\u0440\u0430\u0432\u0430 \u043a\u043d\u043e\u043f\u043a\u0430 \u043c\u0438\u0448\u0456: \u0434\u043e\u0434\u0430\u0442\u0438 \u043a\u043e\u043c\u0435\u043d\u0442\u0430\u0440 \u0434\u043e \u0445\u043e\u0434\u0443 (\u043b\u0438\u0448\u0435 \u044f\u043a\u0449\u043e \u0445\u0456\u0434 \u0432\u0436\u0435 \u0454 \u0447\u0430\u0441\u0442\u0438\u043d\u043e\u044e \u0432\u0430\u0440\u0456\u0430\u043d\u0442\u0443). \u041b\u0456\u0432\u0430 \u043a\u043d\u043e\u043f\u043a\u0430 \u043c\u0438\u0448\u0456: \u0437\u0440\u043e\u0431\u0438\u0442\u0438 \u0446\u0435\u0439 \u0445\u0456\u0434 \u043d\u0430 \u0434\u043e\u0448\u0446\u0456."},
    {L"Czy na pewno chcesz rozpocz\u0105\u0107 edycj\u0119 bie\u017c\u0105cej pozycji?\n(wszystkie wykonane dot\u0105d ruchy zostan\u0105 w takim przypadku utracone)",
     L"Do you really want to start editting current position?\n(all the moves made so far will be lost in such case)",
     L"\u0412\u0438 \u0434\u0456\u0439\u0441\u043d\u043e \u0445\u043e\u0447\u0435\u0442\u0435 \u043f\u043e\u0447\u0430\u0442\u0438 \u0440\u0435\u0434\u0430\u0433\u0443\u0432\u0430\u043d\u043d\u044f \u043f\u043e\u0442\u043e\u0447\u043d\u043e\u0457 \u043f\u043e\u0437\u0438\u0446\u0456\u0457?\n(\u0443\u0441\u0456 \u0437\u0440\u043e\u0431\u043b\u0435\u043d\u0456 \u0434\u043e\u0441\u0456 \u0445\u043e\u0434\u0438 \u0431\u0443\u0434\u0435 \u0432\u0442\u0440\u0430\u0447\u0435\u043d\u043e)"},
};
// Ties the row count to the last value of the enumeration: 31 rows fit only while GameEditQuestion
// is 30. A row or a value added alone stops the build. Two swapped rows pass unnoticed, since only
// the number is compared, and a value appended after GameEditQuestion is noticed only when this
// line is changed to name it.
static_assert(sizeof Texts / sizeof Texts[0] == (size_t)TBoardText::GameEditQuestion + 1, "one entry per text");

}  // namespace

// Returns a copy, so a caller may fill in or extend the text without touching the table. A string
// fetched before a change of language keeps its old wording; whoever shows it for longer has to
// fetch it again.
std::wstring BoardText(TBoardText id)
{
    // The index is not checked, so the id must be a real value of the enumeration; a number cast
    // from elsewhere could read past the last row.
    const TEntry& entry = Texts[(size_t)id];
    // LanguageId is read on each call, so a new language takes effect with the next text fetched.
    switch (LanguageId) {
    case 0: return entry.Polish;
    case 2: return entry.Ukrainian;
    // English also serves as the fallback: 1 ends here, and so does a number without a column of
    // its own, such as 3 or -1, so an unexpected setting still gives a readable text.
    default: return entry.English;
    }
}
