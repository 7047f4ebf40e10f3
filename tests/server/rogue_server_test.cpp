// A server that is not the one named: it refuses TLS and asks for the password in clear text.
// Unless the clerk chose to go without TLS, nothing of the password leaves the program.
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include "os/InOutError.h"
#include "server/PgConnection.h"
#include "server/Secret.h"

namespace {

// Speaks the first messages of the protocol: "N" to a request for TLS or GSS encryption,
// AuthenticationCleartextPassword to the startup message, and keeps the password message.
class TRogueServer {
public:
    // Port 0 lets the kernel pick a free port, which getsockname then reads back. The socket
    // listens before the thread starts, so a client may connect at once and wait in the backlog
    // until Serve accepts it.
    TRogueServer() {
        listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        EXPECT_EQ(::bind(listener_, reinterpret_cast<const sockaddr*>(&address), size), 0);
        EXPECT_EQ(::listen(listener_, 4), 0);
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size);
        port_ = ntohs(address.sin_port);
        thread_ = std::thread([this] { Serve(); });
    }
    // Password() may have joined the thread already, and joining twice throws, while destroying a
    // thread still joinable ends the program. The socket is closed after the join because Serve
    // uses it.
    ~TRogueServer() {
        if (thread_.joinable()) {
            thread_.join();
        }
        ::close(listener_);
    }

    int Port() const { return port_; }
    // What the client sent as its password, once it has gone; none when it sent none.
    std::optional<std::string> Password() {
        // The join is also what makes password_ and startupSeen_ readable here without a lock.
        // Call this once for a server: a second join would throw.
        thread_.join();
        return password_;
    }
    // To be read after Password(), since the serving thread writes the flag with no lock.
    bool StartupSeen() const { return startupSeen_; }

private:
    // Gathers exactly size bytes over short reads. It gives false on an end of stream, an error or
    // five seconds of silence, and true at once for a size of 0.
    bool ReadAll(int fd, char* into, std::size_t size) {
        while (size > 0) {
            pollfd wait{fd, POLLIN, 0};
            if (::poll(&wait, 1, 5000) != 1) {
                return false;
            }
            const ssize_t got = ::read(fd, into, size);
            if (got <= 0) {
                return false;
            }
            into += got;
            size -= static_cast<std::size_t>(got);
        }
        return true;
    }
    static std::uint32_t Int32(const char* bytes) {
        std::uint32_t value = 0;
        std::memcpy(&value, bytes, 4);
        return ntohl(value);
    }

    // Serves one connection and ends. The polls are bounded so that a client that does not come or
    // falls silent cannot hang the join.
    void Serve() {
        pollfd wait{listener_, POLLIN, 0};
        if (::poll(&wait, 1, 5000) != 1) {
            return;
        }
        const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        for (;;) {
            char head[8];
            if (!ReadAll(fd, head, sizeof head)) {
                break;
            }
            // The length counts the eight bytes already read, so a bare encryption request, eight
            // bytes long, leaves nothing more to read.
            std::string rest(Int32(head) - 8, '\0');
            if (!ReadAll(fd, rest.data(), rest.size())) {
                break;
            }
            const std::uint32_t code = Int32(head + 4);
            if (code == 80877103 || code == 80877104) {  // SSLRequest, GSSENCRequest
                if (::write(fd, "N", 1) != 1) {
                    break;
                }
                // After the "N" the client either sends its startup message on the same connection
                // or closes it, which the next ReadAll reports as false.
                continue;
            }
            startupSeen_ = true;
            // The type byte stands outside the length: 8 is four bytes of length and four of the
            // code 3, nine bytes in all.
            const char askCleartext[] = {'R', 0, 0, 0, 8, 0, 0, 0, 3};
            char type = 0;
            char length[4];
            if (::write(fd, askCleartext, sizeof askCleartext) != sizeof askCleartext ||
                !ReadAll(fd, &type, 1) || !ReadAll(fd, length, 4)) {
                break;
            }
            // The length counts itself but not the type byte: a password of 20 letters comes as
            // length 25, a body of 21 bytes with the closing zero.
            std::string body(Int32(length) - 4, '\0');
            if (type == 'p' && ReadAll(fd, body.data(), body.size())) {
                password_ = body.substr(0, body.find('\0'));
            }
            // No answer follows the password, so even the client that sent it fails to connect.
            break;
        }
        ::close(fd);
    }

    int listener_ = -1;
    int port_ = 0;
    std::thread thread_;
    // An optional, so that an empty password sent is told from none sent.
    std::optional<std::string> password_;
    bool startupSeen_ = false;
};

constexpr const char* kPassword = "the clerk's password";

// Turns success or failure into text that the test can search. The client's socket is gone when
// this returns, so the server's thread soon ends.
std::string Connect(const std::string& conninfo) {
    try {
        TPgConnection connection(conninfo, TSecret(std::string(kPassword)));
        return "connected";
    } catch (const EInOutError& error) {
        return error.what();
    }
}

TEST(RogueServer, GetsNoPasswordUnlessTheClerkChoseToGoWithoutTls) {
    const struct {
        const char* name;
        const char* options;
        bool passwordSent;
    } cases[] = {
        {"nominal: the default, a checked certificate", "", false},
        {"nominal: TLS required", " sslmode=require", false},
        {"nominal: TLS checked, as the connect box writes it", " sslmode='verify-full'", false},
        {"the clerk's choice: no TLS", " sslmode=disable", true},
    };
    for (const auto& c : cases) {
        // A server takes one connection, so each case needs its own.
        TRogueServer rogue;
        const std::string outcome = Connect("host=127.0.0.1 port=" + std::to_string(rogue.Port()) +
                                            " dbname=orvel user=ivanova" + c.options);
        // Asked for before StartupSeen, because it waits for the thread.
        const std::optional<std::string> password = rogue.Password();
        EXPECT_EQ(password.has_value(), c.passwordSent) << c.name;
        if (c.passwordSent) {
            EXPECT_EQ(*password, kPassword) << c.name;
        } else {
            EXPECT_FALSE(rogue.StartupSeen()) << c.name;  // not even the user's name
            EXPECT_NE(outcome.find("SSL"), std::string::npos) << c.name << ": " << outcome;
        }
        EXPECT_EQ(outcome.find(kPassword), std::string::npos) << c.name;
    }
}

TEST(RogueServer, IsNeverAskedWhetherItWantsAPassword) {
    TRogueServer rogue;
    // No connection is made, yet the answer is a plain false and not an exception.
    EXPECT_FALSE(TPgConnection::AsksForPassword(
        "host=127.0.0.1 port=" + std::to_string(rogue.Port()) + " dbname=orvel"));
    EXPECT_FALSE(rogue.Password().has_value());
    EXPECT_FALSE(rogue.StartupSeen());
}

// While a password is held, no core dump and no other process of the user can read it.
TEST(Secret, KeepsTheProcessFromBeingDumpedWhileHeld) {
    // The later checks mean something only if the process starts out dumpable.
    ASSERT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    {
        std::string typed = "typed";
        TSecret password(std::move(typed));
        EXPECT_EQ(password.Text(), "typed");
        // The caller's string must be wiped, not just moved from. The length 5 is given because a
        // literal of zero bytes would otherwise count as empty.
        EXPECT_EQ(std::string_view(typed.data(), 5), std::string_view("\0\0\0\0\0", 5));
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);
        {
            // Destroying a copy must not lift the protection while another secret is held.
            const TSecret copy = password;
            EXPECT_EQ(copy.Text(), "typed");
        }
        EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 0);  // the first is still held
    }
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
    // An empty secret has nothing to protect and leaves the process as it was.
    const TSecret none;
    EXPECT_EQ(::prctl(PR_GET_DUMPABLE, 0, 0, 0, 0), 1);
}

}  // namespace
