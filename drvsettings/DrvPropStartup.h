// The start-up of DriverSettings: the command line, the one running start per program file, the
// devices, the settings dialog.
#pragma once

#include <string>
#include <vector>

class CDriverControl;

// The arguments of the command line as the program reads them: argument 0 is the first parameter
// that is not a switch, arguments 1 to 9 the following ones; further ones are dropped. Switches
// (parameters that begin with '/' or '-') are no arguments.
class CCmdArg {
public:
    // One parameter; flag: it was a switch (its '/' or '-' taken off); last: the last parameter.
    void ParseParam(const char* param, bool flag, bool last);
    // Stores the text in the first empty argument among 1 to 9; dropped when all are taken.
    void AddArg(const std::string& text);
    // 0 the file name, 1 to 9 the stored arguments, any other index an empty text.
    std::string GetArg(int index) const;
    // The leading non-empty arguments (0, 1, 2 ... up to the first empty one).
    int CountArgs() const;

    std::string m_strFileName;
    std::string m_strArgs[9];
};

// Parses the parameters (the program's name not among them).
void ParseCommandLine(CCmdArg* args, const std::vector<std::string>& params);
// The command line asks for the dialog: two arguments, the first exactly "DrvConfig".
bool WantsSettingsDialog(const CCmdArg& args);

enum class AppletStart {
    NotAsked,       // the command line does not ask for the dialog: no window, no message
    RaisedRunning,  // a start of the same program file runs; it was asked to raise its window
    Ran,            // the dialog ran
};

// The whole start-up after the application object: the command line, the single-instance check
// keyed on programPath, the dialog over the control's devices (null: the driver host's sockets).
AppletStart RunDriverSettings(const std::vector<std::string>& params, const std::string& programPath,
                              CDriverControl* control = nullptr);
