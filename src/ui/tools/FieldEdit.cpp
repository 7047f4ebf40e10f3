/*
 * Keeps a field's length limit at the larger of its capacity and its text, so a long value fits
 * but each shortening lowers the limit again.
 */
#include "ui/tools/FieldEdit.h"

#include <algorithm>

TFieldEdit::TFieldEdit(QWidget* parent, int capacity) : QLineEdit(parent), capacity_(capacity) {
    if (capacity_ > 0) {
        setMaxLength(capacity_);
        connect(this, &QLineEdit::textChanged, this, &TFieldEdit::FollowText);
    }
}

void TFieldEdit::ShowValue(const QString& text) {
    if (capacity_ > 0) {
        setMaxLength(std::max<int>(capacity_, static_cast<int>(text.size())));
    }
    setText(text);
    setCursorPosition(0);
}

void TFieldEdit::FollowText(const QString& text) {
    const int limit = std::max<int>(capacity_, static_cast<int>(text.size()));
    if (limit != maxLength()) {
        // setMaxLength puts the text in anew, which can move the cursor.
        const int cursor = cursorPosition();
        setMaxLength(limit);
        setCursorPosition(cursor);
    }
}
