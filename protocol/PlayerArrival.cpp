/*
 * Seats the players the server announces and marks their readiness, each message in a decide step
 * on the records and a show step on the form. DecidePlayerInfo decodes the profile into a copy and
 * checks it and its avatar picture before any record changes. It then places the player at the
 * position derived from the seat flags, may clear the table for the next hand, and draws voice
 * sets at the third counted profile message. ShowPlayerInfo reads the stored profile back from the
 * form's records and fills that seat's pictures, labels and score boards. Ready messages only mark
 * the seats whose account matches.
 */
#include "protocol/PlayerArrival.h"

#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "lobby/TableClear.h"
#include "platform/MessageBox.h"
#include "platform/WindowOps.h"
#include "play/PlayParts.h"
#include "protocol/Namespace.h"
#include "results/RecordWindows.h"
#include "results/ResultsParts.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/TableClearView.h"
#include "table/TableForm.h"
#include "wire/ServerMessages.h"

#include <QTime>
#include <random>

namespace tolvane::protocol
{

namespace
{

// A 32-bit field the profile keeps signed: 2^31 or more is a fault (out is then 0).
bool Signed32(std::uint32_t v, std::int32_t& out)
{
    // out is zeroed first, so a refused value never leaves an old number behind. For example,
    // 0x7FFFFFFF is accepted and 0x80000000 is refused.
    out = 0;
    if (v >= 0x80000000u)
        return false;
    out = std::int32_t(v);
    return true;
}

int PictureId(const QString& entry)
{
    return PictureIdOf(entry);
}

void ShowPicture(platform::ImageControl* control, int id)
{
    if (control)
        ShowResourcePicture(control, id);
}

} // namespace

bool ApplyProfile(const wire::PlayerInfo& m, SeatProfile& r)
{
    // Writes fields in message order, and an empty avatar becomes "m1". The 32-bit counts are
    // checked only after the earlier fields are written, so a false return leaves account, title,
    // voice fields and extra value untouched.
    r.Nickname = m.nickname;
    r.Avatar = m.avatar;
    if (r.Avatar.isEmpty())
        r.Avatar = QStringLiteral("m1");
    r.Sex = m.sex;
    r.Region = m.region;
    r.ScorePoints = wire::CountValue(m.scorePoints);
    r.Credit = wire::CountValue(m.credit);
    r.Coins = wire::CountValue(m.coins);
    r.LevelName = m.levelName;
    for (std::size_t i = 0; i < m.spareCounts.size(); ++i)
        r.SpareCounts[i] = wire::CountValue(m.spareCounts[i]);
    if (!Signed32(m.logins, r.Logins) || !Signed32(m.drops, r.Drops) || !Signed32(m.wins, r.Wins) ||
        !Signed32(m.losses, r.Losses))
        return false;
    r.Account = m.account;
    r.Title = m.title;
    r.VoiceGroup = m.voiceGroup;
    r.VoiceSet = m.voiceSet;
    r.ExtraValue = wire::CountValue(m.seatWord);
    return true;
}

void DrawVoices(TableState& t, const PlayState& play)
{
    // Setting the count to 4 means later profile messages only raise it past 3, so
    // DecidePlayerInfo does not call this again for them.
    t.ProfileMessages = 4;
    t.ButtonLocked[5] = false;
    t.ButtonLocked[6] = false;
    t.MaleVoiceTaken = {};
    t.FemaleVoiceTaken = {};
    // A VoiceSeed in the play state makes the draw repeatable; without one, the time of day in
    // milliseconds seeds it.
    std::mt19937 random(play.VoiceSeed
                            ? *play.VoiceSeed
                            : std::uint32_t(QTime::currentTime().msecsSinceStartOfDay()));
    std::uniform_real_distribution<double> unit(0.0, 1.0);
    static const char* const sets[] = {"10", "20", "30", "40"};
    for (int i = 0; i < SeatCount; ++i) {
        SeatProfile& profile = t.Profiles[std::size_t(i)];
        // Sex 0 draws from the female pool and sex 1 from the male pool. Any other value skips the
        // draw and keeps the profile's own voice set.
        std::array<bool, 4>* pool = profile.Sex == 0   ? &t.FemaleVoiceTaken
                                    : profile.Sex == 1 ? &t.MaleVoiceTaken
                                                       : nullptr;
        if (pool) {
            // unit lies in [0,1), so r is 0 to 3; for example, 0.6 gives r 2 and set "30". A taken
            // r moves to the first free set of that pool, so 2 taken with 0 free gives 0. The
            // chosen set is then marked taken.
            int r = int(unit(random) * 4);
            if (r > 3 || r < 0)
                r = 0;
            if ((*pool)[std::size_t(r)]) {
                for (int k = 0; k < 4; ++k)
                    if (!(*pool)[std::size_t(k)]) {
                        r = k;
                        break;
                    }
            }
            (*pool)[std::size_t(r)] = true;
            profile.VoiceGroup = QStringLiteral("27");
            profile.VoiceSet = QLatin1String(sets[r]);
        }
        // Every position's set is copied to SeatVoiceSet, whether drawn or not. VoiceKind is 2 for
        // sex 0 and 3 for any other value.
        t.SeatVoiceSet[std::size_t(i)] = profile.VoiceSet;
        profile.VoiceKind = profile.Sex != 0 ? 3 : 2;
    }
}

// PlayerInfo (20): 6 the recipient's own flag; 16..47 nickname (double-byte); 48..63 avatar;
// 64 sex; 72..79 region (pair); 80, 88, 96, 104 score points, credit, coins, spare 0 (64-bit);
// 112..127 level name (pair); 128, 136, 144 spares 1..3; 152, 156, 160, 164 logins, drops,
// wins, losses (32-bit, below 2^31); 168..183 account; 184..207 title (pair); 208 ready (1);
// 210..217 voice group; 218..225 voice set; 226 the player's flag (low four bits), 226..233
// also a 64-bit extra value.
wire::HandlerStatus DecidePlayerInfo(TableState& t, ResultsState& results, const PlayState& play,
                                     const PictureTables& pictures, double scaleX, double scaleY,
                                     const wire::Packet& p, PlayerInfoView& view)
{
    const std::optional<wire::PlayerInfo> m = wire::DecodePlayerInfo(p);
    if (!m)
        return wire::HandlerStatus::Ignored;
    const QString& account = m->account;

    // Read and check the whole message first.
    const std::uint8_t ownFlag =
        t.Seats[0].SeatFlag != 0 ? t.Seats[0].SeatFlag : std::uint8_t(m->recipientFlag & 0x0F);
    const int pos = PositionOfFlag(ownFlag, m->SeatFlag() & 0x0F);
    // Works on a copy. A failed ApplyProfile or avatar check returns Malformed and leaves the
    // seat's record, the counters and the own flag unchanged.
    SeatProfile profile = t.Profiles[std::size_t(pos)];
    if (!ApplyProfile(*m, profile))
        return wire::HandlerStatus::Malformed;
    const int band = ReadyMarkIndex(profile.Coins);
    const int avatar = AvatarPictureIndex(profile.Avatar, band);
    if (avatar < 0 || avatar >= int(pictures.AvatarPics.size()))
        return wire::HandlerStatus::Malformed;

    // A well-formed message counts, even one that announces a player seated already.
    ++t.ProfileMessages;
    t.Seats[0].SeatFlag = ownFlag;
    if (pos == 0) {
        t.ButtonLocked[2] = false;
        view.OfferContinue = true;
    }
    // Any shown seat with the same account, the target seat included, makes the message a
    // duplicate. SeatedCount and the seat are then left as they were.
    for (const SeatRecord& seat : t.Seats)
        if (seat.NameShown && seat.Account == account) {
            view.Duplicate = true;
            return wire::HandlerStatus::Handled;
        }

    ++t.SeatedCount;
    // True only when this message brings the count to exactly 4.
    view.RaiseTable = t.SeatedCount == 4;

    SeatRecord& seat = t.Seats[std::size_t(pos)];
    seat.Account = account;
    if (pos != 0)
        seat.SeatFlag = m->SeatFlag() & 0x0F;
    t.Profiles[std::size_t(pos)] = profile;
    seat.NameShown = true;
    if (m->ready == 1)
        seat.ReadyShown = true;
    view.Position = pos;
    view.ReadyMarkBand = band;
    view.Ready = m->ready == 1;
    view.AvatarPicture = avatar;

    const auto clearTable = [&] {
        ClearTableRecords(t, scaleX, scaleY);
        ClearHandRecords(t, results);
        t.TableCleared = true;
        view.ClearTable = true;
    };
    // The table is cleared when all three other seats show ready, or when the fourth player sits
    // and no clear has happened yet. Only the second case asks for the start line. A clear by the
    // first case sets TableCleared, so the second case is skipped.
    if (t.Seats[1].ReadyShown && t.Seats[2].ReadyShown && t.Seats[3].ReadyShown)
        clearTable();
    if (t.SeatedCount == 4 && !t.TableCleared) {
        clearTable();
        // A spectator waits for no start of its own.
        view.StartLine = !t.SpectatorMode;
    }

    // The voice draw runs when this message is the third counted one; DrawVoices then sets the
    // count to 4.
    if (t.ProfileMessages == 3)
        DrawVoices(t, play);
    return wire::HandlerStatus::Handled;
}

void ShowPlayerInfo(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f,
                    const PlayerInfoView& view)
{
    // Runs before the duplicate return, so the own seat's continue button is offered even for a
    // duplicate.
    if (view.OfferContinue)
        OfferContinueButton(f);
    if (view.Duplicate) {
        platform::ShowMessageBox(&f, QStringLiteral("出现相同的seatid"), f.windowTitle());
        return;
    }
    if (view.RaiseTable) {
        platform::SetWindowState(&f, platform::WindowState::Normal);
        MinimizeLobby(lobby);
        f.activateWindow();
        f.setFocus();
    }
    const int pos = view.Position;
    // Reads the profile that DecidePlayerInfo stored for this position; the view carries only
    // indexes and flags.
    const SeatProfile& profile = f.Table.Profiles[std::size_t(pos)];
    // The ready mark picture is chosen by the coin band. It is brought to the front only when the
    // message said the player is ready.
    ShowPicture(f.OK(pos), PictureId(f.Pictures.ReadyMarkPics[std::size_t(view.ReadyMarkBand)]));
    if (view.Ready)
        platform::ShowInFront(f.OK(pos));
    // A newcomer does not move the own continue deadline: its clock stays up, counting on.
    const bool continuing = f.Pump.ContinueCountdown.Flag;
    // When the table controls are reset while a continue countdown runs, the countdown picture and
    // number are shown again on top, with the current Countdown value.
    if (view.ClearTable) {
        chat.Talk->hide();
        ClearTableControls(f);
        if (continuing) {
            f.Number->SetCaption(QString::number(f.Table.Countdown));
            f.Time_Img->show();
            f.Time_Img->raise();
            f.Number->show();
            f.Number->raise();
        }
    }

    const int avatarId = PictureId(f.Pictures.AvatarPics[std::size_t(view.AvatarPicture)]);
    ShowPicture(f.Tou(pos), avatarId);

    f.Nid.With(pos, [&](platform::LabelControl& l) {
        l.SetCaption(QStringLiteral("[") + profile.Title + QStringLiteral("] ") + profile.Nickname);
        platform::BringToFront(&l);
    });
    f.Cash.With(pos, [&](platform::LabelControl& l) {
        // Zero decimals round the coins, so 1234.6 is shown as 1235.
        l.SetCaption(QString::number(profile.Coins, 'f', 0) + QStringLiteral("金币"));
        platform::BringToFront(&l);
    });
    f.Level.With(pos, [&](platform::LabelControl& l) {
        l.SetCaption(profile.LevelName);
        platform::BringToFront(&l);
    });
    ShowPlayerOnBoards(results, pos, profile.Nickname, avatarId);

    // Once: after a hand the other line may say it already.
    const auto says = [&](int i) {
        const platform::ListBoxControl* l = f.Sysmsg(i);
        return l && l->ListCount() == 1 && l->List(0) == QStringLiteral("游戏将在15秒内开始");
    };
    if (view.StartLine && !says(1) && !continuing)
        f.Sysmsg.With(0, [](platform::ListBoxControl& l) {
            l.Clear();
            l.AddItem(QStringLiteral("游戏将在15秒内开始"));
        });
}

// Ready (23): 15 = 1 the player is ready; 16..31 the player's account.
wire::HandlerStatus DecideReady(TableState& t, const wire::Packet& p, ReadyView& view)
{
    const std::optional<wire::Ready> m = wire::DecodeReady(p);
    // Only a ready value of 1 is taken. Any other value, like a failed decode, is Ignored with no
    // change.
    if (!m || m->ready != 1)
        return wire::HandlerStatus::Ignored;
    // Every shown seat with the account is marked, so the view can name more than one position.
    for (int i = 0; i < SeatCount; ++i) {
        SeatRecord& seat = t.Seats[std::size_t(i)];
        if (seat.NameShown && seat.Account == m->account) {
            seat.ReadyShown = true;
            view.Shown[std::size_t(i)] = true;
        }
    }
    return wire::HandlerStatus::Handled;
}

void ShowReady(TableForm& f, const ReadyView& view)
{
    for (int i = 0; i < SeatCount; ++i)
        if (view.Shown[std::size_t(i)])
            platform::ShowInFront(f.OK(i));
}

} // namespace tolvane::protocol
