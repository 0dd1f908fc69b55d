// What the link with the hall keeps: the window that answers as "Tolvane", the message procedure
// it replaced, and the hall's window as last found.
#pragma once

#include "lobby/Namespace.h"
#include "platform/MessageWindow.h"
#include "platform/WindowHandle.h"

#include <memory>

namespace tolvane::lobby
{

inline const QString ClientWindowTitle = QStringLiteral("Tolvane");
inline const QString LobbyWindowTitle = QStringLiteral("Vexo山庄");

struct LobbyLinkState {
    std::unique_ptr<MessageWindow> Window; // listens from the first step of start-up
    MessageWindow::MessageProc PreviousProc;
    bool Installed = false; // start-up has run to its end: resize and unload act on the hall
    WindowHandle LobbyWindow;
};

} // namespace tolvane::lobby
