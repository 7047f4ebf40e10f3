#pragma once

#include <QObject>
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "document/RegisterDocument.h"
#include "registry/EntryFinder.h"
#include "registry/FindQuery.h"

class Torvel;

// Runs the finds of the find bar on a thread of its own, so that the window keeps taking
// keys while a find scans millions of entries. The newest query wins: starting one abandons
// the one still running, and a result that a newer query has overtaken is never delivered.
class TFindRunner : public QObject {
    Q_OBJECT

public:
    using TDelivery = std::function<void(std::vector<std::int32_t> found)>;
    using TFailure = std::function<void(std::exception_ptr error)>;

    // `deliver` gets each result on the window's thread, `fail` the error of a find that
    // could not end (no memory for its result, no thread to start).
    TFindRunner(TDelivery deliver, TFailure fail, QObject* parent = nullptr);
    ~TFindRunner() override;
    TFindRunner(const TFindRunner&) = delete;
    TFindRunner& operator=(const TFindRunner&) = delete;

    // `lease` keeps the register from changing until the find has let go of it: it ends,
    // a newer query overtakes it, or Stop.
    void Start(const Torvel& registry, TFindQuery query, TReadLease lease);

    // Abandons any find and returns once the thread has let go of the register; the last
    // result is forgotten, since the register may change next.
    void Stop();

    // Whether a started find has yet to be delivered.
    bool Busy() const { return waiting_; }

private:
    struct TJob {
        const Torvel* registry;
        TFindQuery query;
        std::uint64_t ticket;
        TReadLease lease;
    };

    void Work();
    void Deliver(std::uint64_t ticket, std::vector<std::int32_t> found);
    void Fail(std::uint64_t ticket, std::exception_ptr error);

    TDelivery deliver_;
    TFailure fail_;
    TEntryFinder finder_;  // used by the thread only, but for Stop while it is idle
    std::mutex mutex_;
    std::condition_variable changed_;
    std::optional<TJob> pending_;
    bool working_ = false;
    bool quit_ = false;
    bool waiting_ = false;  // the window's thread only
    std::atomic<bool> abandon_{false};
    std::atomic<std::uint64_t> newest_{0};
    std::thread thread_;
};
