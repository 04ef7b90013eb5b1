// The driver host's control devices over its local sockets (tools/tqmx-host/ControlProtocol.h):
// opening connects to the link's socket and takes the host's open reply, each request is one
// request and one reply, closing disconnects. Only a socket of the user's own, served by a process
// of the same user, is used. Every wait is bounded and logged when it expires. No Qt.
#pragma once

#include <string>

#include "drvsettings/DriverControl.h"

class CSocketDriverControl : public CDriverControl {
public:
    // folder: where the sockets are (empty: the host's folder, looked up at each open);
    // timeoutMs: the bound of an open or of one request.
    explicit CSocketDriverControl(std::string folder = std::string(), int timeoutMs = 5000);

    std::unique_ptr<CDriverDevice> Open(std::u16string_view link) override;

private:
    std::string m_Folder;
    int m_TimeoutMs;
};
