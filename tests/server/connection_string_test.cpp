/*
 * Checks the connection strings built from typed address fields, and the defaults added beside a
 * string, against libpq's rules for keywords. The first test passes each built string back through
 * libpq's own parser and compares the resulting map exactly, so a lost value and a smuggled
 * keyword both fail. The second looks at the defaults themselves: their values for a plain string,
 * then which of them is withheld when the string or the environment has a say.
 */
#include "server/ConnectionString.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <stdlib.h>

#include <map>
#include <memory>
#include <string>

namespace {

// What libpq itself reads from the string: keyword to value, for the keywords given.
std::map<std::string, std::string> AsLibpqReadsIt(const std::string& text) {
    char* error = nullptr;
    // The parser returns null on a malformed string and leaves the reason in error. PQconninfoFree
    // accepts null, so the pointer needs no check on the failing path.
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(text.c_str(), &error), &PQconninfoFree);
    if (error != nullptr) {
        // Copied before PQfreemem, since libpq owns the buffer and the message is still printed
        // after it is freed.
        const std::string message = error;
        PQfreemem(error);
        ADD_FAILURE() << "libpq refused \"" << text << "\": " << message;
        return {};
    }
    std::map<std::string, std::string> read;
    // libpq returns its whole table of options, ended by an entry with a null keyword. Options the
    // string does not name keep a null val, as the parser fills in no defaults, so sslmode appears
    // in the map just when it was written out.
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val != nullptr) {
            read[option->keyword] = option->val;
        }
    }
    return read;
}

// Four-part addresses leave the encryption at its default, which must come out as verify-full when
// a host name is given. With no host, or a socket's folder, no sslmode is expected. In the case of
// the typed keyword, "office password=x sslmode=disable" must return whole as dbname: there is no
// password key, and sslmode is still verify-full.
TEST(ConnectionString, EachFieldIsOneValueWhateverIsTypedIntoIt) {
    const struct {
        const char* name;
        TServerAddress address;
        std::map<std::string, std::string> read;
    } cases[] = {
        {"nominal: every part",
         {"db.office", "5433", "orvel", "clerk"},
         {{"host", "db.office"},
          {"port", "5433"},
          {"dbname", "orvel"},
          {"user", "clerk"},
          {"sslmode", "verify-full"}}},
        {"nominal: TLS required",
         {"db.office", "", "", "", TEncryption::Require},
         {{"host", "db.office"}, {"sslmode", "require"}}},
        {"nominal: no TLS, as chosen",
         {"10.0.0.5", "", "", "", TEncryption::None},
         {{"host", "10.0.0.5"}, {"sslmode", "disable"}}},
        {"nominal: a socket's folder, where no TLS applies",
         {"/run/postgresql", "", "", "", TEncryption::None},
         {{"host", "/run/postgresql"}}},
        {"nominal: only the database", {"", "", "orvel", ""}, {{"dbname", "orvel"}}},
        {"nominal: nothing, libpq's defaults", {}, {}},
        {"robustness: a keyword typed into a field",
         {"db", "", "office password=x sslmode=disable", ""},
         {{"host", "db"},
          {"dbname", "office password=x sslmode=disable"},
          {"sslmode", "verify-full"}}},
        {"robustness: quotes and backslashes",
         {"", "", "it's \\ 'quoted'", "o'brien\\"},
         {{"dbname", "it's \\ 'quoted'"}, {"user", "o'brien\\"}}},
        {"robustness: blanks and Cyrillic",
         {"/run/postgresql", "", " база ГИБДД ", ""},
         {{"host", "/run/postgresql"}, {"dbname", " база ГИБДД "}}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(AsLibpqReadsIt(ConnectionString(c.address)), c.read) << c.name;
    }
}

// The program's own defaults give way to whatever the clerk's string or environment names.
TEST(ConnectionDefaults, AskForACheckedCertificateAndATimelyBreakUnlessTheStringSaysOtherwise) {
    const auto defaults = [](const std::string& conninfo) {
        std::map<std::string, std::string> set;
        for (const auto& [keyword, value] : ConnectionDefaults(conninfo)) {
            set[keyword] = value;
        }
        return set;
    };
    // A string that names neither protection nor timeouts, so every default looked up here must be
    // present; at() throws on an absent one and the test fails.
    const std::map<std::string, std::string> all = defaults("host=db.office dbname=orvel");
    EXPECT_EQ(all.at("sslmode"), "verify-full");
    EXPECT_EQ(all.at("target_session_attrs"), "read-write");
    EXPECT_EQ(all.at("keepalives"), "1");
    // The longest a dead network can stay unnoticed: idle, then every probe unanswered.
    EXPECT_LE(std::stoi(all.at("keepalives_idle")) +
                  std::stoi(all.at("keepalives_interval")) * std::stoi(all.at("keepalives_count")),
              10);
    // This limit is in milliseconds, while connect_timeout and the keepalive times are in seconds,
    // hence 10000 beside 10.
    EXPECT_LE(std::stoi(all.at("tcp_user_timeout")), 10000);
    EXPECT_LE(std::stoi(all.at("connect_timeout")), 10);

    // One keyword per case must be missing from the defaults. For a service name it is sslmode
    // although the string does not mention it, because the service's own definition may set it.
    const struct {
        const char* name;
        const char* conninfo;
        const char* variable;  // set in the environment for the case
        const char* keyword;   // then left to the string or the environment
    } cases[] = {
        {"the string's sslmode", "host=db sslmode=disable", nullptr, "sslmode"},
        {"a URI's sslmode", "postgresql://db/orvel?sslmode=require", nullptr, "sslmode"},
        {"PGSSLMODE", "host=db", "PGSSLMODE", "sslmode"},
        {"a service's own protection", "service=office", nullptr, "sslmode"},
        {"the string's connect_timeout", "host=db connect_timeout=30", nullptr, "connect_timeout"},
        {"the string's keepalives", "host=db keepalives_idle=60", nullptr, "keepalives_idle"},
        {"the string's session kind", "host=a,b target_session_attrs=any", nullptr,
         "target_session_attrs"},
    };
    // The variable is removed after its check so that later cases do not inherit it. keepalives
    // must remain in every case, which shows that one named keyword withholds its own default and
    // not the whole set.
    for (const auto& c : cases) {
        if (c.variable != nullptr) {
            ::setenv(c.variable, "allow", 1);
        }
        EXPECT_FALSE(defaults(c.conninfo).contains(c.keyword)) << c.name;
        if (c.variable != nullptr) {
            ::unsetenv(c.variable);
        }
        EXPECT_TRUE(defaults(c.conninfo).contains("keepalives")) << c.name;
    }
}

}  // namespace
