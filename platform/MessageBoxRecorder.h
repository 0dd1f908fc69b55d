// While alive, ShowMessageBox records each box and answers Answer() instead of showing it.
// Recorders nest; the innermost one records.
#pragma once

#include "platform/MessageBox.h"

#include <QString>
#include <functional>
#include <vector>

namespace platform
{

class MessageBoxRecorder
{
public:
    struct Entry {
        QString text;
        QString caption;
        MessageButtons buttons;
    };

    MessageBoxRecorder();
    ~MessageBoxRecorder();
    MessageBoxRecorder(const MessageBoxRecorder&) = delete;
    MessageBoxRecorder& operator=(const MessageBoxRecorder&) = delete;

    const std::vector<Entry>& Entries() const { return entries_; }
    int Count() const { return int(entries_.size()); }
    void SetAnswer(int answer) { answer_ = answer; }
    int Answer() const { return answer_; }
    // Runs while each box would be on screen, as the box's own event loop would (a test pumps
    // events there to see what the application does under a modal box).
    void SetWhileShown(std::function<void()> whileShown) { whileShown_ = std::move(whileShown); }

    // The innermost live recorder, or nullptr.
    static MessageBoxRecorder* Active();
    void Record(const QString& text, const QString& caption, MessageButtons buttons);

private:
    std::vector<Entry> entries_;
    int answer_ = MsgOk;
    std::function<void()> whileShown_;
    MessageBoxRecorder* outer_ = nullptr;
};

} // namespace platform
