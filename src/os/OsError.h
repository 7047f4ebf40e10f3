#pragma once

#include <string>

#include "os/InOutError.h"

// The error the user sees for a failed system call on a file: errno turned into the code and
// message of EInOutError. A missing file is kFileNotFound, unless its folder is missing too
// (kInvalidFilename).
EInOutError OsError(int err, const std::string& path);

// The same for the errno of the call that just failed.
[[noreturn]] void ThrowOsError(const std::string& path);
