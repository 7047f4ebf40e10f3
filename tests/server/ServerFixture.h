#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "server/SharedRegister.h"
#include "tools/TestServer.h"

// The test program's one server, started before the first test and stopped after the last
// (a GoogleTest environment).
class TServerFixture : public ::testing::Environment {
public:
    static constexpr const char* kSuperuser = TTestServer::kSuperuser;
    static constexpr const char* kClerk = TTestServer::kClerk;
    static constexpr const char* kReader = TTestServer::kReader;
    static constexpr const char* kSecretClerk = TTestServer::kSecretClerk;

    static TTestServer& Server();

    void SetUp() override { server_ = std::make_unique<TTestServer>(); }
    void TearDown() override { server_.reset(); }

private:
    std::unique_ptr<TTestServer> server_;
};

// One test's database, and clients on it.
class TSharedRegisterTest : public ::testing::Test {
protected:
    void SetUp() override { database_ = TServerFixture::Server().NewDatabase(); }

    std::string ConnInfo(const std::string& user = TServerFixture::kClerk) const {
        return TServerFixture::Server().ConnInfo(database_, user);
    }
    // A clerk's client with the register loaded.
    std::unique_ptr<TSharedRegister> Client(
        const std::string& user = TServerFixture::kClerk) const {
        auto client = std::make_unique<TSharedRegister>(ConnInfo(user));
        client->Load();
        return client;
    }
    // Runs a statement as the superuser on this test's database.
    void Admin(const std::string& sql, const TPgParams& params = {}) const {
        TPgConnection(ConnInfo(TServerFixture::kSuperuser)).Exec(sql, params);
    }

    std::string database_;
};
