#include "ServerFixture.h"

namespace {

TServerFixture* const environment = [] {
    auto* registered = new TServerFixture;
    // Registered before main runs, so that the server is up before the first test.
    ::testing::AddGlobalTestEnvironment(registered);
    return registered;
}();

}  // namespace

TTestServer& TServerFixture::Server() {
    return *environment->server_;
}
