// The interactive replay: a bar on the table with a slider, the position and the speed, and the
// keys — space pauses, → and ← step one play, Home and End jump, + and − change the speed.
#pragma once

#include "replay/Namespace.h"
#include "table/Forward.h"

#include <QObject>

class QLabel;
class QPushButton;
class QSlider;
class QTimer;
class QWidget;

namespace tolvane::replay
{

class HandPlayback;

class ReplayController : public QObject
{
    Q_OBJECT
public:
    explicit ReplayController(HandPlayback& playback, QObject* parent = nullptr);

    void Start(int position);
    void SetPlaying(bool playing);
    bool Playing() const { return playing_; }
    void Step(int delta);
    void SeekTo(int position);
    void ChangeSpeed(int delta);
    double Speed() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void PlaceBar(TableForm& window);
    void Refresh();
    void ScheduleNext();
    void Advance();

    HandPlayback& playback_;
    QWidget* bar_;
    QSlider* slider_;
    QLabel* label_;
    QPushButton* pause_;
    QTimer* timer_;
    bool playing_ = false;
    int speedIndex_ = 2;
};

} // namespace tolvane::replay
