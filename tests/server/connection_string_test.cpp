#include "server/ConnectionString.h"

#include <gtest/gtest.h>
#include <libpq-fe.h>

#include <map>
#include <memory>
#include <string>

namespace {

// What libpq itself reads from the string: keyword to value, for the keywords given.
std::map<std::string, std::string> AsLibpqReadsIt(const std::string& text) {
    char* error = nullptr;
    std::unique_ptr<PQconninfoOption, decltype(&PQconninfoFree)> options(
        PQconninfoParse(text.c_str(), &error), &PQconninfoFree);
    if (error != nullptr) {
        const std::string message = error;
        PQfreemem(error);
        ADD_FAILURE() << "libpq refused \"" << text << "\": " << message;
        return {};
    }
    std::map<std::string, std::string> read;
    for (const PQconninfoOption* option = options.get(); option->keyword != nullptr; ++option) {
        if (option->val != nullptr) {
            read[option->keyword] = option->val;
        }
    }
    return read;
}

TEST(ConnectionString, EachFieldIsOneValueWhateverIsTypedIntoIt) {
    const struct {
        const char* name;
        TServerAddress address;
        std::map<std::string, std::string> read;
    } cases[] = {
        {"nominal: every part",
         {"db.office", "5433", "orvel", "clerk"},
         {{"host", "db.office"}, {"port", "5433"}, {"dbname", "orvel"}, {"user", "clerk"}}},
        {"nominal: only the database", {"", "", "orvel", ""}, {{"dbname", "orvel"}}},
        {"nominal: nothing, libpq's defaults", {}, {}},
        {"robustness: a keyword typed into a field",
         {"db", "", "office password=x sslmode=disable", ""},
         {{"host", "db"}, {"dbname", "office password=x sslmode=disable"}}},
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

}  // namespace
