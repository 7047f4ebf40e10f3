/*
 * Relays bytes between loopback TCP clients and a Unix socket on one background thread, and breaks
 * the traffic on request. The constructor opens the listener and starts the thread, which polls
 * the wake pipe, the listener and both ends of each pair. Other threads steer it through atomic
 * flags and a mutex-guarded text, which the loop looks at as it goes round. The pairs themselves
 * belong to the loop alone, so they need no lock. The destructor ends the loop through the pipe
 * and waits for it.
 */
#include "tools/TcpRelay.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cstring>
#include <stdexcept>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// A negative server means the client was accepted but has no server connection; a negative client
// marks a closed pair that waits to be erased.
struct TPair {
    int client = -1;
    int server = -1;
    bool replyDropped = false;  // the statement whose reply is to be dropped went to the server
};

int ConnectTo(const std::string& path) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The zeroed address and the bound of one byte less than the field keep the path terminated; a
    // longer path is cut.
    std::strncpy(address.sun_path, path.c_str(), sizeof address.sun_path - 1);
    if (::connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        ::close(fd);
        return -1;
    }
    return fd;
}

// Resetting both descriptors matters: the numbers can be reused by the system, and the loop
// recognises a closed pair by them.
void Close(TPair& pair) {
    ::close(pair.client);
    if (pair.server >= 0) {
        ::close(pair.server);
    }
    pair.client = pair.server = -1;
}

}  // namespace

TTcpRelay::TTcpRelay(std::string serverSocket) : serverSocket_(std::move(serverSocket)) {
    listener_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // The port stays zero, so the system picks a free one, and getsockname reads it back into the
    // same structure.
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    if (::bind(listener_, reinterpret_cast<const sockaddr*>(&address), size) != 0 ||
        ::listen(listener_, 16) != 0 ||
        ::getsockname(listener_, reinterpret_cast<sockaddr*>(&address), &size) != 0 ||
        ::pipe2(wake_, O_CLOEXEC) != 0) {
        throw std::runtime_error("the relay cannot listen");
    }
    port_ = ntohs(address.sin_port);
    // Started last, because Serve uses the listener and the pipe at once.
    thread_ = std::thread([this] { Serve(); });
}

TTcpRelay::~TTcpRelay() {
    ::close(wake_[1]);
    // Closing the writing end has made poll report a hangup on the reading end; the descriptors
    // Serve polls may be closed only after it has returned.
    thread_.join();
    ::close(wake_[0]);
    ::close(listener_);
}

void TTcpRelay::DropReplyTo(std::string statementText) {
    const std::lock_guard<std::mutex> guard(dropLock_);
    dropReplyTo_ = std::move(statementText);
}

void TTcpRelay::Serve() {
    std::vector<TPair> pairs;
    char buffer[1 << 16];
    for (;;) {
        const bool hole = blackHole_.load();
        std::vector<pollfd> watched{{wake_[0], POLLIN, 0}, {listener_, POLLIN, 0}};
        if (!hole) {
            for (const TPair& pair : pairs) {
                watched.push_back({pair.client, POLLIN, 0});
                watched.push_back({pair.server, POLLIN, 0});
            }
        }
        ::poll(watched.data(), watched.size(), 50);
        if (watched[0].revents != 0) {
            break;  // the relay's end
        }
        // The poll's 50 ms limit lets a cut be noticed without traffic. The exchange uses up the
        // request, and the round ends here because the polled descriptors are now closed.
        if (cut_.exchange(false)) {
            for (TPair& pair : pairs) {
                Close(pair);
            }
            pairs.clear();
            continue;
        }
        if (watched[1].revents & POLLIN) {
            const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
            if (refuse_.load()) {
                ::close(client);
            } else {
                // In a black hole a new connection is taken and never served.
                pairs.push_back({client, hole ? -1 : ConnectTo(serverSocket_), false});
            }
        }
        // Bytes that came while the hole was being made stay unread: a change that is one
        // statement must not slip through between the poll and the read.
        for (std::size_t i = 2; i < watched.size() && !blackHole_.load(); i += 2) {
            // Slots 0 and 1 are the pipe and the listener, so i = 4 gives pair 1, with its client
            // in slot 4 and its server in slot 5. A pair accepted this round sits at the end and
            // has no slots yet.
            TPair& pair = pairs[(i - 2) / 2];
            for (const bool fromClient : {true, false}) {
                const pollfd& from = watched[fromClient ? i : i + 1];
                // The client's pass may have just closed the pair, which leaves the server's
                // polled descriptor stale.
                if (from.revents == 0 || pair.client < 0) {
                    continue;
                }
                const ssize_t got = ::read(from.fd, buffer, sizeof buffer);
                if (got <= 0 || pair.server < 0) {
                    Close(pair);
                    continue;
                }
                const std::string_view bytes(buffer, static_cast<std::size_t>(got));
                if (fromClient) {
                    const std::lock_guard<std::mutex> guard(dropLock_);
                    if (!dropReplyTo_.empty() &&
                        bytes.find(dropReplyTo_) != std::string_view::npos) {
                        pair.replyDropped = true;
                        // Cleared so that one request affects one statement only.
                        dropReplyTo_.clear();
                    }
                }
                if (!fromClient && pair.replyDropped) {
                    // The server has answered: the answer never arrives.
                    ++dropped_;
                    Close(pair);
                    continue;
                }
                if (::write(fromClient ? pair.server : pair.client, buffer,
                            static_cast<std::size_t>(got)) != got) {
                    Close(pair);
                }
            }
        }
        // Erased only after the pass, since the slots are matched to pairs by position.
        std::erase_if(pairs, [](const TPair& pair) { return pair.client < 0; });
    }
    for (TPair& pair : pairs) {
        if (pair.client >= 0) {
            Close(pair);
        }
    }
}
