#pragma once

#include <stdexcept>

// The one error the data-file routines raise: a numeric code and its message.
class EInOutError : public std::runtime_error {
public:
    explicit EInOutError(int code);
    int Code() const { return code_; }

private:
    int code_;
};
