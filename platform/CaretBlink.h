// A text caret that blinks for ever repaints its window twice a second, also while nobody types
// and the table only waits. Like the GTK desktops, the caret blinks for a while after the last key,
// click or focus change, then stays lit until the next one.
#pragma once

#include <QObject>
#include <QTimer>

namespace platform
{

class CaretBlink : public QObject
{
    Q_OBJECT
public:
    // Watches the whole application from now on; the caret rests after restMs without input.
    explicit CaretBlink(int restMs = 10000, QObject* parent = nullptr);
    ~CaretBlink() override;

    bool Blinking() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Rest();

    int flashMs_; // the desktop's blink period
    QTimer rest_;
};

} // namespace platform
