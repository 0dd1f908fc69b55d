/*
 * Drives the client from one timer: each tick runs, in a fixed order, the send, receive and
 * connect steps, the chat blink, the play and continue countdowns and the connection watch. Each
 * step is gated by its own PumpSchedule in the window's PumpState, acting only when its tick
 * counter is due, and steps that end the client return false so the tick stops at once. After the
 * steps, counters that reached their threshold without acting start over, and TicksToWork chooses
 * between ticking again, dozing several ticks, or sleeping until an event wakes the pump.
 */
#include "app/Pump.h"

#include "app/Attention.h"
#include "app/EventWiring.h"
#include "app/MainForm.h"
#include "app/Namespace.h"
#include "lobby/LobbyLink.h"
#include "lobby/TableClear.h"
#include "platform/EventWait.h"
#include "platform/MessageBox.h"
#include "platform/ProgramExit.h"
#include "platform/WindowOps.h"
#include "play/PlayActions.h"
#include "play/TurnButtons.h"
#include "protocol/Dispatcher.h"
#include "protocol/KeepAlive.h"
#include "protocol/Reconnect.h"
#include "results/ScoreWindow.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/PumpTimer.h"
#include "wire/ClientMessages.h"

#include <algorithm>

namespace tolvane::app
{

namespace
{

// More due receive steps than this in a game with no packet send the user back to the hall, or end
// the client when no hall is found.
constexpr int SilenceLimit = 4999;
// Passed to OnTableKeyDown as if the user pressed it, once the own turn has timed out TimeoutLimit
// times.
constexpr int F1Key = 112;
constexpr unsigned RedColor = 255;
constexpr unsigned GreenColor = 65280;

const QString DisconnectedLine = QStringLiteral("已经与服务器断开连接，请重新入座！");

// From 5 down to 0 the number turns red, and with alert and sound on the alert sound plays on each
// such tick; from 6 up it is green.
void ShowCountdown(MainForm& f, bool alert)
{
    f.Window.Number->SetCaption(QString::number(f.Window.Table.Countdown));
    if (f.Window.Table.Countdown < 6) {
        f.Window.Number->SetForeColorValue(RedColor);
        if (alert && f.Audio.Sound.SoundOn) {
            f.Audio.Sound.PlaySound(f.Audio.Sound.MusicSounds[SoundPlayer::AlertSound], false);
            f.Audio.Sound.SetSoundVolume(3000);
        }
    } else {
        f.Window.Number->SetForeColorValue(GreenColor);
    }
}

// Wire layout (queued): 3 = 16, 6 = own seat flag, 15 = 1 (ready for the next hand).
void QueueReady(MainForm& f)
{
    wire::Packet ready = wire::EncodeContinue(f.Window.Table.Seats[0].SeatFlag);
    f.Window.Transport.Queue(ready);
}

// The own turn ran out while leading: the last card of the hand goes out alone.
void LeadLastCard(MainForm& f)
{
    const SeatRecord& own = f.Window.Table.Seats[0];
    const int base = f.Window.Table.HandBaseLine;
    // Clamped so that a HandCount above HandSlots cannot index past the hand's pictures.
    const int count = std::clamp<int>(own.HandCount, 0, HandSlots);
    // Any raised card drops back to the base line, then only the last card is raised by a fifth of
    // its height, so the play submitted is that one card.
    for (int i = 0; i < count; ++i) {
        f.Window.cardImage0.With(own.HandPicture[std::size_t(i)],
                                 [base](platform::ImageControl& c) {
                                     if (c.y() < base)
                                         c.move(c.x(), base);
                                 });
    }
    if (count > 0) {
        f.Window.cardImage0.With(
            own.HandPicture[std::size_t(count - 1)],
            [base](platform::ImageControl& c) { c.move(c.x(), base - c.height() / 5); });
    }
    SubmitPlay(f.Play, f.Window);
    RunLeadHint(f.Window);
}

// Returns false when the client ended.
bool SendStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.SendPending;
    if (!s.Due())
        return true;
    // Less than a whole packet is not sent: the schedule is disarmed until PacketQueued arms it
    // again.
    if (f.Window.Transport.QueuedBytes() < wire::PacketSize) {
        s.Flag = false;
    } else {
        wire::Packet out;
        PacketTransport::AfterWritten then;
        f.Window.Transport.TakeQueued(out, &then);
        // Nothing goes out ahead of the login, nor into a proxy handshake.
        if (f.Window.Transport.Connected() && !f.Window.Transport.LoginPending()) {
            f.Window.Winsock1->SendData(out.data(), out.size());
            // What the sender wanted once it left (a leave notice: back to the hall).
            if (then && !then())
                return false;
        }
    }
    // Counter starts over only after the step acted; a step not yet due returned above with its
    // count kept.
    s.Ticks = 0;
    return true;
}

bool ReceiveStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.ReceivePending;
    if (!s.Due())
        return true;
    TableState& t = f.Window.Table;
    // Silence is counted only in a game, and only on ticks where this step is due.
    if (t.InGame) {
        ++t.SilenceTicks;
        if (t.SilenceTicks > SilenceLimit) {
            t.SilenceTicks = 0;
            if (!FindLobby(f.Lobby)) {
                platform::ExitProgram(0);
                return false;
            }
            ReturnToLobby(f.Lobby, f.Results, f.Chat, f.Window);
            f.Window.Sysmsg(0)->AddItem(DisconnectedLine);
        }
    }
    if (f.Window.Transport.TakeReceived(f.Window.Transport.ReceivePacket)) {
        // Marked before dispatch so that CallUserIfDue sees what this one packet changed.
        const AttentionMark before = MarkAttention(f);
        DispatchPacket(f.Parts(), f.Window.Transport.ReceivePacket);
        CallUserIfDue(f, before);
        if (t.InGame)
            t.SilenceTicks = 0;
        // Room again: bytes that waited in the socket come in.
        f.Window.Transport.ReadWaiting();
    }
    // With another whole packet already read, the counter starts one tick ahead so the backlog is
    // taken sooner.
    s.Ticks = f.Window.Transport.UnreadBytes() >= wire::PacketSize ? 1 : 0;
    return true;
}

bool ConnectStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.Connecting;
    if (!s.Due())
        return true;
    PostToLobby(f.Lobby, HallCodeConnecting);
    // A table reset while waiting (the hall asked us to leave) ends the attempt.
    // A TLS handshake that failed has nothing more to wait for.
    const bool up = platform::WaitUntil(
        [&f] {
            return f.Window.Transport.Connected() || !f.Window.Pump.Connecting.Flag ||
                   (f.Window.Winsock1->UsesTls() &&
                    f.Window.Winsock1->State() == platform::Winsock::sckError);
        },
        f.Window.Pump.ConnectWaitMs);
    // A reset during the wait cleared the flag: the attempt ends without closing the socket or
    // telling anyone.
    if (!f.Window.Pump.Connecting.Flag)
        return true;
    // Covers a timeout as well as a failed TLS handshake, which makes the wait return early.
    if (!up || !f.Window.Transport.Connected()) {
        f.Window.Winsock1->Close();
        if (ReconnectRunning(f.Reconnect)) { // the next attempt connects again
            s.Clear();
            return true;
        }
        if (!FindLobby(f.Lobby)) {
            platform::ShowMessageBox(nullptr, QStringLiteral("没有找到Vexo山庄！"),
                                     ClientWindowTitle);
            platform::ExitProgram(0);
            return false;
        }
        ReturnToLobby(f.Lobby, f.Results, f.Chat, f.Window);
        f.Window.Sysmsg(0)->AddItem(DisconnectedLine);
        return true;
    }
    // Connected: the hall is told, the login goes out, and from now on the watch checks the
    // connection.
    f.Window.Table.LoggedIn = true;
    PostToLobby(f.Lobby, HallCodeConnected);
    f.Window.Transport.SendLogin(LoginToSend(f.Reconnect, f.Window, f.LoginPacket));
    f.Window.Pump.ConnectionWatch.Arm();
    s.Clear();
    return true;
}

void ChatBlinkStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.ChatBlink;
    if (!s.Due())
        return;
    int& count = f.Window.Pump.ChatBlinkCount;
    // The count alternates pictures 3 and 2 down to zero; with a count of 4 the row shows 3, 2, 3,
    // 2, then 2 again as the blink stops.
    if (count < 1) {
        ShowButtonRowPicture(f.Window, 1, 2);
        s.Clear();
    } else {
        ShowButtonRowPicture(f.Window, 1, count % 2 == 1 ? 2 : 3);
        --count;
        s.Ticks = 0; // the next change a threshold later, not at the next tick
    }
}

void PlayCountdownStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.PlayCountdown;
    TableState& t = f.Window.Table;
    if (!s.Due() || !t.SeatedActive)
        return;
    // One second less per due tick; at zero the operation buttons hide and, on the own turn, the
    // client acts for the user.
    if (t.Countdown > 0) {
        --t.Countdown;
        ShowCountdown(f, true);
    } else {
        for (int i = 0; i < 3; ++i)
            f.Window.Operation.With(i, [](platform::ImageControl& c) { c.hide(); });
        if (t.OwnTurn) {
            if (!t.HiddenMode) {
                ++t.TimeoutCount;
                // A limit of 0 or less never triggers the key; hidden mode does not count
                // timeouts.
                if (t.TimeoutLimit > 0 && t.TimeoutCount >= t.TimeoutLimit)
                    CarryOutTableKey(f, OnTableKeyDown(f.Play, f.Window, F1Key, 0));
            }
            // When the user must lead, passing is not allowed, so the last card goes out instead.
            if (t.MustLead)
                LeadLastCard(f);
            else
                QueuePass(f.Window);
        }
        t.PlayPending = false;
        f.Window.Time_Img->hide();
        f.Window.Number->hide();
        // The clock is reloaded to its full length and the schedule disarmed until something arms
        // it for the next turn.
        t.Countdown = t.CountdownLength;
        s.Flag = false;
    }
    s.Ticks = 0;
}

void ContinueCountdownStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.ContinueCountdown;
    TableState& t = f.Window.Table;
    if (!s.Due() || !t.SeatedActive)
        return;
    if (t.Countdown > 0) {
        --t.Countdown;
        ShowCountdown(f, false);
    } else {
        f.Window.Number->hide();
        f.Window.Time_Img->hide();
        // The flag keeps the view from being cleared a second time before the ready packet goes
        // out.
        if (!t.TableCleared) {
            ShowButtonRowPicture(f.Window, 2, 6);
            t.ButtonLocked[2] = true;
            ClearTableView(f.Chat, f.Window);
            ClearHandsAndQueues(f.Results, f.Window);
            t.TableCleared = true;
        }
        if (f.Results.Score != nullptr)
            f.Results.Score->hide(); // as a click on 继续 does
        QueueReady(f);
        s.Flag = false;
    }
    s.Ticks = 0;
}

bool ConnectionWatchStep(MainForm& f)
{
    PumpSchedule& s = f.Window.Pump.ConnectionWatch;
    if (!s.Due())
        return true;
    TableState& t = f.Window.Table;
    // Nothing happens while the connection is up. Out of a game the user goes back to the hall; in
    // a game while seated, the watch stops, keep-alive starts and a reconnect begins; a game
    // without an active seat is left as it is.
    if (!f.Window.Transport.Connected()) {
        if (!FindLobby(f.Lobby)) {
            platform::ShowMessageBox(nullptr, QStringLiteral("没有找到Vexo山庄！"),
                                     ClientWindowTitle);
            platform::ExitProgram(0);
            return false;
        }
        if (!t.InGame) {
            ReturnToLobby(f.Lobby, f.Results, f.Chat, f.Window);
        } else if (t.SeatedActive) {
            t.SeatedActive = false;
            s.Clear();
            f.Window.TimerKeepAlive->start();
            StartReconnect(f.Reconnect, f.Lobby, f.Results, f.Chat, f.Window);
        }
    }
    s.Ticks = 0;
    return true;
}

// How many ticks from now the first tick comes that does more than count: a step due with work,
// or the receive step that finds the game's silence over its limit. Counting alone (a receive
// step without a packet, the watch of a connection that is up, a counter starting over) waits
// for it. 0: no such tick until new work wakes the pump (see ConnectAppEvents).
int TicksToWork(MainForm& f)
{
    const PumpState& p = f.Window.Pump;
    const PacketTransport& transport = f.Window.Transport;
    int next = 0;
    // With Threshold 3, Ticks 1 and one run, the step is 2 ticks away; the smallest over all armed
    // schedules wins.
    const auto dueIn = [&next](const PumpSchedule& s, int runs) {
        if (!s.Flag)
            return;
        // Always at least 1 here, since the reset loop before this call leaves every Ticks below
        // its Threshold, so 0 keeps meaning no work.
        const int ticks = runs * s.Threshold - s.Ticks;
        if (next == 0 || ticks < next)
            next = ticks;
    };
    if (transport.QueuedBytes() >= wire::PacketSize)
        dueIn(p.SendPending, 1);
    if (transport.UnreadBytes() >= wire::PacketSize)
        dueIn(p.ReceivePending, 1);
    else if (f.Window.Table.InGame)
        dueIn(p.ReceivePending, std::max(1, SilenceLimit + 1 - f.Window.Table.SilenceTicks));
    dueIn(p.Connecting, 1);
    dueIn(p.ChatBlink, 1);
    dueIn(p.PlayCountdown, 1);
    dueIn(p.ContinueCountdown, 1);
    // A connected link gives the watch nothing to do, so it never keeps the pump awake.
    if (!transport.Connected())
        dueIn(p.ConnectionWatch, 1);
    return next;
}

} // namespace

void PumpTick(MainForm& f)
{
    // A call made while a tick is under way, for instance from inside the connect wait, returns at
    // once.
    if (f.Window.Pump.Ticking)
        return;
    struct TickScope {
        bool& ticking;
        explicit TickScope(bool& t) : ticking(t) { ticking = true; }
        ~TickScope() { ticking = false; }
    } scope(f.Window.Pump.Ticking);

    // The running timer and any doze are stopped first; the end of this tick decides how the pump
    // goes on.
    EndDoze(f.Window);
    f.Window.Pump.Asleep = false;
    f.Window.TimerBong->stop();
    // Every schedule counts, armed or not; Due decides whether a count leads to action.
    for (PumpSchedule* s : f.Window.Pump.All())
        ++s->Ticks;

    // A false return means the client has ended: no later step may touch its state.
    if (!SendStep(f) || !ReceiveStep(f) || !ConnectStep(f))
        return;
    ChatBlinkStep(f);
    PlayCountdownStep(f);
    ContinueCountdownStep(f);
    if (!ConnectionWatchStep(f))
        return;

    // Counters that reached their threshold without their action start over.
    for (PumpSchedule* s : f.Window.Pump.All())
        if (s->Ticks >= s->Threshold)
            s->Ticks = 0;
    const int next = TicksToWork(f);
    // 0: asleep until PacketQueued, BytesReceived, a drop or a proxy event wakes the pump; 1: the
    // next tick right away; more: a doze of that many ticks.
    if (next == 0)
        f.Window.Pump.Asleep = true;
    else if (next == 1)
        StartPump(f.Window);
    else
        DozePump(f.Window, next);
}

} // namespace tolvane::app
