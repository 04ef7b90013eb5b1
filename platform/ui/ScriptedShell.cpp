/*
 * Installs recording handlers for desktop opens and beeps on construction, keeps the previous ones
 * and puts them back on destruction.
 */
#include "platform/ui/ScriptedShell.h"

ScriptedShell::ScriptedShell(int openResult) : m_Result(openResult)
{
    m_PreviousOpen = SetShellOpenHandler([this](const char* target) {
        m_Opened.emplace_back(target);
        return m_Result;
    });
    m_PreviousBeep = SetBeepHandler([this](UINT) { ++m_Beeps; });
}

ScriptedShell::~ScriptedShell()
{
    SetShellOpenHandler(std::move(m_PreviousOpen));
    SetBeepHandler(std::move(m_PreviousBeep));
}
