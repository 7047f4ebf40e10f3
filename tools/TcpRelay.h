#pragma once

#include <atomic>
#include <mutex>
#include <string>
#include <thread>

// A relay of the test's own between a client on 127.0.0.1 and a server's Unix socket, which
// can fail the way networks fail: it stops forwarding anything (a black hole: the client's
// bytes are taken and never answered, new connections are taken and never served), it lets
// the next statement that holds a given text (a COMMIT) reach the server and drops the
// server's reply to it, closing the client's connection (an acknowledgement lost on the
// way), it closes every new connection at once (a server that cannot be reached again), or it
// cuts every connection it relays.
class TTcpRelay {
public:
    explicit TTcpRelay(std::string serverSocket);
    ~TTcpRelay();
    TTcpRelay(const TTcpRelay&) = delete;
    TTcpRelay& operator=(const TTcpRelay&) = delete;

    int Port() const { return port_; }
    void BlackHole(bool on) { blackHole_.store(on); }
    void DropReplyTo(std::string statementText);
    void Refuse(bool on) { refuse_.store(on); }
    // Closes every connection it relays now, as a network that breaks does.
    void CutAll() { cut_.store(true); }
    // How many replies were dropped so far.
    int DroppedReplies() const { return dropped_.load(); }

private:
    void Serve();

    std::string serverSocket_;
    int listener_ = -1;
    int port_ = 0;
    int wake_[2] = {-1, -1};
    std::atomic<bool> blackHole_{false};
    std::mutex dropLock_;
    std::string dropReplyTo_;  // none when empty
    std::atomic<bool> refuse_{false};
    std::atomic<bool> cut_{false};
    std::atomic<int> dropped_{0};
    std::thread thread_;
};
