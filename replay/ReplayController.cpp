/*
 * Drives a HandPlayback from a bar laid over its table window: a pause button, a slider over
 * positions 0..EndPosition and a label with the position and speed. Every move ends in SeekTo,
 * which asks the playback to show a position and then redraws the bar through Refresh. While
 * playing, a single-shot timer fires Advance, which seeks one step on, and SeekTo schedules the
 * next tick as long as playing_ holds. An application-wide event filter turns key presses in the
 * table window into the same calls, and when the playback replaces its window the bar is moved
 * onto the new one.
 */
#include "replay/ReplayController.h"

#include "platform/MessageBox.h"
#include "replay/HandPlayback.h"
#include "replay/Namespace.h"
#include "table/TableForm.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QTimer>
#include <algorithm>
#include <array>

namespace tolvane::replay
{

namespace
{

// Speed multipliers picked by speedIndex_; its starting index 2 is normal speed, and + and − move
// one entry along, stopping at either end.
constexpr std::array<double, 6> Speeds = {0.25, 0.5, 1, 2, 4, 8};

} // namespace

ReplayController::ReplayController(HandPlayback& playback, QObject* parent)
    : QObject(parent), playback_(playback), bar_(new QWidget), slider_(new QSlider(Qt::Horizontal)),
      label_(new QLabel), pause_(new QPushButton), timer_(new QTimer(this))
{
    bar_->setObjectName(QStringLiteral("ReplayBar"));
    bar_->setAutoFillBackground(true);
    auto* layout = new QHBoxLayout(bar_);
    layout->setContentsMargins(6, 2, 6, 2);
    pause_->setFocusPolicy(Qt::NoFocus);
    slider_->setFocusPolicy(Qt::NoFocus);
    // One slider step per position: 0 is the deal, EndPosition the results.
    slider_->setRange(0, playback_.Steps().EndPosition());
    label_->setTextFormat(Qt::PlainText);
    // The keys are nowhere else on screen.
    bar_->setToolTip(QStringLiteral("空格 播放/暂停　←/→ 上一步/下一步　Home/End 开始/结束　"
                                    "+/− 加速/减速　Esc 关闭"));
    layout->addWidget(pause_);
    layout->addWidget(slider_, 1);
    layout->addWidget(label_);
    // Single-shot because each wait is worked out afresh from the recorded gap to the next play.
    timer_->setSingleShot(true);
    connect(timer_, &QTimer::timeout, this, &ReplayController::Advance);
    connect(pause_, &QPushButton::clicked, this, [this] { SetPlaying(!playing_); });
    // Refresh moves the slider with its signals blocked, so this runs only for a user drag; the
    // comparison also skips seeking to the position already shown.
    connect(slider_, &QSlider::valueChanged, this, [this](int value) {
        if (value != playback_.Position())
            SeekTo(value);
    });
    // A new window needs the bar reparented and its Closing connected again, which PlaceBar does.
    connect(&playback_, &HandPlayback::WindowReplaced, this,
            [this](TableForm* window, TableForm*) { PlaceBar(*window); });
    // Installed on the whole application so the keys arrive whichever widget of the table has
    // focus.
    qApp->installEventFilter(this);
}

void ReplayController::Start(int position)
{
    PlaceBar(playback_.Window());
    playback_.Window().show();
    SeekTo(position);
    // Starting at the end position leaves the replay paused.
    SetPlaying(position < playback_.Steps().EndPosition());
}

void ReplayController::PlaceBar(TableForm& window)
{
    // Closing the table ends the replay (the client's own unload would look for a hall).
    connect(&window, &TableForm::Closing, qApp, &QApplication::quit);
    bar_->setParent(&window);
    // At most 560 pixels wide and 20 clear of each side, centred at the top: a 500-pixel window
    // gives a width of 460 at x 20.
    const int width = std::min(window.width() - 40, 560);
    bar_->setGeometry((window.width() - width) / 2, 2, width, 30);
    bar_->show();
    bar_->raise();
    window.setWindowTitle(QStringLiteral("四人扑克 回放"));
}

double ReplayController::Speed() const
{
    return Speeds[std::size_t(speedIndex_)];
}

void ReplayController::SetPlaying(bool playing)
{
    // Playing can never be on at the end position, so the button reads 播放 there.
    playing_ = playing && playback_.Position() < playback_.Steps().EndPosition();
    // Any pending tick is stopped first so that at most one wait is running.
    timer_->stop();
    if (playing_)
        ScheduleNext();
    Refresh();
}

void ReplayController::Step(int delta)
{
    // Paused first so a tick already waiting cannot add a second step.
    SetPlaying(false);
    SeekTo(playback_.Position() + delta);
}

void ReplayController::SeekTo(int position)
{
    std::string error;
    // On failure playing stops and the error is shown; Refresh still draws whatever position the
    // playback reports.
    if (!playback_.ShowAt(position, error)) {
        SetPlaying(false);
        platform::ShowMessageBox(&playback_.Window(), QString::fromStdString(error),
                                 QStringLiteral("四人扑克 回放"));
    }
    Refresh();
    if (playing_)
        ScheduleNext();
}

void ReplayController::ChangeSpeed(int delta)
{
    speedIndex_ = std::clamp(speedIndex_ + delta, 0, int(Speeds.size()) - 1);
    // Restarting the timer applies the new speed to the wait now running, counting it again from
    // zero.
    if (playing_)
        ScheduleNext();
    Refresh();
}

// The time the hand took between two plays, shortened or stretched by the speed and kept
// between a glance and a short wait.
void ReplayController::ScheduleNext()
{
    const HandSteps& s = playback_.Steps();
    const int n = playback_.Position();
    if (n >= s.EndPosition()) {
        playing_ = false;
        return;
    }
    // The wait is the recorded gap between the last packet shown at n and the last at n+1: times
    // 4000 and 5500 give 1500 ms, 750 ms at ×2. Gaps are held to 300..3000 ms, and 1000 ms is used
    // when either side has no packet or the count runs past times.
    const std::size_t from = s.PacketsAt(n);
    const std::size_t to = s.PacketsAt(n + 1);
    qint64 ms = 1000;
    if (from > 0 && to > 0 && to <= s.times.size())
        ms = std::clamp<qint64>(qint64(s.times[to - 1]) - qint64(s.times[from - 1]), 300, 3000);
    timer_->start(int(double(ms) / Speed()));
}

void ReplayController::Advance()
{
    SeekTo(playback_.Position() + 1);
    // After the final step the bar shows 播放 and no tick stays scheduled.
    if (playback_.Position() >= playback_.Steps().EndPosition())
        SetPlaying(false);
}

void ReplayController::Refresh()
{
    const int end = playback_.Steps().EndPosition();
    const int n = playback_.Position();
    // Without the blocker setValue would emit valueChanged and seek again.
    const QSignalBlocker quiet(slider_);
    slider_->setValue(n);
    pause_->setText(playing_ ? QStringLiteral("暂停") : QStringLiteral("播放"));
    // With 52 plays the end is 53, so position 10 reads 第10/52手, 0 reads 发牌 and 53 reads 结果.
    const QString where = n == 0     ? QStringLiteral("发牌")
                          : n >= end ? QStringLiteral("结果")
                                     : QStringLiteral("第%1/%2手").arg(n).arg(end - 1);
    label_->setText(QStringLiteral("%1  ×%2").arg(where).arg(Speed()));
    bar_->raise();
}

bool ReplayController::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // Only key presses on widgets of the table window are taken; everything else goes on as usual.
    if (event->type() != QEvent::KeyPress || !widget || widget->window() != &playback_.Window())
        return QObject::eventFilter(watched, event);
    switch (static_cast<QKeyEvent*>(event)->key()) {
    case Qt::Key_Space:
        SetPlaying(!playing_);
        return true;
    case Qt::Key_Right:
        Step(1);
        return true;
    case Qt::Key_Left:
        Step(-1);
        return true;
    case Qt::Key_Home:
        SetPlaying(false);
        SeekTo(0);
        return true;
    case Qt::Key_End:
        SetPlaying(false);
        SeekTo(playback_.Steps().EndPosition());
        return true;
    case Qt::Key_Plus:
    case Qt::Key_Equal:
        ChangeSpeed(1);
        return true;
    case Qt::Key_Minus:
    case Qt::Key_Underscore:
        ChangeSpeed(-1);
        return true;
    case Qt::Key_Escape:
        qApp->quit();
        return true;
    default:
        // The table's own keys (the exit window, hiding) mean nothing in a replay.
        return true;
    }
}

} // namespace tolvane::replay
