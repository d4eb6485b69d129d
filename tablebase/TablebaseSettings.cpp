#include "tablebase/TablebaseSettings.h"

#include <charconv>

// The service is asked in plain HTTP; the address may name another host and port than the default's, so that
// the window checks can point the client at a loopback server of their own (the test command runs offline, and
// port 80 is not a test's to take on a machine that serves or reserves it).
bool ParseTablebaseServiceAddress(const std::string& text, THttpTarget& target)
{
    const size_t schemeEnd = text.find("://");
    if (schemeEnd == std::string::npos) return false;
    THttpTarget parsed;
    parsed.Scheme = text.substr(0, schemeEnd);
    if (parsed.Scheme != "http") return false;
    std::string rest = text.substr(schemeEnd + 3);
    if (!rest.empty() && rest.back() == '/') rest.pop_back();
    parsed.Port = 80;
    const size_t colon = rest.find(':');
    parsed.Host = rest.substr(0, colon);
    if (colon != std::string::npos) {
        const std::string portText = rest.substr(colon + 1);
        unsigned port = 0;
        const auto [end, error] = std::from_chars(portText.data(), portText.data() + portText.size(), port);
        if (error != std::errc() || end != portText.data() + portText.size() || portText.empty() || port == 0 ||
            port > 65535)
            return false;
        parsed.Port = (uint16_t)port;
    }
    if (!IsValidHttpTarget(parsed)) return false;
    target = parsed;
    return true;
}

std::string FormatTablebaseServiceAddress(const THttpTarget& target)
{
    return target.Scheme + "://" + target.Host + ":" + std::to_string(target.Port);
}
