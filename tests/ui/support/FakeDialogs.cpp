/*
 * Plays the user for windows under test: a box is recorded first, then a question or input box
 * takes the oldest scripted reply. Questions and inputs have separate queues, so their order
 * relative to each other is not checked.
 */
#include "support/FakeDialogs.h"

TAnswer FakeDialogs::Ask(TBoxKind kind, const QString& text) {
    boxes_.push_back({Type::Ask, kind, text});
    // Must come before front(), which is undefined on an empty deque.
    if (answers_.empty()) {
        ++unexpected_;
        return TAnswer::No;
    }
    const TAnswer answer = answers_.front();
    answers_.pop_front();
    return answer;
}

void FakeDialogs::Notify(TBoxKind kind, const QString& text) {
    boxes_.push_back({Type::Notify, kind, text});
}

void FakeDialogs::ShowError(const QString& text) {
    boxes_.push_back({Type::Error, TBoxKind::Plain, text});
}

QString FakeDialogs::InputBox(const QString& caption, const QString& prompt) {
    boxes_.push_back({Type::Input, TBoxKind::Plain, caption + u'\n' + prompt});
    if (inputs_.empty()) {
        ++unexpected_;
        return {};
    }
    const QString text = inputs_.front();
    inputs_.pop_front();
    return text;
}

QStringList FakeDialogs::Texts() const {
    QStringList texts;
    for (const Box& box : boxes_) {
        texts << box.text;
    }
    return texts;
}

void FakeDialogs::Clear() {
    boxes_.clear();
    // Unused replies go too, so AllAnswersUsed holds after this.
    answers_.clear();
    inputs_.clear();
    unexpected_ = 0;
}
