#include "server/ConnectionString.h"

#include <utility>

namespace {

// libpq's quoting: the value in single quotes, a quote or a backslash inside it escaped by a
// backslash.
std::string Quoted(const std::string& value) {
    std::string quoted = "'";
    for (const char c : value) {
        if (c == '\'' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '\'';
}

}  // namespace

std::string ConnectionString(const TServerAddress& address) {
    const std::pair<const char*, const std::string*> parts[] = {
        {"host", &address.host},
        {"port", &address.port},
        {"dbname", &address.database},
        {"user", &address.user},
    };
    std::string text;
    for (const auto& [keyword, value] : parts) {
        if (value->empty()) {
            continue;
        }
        if (!text.empty()) {
            text += ' ';
        }
        text += keyword;
        text += '=';
        text += Quoted(*value);
    }
    return text;
}
