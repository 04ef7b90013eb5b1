/*
 * Turns the command line into one of three outcomes. ParseCommandLine feeds each parameter through
 * ParseParam into the argument slots, and only a line that WantsSettingsDialog accepts gets as far
 * as the single-instance claim. A start that finds another one running ends there; the other claim
 * results lead to the modal dialog.
 */
#include "drvsettings/DrvPropStartup.h"

#include "drvsettings/CDrvPropDlg.h"
#include "drvsettings/CSingleInstance.h"

void CCmdArg::ParseParam(const char* param, bool flag, bool /*last*/)
{
    // Switches are the framework's; the program knows none.
    if (flag || !param)
        return;
    if (m_strFileName.empty())
        m_strFileName = param;
    else
        AddArg(param);
}

// An empty text leaves its slot empty, so the next call fills the same one.
void CCmdArg::AddArg(const std::string& text)
{
    for (std::string& arg : m_strArgs) {
        if (arg.empty()) {
            arg = text;
            return;
        }
    }
}

std::string CCmdArg::GetArg(int index) const
{
    if (index == 0)
        return m_strFileName;
    if (index >= 1 && index <= 9)
        return m_strArgs[index - 1];
    return std::string();
}

int CCmdArg::CountArgs() const
{
    int count = 0;
    while (count < 10 && !GetArg(count).empty())
        ++count;
    return count;
}

void ParseCommandLine(CCmdArg* args, const std::vector<std::string>& params)
{
    for (size_t i = 0; i < params.size(); ++i) {
        const std::string& param = params[i];
        // A leading '-' makes a switch even before a digit, so "DrvConfig -1" leaves one argument
        // and opens no dialog.
        bool flag = !param.empty() && (param[0] == '/' || param[0] == '-');
        args->ParseParam(flag ? param.c_str() + 1 : param.c_str(), flag, i + 1 == params.size());
    }
}

bool WantsSettingsDialog(const CCmdArg& args)
{
    return args.CountArgs() == 2 && args.GetArg(0) == "DrvConfig";
}

AppletStart RunDriverSettings(const std::vector<std::string>& params, const std::string& programPath,
                              CDriverControl* control)
{
    CCmdArg args;
    ParseCommandLine(&args, params);
    if (!WantsSettingsDialog(args))
        return AppletStart::NotAsked;
    // Argument 1 is a number that must be there; its value is not used.

    CSingleInstance instance(programPath);
    if (instance.Claim(&RaiseAppletWindows) == CSingleInstance::State::Running) {
        if (!CDrvPropDlg::MakeTitle().isEmpty())
            instance.AskRunningToRaise();
        return AppletStart::RaisedRunning;
    }

    // Reached for First and Unavailable alike. The instance is a local of this function, so it
    // outlives the dialog's whole modal run.
    CDrvPropDlg dialog(nullptr, control);
    dialog.SetDefaultDevices();
    dialog.DoModal();
    return AppletStart::Ran;
}
