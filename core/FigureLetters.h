// Figure letters of chess texts. Readers accept the English letters K Q R B N P and the Polish
// ones K H W G S P in either case, so that problems written with either set can be read.
#pragma once
#include "core/Types.h"

// The bare figure type (no colour bit) of a letter; the letter's case does not choose a colour.
// Throws the text "Unknown figure letter: " followed by the character for any other character.
u8 FigureLetterToCode(char letter);
