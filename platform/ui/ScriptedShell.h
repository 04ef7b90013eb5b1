// For tests: records what windows ask the desktop to open and each beep, and answers opens with a
// chosen result, while it lives.
#pragma once

#include <string>
#include <vector>

#include "platform/ui/Shell.h"

class ScriptedShell {
public:
    explicit ScriptedShell(int openResult = 42);
    ~ScriptedShell();
    ScriptedShell(const ScriptedShell&) = delete;
    ScriptedShell& operator=(const ScriptedShell&) = delete;

    void SetOpenResult(int result) { m_Result = result; }
    const std::vector<std::string>& Opened() const { return m_Opened; }
    int Beeps() const { return m_Beeps; }

private:
    int m_Result;
    std::vector<std::string> m_Opened;
    int m_Beeps = 0;
    ShellOpenHandler m_PreviousOpen;
    BeepHandler m_PreviousBeep;
};
