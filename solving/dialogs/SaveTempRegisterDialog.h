// The register-save dialog (dialog 1006): the expected maximum size of a temporary-register file and whether
// its data are compressed.
#pragma once
#include <windows.h>

#include <cstdint>

// The choice of the last accepted dialog, read by the save commands right after it returns 1.
extern uint32_t SaveTmpRegMaxFileSizeMB;
extern bool SaveTmpRegCompress;

// Modal, owned by `owner`: 1 after an accepted OK, 2 after Cancel.
INT_PTR OpenSaveTempRegisterDialog(HWND owner);
INT_PTR CALLBACK SaveTempRegisterDlgProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
