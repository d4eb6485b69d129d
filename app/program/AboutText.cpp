/*
 * Joins a product and build header with three notes in the current language into one wide text.
 */
#include "app/program/AboutText.h"

#include <string>

#include "platform/LanguageTexts.h"
#include "platform/TextUtils.h"

std::wstring BuildAboutText()
{
    std::string header = "Karvenlode\n";
    header += "Ver. " + std::to_string(kProgramVersionMajor) + "." + std::to_string(kProgramVersionMinor);
    header += " rev. " + std::to_string(kProgramRevision) + " ";
    // Taken from the pointer size of the build: 4 bytes give 32, 8 give 64.
    header += std::to_string(sizeof(void*) * 8) + "bit for (at least) Vista";
    // __DATE__ is "Mmm dd yyyy" with the day padded by a blank, __TIME__ "hh:mm:ss".
    header += std::string(" (") + __DATE__ + " " + __TIME__ + ")\n\n";

    // The header is widened first, so the notes can follow it.
    std::wstring text = AnsiToWide(header);
    text += Tr(TMsg::AboutContact);
    text += L"\n\n";
    text += Tr(TMsg::AboutUkrainianSupport);
    text += L"\n\n";
    text += Tr(TMsg::AboutAssertionLibrary);
    return text;
}
