// Messages of the global register for the user (through the registers' message hook).
#pragma once
#include <filesystem>
#include <string>

#include "core/Types.h"

void ShowQuotaExceededMessage();
void ShowImproperDataFileMessage(const std::filesystem::path& path, u64 size, u64 expected);
void ShowIncompleteDataMessage(const std::string& posType);
void ShowCustomTypeRefusedMessage(const std::string& reason);
