// ChessException: the error of a bad move text or of a position that cannot be accepted.
//
// The message is kept in `Message` for the catchers that show it to the user; what() returns the
// same text so that a handler catching the standard exception type shows it too.
#pragma once
#include <exception>
#include <string>

class ChessException : public std::exception {
public:
    std::string Message;

    explicit ChessException(const char* message) : Message(message ? message : "") {}

    const char* what() const noexcept override { return Message.c_str(); }
};
