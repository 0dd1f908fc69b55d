// The one way the client shows a message box. While a MessageBoxRecorder exists, boxes are
// recorded instead of shown, so tests never block on one.
#pragma once

#include <QString>

class QWidget;

namespace platform
{

enum class MessageButtons { Ok, OkCancel, YesNo, YesNoCancel, RetryCancel };

// Answers, with the values the original dialogs return.
inline constexpr int MsgOk = 1;
inline constexpr int MsgCancel = 2;
inline constexpr int MsgRetry = 4;
inline constexpr int MsgYes = 6;
inline constexpr int MsgNo = 7;

// Modal; returns the button pressed. Text is shown as plain text.
int ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                   MessageButtons buttons = MessageButtons::Ok);

} // namespace platform
