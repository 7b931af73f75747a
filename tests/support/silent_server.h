// A server on the loopback that takes connections and never answers: the kernel completes the handshake
// and nobody reads, as a catalogue server that froze before its first reply.
#pragma once

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace support {

class SilentServer {
public:
    SilentServer() {
        listener = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t len = sizeof addr;
        if (listener >= 0 && ::bind(listener, reinterpret_cast<sockaddr *>(&addr), len) == 0 &&
            ::listen(listener, 4) == 0 &&
            ::getsockname(listener, reinterpret_cast<sockaddr *>(&addr), &len) == 0)
            port = ntohs(addr.sin_port);
    }
    ~SilentServer() {
        if (listener >= 0)
            ::close(listener);
    }
    SilentServer(const SilentServer &) = delete;
    SilentServer &operator=(const SilentServer &) = delete;

    // 0 when it could not listen.
    int Port() const { return port; }

private:
    int listener = -1;
    int port = 0;
};

} // namespace support
