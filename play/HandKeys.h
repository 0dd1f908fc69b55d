// The hand by keyboard alone: Left/Right (Home/End) move between the own cards, Space or Up/Down
// raise and lower the card under the cursor, Enter plays the raised cards as the right button
// does, F2 and F3 press 提示 and 不出 while those buttons are up, F4 presses 继续. The cursor is
// the keyboard focus on the card's picture, so a screen reader follows it. While the chat box holds
// text the keys are the box's; an empty box hands them to the hand.
#pragma once

#include "audio/Forward.h"
#include "play/Namespace.h"
#include "table/Forward.h"

#include <QObject>

namespace tolvane::play
{

struct PlayParts;

class HandKeys : public QObject
{
    Q_OBJECT
public:
    // Watches the window and its chat box.
    HandKeys(PlayParts& play, AudioParts& audio, TableForm& form);

    // One key of the hand; false when the key is not the hand's (nothing changed).
    bool Press(int key);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    int CursorSlot() const;
    void MoveCursor(int slot);

    PlayParts& play_;
    AudioParts& audio_;
    TableForm& form_;
};

} // namespace tolvane::play
