#pragma once

// Window messages between programs on one machine (the table client, the game hall, test
// harnesses).
//
// A window that other programs find by its caption listens on a local stream socket at
// DIR/win-HEX: HEX is the lowercase hex of the caption's UTF-8 bytes, DIR is $TOLVANE_IPC_DIR
// if set, else $XDG_RUNTIME_DIR if set, else /tmp. A socket file nobody listens on counts as
// no window; the next listener removes it.
//
// A message is 12 bytes: message, wParam, lParam, each a 32-bit little-endian unsigned
// number. Messages flow only from the connecting side to the listening side; a connection
// may carry any number of them, and the receiver reassembles split and merged reads.
// Nothing is answered: PostMessageA and SendMessageA both just deliver one message.
//
// WM_SYSCOMMAND with wParam SC_RESTORE or SC_MINIMIZE restores or minimises the receiving
// program's main window; WM_KEYDOWN with a virtual-key code in wParam presses and releases
// that key in it (platform/VirtualKeys.h), as a person at the keyboard would; every other message
// goes to that window's message procedure (see MessageWindow).
//
// Only the user who owns a socket may use it: listeners create it mode 0700, senders ignore
// a socket file owned by someone else, and listeners drop peers of another user.

#include "platform/WindowHandle.h"

#include <QByteArray>
#include <QString>
#include <QtGlobal>

inline constexpr quint32 WM_KEYDOWN = 0x0100;
inline constexpr quint32 WM_SYSCOMMAND = 0x0112;
inline constexpr quint32 SC_MINIMIZE = 0xF020;
inline constexpr quint32 SC_RESTORE = 0xF120;
inline constexpr quint32 SC_MOVE = 0xF010;

inline constexpr int WindowMessageSize = 12;
// The longest FindWindowA and every send may block the caller while connecting.
inline constexpr int WindowConnectTimeoutMs = 200;
inline constexpr int WindowWriteTimeoutMs = 100;

// The directory holding the window sockets, read from the environment at each call:
// $TOLVANE_IPC_DIR, else $XDG_RUNTIME_DIR, else /tmp/tolvane-UID (made 0700 when missing). Empty,
// with why, when it is not ours alone: not a directory of our user (a link counts as none), or
// writable by group or others, who could put their sockets in our windows' place.
QString windowMessageDir(QString* why = nullptr);
// Where the window with this caption listens.
QString windowSocketPath(const QString& caption);
// One message in its wire form.
QByteArray encodeWindowMessage(quint32 msg, quint32 wParam, quint32 lParam);

// A valid handle when a window with this caption accepts a connection now.
WindowHandle FindWindowA(const QString& caption);
// Delivers one message; false when the window is gone or the write did not complete.
bool PostMessageA(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam);
// Same as PostMessageA: nothing is answered over this link.
bool SendMessageA(const WindowHandle& window, quint32 msg, quint32 wParam, quint32 lParam);
