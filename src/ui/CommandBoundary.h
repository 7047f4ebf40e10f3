#pragma once

#include <QString>
#include <functional>

class TDialogs;

// The message as the default error box shows it: a full stop is appended when the code of
// the last character is greater than that of the full stop.
QString WithFullStop(const QString& message);

// Runs one command or handler. Any error that ends it is shown in the default error box;
// nothing escapes into the event loop. Returns false when the command ended with an error.
bool RunCommand(TDialogs& dialogs, const std::function<void()>& command);
