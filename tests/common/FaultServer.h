#pragma once

#include <QByteArray>
#include <QList>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <mutex>
#include <thread>

namespace zanthe::test {

// A loopback HTTP server that misbehaves on purpose, on raw sockets and its
// own thread (a well-behaved library cannot be made to cut a body, break its
// framing or go silent). Every connection gets the same script: the request
// head is read and logged, `head` and `body` are sent exactly as given, and
// `end` says what happens next.
class FaultServer final {
public:
    enum class End {
        Close,     // close the connection normally (FIN)
        Reset,     // drop it with a reset (RST)
        Hold,      // keep it open and send nothing more
        Endless,   // keep sending body bytes at full speed until the client goes
        KeepAlive, // keep the connection and answer its next request the same way
        Trickle,   // send one body byte every 100 ms until the client goes
    };
    struct Script {
        QByteArray head;
        QByteArray body;
        End end = End::Close;
    };

    // `host` is a loopback address: 127.0.0.2 makes a second host.
    explicit FaultServer(Script script, const QByteArray& host = "127.0.0.1")
        : m_script(std::move(script))
        , m_host(host)
    {
        m_listener = ::socket(AF_INET, SOCK_STREAM, 0);
        const int yes = 1;
        ::setsockopt(m_listener, SOL_SOCKET, SO_REUSEADDR, &yes, sizeof yes);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        ::inet_pton(AF_INET, m_host.constData(), &address.sin_addr);
        address.sin_port = 0;
        ::bind(m_listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
        ::listen(m_listener, 8);
        socklen_t size = sizeof address;
        ::getsockname(m_listener, reinterpret_cast<sockaddr*>(&address), &size);
        m_port = ntohs(address.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~FaultServer()
    {
        m_stopping = true;
        const int client = m_client.load();
        if (client >= 0)
            ::shutdown(client, SHUT_RDWR); // wakes a blocked send()
        m_thread.join();
        ::close(m_listener);
    }
    FaultServer(const FaultServer&) = delete;
    FaultServer& operator=(const FaultServer&) = delete;

    QByteArray base() const { return "http://" + m_host + ':' + QByteArray::number(m_port); }

    // The request heads received so far, as they came.
    QList<QByteArray> requests() const
    {
        std::lock_guard lock(m_mutex);
        return m_requests;
    }
    // Connections accepted so far.
    int connections() const { return m_connections; }
    // Body bytes sent so far over all connections (head not counted).
    qint64 bodyBytesSent() const { return m_bodySent; }

private:
    bool waitReadable(int fd)
    {
        while (!m_stopping) {
            pollfd p{fd, POLLIN, 0};
            if (::poll(&p, 1, 20) > 0)
                return true;
        }
        return false;
    }
    bool sendAll(int fd, const char* data, qsizetype size, bool body)
    {
        while (size > 0 && !m_stopping) {
            const ssize_t n = ::send(fd, data, size, MSG_NOSIGNAL);
            if (n <= 0)
                return false;
            data += n;
            size -= n;
            if (body)
                m_bodySent += n;
        }
        return size == 0;
    }
    void serve()
    {
        while (waitReadable(m_listener)) {
            const int fd = ::accept(m_listener, nullptr, nullptr);
            if (fd < 0)
                continue;
            m_client = fd;
            ++m_connections;
            while (answer(fd)) {
            }
            m_client = -1;
            ::close(fd);
        }
    }
    // True when the connection stays for another request.
    bool answer(int fd)
    {
        QByteArray head;
        char buffer[4096];
        while (!head.contains("\r\n\r\n")) {
            if (!waitReadable(fd))
                return false;
            const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0)
                return false;
            head.append(buffer, n);
        }
        {
            std::lock_guard lock(m_mutex);
            m_requests << head.left(head.indexOf("\r\n\r\n") + 4);
        }
        if (!sendAll(fd, m_script.head.constData(), m_script.head.size(), false) ||
            !sendAll(fd, m_script.body.constData(), m_script.body.size(), true))
            return false;
        switch (m_script.end) {
        case End::KeepAlive:
            return true;
        case End::Close:
            return false;
        case End::Reset: {
            const linger hard{1, 0};
            ::setsockopt(fd, SOL_SOCKET, SO_LINGER, &hard, sizeof hard);
            return false;
        }
        case End::Hold:
            // Until the client closes its end or the test ends.
            while (waitReadable(fd) && ::recv(fd, buffer, sizeof buffer, 0) > 0) {
            }
            return false;
        case End::Endless: {
            const QByteArray block(64 * 1024, 'x');
            while (sendAll(fd, block.constData(), block.size(), true)) {
            }
            return false;
        }
        case End::Trickle:
            while (sendAll(fd, "x", 1, true)) {
                pollfd p{fd, POLLIN, 0};
                if (::poll(&p, 1, 100) > 0 && ::recv(fd, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
            return false;
        }
        return false;
    }

    const Script m_script;
    const QByteArray m_host;
    int m_listener = -1;
    int m_port = 0;
    std::thread m_thread;
    std::atomic<bool> m_stopping{false};
    std::atomic<int> m_client{-1};
    std::atomic<int> m_connections{0};
    std::atomic<qint64> m_bodySent{0};
    mutable std::mutex m_mutex;
    QList<QByteArray> m_requests;
};

} // namespace zanthe::test
