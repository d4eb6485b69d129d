// ChessException: the error of a bad move text or of a position that cannot be accepted.
//
// The message is kept in `Message` for the catchers that show it to the user. what() returns the same
// text: the command error box and the problem-file reader catch the standard exception type, and with the
// inherited what() they would report a bad move text or an unacceptable position with the library's
// generic text ("std::exception") in place of its reason.
#pragma once
#include <exception>
#include <string>

class ChessException : public std::exception {
public:
    std::string Message;

    explicit ChessException(const char* message) : Message(message ? message : "") {}

    const char* what() const noexcept override { return Message.c_str(); }
};
