/*
 * Finds run on one worker thread: Start hands it a job through a slot that holds one, Work takes
 * the job and searches with the mutex released, and the result or error comes back as a queued
 * call to Deliver or Fail on this object's thread. Both compare the job's ticket with the newest
 * before calling out, so an overtaken or stopped find stays silent. The mutex guards the slot and
 * the working and quit flags.
 */
#include "ui/table/FindRunner.h"

#include <memory>
#include <utility>

TFindRunner::TFindRunner(TDelivery deliver, TFailure fail, QObject* parent)
    : QObject(parent),
      deliver_(std::move(deliver)),
      fail_(std::move(fail)),
      thread_([this] { Work(); }) {}

TFindRunner::~TFindRunner() {
    {
        std::lock_guard lock(mutex_);
        quit_ = true;
        abandon_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void TFindRunner::Start(const Torvel& registry, TFindQuery query, TReadLease lease) {
    {
        std::lock_guard lock(mutex_);
        // A job still waiting in the slot is replaced, and its lease goes with it.
        pending_ = TJob{&registry, std::move(query), ++newest_, std::move(lease)};
        abandon_ = true;
    }
    waiting_ = true;
    changed_.notify_all();
}

void TFindRunner::Stop() {
    std::unique_lock lock(mutex_);
    pending_.reset();
    ++newest_;
    abandon_ = true;
    // The wait gives up the mutex, so Work can finish and clear working_; Forget then touches the
    // finder while the thread is idle.
    changed_.wait(lock, [this] { return !working_; });
    finder_.Forget();
    waiting_ = false;
}

void TFindRunner::Work() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return quit_ || pending_.has_value(); });
        if (quit_) {
            return;
        }
        std::optional<TJob> job = std::move(pending_);
        pending_.reset();
        working_ = true;
        // Cleared under the same lock that took the job, so a later Start or Stop sets it again
        // for this find and is not lost.
        abandon_ = false;
        lock.unlock();
        std::optional<std::vector<std::int32_t>> found;
        try {
            found = finder_.Find(*job->registry, job->query, abandon_);
        } catch (...) {
            QMetaObject::invokeMethod(
                this,
                [this, ticket = job->ticket, error = std::current_exception()] {
                    Fail(ticket, error);
                },
                Qt::QueuedConnection);
        }
        if (found && job->ticket == newest_) {
            auto result = std::make_shared<std::vector<std::int32_t>>(std::move(*found));
            QMetaObject::invokeMethod(
                this, [this, ticket = job->ticket, result] { Deliver(ticket, std::move(*result)); },
                Qt::QueuedConnection);
        }
        job.reset();  // the lease with it, before Stop may return
        lock.lock();
        working_ = false;
        changed_.notify_all();
    }
}

void TFindRunner::Deliver(std::uint64_t ticket, std::vector<std::int32_t> found) {
    if (ticket != newest_) {
        return;  // overtaken, or stopped, meanwhile
    }
    waiting_ = false;
    deliver_(std::move(found));
}

// The table keeps what it shows; the user hears why the find did not end.
void TFindRunner::Fail(std::uint64_t ticket, std::exception_ptr error) {
    if (ticket != newest_) {
        return;
    }
    waiting_ = false;
    fail_(error);
}
