/*
 * Answers HTTP requests on a loopback socket from a table of routes. The accept thread gives each
 * connection a thread of its own, which reads one request head, records it, looks up the exact
 * target and sends what the route's kind calls for. One mutex guards the routes, the recorded
 * requests, the sockets and the threads, while network reads and sends run outside it, so a slow
 * answer holds up no other. Waits come in short slices or on a condition so that stopping ends
 * them soon. The stop flag is never cleared: an object serves for one run.
 */
#include "tests/support/LocalHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <strings.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <chrono>
#include <fstream>
#include <sstream>

namespace {

const char* StatusText(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 302:
        return "Found";
    case 404:
        return "Not Found";
    case 500:
        return "Internal Server Error";
    default:
        return "Status";
    }
}

// One send may take only part of the data, hence the loop. MSG_NOSIGNAL turns a client that has
// gone into a false return; without it SIGPIPE would end the test program.
bool SendAll(int socket, const char* data, size_t size)
{
    while (size > 0) {
        ssize_t sent = ::send(socket, data, size, MSG_NOSIGNAL);
        if (sent <= 0)
            return false;
        data += sent;
        size -= static_cast<size_t>(sent);
    }
    return true;
}

bool SendText(int socket, const std::string& text)
{
    return SendAll(socket, text.data(), text.size());
}

// The length is only announced, not checked against a body, which lets a route promise more than
// it sends. extra holds whole header lines, each with its own line end, because the empty line
// that closes the head follows directly.
std::string Header(int status, const std::string& type, size_t length, const std::string& extra = {})
{
    std::ostringstream out;
    out << "HTTP/1.1 " << status << ' ' << StatusText(status) << "\r\nContent-Type: " << type
        << "\r\nContent-Length: " << length << "\r\nConnection: close\r\n"
        << extra << "\r\n";
    return out.str();
}

// The value of a header line "Name: value" of the request head, case of the name ignored.
std::string HeaderValue(const std::string& head, const char* name)
{
    std::istringstream lines(head);
    std::string line;
    const size_t length = std::strlen(name);
    while (std::getline(lines, line)) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        // The size test comes first so that line[length] exists; the colon keeps a longer header
        // name that merely begins with this one from matching.
        if (line.size() > length && strncasecmp(line.c_str(), name, length) == 0 && line[length] == ':') {
            // A header with no value gives npos, which substr would answer with an exception, so
            // it becomes an empty string.
            size_t start = line.find_first_not_of(' ', length + 1);
            return start == std::string::npos ? std::string() : line.substr(start);
        }
    }
    return {};
}

} // namespace

HTTP_ROUTE HTTP_ROUTE::Text(std::string body, int status)
{
    HTTP_ROUTE route;
    route.body = std::move(body);
    route.status = status;
    return route;
}

HTTP_ROUTE HTTP_ROUTE::To(std::string location)
{
    HTTP_ROUTE route;
    route.kind = Kind::Redirect;
    route.status = 302;
    route.location = std::move(location);
    return route;
}

CLocalHttpServer::CLocalHttpServer(std::string fixtures) : m_Fixtures(std::move(fixtures))
{
}

CLocalHttpServer::~CLocalHttpServer()
{
    Stop();
}

bool CLocalHttpServer::Start()
{
    m_Listen = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (m_Listen < 0)
        return false;
    int on = 1;
    ::setsockopt(m_Listen, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    // Port 0 lets the system pick a free one; getsockname below reads back which it was.
    address.sin_port = 0;
    socklen_t size = sizeof address;
    if (::bind(m_Listen, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(m_Listen, 16) != 0 ||
        ::getsockname(m_Listen, reinterpret_cast<sockaddr*>(&address), &size) != 0) {
        ::close(m_Listen);
        m_Listen = -1;
        return false;
    }
    m_Port = ntohs(address.sin_port);
    // Started last, since the thread reads m_Listen.
    m_Acceptor = std::thread([this] { AcceptLoop(); });
    return true;
}

void CLocalHttpServer::Stop()
{
    // Only the first call does the work, so the destructor may follow an explicit Stop.
    if (m_Stopping.exchange(true))
        return;
    {
        // WaitStop holds this lock from testing the flag until it sleeps, so the notification
        // cannot fall between the two and be missed.
        std::lock_guard<std::mutex> lock(m_Lock);
        m_StopCondition.notify_all();
    }
    // The acceptor ends first: after that no connection is added to the lists below, and nothing
    // polls the listening socket when it is closed.
    if (m_Acceptor.joinable())
        m_Acceptor.join();
    if (m_Listen >= 0)
        ::close(m_Listen);
    m_Listen = -1;
    std::vector<std::thread> connections;
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Wakes threads that are blocked on their socket; closing it stays with Serve.
        for (int socket : m_Sockets)
            ::shutdown(socket, SHUT_RDWR);
        // Taken out of the member so that the joins run without the lock, which each Serve needs
        // to finish.
        connections.swap(m_Connections);
    }
    for (std::thread& connection : connections)
        connection.join();
}

std::string CLocalHttpServer::Url(const std::string& path) const
{
    return "http://127.0.0.1:" + std::to_string(m_Port) + path;
}

void CLocalHttpServer::Route(const std::string& path, HTTP_ROUTE route)
{
    std::lock_guard<std::mutex> lock(m_Lock);
    m_Routes[path] = std::move(route);
}

std::string CLocalHttpServer::Fixture(const std::string& name) const
{
    std::ifstream in(m_Fixtures + "/" + name, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool CLocalHttpServer::File(const std::string& path, const std::string& fixture)
{
    // Opened here only to tell a missing file from an empty one: Fixture returns an empty string
    // for both.
    std::ifstream in(m_Fixtures + "/" + fixture, std::ios::binary);
    if (!in)
        return false;
    Route(path, HTTP_ROUTE::Text(Fixture(fixture)));
    return true;
}

void CLocalHttpServer::ServeFaults(const std::string& target)
{
    Route("/404", HTTP_ROUTE::Text("gone", 404));
    Route("/500", HTTP_ROUTE::Text("broken", 500));
    Route("/large", HTTP_ROUTE::Text(std::string((1u << 20) + 1, 'x')));
    Route("/exact", HTTP_ROUTE::Text(std::string(1u << 20, 'x')));
    HTTP_ROUTE cut;
    cut.kind = HTTP_ROUTE::Kind::Cut;
    cut.size = 400;
    Route("/cut", cut);
    HTTP_ROUTE silent;
    silent.kind = HTTP_ROUTE::Kind::Silent;
    Route("/silent", silent);
    HTTP_ROUTE drip;
    drip.kind = HTTP_ROUTE::Kind::Drip;
    drip.size = 1000;
    drip.dripMs = 20;
    Route("/drip", drip);
    HTTP_ROUTE garbage;
    garbage.kind = HTTP_ROUTE::Kind::Garbage;
    Route("/garbage", garbage);
    Route("/to-file", HTTP_ROUTE::To("file:///etc/passwd"));
    Route("/to-ftp", HTTP_ROUTE::To("ftp://127.0.0.1/news.txt"));
    Route("/to-other-host", HTTP_ROUTE::To("http://192.0.2.7/news.txt"));
    // "/rN" takes N redirects to reach the target: "/r3" goes by "/r2" and "/r1".
    for (int i = 1; i <= 6; ++i)
        Route("/r" + std::to_string(i), HTTP_ROUTE::To(i == 1 ? target : "/r" + std::to_string(i - 1)));
}

std::vector<HTTP_REQUEST_SEEN> CLocalHttpServer::Requests() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests;
}

size_t CLocalHttpServer::RequestCount() const
{
    std::lock_guard<std::mutex> lock(m_Lock);
    return m_Requests.size();
}

// Binds without listening, reads the number the system gave and closes the socket again; 9 is
// returned when that fails. Nothing holds the port afterwards.
int CLocalHttpServer::UnusedPort()
{
    int s = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0)
        return 9;
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    int port = 9;
    if (::bind(s, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0 &&
        ::getsockname(s, reinterpret_cast<sockaddr*>(&address), &size) == 0)
        port = ntohs(address.sin_port);
    ::close(s);  // nothing listens there now
    return port;
}

bool CLocalHttpServer::WaitStop(int ms)
{
    std::unique_lock<std::mutex> lock(m_Lock);
    // The predicate makes a stop that came before the wait count too, and its value is the result:
    // false once the full time has passed.
    return m_StopCondition.wait_for(lock, std::chrono::milliseconds(ms), [this] { return m_Stopping.load(); });
}

void CLocalHttpServer::AcceptLoop()
{
    while (!m_Stopping.load()) {
        pollfd waiting{m_Listen, POLLIN, 0};
        // accept alone would block until a client came; the 50 ms limit brings the loop back to
        // the stop flag.
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        int socket = ::accept4(m_Listen, nullptr, nullptr, SOCK_CLOEXEC);
        if (socket < 0)
            continue;
        std::lock_guard<std::mutex> lock(m_Lock);
        if (m_Stopping.load()) {
            ::close(socket);
            break;
        }
        m_Sockets.push_back(socket);
        // Counted before the thread exists, so that its decrement cannot come first. Finished
        // threads stay in m_Connections until Stop joins them.
        ++m_Open;
        m_Connections.emplace_back([this, socket] { Serve(socket); });
    }
}

void CLocalHttpServer::Serve(int socket)
{
    // The request head, up to the empty line.
    std::string head;
    char buffer[4096];
    // The size is tested before each read, so a head can grow to 65535 + 4096 = 69631 bytes at
    // most.
    while (head.find("\r\n\r\n") == std::string::npos && head.size() < 65536 && !m_Stopping.load()) {
        pollfd waiting{socket, POLLIN, 0};
        if (::poll(&waiting, 1, 50) <= 0)
            continue;
        ssize_t got = ::recv(socket, buffer, sizeof buffer, 0);
        if (got <= 0)
            break;
        head.append(buffer, static_cast<size_t>(got));
    }
    HTTP_REQUEST_SEEN seen;
    std::istringstream first(head.substr(0, head.find("\r\n")));
    std::string method;
    // "GET /drip HTTP/1.1" gives the target "/drip"; the method is not looked at. A client that
    // leaves without sending anything has an empty target and is neither recorded nor answered.
    first >> method >> seen.target;
    seen.userAgent = HeaderValue(head, "User-Agent");
    seen.cacheControl = HeaderValue(head, "Cache-Control");
    seen.pragma = HeaderValue(head, "Pragma");
    HTTP_ROUTE route = HTTP_ROUTE::Text("not found", 404);
    {
        std::lock_guard<std::mutex> lock(m_Lock);
        // Recorded before the answer goes out, so a client that has its answer finds its request
        // in Requests().
        if (!seen.target.empty())
            m_Requests.push_back(seen);
        auto it = m_Routes.find(seen.target);
        if (it != m_Routes.end())
            route = it->second;
    }
    if (!seen.target.empty()) {
        switch (route.kind) {
        case HTTP_ROUTE::Kind::Body:
            SendText(socket, Header(route.status, route.contentType, route.body.size()) + route.body);
            break;
        case HTTP_ROUTE::Kind::Redirect:
            SendText(socket, Header(route.status, route.contentType, 0, "Location: " + route.location + "\r\n"));
            break;
        case HTTP_ROUTE::Kind::Cut: {
            std::string part(route.size / 2, 'x');
            SendText(socket, Header(200, route.contentType, route.size) + part);
            break;
        }
        case HTTP_ROUTE::Kind::Silent:
            // Until the client goes or the server stops.
            while (!m_Stopping.load()) {
                pollfd waiting{socket, POLLIN, 0};
                // Further bytes from the client are read and dropped; 0 or less from recv means
                // that it has gone.
                if (::poll(&waiting, 1, 50) > 0 && ::recv(socket, buffer, sizeof buffer, 0) <= 0)
                    break;
            }
            break;
        case HTTP_ROUTE::Kind::Drip:
            if (SendText(socket, Header(200, route.contentType, route.size)))
                for (size_t i = 0; i < route.size && !WaitStop(route.dripMs); ++i)
                    if (!SendText(socket, "x"))
                        break;
            break;
        case HTTP_ROUTE::Kind::Garbage:
            SendText(socket, "HELLO, THIS IS NOT HTTP AT ALL\r\n");
            break;
        }
    }
    std::lock_guard<std::mutex> lock(m_Lock);
    // Off the list before it is closed, under one lock, so that Stop never shuts down a number the
    // system has given to another socket.
    m_Sockets.erase(std::remove(m_Sockets.begin(), m_Sockets.end(), socket), m_Sockets.end());
    ::close(socket);
    --m_Open;
}
