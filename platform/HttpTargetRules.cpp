#include "platform/HttpClient.h"

bool IsValidHttpTarget(const THttpTarget& target)
{
    if (target.Scheme != "http" && target.Scheme != "https") return false;
    if (target.Port == 0 || target.Host.empty() || target.Host.size() > 253) return false;
    if (target.Host.front() == '-' || target.Host.front() == '.') return false;
    for (const char c : target.Host) {
        const bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' ||
                        c == '-';
        if (!ok) return false;
    }
    return true;
}

bool IsValidHttpPath(const std::string& path)
{
    if (path.empty() || path.front() != '/' || path.size() > 2048) return false;
    for (const char c : path) {
        const unsigned char u = (unsigned char)c;
        if (u <= 0x20 || u >= 0x7F || c == '"' || c == '#' || c == '\\' || c == '<' || c == '>') return false;
    }
    return true;
}
