// A small HTTP server for tests, on 127.0.0.1 at a port the system chooses: it answers GETs from
// routes that a test sets (files of a fixtures folder, statuses, redirects, and the faulty answers
// a download must survive), one thread per connection, and records what it was asked. Unknown
// paths get 404. It stops when destroyed: connections that it keeps open (silent, dripping) are
// closed then.
#pragma once

#include <atomic>
#include <condition_variable>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

struct HTTP_ROUTE {
    enum class Kind {
        Body,      // status and body as given
        Redirect,  // status 302 with the Location
        Cut,       // Content-Length of size bytes, body cut after half of them, connection closed
        Silent,    // reads the request, never answers
        Drip,      // status 200, Content-Length of size bytes, one byte every dripMs
        Garbage,   // a line that is not HTTP, then the connection closed
    };
    Kind kind = Kind::Body;
    int status = 200;
    std::string body;
    std::string location;
    size_t size = 0;
    int dripMs = 100;
    std::string contentType = "text/plain";

    static HTTP_ROUTE Text(std::string body, int status = 200);
    static HTTP_ROUTE To(std::string location);
};

struct HTTP_REQUEST_SEEN {
    std::string target;     // the path (with query) as it was asked for
    std::string userAgent;
    std::string cacheControl;
    std::string pragma;
};

class CLocalHttpServer {
public:
    // fixtures: the folder that File() reads from.
    explicit CLocalHttpServer(std::string fixtures = {});
    ~CLocalHttpServer();
    CLocalHttpServer(const CLocalHttpServer&) = delete;
    CLocalHttpServer& operator=(const CLocalHttpServer&) = delete;

    // Listens; false when no socket could be made.
    bool Start();
    void Stop();
    int Port() const { return m_Port; }
    // "http://127.0.0.1:<port>" + path.
    std::string Url(const std::string& path) const;

    void Route(const std::string& path, HTTP_ROUTE route);
    // A fixture file as the body of the path (status 200); false when it cannot be read.
    bool File(const std::string& path, const std::string& fixture);
    // The faulty answers a download must survive: "/404" and "/500" (a short body), "/large" (one
    // byte over 1 MiB), "/exact" (1 MiB), "/cut" (400 bytes announced, 200 sent), "/silent",
    // "/drip" (1000 bytes, one every 20 ms), "/garbage" (not HTTP), "/to-file" and "/to-ftp"
    // (redirects to those schemes), "/to-other-host" (a redirect to 192.0.2.7), and "/r1" to "/r6",
    // each a redirect to the one before, "/r1" to the target.
    void ServeFaults(const std::string& target);
    std::string Fixture(const std::string& name) const;

    std::vector<HTTP_REQUEST_SEEN> Requests() const;
    size_t RequestCount() const;
    // Connections that are open now.
    int OpenConnections() const { return m_Open.load(); }

    // A port of 127.0.0.1 on which nothing listens (a connect is refused).
    static int UnusedPort();

private:
    void AcceptLoop();
    void Serve(int socket);
    // Waits up to ms or until the server stops; true when it stops.
    bool WaitStop(int ms);

    std::string m_Fixtures;
    int m_Listen = -1;
    int m_Port = 0;
    std::atomic<bool> m_Stopping{false};
    std::atomic<int> m_Open{0};
    std::thread m_Acceptor;
    mutable std::mutex m_Lock;
    std::condition_variable m_StopCondition;
    std::map<std::string, HTTP_ROUTE> m_Routes;
    std::vector<HTTP_REQUEST_SEEN> m_Requests;
    std::vector<std::thread> m_Connections;
    std::vector<int> m_Sockets;
};
