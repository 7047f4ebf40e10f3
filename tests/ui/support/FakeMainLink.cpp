/*
 * Logs calls from the tool windows and notices from the register document by name in one list, so
 * a test can compare their order across both; Record does the logging and is the one place where a
 * prepared error is thrown.
 */
#include "support/FakeMainLink.h"

#include <utility>

FakeMainLink::FakeMainLink() {
    main_.setWindowTitle(QStringLiteral("main"));
    main_.setGeometry(200, 150, 648, 376);
}

void FakeMainLink::ShowRows(std::vector<std::int32_t> indices, const QString& description) {
    Record(QStringLiteral("ShowRows"));
    rows_ = std::move(indices);
    description_ = description;
}

void FakeMainLink::SetMainEnabled(bool enabled) {
    Record(enabled ? QStringLiteral("SetMainEnabled(true)")
                   : QStringLiteral("SetMainEnabled(false)"));
    main_.setEnabled(enabled);
}

void FakeMainLink::EntriesChanged(const TEntriesChanged& what) {
    if (!what.change) {
        return;
    }
    // Stored before Record can throw, so the change shows in Changes() even when the refresh is
    // made to fail.
    changes_.push_back(*what.change);
    const TChangeKind kind = what.change->Kind();
    if (kind == TChangeKind::Add || kind == TChangeKind::Delete) {
        Record(QStringLiteral("ShowCount"));
    }
    Record(QStringLiteral("ShowAllEntries"));
}

void FakeMainLink::SavedChanged(bool saved) {
    if (!saved) {
        Record(QStringLiteral("MarkChanged"));
    }
}

void FakeMainLink::Clear() {
    calls_.clear();
    rows_.clear();
    changes_.clear();
}

void FakeMainLink::FailNext(const QString& call, std::exception_ptr error) {
    failingCall_ = call;
    failure_ = std::move(error);
}

void FakeMainLink::Record(const QString& call) {
    calls_ << call;
    if (failure_ && call == failingCall_) {
        failingCall_.clear();
        // exchange empties failure_ before the throw, so one FailNext gives one failure.
        std::rethrow_exception(std::exchange(failure_, nullptr));
    }
}
