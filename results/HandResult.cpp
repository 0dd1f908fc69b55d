#include "results/HandResult.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/WindowOps.h"
#include "results/HandRecordFile.h"
#include "results/HeroWindow.h"
#include "results/LevelNames.h"
#include "results/Namespace.h"
#include "results/RecordWindows.h"
#include "results/ResultsParts.h"
#include "results/ScoreWindow.h"
#include "rules/rules.h"
#include "table/ButtonRow.h"
#include "table/PictureDisplay.h"
#include "table/TableForm.h"
#include "wire/ServerMessages.h"

#include <algorithm>
#include <cmath>

namespace tolvane::results
{

// HandResult (9), one per seat, four per hand:
//   6 seat flag (low four bits) | 8..11 room stake, most significant byte first | 15 money kind
//   (1 coins 金币, else gold bars 金条) | 16 cards still held | 20 + 4j those cards as CardWords
//   (LE) | 152 finishing order | 153 card points | 154 |final score| | 155 place |
//   157 |points won or lost| | 158 outcome (1 win, 2 loss, else draw) | 159 sign of the final
//   score (1 +, 2 -) | 163..170 total T (64-bit LE) | 171..178 final amount F after 3% (64-bit LE)
//   | 179 level 1..40.
//
// Every step below stands on its own: a step whose input is out of range (a card count beyond
// the slots, a missing control, a bad sign byte) drops only its own lines, and the rest of the
// page is still drawn, so a damaged packet never leaves the table stuck between hands.

namespace
{

constexpr int ResultsPerHand = 4;
constexpr std::uint32_t ContinueSeconds = 15;
constexpr unsigned int CountdownGreen = 65280;

enum Outcome : std::uint8_t { Win = 1, Loss = 2 };

QString Byte(std::uint8_t value)
{
    return QString::number(value);
}

void AddLine(HandResultView& view, int list, const QString& line)
{
    if (list >= 0 && list < int(view.Lines.size()))
        view.Lines[std::size_t(list)] << line;
}

void ReadRoomStake(ResultsState& results, HandResultView& view, const wire::HandResult& last)
{
    const std::uint32_t stake = last.stake;
    results.RoomStake = stake;
    for (int p = 0; p < 4; ++p)
        AddLine(view, p,
                QStringLiteral("房间条数：") + QString::number(stake) + QStringLiteral("金币"));
}

static_assert(HandSlots <= int(wire::ResultCardSlots));

// The cards another seat still held, to be shown face up at its place on the table.
void RevealHand(TableState& t, int p, const wire::HandResult& k, SeatResultView& shown)
{
    if (p < 1 || p > 3)
        return; // the own hand is never replaced
    SeatRecord& seat = t.Seats[std::size_t(p)];
    const int oldCount = seat.HandCount;
    // Slots hold 33 cards; a larger count is cut there so the hand stays usable.
    const int count = std::min<int>(k.count, HandSlots);
    seat.HandCount = std::int16_t(count);
    if (count < 1)
        return;
    for (int j = 0; j < count; ++j) {
        seat.Hand[std::size_t(j)] = rules::CardWord(k.remaining[std::size_t(j)]);
        // A slot the deal gave no picture (more cards than it knew of) uses its own element.
        if (j >= oldCount || seat.HandPicture[std::size_t(j)] < 0 ||
            seat.HandPicture[std::size_t(j)] >= CardImageCount)
            seat.HandPicture[std::size_t(j)] = std::int16_t(j);
    }
    rules::SortRevealedHand(seat.Hand.data(), count);
    shown.RevealCount = count;
    std::copy_n(seat.Hand.begin(), count, shown.Revealed.begin());
    std::copy_n(seat.HandPicture.begin(), count, shown.Pictures.begin());
    shown.AnchorX = seat.PlayAnchorX;
    shown.AnchorY = seat.PlayAnchorY;
}

void ShowRevealedHand(TableForm& f, const SeatResultView& shown)
{
    const int p = shown.Position;
    const int count = shown.RevealCount;
    if (count < 1)
        return;
    TableForm::ImageArray* cards = f.cardImage(p);
    const platform::ImageControl* first = cards ? (*cards)(0) : nullptr;
    if (!first)
        return;
    const double w = first->width();
    const double start = shown.AnchorX - 90 * f.LayoutScaleX * (0.11 * count + 0.39) +
                         (p >= 2 ? 100 * f.LayoutScaleX : 0);
    for (int j = 0; j < count; ++j) {
        const int element = shown.Pictures[std::size_t(j)];
        ShowCardFace(f, p, element, rules::FaceCodeOf(shown.Revealed[std::size_t(j)]));
        cards->With(element, [&](platform::ImageControl& c) {
            c.hide();
            c.move(int(std::lround(start + j * 0.22 * w)), shown.AnchorY);
            c.raise();
            c.show();
        });
    }
    f.imgLocation->raise();
    f.Location->raise();
    f.imgword1->raise();
    f.imgword2->raise();
}

void AddPlaceLines(HandResultView& view, int p, const wire::HandResult& k)
{
    AddLine(view, p, QString());
    AddLine(view, p, QStringLiteral("第") + Byte(k.finishOrder) + QStringLiteral("游"));
    AddLine(view, p, QString());
    AddLine(view, p, QStringLiteral("第") + Byte(k.place) + QStringLiteral("名"));
    AddLine(view, p, QString());
    AddLine(view, p, QStringLiteral("牌面得分: ") + Byte(k.cardPoints));
    AddLine(view, p, QString());
}

// A sign byte other than 1 or 2 is a server fault: reported, and the page goes on without it.
void AddFinalScoreLine(HandResultView& view, SeatResultView& shown, int p,
                       const wire::HandResult& k)
{
    switch (k.sign) {
    case 1:
        AddLine(view, p, QStringLiteral("最终得分: ") + Byte(k.finalScoreSize));
        AddLine(view, p, QString());
        break;
    case 2:
        AddLine(view, p, QStringLiteral("最终得分: -") + Byte(k.finalScoreSize));
        AddLine(view, p, QString());
        break;
    default:
        shown.SignFault = true;
        shown.FaultySign = k.sign;
        break;
    }
}

void AddOutcomeLines(HandResultView& view, int p, const wire::HandResult& k)
{
    const std::uint8_t outcome = k.outcome;
    if (outcome == Win)
        AddLine(view, p, QStringLiteral("赢的分数：") + Byte(k.deltaSize));
    else if (outcome == Loss)
        AddLine(view, p, QStringLiteral("输的分数：") + Byte(k.deltaSize));
    else
        AddLine(view, p, QStringLiteral("平局"));
    AddLine(view, p, QStringLiteral("-----------"));

    const double t = wire::CountValue(k.total);
    if (outcome == Win) {
        AddLine(view, p, QStringLiteral("总分：") + CountText(t) + QStringLiteral("金币"));
        AddLine(view, p, QStringLiteral("-----------"));
    } else if (outcome == Loss) {
        AddLine(view, p,
                (t != 0 ? QStringLiteral("总分：-") : QStringLiteral("总分：")) + CountText(t) +
                    QStringLiteral("金币"));
        AddLine(view, p, QStringLiteral("-----------"));
    }
}

void AddFinalAmount(ResultsState& results, HandResultView& view, SeatResultView& shown, int p,
                    const wire::HandResult& k)
{
    const double amount = wire::CountValue(k.finalAmount);
    const QString text = CountText(amount);
    double& total = results.SessionTotals[std::size_t(p)];
    if (k.outcome == Win) {
        AddLine(view, p, QString());
        AddLine(view, p, QStringLiteral("扣税3%"));
        AddLine(view, p, QString());
        AddLine(view, p, QStringLiteral("总分：") + text + QStringLiteral("金币"));
        AddLine(view, p + 4, QStringLiteral("最终分：") + text + QStringLiteral("金币"));
        shown.Grade = text;
        total += amount;
    } else {
        AddLine(view, p, QString());
        AddLine(view, p, QString());
        AddLine(view, p, QString());
        if (amount != 0) {
            AddLine(view, p, QStringLiteral("总分：-") + text + QStringLiteral("金币"));
            AddLine(view, p + 4, QStringLiteral("最终分：-") + text + QStringLiteral("金币"));
            shown.Grade = QStringLiteral("-") + text;
        } else {
            AddLine(view, p, QStringLiteral("总分：") + text + QStringLiteral("金币"));
            AddLine(view, p + 4, QStringLiteral("最终分：") + text + QStringLiteral("金币"));
            shown.Grade = text;
        }
        total -= amount;
    }
    shown.SessionTotal = CountText(total);
}

void UpdateProfile(TableState& t, SeatResultView& shown, int p, const wire::HandResult& k)
{
    SeatProfile& who = t.Profiles[std::size_t(p)];
    const double amount = wire::CountValue(k.finalAmount);
    if (k.outcome == Win) {
        ++who.Wins;
        who.Coins += amount;
    } else if (k.outcome == Loss) {
        ++who.Losses;
        who.Coins -= amount;
    }
    if (who.Coins < 0)
        who.Coins = 0;
    if (k.level >= 1 && k.level <= LevelCount)
        shown.Level = k.level;
    shown.Cash =
        CountText(who.Coins) + (k.moneyKind == 1 ? QStringLiteral("金币") : QStringLiteral("金条"));
}

void DecideOneResult(ResultsState& results, TableState& t, HandResultView& view,
                     const wire::HandResult& k)
{
    SeatResultView shown;
    const int p = PositionOf(t, k.seatFlag & 15);
    shown.Position = p;
    RevealHand(t, p, k, shown);
    AddPlaceLines(view, p, k);
    AddFinalScoreLine(view, shown, p, k);
    AddOutcomeLines(view, p, k);
    AddFinalAmount(results, view, shown, p, k);
    UpdateProfile(t, shown, p, k);
    view.Seats.push_back(std::move(shown));
}

void ShowOneResult(ResultsParts& results, TableForm& f, const SeatResultView& shown)
{
    const int p = shown.Position;
    ShowRevealedHand(f, shown);
    if (shown.SignFault)
        platform::ShowMessageBox(&f, QStringLiteral("错误！***") + Byte(shown.FaultySign),
                                 QStringLiteral("错误"), platform::MessageButtons::Ok);
    if (platform::ListBoxControl* grade = results.Hero->Grade(p))
        grade->AddItem(shown.Grade);
    results.Hero->sunScore.With(
        p, [&](platform::LabelControl& l) { l.SetCaption(shown.SessionTotal); });
    if (shown.Level != 0)
        f.Level.With(p, [&](platform::LabelControl& l) {
            l.SetCaption(LevelName(shown.Level));
            l.raise();
        });
    f.Cash.With(p, [&](platform::LabelControl& l) { l.SetCaption(shown.Cash); });
}

void HideTableMarks(TableForm& f)
{
    f.shanImage.ForEach([](platform::ImageControl& c) { c.hide(); });
    for (int p = 0; p < 4; ++p)
        f.first.With(p, [](platform::ImageControl& c) { c.hide(); });
}

void HidePlayedCards(TableForm& f)
{
    for (int p = 1; p <= 3; ++p)
        if (TableForm::ImageArray* cards = f.cardImage(p))
            for (int i = 0; i < CardImageCount; ++i)
                cards->With(i, [](platform::ImageControl& c) { c.hide(); });
}

void PrepareNextHand(TableState& t, PumpState& pump, HandResultView& view)
{
    t.ButtonLocked[2] = false;
    t.InGame = false;
    t.TableCleared = false;
    if (!t.SpectatorMode) {
        pump.ContinueCountdown.Arm();
        t.Countdown = std::int16_t(ContinueSeconds);
        view.ContinueCountdown = true;
    }
}

void ShowNextHandWait(TableForm& f, const HandResultView& view)
{
    for (int p = 0; p < 4; ++p) {
        if (platform::LabelControl* l = f.ImgDefen(p))
            l->hide();
        if (platform::LabelControl* l = f.LblDefen(p))
            l->hide();
    }
    // A spectator has no continue: no call, no button, no countdown.
    if (!view.ContinueCountdown)
        return;
    f.Sysmsg.With(0, [](platform::ListBoxControl& l) {
        l.Clear();
        l.AddItem(QStringLiteral("请点击【继续】按钮继续游戏！"));
    });
    // The button agrees with the line above: it reads 继续 from the first finished hand on.
    const int continueLook = f.ButtonRow.ButtonHover[2] ? 7 : 6;
    ShowResourcePicture(f.AnNiu(2), PictureIdOf(f.Pictures.ButtonRowPics[continueLook]));
    OfferContinueButton(f);
    f.Sysmsg.With(1, [](platform::ListBoxControl& l) {
        l.Clear();
        l.AddItem(QStringLiteral("游戏将在15秒内开始"));
    });
    f.Number->SetCaption(QString::number(ContinueSeconds));
    f.Number->SetForeColorValue(CountdownGreen);
    f.Time_Img->show();
    f.Time_Img->raise();
    f.Number->show();
    f.Number->raise();
}

// The won tune when the user's own seat won the hand, the lost one otherwise.
void PlayResultSound(AudioParts& audio, bool ownWin)
{
    if (!audio.Sound.EffectsOn)
        return;
    const char* file = ownWin ? SoundFiles::HandWon : SoundFiles::HandLost;
    audio.Sound.PlaySound(SoundPlayer::SoundPath(platform::DataDirectory(), QLatin1String(file)),
                          false);
    audio.Sound.SetSoundVolume(3000);
}

} // namespace

wire::HandlerStatus DecideHandResult(ResultsState& r, TableState& t, PumpState& pump,
                                     const wire::Packet& p, HandResultView& view)
{
    if (!wire::DecodeHandResult(p))
        return wire::HandlerStatus::Ignored;
    pump.PlayCountdown.Clear();
    // Only the packets are kept: each is read again once the fourth is in.
    if (r.ResultCount < 0 || r.ResultCount >= ResultsPerHand)
        r.ResultCount = 0;
    r.ResultPackets[std::size_t(r.ResultCount)] = p;
    ++r.ResultCount;
    if (r.ResultCount < ResultsPerHand)
        return wire::HandlerStatus::Handled;

    view.Complete = true;
    ReadRoomStake(r, view, *wire::DecodeHandResult(p));
    for (const wire::Packet& k : r.ResultPackets)
        DecideOneResult(r, t, view, *wire::DecodeHandResult(k));
    ++t.HandsPlayed;
    view.HandNumber = QString::number(t.HandsPlayed).leftJustified(12, QLatin1Char(' '));
    r.ResultCount = 0;
    view.RecordBoard = !t.HiddenMode;
    PrepareNextHand(t, pump, view);
    for (const wire::Packet& packet : r.ResultPackets) {
        const wire::HandResult k = *wire::DecodeHandResult(packet);
        if (PositionOf(t, k.seatFlag & 15) == 0 && k.outcome == Win)
            view.OwnWin = true;
    }
    return wire::HandlerStatus::Handled;
}

void ShowHandResult(ResultsParts& results, AudioParts& audio, TableForm& f,
                    const HandResultView& view)
{
    // The countdown and the record board's lists go before the result is drawn.
    f.Time_Img->hide();
    f.Number->hide();
    for (int i = 0; i < 8; ++i)
        results.Score->State.With(i, [](platform::ListBoxControl& l) { l.Clear(); });
    if (!view.Complete)
        return;

    HideTableMarks(f);
    HidePlayedCards(f);
    ShowViewButtons(f, false);
    for (int i = 0; i < 8; ++i)
        results.Score->State.With(i, [&](platform::ListBoxControl& l) {
            for (const QString& line : view.Lines[std::size_t(i)])
                l.AddItem(line);
        });
    for (const SeatResultView& shown : view.Seats)
        ShowOneResult(results, f, shown);
    results.Hero->Num->AddItem(view.HandNumber);

    if (view.RecordBoard)
        ShowRecordBoard(results, f);
    ShowNextHandWait(f, view);
    PlayResultSound(audio, view.OwnWin);
    SaveHandRecord(results, f.Table.HandsPlayed);
}

void ClearHandResults(ResultsParts& results)
{
    results.State.ResultCount = 0;
    results.State.ResultPackets = {};
}

void ResetResults(ResultsParts& results)
{
    ClearHandResults(results);
    results.State.RoomStake = 0;
    results.State.SessionTotals = {};
}

} // namespace tolvane::results
