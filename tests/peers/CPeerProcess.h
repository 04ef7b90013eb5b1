// The vexa_peer program as a child process of a test, on the JACK server the test started
// (tests/support/JackServer.h): started with its options, driven through its standard input and
// output, ended with the test.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

#include "platform/base/Types.h"
#include "tests/peers/CInstrumentPeer.h"

// What the program reports on "trace": times from the program's start.
struct PeerProgramReport {
    std::vector<PeerTraceEntry> trace;
    size_t checked = 0;
    size_t wrong = 0;
    size_t malformed = 0;
    size_t unsent = 0;
};

class CPeerProcess {
public:
    CPeerProcess() = default;
    CPeerProcess(const CPeerProcess&) = delete;
    CPeerProcess& operator=(const CPeerProcess&) = delete;
    ~CPeerProcess() { Stop(); }

    // Starts the program with these options ("--name", "QL", ...) and waits up to timeoutMs for
    // its ports, starting it again while it ends without them; false, with the reason in Error(),
    // when they do not come.
    bool Start(const std::vector<std::string>& options, DWORD timeoutMs = 10000);
    // "quit", then up to 5 s for the end, then SIGKILL.
    void Stop();

    // The program's ports: VEXA's output opens InPort, its input OutPort.
    const std::string& InPort() const { return m_InPort; }
    const std::string& OutPort() const { return m_OutPort; }
    const std::string& Error() const { return m_Error; }

    // A command line; the answer's lines, up to "ok", "error ..." or "end". Empty after timeoutMs.
    std::vector<std::string> Command(const std::string& line, DWORD timeoutMs = 5000);
    // The peer sends the bytes to VEXA.
    bool Send(const std::vector<BYTE>& bytes);
    bool Report(PeerProgramReport* report);

private:
    // One start; ended: the program ended without its ports (rather than not answering).
    bool StartOnce(const std::vector<std::string>& options, DWORD timeoutMs, bool* ended);
    bool ReadLine(std::string* line, DWORD timeoutMs);

    pid_t m_Pid = 0;
    int m_ToChild = -1;
    int m_FromChild = -1;
    std::string m_Buffer;
    std::string m_InPort;
    std::string m_OutPort;
    std::string m_Error;
};
