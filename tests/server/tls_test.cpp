// An office's server speaking TLS with a certificate for its name: the default connection
// checks it and works, a large register travels whole through TLS, and a certificate that is
// not the server's, or one that cannot be checked, is refused before any password is sent.
#include <gtest/gtest.h>

#include <string>

#include "RegisterCompare.h"
#include "os/InOutError.h"
#include "server/SharedRegister.h"
#include "tools/TestServer.h"

namespace {

class Tls : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new TTestServer;
        server_->ServeTls();
        database_ = server_->NewDatabase();
    }
    static void TearDownTestSuite() {
        delete server_;
        server_ = nullptr;
    }
    // The connection string a clerk gives, with what this one case adds.
    static std::string Clerk(const std::string& host, const std::string& more) {
        return host + " port=" + std::to_string(server_->TcpPort()) + " dbname=" + database_ +
               " user=" + TTestServer::kClerk + more;
    }

    static TTestServer* server_;
    static std::string database_;
};

TTestServer* Tls::server_ = nullptr;
std::string Tls::database_;

TEST_F(Tls, TheDefaultChecksTheCertificateAndALargeRegisterArrivesWhole) {
    const std::string conninfo =
        Clerk("host=localhost hostaddr=127.0.0.1", " sslrootcert=" + server_->Certificate());
    Torvel folder;
    for (int i = 0; i < 50'000; ++i) {
        ApplyChange(folder, TChange::Add(Values("Model-" + std::to_string(i % 977),
                                                "Petrov-" + std::to_string(i % 101))));
    }
    TSharedRegister uploader(conninfo);
    uploader.Upload(folder);
    TSharedRegister clerk(conninfo);
    clerk.Load();
    EXPECT_TRUE(SameRegister(folder, clerk.Register()));
    TPgConnection connection(conninfo);
    const TPgResult ssl =
        connection.Exec("SELECT ssl FROM pg_stat_ssl WHERE pid = pg_backend_pid()");
    EXPECT_STREQ(PQgetvalue(ssl.get(), 0, 0), "t");
}

TEST_F(Tls, ACertificateThatCannotBeCheckedIsRefused) {
    const struct {
        const char* name;
        std::string conninfo;
        const char* because;
    } cases[] = {
        {"another host's name", Clerk("host=127.0.0.1", " sslrootcert=" + server_->Certificate()),
         "does not match host name"},
        {"no authority to check it by",
         Clerk("host=localhost hostaddr=127.0.0.1", " sslrootcert=/nonexistent/root.crt"),
         "root certificate file"},
    };
    for (const auto& c : cases) {
        try {
            TPgConnection connection(c.conninfo, TSecret(std::string("a password")));
            ADD_FAILURE() << c.name << ": connected";
        } catch (const EInOutError& error) {
            EXPECT_NE(std::string(error.what()).find(c.because), std::string::npos)
                << c.name << ": " << error.what();
        }
    }
    // "Требовать" takes any certificate.
    EXPECT_NO_THROW(TPgConnection(Clerk("host=127.0.0.1", " sslmode=require")));
}

}  // namespace
