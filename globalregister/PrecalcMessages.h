// Messages of the global register for the user (through the registers' message hook).
#pragma once
#include <filesystem>
#include <string>

#include "core/Types.h"

void ShowQuotaExceededMessage();
void ShowImproperDataFileMessage(const std::filesystem::path& path, u64 size, u64 expected);
void ShowIncompleteDataMessage(const std::string& posType);
void ShowCustomTypeRefusedMessage(const std::string& reason);

// After a packed container was unpacked in full: whether to save the unpacked table as the plain file at the
// path (Yes), then the outcome of that save.
bool AskToSaveUnpackedData(const std::filesystem::path& path);
void ShowUnpackedDataSaved(const std::filesystem::path& path, bool saved);
// A container that cannot be unpacked in full while the register keeps everything: whether its entries may
// be decoded from the packed buffer on demand (Yes). Without a question hook the answer is No.
bool AskToKeepDataPacked();
