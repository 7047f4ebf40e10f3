#include "server/ConnectionString.h"

#include <libpq-fe.h>

#include <cstdlib>
#include <map>
#include <memory>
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

const char* SslMode(TEncryption encryption) {
    switch (encryption) {
        case TEncryption::VerifyCertificate:
            return "verify-full";
        case TEncryption::Require:
            return "require";
        case TEncryption::None:
            return "disable";
    }
    return "verify-full";
}

// The keywords the string sets, as libpq reads it; none when libpq cannot read it (the
// connection then fails with libpq's own message).
std::map<std::string, std::string> KeywordsOf(const std::string& conninfo) {
    std::map<std::string, std::string> set;
    char* error = nullptr;
    const std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(conninfo.c_str(), &error), &PQconninfoFree);
    if (error != nullptr) {
        PQfreemem(error);
    }
    if (options == nullptr) {
        return set;
    }
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val != nullptr) {
            set.emplace(option->keyword, option->val);
        }
    }
    return set;
}

bool InEnvironment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

}  // namespace

bool IsLocalSocket(const std::string& host) {
    return host.empty() || host.front() == '/' || host.front() == '@';
}

std::string ConnectionString(const TServerAddress& address) {
    // Over a local socket libpq uses no TLS whatever is asked; the program's default holds.
    const std::string sslmode = IsLocalSocket(address.host) ? "" : SslMode(address.encryption);
    const std::pair<const char*, const std::string*> parts[] = {
        {"host", &address.host}, {"port", &address.port}, {"dbname", &address.database},
        {"user", &address.user}, {"sslmode", &sslmode},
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

std::vector<TConnectionOption> ConnectionDefaults(const std::string& conninfo) {
    const std::map<std::string, std::string> given = KeywordsOf(conninfo);
    // Each with the environment variable that sets it as well.
    const struct {
        const char* keyword;
        const char* variable;
        const char* value;
    } defaults[] = {
        {"sslmode", "PGSSLMODE", "verify-full"},
        {"target_session_attrs", "PGTARGETSESSIONATTRS", "read-write"},
        {"connect_timeout", "PGCONNECT_TIMEOUT", "4"},
        {"keepalives", nullptr, "1"},
        {"keepalives_idle", nullptr, "3"},
        {"keepalives_interval", nullptr, "2"},
        {"keepalives_count", nullptr, "3"},
        {"tcp_user_timeout", nullptr, "9000"},
    };
    // A service's file is the office's own choice of protection.
    const bool service = given.contains("service") || InEnvironment("PGSERVICE");
    std::vector<TConnectionOption> options;
    for (const auto& option : defaults) {
        const bool chosen = given.contains(option.keyword) ||
                            (option.variable != nullptr && InEnvironment(option.variable)) ||
                            (service && std::string_view(option.keyword) == "sslmode");
        if (!chosen) {
            options.emplace_back(option.keyword, option.value);
        }
    }
    return options;
}
