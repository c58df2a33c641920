/*
 * Accepts, receives and sends on a thread of its own, so a test can make its request from the
 * calling thread. The constructor binds and listens before that thread starts, so url() can be
 * used as soon as the object exists. From then on the two threads share the atomic stop flag and
 * members that no longer change. The destructor raises the flag, joins the thread and only then
 * closes the listener.
 */
#pragma once
// A one-connection HTTP server on 127.0.0.1 for download tests. It answers the first request with a
// fixed reply, or holds the connection open without answering until the client gives up.

#include <atomic>
#include <chrono>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

class TinyHttpServer
{
  public:
    // An empty reply means: never answer.
    explicit TinyHttpServer(std::string reply) : reply(std::move(reply))
    {
        listener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        // Port 0 lets the system choose a free port, which boundPort() then reads back, so tests
        // running side by side do not collide.
        sockaddr_in address = loopback(0);
        ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(listener, 4);
        port = boundPort(listener);
        // Started last, because serve() uses the listener and the reply.
        thread = std::thread([this] { serve(); });
    }

    ~TinyHttpServer()
    {
        // Without the flag the join could last until the time limits in serve() run out.
        stop = true;
        thread.join();
        ::close(listener);
    }

    TinyHttpServer(const TinyHttpServer&) = delete;
    TinyHttpServer& operator=(const TinyHttpServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port) + "/latest.json"; }

    static std::string ok(const std::string& body)
    {
        // The length is taken from the body. With an empty body the reply still has its headers,
        // so ok("") is a complete answer, unlike the empty reply that means silence.
        return "HTTP/1.1 200 OK\r\nContent-Type: application/json\r\nContent-Length: " +
               std::to_string(body.size()) + "\r\nConnection: close\r\n\r\n" + body;
    }

    // A loopback address on which nothing listens: bound once, then released.
    static std::string closedPortUrl()
    {
        int probe = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address = loopback(0);
        ::bind(probe, reinterpret_cast<sockaddr*>(&address), sizeof address);
        int freePort = boundPort(probe);
        ::close(probe);
        return "http://127.0.0.1:" + std::to_string(freePort) + "/";
    }

  private:
    static sockaddr_in loopback(int port)
    {
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_port = htons(static_cast<uint16_t>(port));
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        return address;
    }

    static int boundPort(int socket)
    {
        sockaddr_in address{};
        socklen_t length = sizeof address;
        ::getsockname(socket, reinterpret_cast<sockaddr*>(&address), &length);
        return ntohs(address.sin_port);
    }

    // Waits for `fd` to become readable, checking `stop` in between; bounded by `limit`.
    bool waitReadable(int fd, std::chrono::milliseconds limit)
    {
        auto deadline = std::chrono::steady_clock::now() + limit;
        while (!stop && std::chrono::steady_clock::now() < deadline) {
            pollfd entry{fd, POLLIN, 0};
            // Each poll lasts at most 50 ms, so a raised stop flag is noticed soon. On the
            // listener, readable means that a connection is waiting; on the client, a hang-up
            // counts as well as data.
            if (::poll(&entry, 1, 50) > 0)
                return true;
        }
        return false;
    }

    void serve()
    {
        if (!waitReadable(listener, std::chrono::seconds(20)))
            return;
        int client = ::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0)
            return;
        std::string request;
        char buffer[4096];
        // Reads to the blank line that ends the request headers, searching all the text so far
        // because the mark can be split between two reads. Closing a socket with unread input can
        // reset the connection and lose the answer.
        while (request.find("\r\n\r\n") == std::string::npos &&
               waitReadable(client, std::chrono::seconds(5))) {
            ssize_t got = ::recv(client, buffer, sizeof buffer, 0);
            if (got <= 0)
                break;
            request.append(buffer, static_cast<std::size_t>(got));
        }
        if (reply.empty()) {
            // Hold the line until the client hangs up (its time-out) or the test ends.
            if (waitReadable(client, std::chrono::seconds(20)))
                ::recv(client, buffer, sizeof buffer, 0);
        } else {
            std::size_t sent = 0;
            while (sent < reply.size() && !stop) {
                // send() may take only part of the data, hence the loop. MSG_NOSIGNAL turns a
                // client that has already hung up into an error here, where SIGPIPE would end the
                // test process.
                ssize_t n = ::send(client, reply.data() + sent, reply.size() - sent, MSG_NOSIGNAL);
                if (n <= 0)
                    break;
                sent += static_cast<std::size_t>(n);
            }
        }
        ::close(client);
    }

    std::string reply;
    int listener = -1;
    int port = 0;
    std::atomic<bool> stop{false};
    std::thread thread;
};
