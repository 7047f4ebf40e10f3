#pragma once

#include <QString>
#include <functional>
#include <stdexcept>

class TDialogs;

// An error raised by the user interface itself whose message is Unicode text: a typed text
// that Windows-1251 cannot hold is shown as it was typed.
class EUnicodeError : public std::runtime_error {
public:
    explicit EUnicodeError(const QString& message)
        : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& Message() const { return message_; }

private:
    QString message_;
};

// The message as the default error box shows it: a full stop is appended when the code of
// the last character is greater than that of the full stop.
QString WithFullStop(const QString& message);

// Runs one command or handler. Any error that ends it is shown in the default error box;
// nothing escapes into the event loop. Returns false when the command ended with an error.
bool RunCommand(TDialogs& dialogs, const std::function<void()>& command);
