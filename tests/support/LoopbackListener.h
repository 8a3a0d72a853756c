// A listening TCP socket on the loopback (127.0.0.1, on a port the system
// chooses), for tests that must see whether something connects to it. It
// never blocks: AcceptOne takes a connection that is waiting, if any, and
// closes it at once. BSD sockets on Linux, Winsock on Windows (the program
// links ws2_32).
#pragma once

#include <QtGlobal>

#include <gtest/gtest.h>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <winsock2.h>
#else
#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>
#endif

namespace puente::test {

class LoopbackListener {
public:
    LoopbackListener() {
#ifdef _WIN32
        WSADATA data;
        started_ = WSAStartup(MAKEWORD(2, 2), &data) == 0;
        socket_ = socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
        u_long nonBlocking = 1;
        if (socket_ != kNone && ioctlsocket(socket_, FIONBIO, &nonBlocking) != 0) Close();
        int length = sizeof address_;
#else
        socket_ = socket(AF_INET, SOCK_STREAM | SOCK_NONBLOCK, 0);
        socklen_t length = sizeof address_;
#endif
        address_.sin_family = AF_INET;
        address_.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        const bool listening = socket_ != kNone &&
                               bind(socket_, reinterpret_cast<sockaddr*>(&address_), sizeof address_) == 0 &&
                               listen(socket_, 4) == 0 &&
                               getsockname(socket_, reinterpret_cast<sockaddr*>(&address_), &length) == 0;
        if (!listening) ADD_FAILURE() << "cannot listen on the loopback";
    }
    ~LoopbackListener() {
        Close();
#ifdef _WIN32
        if (started_) WSACleanup();
#endif
    }
    LoopbackListener(const LoopbackListener&) = delete;
    LoopbackListener& operator=(const LoopbackListener&) = delete;

    quint16 port() const { return ntohs(address_.sin_port); }

    // Whether a connection was waiting (it is closed at once).
    bool AcceptOne() {
        if (socket_ == kNone) return false;
        const Socket client = accept(socket_, nullptr, nullptr);
        if (client == kNone) return false;
        CloseSocket(client);
        return true;
    }

private:
#ifdef _WIN32
    using Socket = SOCKET;
    static constexpr Socket kNone = INVALID_SOCKET;
    static void CloseSocket(Socket s) { closesocket(s); }
    bool started_ = false;
#else
    using Socket = int;
    static constexpr Socket kNone = -1;
    static void CloseSocket(Socket s) { close(s); }
#endif
    void Close() {
        if (socket_ != kNone) CloseSocket(socket_);
        socket_ = kNone;
    }

    Socket socket_ = kNone;
    sockaddr_in address_{};
};

}  // namespace puente::test
