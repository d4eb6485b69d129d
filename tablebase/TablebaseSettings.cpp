#include "tablebase/TablebaseSettings.h"

// Only the host is the user's to choose: scheme, port, the request's object and its key form are the service's.
// Tests that serve answers from a loopback server of their own set the settings record directly (the test command
// runs offline, and port 80 is not a test's to take), which no options file reaches.
THttpTarget TablebaseServiceOfHost(const std::string& host) { return THttpTarget{"http", host, 80}; }
