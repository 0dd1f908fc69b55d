// An X server of the test's own, for tests that need what only a real X display does (window
// properties, focus between windows). Started before the QApplication and ended with the process.
#pragma once

#include <QString>
#include <sys/types.h>

class XvfbDisplay
{
public:
    XvfbDisplay() = default;
    XvfbDisplay(const XvfbDisplay&) = delete;
    XvfbDisplay& operator=(const XvfbDisplay&) = delete;
    ~XvfbDisplay();

    // Starts Xvfb on a display number it finds free, listening on its local socket only, and
    // waits until it takes connections. Returns the display (":N"), or an empty string with
    // Error() telling why.
    QString Start();
    const QString& Error() const { return error_; }

private:
    pid_t pid_ = -1;
    QString error_;
};
