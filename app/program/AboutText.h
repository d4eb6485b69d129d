// The text of the about box: product, version and build, contact and the notes of the current language.
#pragma once
#include <string>

constexpr int kProgramVersionMajor = 3;
constexpr int kProgramVersionMinor = 1;
// Also stamps the entries of the temporary register.
constexpr int kProgramRevision = 970;

std::wstring BuildAboutText();
