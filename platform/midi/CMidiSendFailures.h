// The log of an output's failed sends: the first failure of a run for one reason is logged with
// the length of the message, the rest of the run as a count when the run ends (a send that went
// out, another reason, or the end of the output).
#pragma once

#include <cstddef>
#include <string>

class CMidiSendFailures {
public:
    // name: the port as the log lines call it.
    explicit CMidiSendFailures(std::string name) : m_Name(std::move(name)) {}
    ~CMidiSendFailures() { Recovered(); }
    CMidiSendFailures(const CMidiSendFailures&) = delete;
    CMidiSendFailures& operator=(const CMidiSendFailures&) = delete;

    void Failed(size_t length, const std::string& reason);
    // A send went out: a run of failures ends.
    void Recovered();

private:
    const std::string m_Name;
    std::string m_Reason;  // of the failures in a row
    int m_Repeated = 0;    // failures for it after the first
};
