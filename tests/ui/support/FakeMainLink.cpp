#include "support/FakeMainLink.h"

FakeMainLink::FakeMainLink() {
    main_.setWindowTitle(QStringLiteral("main"));
    main_.setGeometry(200, 150, 648, 376);
}

void FakeMainLink::showall() {
    calls_ << QStringLiteral("showall");
}

void FakeMainLink::ShowRows(std::vector<std::int32_t> indices) {
    calls_ << QStringLiteral("ShowRows");
    rows_ = std::move(indices);
}

void FakeMainLink::ShowCount() {
    calls_ << QStringLiteral("ShowCount");
}

bool FakeMainLink::RecordChange(const TChange& change) {
    if (refuseChanges_) {
        return false;
    }
    changes_.push_back(change);
    return true;
}

void FakeMainLink::MarkChanged() {
    calls_ << QStringLiteral("MarkChanged");
}

void FakeMainLink::SetMainEnabled(bool enabled) {
    main_.setEnabled(enabled);
    calls_ << (enabled ? QStringLiteral("SetMainEnabled(true)")
                       : QStringLiteral("SetMainEnabled(false)"));
}

void FakeMainLink::Clear() {
    calls_.clear();
    rows_.clear();
    changes_.clear();
    refuseChanges_ = false;
}
