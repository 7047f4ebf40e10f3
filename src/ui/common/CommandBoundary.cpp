#include "ui/common/CommandBoundary.h"

#include <exception>
#include <string_view>

#include "ui/common/Cp1251.h"
#include "ui/dialogs/Dialogs.h"

QString WithFullStop(const QString& message) {
    if (!message.isEmpty() && message.back().unicode() > u'.') {
        return message + u'.';
    }
    return message;
}

bool RunCommand(TDialogs& dialogs, const std::function<void()>& command) {
    try {
        command();
        return true;
    } catch (const EUnicodeError& error) {
        dialogs.ShowError(WithFullStop(error.Message()));
    } catch (const std::exception& error) {
        // Messages of the core are Windows-1251 bytes (a typed text may be part of them).
        dialogs.ShowError(WithFullStop(FromCp1251(std::string_view(error.what()))));
    } catch (...) {
        dialogs.ShowError(WithFullStop(QStringLiteral("Unknown error")));
    }
    return false;
}
