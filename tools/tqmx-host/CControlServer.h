// The server side of the control sockets (ControlProtocol.h): each link "\\.\Tqmx400N" of the
// driver is the socket "Tqmx400N" in the host's private folder (mode 0700, sockets 0600, only
// peers of the same user). A connection opens the control device (refused outside the device
// states 1 to 3: the open answer carries the status and the connection ends); its requests are
// served one at a time, as device I/O controls of that open; disconnecting closes the device, which
// gives back what the connection opened. The bytes that IOCTL_OUT_BYTES points at come attached to
// its request; the event of IOCTL_IN_OPEN is one of the connection's own.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "tools/tqmx-host/ControlProtocol.h"

struct ControlRequest;

class CControlServer {
public:
    static constexpr int kLinks = 4;
    static constexpr size_t kMaxConnections = 32;
    // A connection stalled inside a request (part of it came, or its answer is not read) is ended
    // after kStallBound ms without progress. While every place is taken, a new connection ends the
    // connections idle (between requests) for kIdleBound ms, the longest idle first.
    static constexpr int kStallBound = 10000;
    static constexpr int kIdleBound = 60000;

    // folder: where the sockets go (empty: tqmxctl::ControlSocketFolder()); the bounds in ms.
    explicit CControlServer(std::string folder = std::string(), int stallBound = kStallBound,
                            int idleBound = kIdleBound);
    ~CControlServer();
    CControlServer(const CControlServer&) = delete;
    CControlServer& operator=(const CControlServer&) = delete;

    // Makes the folder and the sockets and starts serving; false (logged) when no socket could be
    // made. A socket of another host that still answers is left alone.
    bool Start();
    // Ends every connection (closing what it opened) and removes the sockets.
    void Stop();
    const std::string& Folder() const { return m_Folder; }

    // Requests served, by link number (1 to 4) and code; connections open now.
    unsigned Served(int number, uint32_t code) const;
    size_t Connections() const { return m_Connections.load(); }

private:
    struct Connection;
    void Run();
    void Accept(int number, int listener);
    // Serves what arrived on the connection; false when it is to be closed.
    bool Receive(Connection& connection);
    bool Process(Connection& connection);
    bool Flush(Connection& connection);
    void Close(Connection& connection);
    std::vector<uint8_t> Execute(Connection& connection, const ControlRequest& request);
    // Ends the stalled connections; the ms until the next one would stall (-1: none can).
    int EndStalled();
    // Makes room for one more connection by ending idle ones; false when none is idle long enough.
    bool EndIdle();
    // A line of one kind (the key) for the log: the first of a minute goes out, the others of that
    // minute are counted and told as one line with the next one after it (or at the stop).
    void LogOften(const std::string& key, const std::string& text);
    void FlushOften();

    std::string m_Folder;
    const int m_StallBound;
    const int m_IdleBound;
    struct Often {
        std::chrono::steady_clock::time_point since;
        unsigned more = 0;
        std::string text;  // the line told
    };
    std::map<std::string, Often> m_Often;  // the server thread's
    int m_Listeners[kLinks] = {-1, -1, -1, -1};
    std::string m_Paths[kLinks];
    int m_Wake = -1;
    std::thread m_Thread;
    std::vector<std::unique_ptr<Connection>> m_Open;  // the server thread's
    std::atomic<size_t> m_Connections{0};
    mutable std::mutex m_CountLock;
    std::map<std::pair<int, uint32_t>, unsigned> m_Served;
};
