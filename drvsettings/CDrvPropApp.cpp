#include "drvsettings/CDrvPropApp.h"

#include <string>
#include <vector>

#include <QCoreApplication>
#include <QStringList>

#include "drvsettings/DrvPropStartup.h"

CDrvPropApp::CDrvPropApp() : CWinApp(" ")
{
}

bool CDrvPropApp::InitInstance()
{
    // Qt has taken its own options out of the command line already.
    QStringList arguments = QCoreApplication::arguments();
    std::vector<std::string> params;
    for (qsizetype i = 1; i < arguments.size(); ++i)
        params.push_back(arguments[i].toStdString());
    RunDriverSettings(params, QCoreApplication::applicationFilePath().toStdString());
    return false;
}
