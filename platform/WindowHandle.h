#pragma once

#include <QString>

// What FindWindowA hands out: the socket path of a window that answered at that moment.
// It is not kept open; every post connects again, so a handle to a window that has since
// gone simply fails to post.
struct WindowHandle {
    QString path;

    bool valid() const { return !path.isEmpty(); }
    explicit operator bool() const { return valid(); }
};
