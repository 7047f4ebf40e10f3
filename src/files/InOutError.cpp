/*
 * Turns a numeric code into an exception whose text comes from a fixed table, or from a generic
 * form that carries the number.
 */
#include "files/InOutError.h"

#include <string>

namespace {

std::string UnlistedMessage(int code) {
    return "I/O error " + std::to_string(code);
}

std::string MessageOf(int code) {
    switch (code) {
        case 2:
            return "File not found";
        case 3:
            return "Invalid filename";
        case 4:
            return "Too many open files";
        case 5:
            return "File access denied";
        case 100:
            return "Read beyond end of file";
        case 101:
            return "Disk full";
        default:
            return UnlistedMessage(code);
    }
}

}  // namespace

EInOutError::EInOutError(int code) : EInOutError(code, MessageOf(code)) {}

EInOutError::EInOutError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

// Passes the table by even for a code it lists: Unlisted(5) reads "I/O error 5", not "File access
// denied".
EInOutError EInOutError::Unlisted(int code) {
    return EInOutError(code, UnlistedMessage(code));
}
