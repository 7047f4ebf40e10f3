#pragma once

#include <string>

// A password held in memory: wiped when it is given up, and while any is held the process
// writes no core dump and no other process of the user may read its memory (ptrace,
// /proc/PID/mem), so that the password never leaves it that way.
//
//   TSecret password(std::move(typed));   // `typed` is wiped, to its last byte
//   connect(password.Text());
class TSecret {
public:
    TSecret() = default;
    // Takes the value over; what is left in `value` (its short-string buffer) is wiped.
    explicit TSecret(std::string&& value);
    TSecret(const TSecret& other);
    TSecret& operator=(const TSecret& other);
    ~TSecret();

    const std::string& Text() const { return value_; }
    bool Empty() const { return value_.empty(); }

private:
    void Hold();
    void Wipe();

    std::string value_;
    bool held_ = false;
};

// Wipes the whole of a string's buffer, then empties it.
void WipeString(std::string& value);
