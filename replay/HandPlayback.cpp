#include "replay/HandPlayback.h"

#include "app/MainForm.h"
#include "app/Startup.h"
#include "platform/ExitRecorder.h"
#include "platform/MessageBoxRecorder.h"
#include "platform/Screen.h"
#include "play/PlayActions.h"
#include "play/PlaySelection.h"
#include "protocol/Dispatcher.h"
#include "replay/FaceUpHands.h"
#include "replay/Namespace.h"
#include "results/ScoreWindow.h"
#include "table/PictureTables.h"
#include "table/TableLayout.h"
#include "wire/Commands.h"
#include "wire/ServerMessages.h"

#include <QTimer>
#include <algorithm>

namespace tolvane::replay
{

HandPlayback::HandPlayback(HandSteps steps, QObject* parent)
    : QObject(parent), steps_(std::move(steps))
{
    Build();
}

HandPlayback::~HandPlayback()
{
    faces_.reset();
}

TableForm& HandPlayback::Window()
{
    return form_->Window;
}

void HandPlayback::Build()
{
    faces_.reset();
    form_ = std::make_unique<MainForm>();
    TableForm& f = form_->Window;
    SizeTableForScreen(f, platform::ScreenSize());
    BuildPictureTables(f.Pictures, f.LayoutScaleX);
    BuildPlayerPanels(f);
    BuildPlayArea(f);
    f.Table.SpectatorMode = true; // no continue countdown, nothing sent
    form_->Results.Tape.Enabled = false;
    // A replay is silent: its player opens no sound device, and nothing asks it to play either.
    form_->Audio.Sound.EffectsOn = false;
    form_->Audio.Sound.MusicOn = false;
    ShowLocation(f, QStringLiteral("回放"));
    faces_ = std::make_unique<FaceUpHands>(f);
    applied_ = 0;
    position_ = 0;
    dealt_ = false;
    finished_ = false;
    for (int seat = 0; seat < 4; ++seat) {
        remaining_[std::size_t(seat)].clear();
        for (const std::uint32_t word : steps_.dealt[std::size_t(seat)])
            remaining_[std::size_t(seat)].push_back(rules::CardWord(word));
    }
}

bool HandPlayback::ShowAt(int n, std::string& error)
{
    n = std::clamp(n, 0, steps_.EndPosition());
    const std::size_t target = steps_.PacketsAt(n);
    if (target < applied_) {
        retired_ = std::move(form_);
        const QRect where = retired_->Window.geometry();
        const bool shown = retired_->Window.isVisible();
        Build();
        form_->Window.setGeometry(where);
        if (shown)
            form_->Window.show();
        emit WindowReplaced(&form_->Window, &retired_->Window);
        retired_->Window.hide();
        QTimer::singleShot(0, this, [this] { retired_.reset(); });
    }
    // The client asks the hall to step back at some messages; a replay has no hall (the program
    // runs with a window-message directory of its own), and that request must not end it.
    platform::ExitRecorder noHall;
    // A packet the client answers with a modal box (a fault of the recording's server) would
    // wait for a click no one gives with --screenshot: the box is taken as the replay's error.
    platform::MessageBoxRecorder noBoxes;
    while (applied_ < target) {
        if (!Apply(applied_, error))
            return false;
        ++applied_;
        if (noBoxes.Count() > 0) {
            error = "packet " + std::to_string(applied_) + " (message " +
                    std::to_string(steps_.packets[applied_ - 1].CommandCode()) +
                    ") makes the client report a fault: " +
                    noBoxes.Entries().front().text.toStdString();
            return false;
        }
    }
    position_ = n;
    ShowFaceUpHands();
    if (n == steps_.EndPosition() && form_->Results.Score) {
        form_->Results.Score->show();
        form_->Results.Score->raise();
    }
    return true;
}

bool HandPlayback::Apply(std::size_t index, std::string& error)
{
    const wire::Packet& p = steps_.packets[index];
    TableForm& f = form_->Window;
    if (const auto turn = wire::DecodeTurn(p); turn && turn->count > 0) {
        const int seat = rules::FlagToIndex(turn->actorFlag);
        std::vector<int> ids;
        for (int i = 0; i < turn->count && i < int(wire::TurnCardSlots); ++i)
            ids.push_back(rules::CardIdOf(rules::CardWord(turn->cards[std::size_t(i)])));
        auto& held = remaining_[std::size_t(seat)];
        for (const int id : ids) {
            const auto it = std::find_if(held.begin(), held.end(), [id](rules::CardWord w) {
                return rules::CardIdOf(w) == id;
            });
            if (it != held.end())
                held.erase(it);
        }
        // The bottom seat's own client laid its play out when it was played; the echo then
        // only confirms it.
        if (dealt_ && (turn->actorFlag & 0x0F) == steps_.viewFlag)
            PlayOwnCards(ids, turn->playType);
    }
    if (p.CommandCode() == wire::CmdHandResult && !finished_) {
        finished_ = true;
        for (int pos = 1; pos < 4; ++pos)
            faces_->Show(pos, {});
    }
    const wire::HandlerStatus status = DispatchPacket(form_->Parts(), p);
    if (status == wire::HandlerStatus::Malformed) {
        error = "packet " + std::to_string(index + 1) + " (message " +
                std::to_string(p.CommandCode()) + ") is not valid; the replay stops before it";
        return false;
    }
    if (p.CommandCode() == wire::CmdHandStart)
        dealt_ = true;
    QuietTurnControls();
    (void)f;
    return true;
}

void HandPlayback::PlayOwnCards(const std::vector<int>& ids, int type)
{
    TableForm& f = form_->Window;
    const SeatRecord& own = f.Table.Seats[0];
    const int count = std::clamp<int>(own.HandCount, 0, HandSlots);
    std::vector<bool> raised(std::size_t(count), false);
    for (const int id : ids)
        for (int k = 0; k < count; ++k)
            if (!raised[std::size_t(k)] && rules::CardIdOf(own.Hand[std::size_t(k)]) == id) {
                raised[std::size_t(k)] = true;
                break;
            }
    const std::vector<SelectedCard> selection = ReadSelection(own, raised);
    if (selection.empty())
        return;
    PlayOwnSelection(form_->Play, f, selection, type);
    // Nothing is sent from a replay.
    wire::Packet dropped;
    while (f.Transport.TakeQueued(dropped)) {
    }
}

// A replay watches: no turn buttons, no countdown, no pump.
void HandPlayback::QuietTurnControls()
{
    TableForm& f = form_->Window;
    f.Operation.ForEach([](platform::ImageControl& c) { c.hide(); });
    f.Number->hide();
    f.Time_Img->hide();
    f.Pump.PlayCountdown.Clear();
    f.Pump.ContinueCountdown.Clear();
    f.TimerBong->stop();
    f.TimerKeepAlive->stop();
}

void HandPlayback::ShowFaceUpHands()
{
    if (!dealt_ || finished_)
        return;
    const TableState& t = form_->Window.Table;
    for (int seat = 0; seat < 4; ++seat) {
        const int pos = PositionOf(t, 1 << seat);
        if (pos >= 1 && pos <= 3)
            faces_->Show(pos, remaining_[std::size_t(seat)]);
    }
}

} // namespace tolvane::replay
