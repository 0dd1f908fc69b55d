#include "results/HandResult.h"

#include "audio/AudioParts.h"
#include "audio/SoundFiles.h"
#include "platform/MessageBox.h"
#include "platform/ProgramDir.h"
#include "platform/WindowOps.h"
#include "results/HandRecordFile.h"
#include "results/HeroWindow.h"
#include "results/LevelNames.h"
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

void AddLine(ResultsParts& results, int list, const QString& line)
{
    results.Score->State.With(list, [&](platform::ListBoxControl& l) { l.AddItem(line); });
}

void HideTableMarks(TableForm& f)
{
    f.shanImage.ForEach([](platform::ImageControl& c) { c.hide(); });
    for (int p = 0; p < 4; ++p)
        f.first.With(p, [](platform::ImageControl& c) { c.hide(); });
}

void ReadRoomStake(ResultsParts& results, const wire::HandResult& last)
{
    const std::uint32_t stake = last.stake;
    results.State.RoomStake = stake;
    for (int p = 0; p < 4; ++p)
        AddLine(results, p,
                QStringLiteral("房间条数：") + QString::number(stake) + QStringLiteral("金币"));
}

void HidePlayedCards(TableForm& f)
{
    for (int p = 1; p <= 3; ++p)
        if (TableForm::ImageArray* cards = f.cardImage(p))
            for (int i = 0; i < CardImageCount; ++i)
                cards->With(i, [](platform::ImageControl& c) { c.hide(); });
}

static_assert(HandSlots <= int(wire::ResultCardSlots));

// The cards another seat still held, face up at its place on the table.
void RevealHand(TableForm& f, int p, const wire::HandResult& k)
{
    if (p < 1 || p > 3)
        return; // the own hand is never replaced
    SeatRecord& seat = f.Table.Seats[std::size_t(p)];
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

    TableForm::ImageArray* cards = f.cardImage(p);
    const platform::ImageControl* first = cards ? (*cards)(0) : nullptr;
    if (!first)
        return;
    const double w = first->width();
    const double start = seat.PlayAnchorX - 90 * f.LayoutScaleX * (0.11 * count + 0.39) +
                         (p >= 2 ? 100 * f.LayoutScaleX : 0);
    for (int j = 0; j < count; ++j) {
        const int element = seat.HandPicture[std::size_t(j)];
        ShowCardFace(f, p, element, rules::FaceCodeOf(seat.Hand[std::size_t(j)]));
        cards->With(element, [&](platform::ImageControl& c) {
            c.hide();
            c.move(int(std::lround(start + j * 0.22 * w)), seat.PlayAnchorY);
            c.raise();
            c.show();
        });
    }
    f.imgLocation->raise();
    f.Location->raise();
    f.imgword1->raise();
    f.imgword2->raise();
}

void AddPlaceLines(ResultsParts& results, int p, const wire::HandResult& k)
{
    AddLine(results, p, QString());
    AddLine(results, p, QStringLiteral("第") + Byte(k.finishOrder) + QStringLiteral("游"));
    AddLine(results, p, QString());
    AddLine(results, p, QStringLiteral("第") + Byte(k.place) + QStringLiteral("名"));
    AddLine(results, p, QString());
    AddLine(results, p, QStringLiteral("牌面得分: ") + Byte(k.cardPoints));
    AddLine(results, p, QString());
}

// A sign byte other than 1 or 2 is a server fault: reported, and the page goes on without it.
void AddFinalScoreLine(ResultsParts& results, TableForm& f, int p, const wire::HandResult& k)
{
    switch (k.sign) {
    case 1:
        AddLine(results, p, QStringLiteral("最终得分: ") + Byte(k.finalScoreSize));
        AddLine(results, p, QString());
        break;
    case 2:
        AddLine(results, p, QStringLiteral("最终得分: -") + Byte(k.finalScoreSize));
        AddLine(results, p, QString());
        break;
    default:
        platform::ShowMessageBox(&f, QStringLiteral("错误！***") + Byte(k.sign),
                                 QStringLiteral("错误"), platform::MessageButtons::Ok);
        break;
    }
}

void AddOutcomeLines(ResultsParts& results, int p, const wire::HandResult& k)
{
    const std::uint8_t outcome = k.outcome;
    if (outcome == Win)
        AddLine(results, p, QStringLiteral("赢的分数：") + Byte(k.deltaSize));
    else if (outcome == Loss)
        AddLine(results, p, QStringLiteral("输的分数：") + Byte(k.deltaSize));
    else
        AddLine(results, p, QStringLiteral("平局"));
    AddLine(results, p, QStringLiteral("-----------"));

    const double t = wire::CountValue(k.total);
    if (outcome == Win) {
        AddLine(results, p, QStringLiteral("总分：") + CountText(t) + QStringLiteral("金币"));
        AddLine(results, p, QStringLiteral("-----------"));
    } else if (outcome == Loss) {
        AddLine(results, p,
                (t != 0 ? QStringLiteral("总分：-") : QStringLiteral("总分：")) + CountText(t) +
                    QStringLiteral("金币"));
        AddLine(results, p, QStringLiteral("-----------"));
    }
}

void AddFinalAmount(ResultsParts& results, int p, const wire::HandResult& k)
{
    const double amount = wire::CountValue(k.finalAmount);
    const QString text = CountText(amount);
    double& total = results.State.SessionTotals[std::size_t(p)];
    platform::ListBoxControl* grade = results.Hero->Grade(p);
    if (k.outcome == Win) {
        AddLine(results, p, QString());
        AddLine(results, p, QStringLiteral("扣税3%"));
        AddLine(results, p, QString());
        AddLine(results, p, QStringLiteral("总分：") + text + QStringLiteral("金币"));
        AddLine(results, p + 4, QStringLiteral("最终分：") + text + QStringLiteral("金币"));
        if (grade)
            grade->AddItem(text);
        total += amount;
    } else {
        AddLine(results, p, QString());
        AddLine(results, p, QString());
        AddLine(results, p, QString());
        if (amount != 0) {
            AddLine(results, p, QStringLiteral("总分：-") + text + QStringLiteral("金币"));
            AddLine(results, p + 4, QStringLiteral("最终分：-") + text + QStringLiteral("金币"));
            if (grade)
                grade->AddItem(QStringLiteral("-") + text);
        } else {
            AddLine(results, p, QStringLiteral("总分：") + text + QStringLiteral("金币"));
            AddLine(results, p + 4, QStringLiteral("最终分：") + text + QStringLiteral("金币"));
            if (grade)
                grade->AddItem(text);
        }
        total -= amount;
    }
    results.Hero->sunScore.With(p,
                                [&](platform::LabelControl& l) { l.SetCaption(CountText(total)); });
}

void UpdateProfile(TableForm& f, int p, const wire::HandResult& k)
{
    PlayerProfile& who = f.Table.Profiles[std::size_t(p)];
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

    const int level = k.level;
    if (level >= 1 && level <= LevelCount)
        f.Level.With(p, [&](platform::LabelControl& l) {
            l.SetCaption(LevelName(level));
            l.raise();
        });
    f.Cash.With(p, [&](platform::LabelControl& l) {
        l.SetCaption(CountText(who.Coins) +
                     (k.moneyKind == 1 ? QStringLiteral("金币") : QStringLiteral("金条")));
    });
}

void ShowOneResult(ResultsParts& results, TableForm& f, const wire::HandResult& k)
{
    const int p = PositionOf(f.Table, k.seatFlag & 15);
    RevealHand(f, p, k);
    AddPlaceLines(results, p, k);
    AddFinalScoreLine(results, f, p, k);
    AddOutcomeLines(results, p, k);
    AddFinalAmount(results, p, k);
    UpdateProfile(f, p, k);
}

void CountHand(ResultsParts& results, TableForm& f)
{
    ++f.Table.HandsPlayed;
    results.Hero->Num->AddItem(
        QString::number(f.Table.HandsPlayed).leftJustified(12, QLatin1Char(' ')));
}

void PrepareNextHand(TableForm& f)
{
    for (int p = 0; p < 4; ++p) {
        if (platform::LabelControl* l = f.ImgDefen(p))
            l->hide();
        if (platform::LabelControl* l = f.LblDefen(p))
            l->hide();
    }
    f.Sysmsg.With(0, [](platform::ListBoxControl& l) {
        l.Clear();
        l.AddItem(QStringLiteral("请点击【继续】按钮继续游戏！"));
    });
    f.Table.ButtonLocked[2] = false;
    OfferContinueButton(f);
    // The button agrees with the line above: it reads 继续 from the first finished hand on.
    const int continueLook = f.ButtonRow.ButtonHover[2] ? 7 : 6;
    ShowResourcePicture(f.AnNiu(2), PictureIdOf(f.Pictures.ButtonRowPics[continueLook]));
    f.Table.InGame = false;
    f.Table.TableCleared = false;
    f.Sysmsg.With(1, [](platform::ListBoxControl& l) {
        l.Clear();
        l.AddItem(QStringLiteral("游戏将在15秒内开始"));
    });
    if (!f.Table.SpectatorMode) {
        f.Pump.ContinueCountdown.Arm();
        f.Table.Countdown = std::int16_t(ContinueSeconds);
        f.Number->SetCaption(QString::number(ContinueSeconds));
        f.Number->SetForeColorValue(CountdownGreen);
        f.Time_Img->show();
        f.Time_Img->raise();
        f.Number->show();
        f.Number->raise();
    }
}

// The won tune when the user's own seat won the hand, the lost one otherwise.
void PlayResultSound(ResultsParts& results, AudioParts& audio, TableForm& f)
{
    if (!audio.Sound.EffectsOn)
        return;
    bool ownWin = false;
    for (const wire::Packet& packet : results.State.ResultPackets) {
        const wire::HandResult k = *wire::DecodeHandResult(packet);
        if (PositionOf(f.Table, k.seatFlag & 15) == 0 && k.outcome == Win)
            ownWin = true;
    }
    const char* file = ownWin ? SoundFiles::HandWon : SoundFiles::HandLost;
    audio.Sound.PlaySound(SoundPlayer::SoundPath(platform::DataDirectory(), QLatin1String(file)),
                          false);
    audio.Sound.SetSoundVolume(3000);
}

} // namespace

wire::HandlerStatus OnHandResult(ResultsParts& results, AudioParts& audio, TableForm& f,
                                 const wire::Packet& p)
{
    if (!wire::DecodeHandResult(p))
        return wire::HandlerStatus::Ignored;
    // The countdown and the record board's lists go before the result is drawn.
    f.Time_Img->hide();
    f.Number->hide();
    f.Pump.PlayCountdown.Clear();
    for (int i = 0; i < 8; ++i)
        results.Score->State.With(i, [](platform::ListBoxControl& l) { l.Clear(); });
    // Only the packets are kept: each is read again once the fourth is in.
    ResultsState& r = results.State;
    if (r.ResultCount < 0 || r.ResultCount >= ResultsPerHand)
        r.ResultCount = 0;
    r.ResultPackets[std::size_t(r.ResultCount)] = p;
    ++r.ResultCount;
    if (r.ResultCount < ResultsPerHand)
        return wire::HandlerStatus::Handled;

    HideTableMarks(f);
    ReadRoomStake(results, *wire::DecodeHandResult(p));
    HidePlayedCards(f);
    for (const wire::Packet& k : r.ResultPackets)
        ShowOneResult(results, f, *wire::DecodeHandResult(k));
    CountHand(results, f);
    r.ResultCount = 0;

    if (!f.Table.HiddenMode)
        ShowRecordBoard(results, f);
    PrepareNextHand(f);
    PlayResultSound(results, audio, f);
    SaveHandRecord(results, f.Table.HandsPlayed);
    return wire::HandlerStatus::Handled;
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
