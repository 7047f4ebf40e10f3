/*
 * Builds the errors that carry a numeric code and a text. The public constructor takes a named
 * code and looks its text up; the static functions supply a text of their own and go through the
 * private constructor, which stores both.
 */
#include "os/InOutError.h"

#include <string>

namespace {

std::string UnlistedMessage(int code) {
    return "I/O error " + std::to_string(code);
}

std::string MessageOf(EInOutError::TCode code) {
    switch (code) {
        case EInOutError::kFileNotFound:
            return "File not found";
        case EInOutError::kInvalidFilename:
            return "Invalid filename";
        case EInOutError::kTooManyOpenFiles:
            return "Too many open files";
        case EInOutError::kAccessDenied:
            return "File access denied";
        case EInOutError::kReadBeyondEndOfFile:
            return "Read beyond end of file";
        case EInOutError::kDiskFull:
            return "Disk full";
    }
    // Reached only by a value that is none of the enumerators, which an enum over int can hold.
    // With no default label, a compiler can warn when a new code lacks its message.
    return UnlistedMessage(code);
}

}  // namespace

EInOutError::EInOutError(TCode code) : EInOutError(code, MessageOf(code)) {}

EInOutError::EInOutError(int code, const std::string& message)
    : std::runtime_error(message), code_(code) {}

EInOutError EInOutError::Unlisted(int code) {
    // Passing the text along bypasses MessageOf: Unlisted(5) says "I/O error 5", while
    // kAccessDenied says "File access denied". Code() is 5 for both, so only the text tells them
    // apart.
    return EInOutError(code, UnlistedMessage(code));
}

EInOutError EInOutError::Server(const std::string& message) {
    return EInOutError(kServerError, message);
}

EInOutError EInOutError::UnknownFormat(const std::string& message) {
    return EInOutError(kUnknownFormat, message);
}

EInOutError EInOutError::RegisterBeingRead() {
    return EInOutError(kRegisterBeingRead,
                       "The register is being read by a task still running: nothing was changed");
}

EInOutError EInOutError::NotOffered() {
    return EInOutError(kNotOffered, "The register kept here does not offer this command");
}
