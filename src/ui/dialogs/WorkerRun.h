#pragma once

#include <QEventLoop>
#include <chrono>
#include <exception>
#include <functional>
#include <future>
#include <thread>

// Work run on a thread of its own while the window's thread waits for its end, a moment
// without taking events and then in an event loop that the work's end quits.
//
//   QEventLoop loop;
//   TWorkerRun run(work, loop);
//   if (!run.EndsWithin(moment)) { /* show something */ loop.exec(); }
//   run.Finish();  // what ended the work is thrown here
class TWorkerRun {
public:
    TWorkerRun(const std::function<void()>& work, QEventLoop& loop);
    ~TWorkerRun();
    TWorkerRun(const TWorkerRun&) = delete;
    TWorkerRun& operator=(const TWorkerRun&) = delete;

    bool EndsWithin(std::chrono::milliseconds wait) const;
    // Waits for the work's end; throws what ended it, if anything did.
    void Finish();

private:
    std::function<void()> work_;
    std::promise<void> finished_;
    std::future<void> done_;
    std::exception_ptr failure_;
    std::thread worker_;
};
