#pragma once

#include <functional>

// Where the register document's talk with a server runs while the caller waits for its end:
// a window runs it on a thread of its own and stays alive meanwhile (TServerWaitBox). The work
// reads what the caller's thread may read as well and changes nothing of it; an error that
// ends the work is thrown on the caller's thread. Without one, the work runs on the caller's
// thread.
class TServerWait {
public:
    virtual ~TServerWait() = default;
    virtual void Run(const std::function<void()>& work) = 0;
};
