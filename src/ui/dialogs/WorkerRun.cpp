/*
 * Carries the work's end, and any exception, from the worker to the waiting thread.
 */
#include "ui/dialogs/WorkerRun.h"

TWorkerRun::TWorkerRun(const std::function<void()>& work, QEventLoop& loop)
    : work_(work), done_(finished_.get_future()) {
    worker_ = std::thread([this, &loop] {
        try {
            work_();
        } catch (...) {
            failure_ = std::current_exception();
        }
        finished_.set_value();
        // Queued, so that a quit posted before exec() starts is kept and still ends the loop when
        // it runs.
        QMetaObject::invokeMethod(
            &loop, [&loop] { loop.quit(); }, Qt::QueuedConnection);
    });
}

TWorkerRun::~TWorkerRun() {
    if (worker_.joinable()) {
        worker_.join();
    }
}

bool TWorkerRun::EndsWithin(std::chrono::milliseconds wait) const {
    return done_.wait_for(wait) == std::future_status::ready;
}

void TWorkerRun::Finish() {
    worker_.join();
    if (failure_) {
        std::rethrow_exception(failure_);
    }
}
