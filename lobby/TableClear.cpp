#include "lobby/TableClear.h"

#include "chat/ChatParts.h"
#include "chat/TalkWindow.h"
#include "lobby/LobbyLink.h"
#include "lobby/LobbyParts.h"
#include "platform/WindowOps.h"
#include "results/HandResult.h"
#include "results/ResultsParts.h"
#include "table/TableForm.h"

#include <QtMath>

namespace
{

std::int16_t Scaled(double design, double scale)
{
    return std::int16_t(qRound(design * scale));
}

void Hide(platform::ImageControl& c)
{
    c.hide();
}

void ClearHandRecords(ResultsParts& results, TableForm& f)
{
    TableState& t = f.Table;
    for (SeatRecord& seat : t.Seats) {
        for (std::size_t i = 0; i < 6; ++i)
            seat.HandPicture[i] = -1;
        seat.HandCount = 0;
        seat.Points = 0;
        seat.FinishValue = 0;
        seat.NextImage = 0;
        seat.HandText.clear();
        seat.HandCounters = {};
    }
    t.ProfileMessages = 0;
    t.FinishCount = 0;
    t.InGame = false;
    // A hand result still waiting for its other packets belongs to the hand just cleared.
    ClearHandResults(results);
}

} // namespace

void ClearTableView(ChatParts& chat, TableForm& f)
{
    const double x = f.LayoutScaleX;
    const double y = f.LayoutScaleY;
    TableState& t = f.Table;

    f.Speak.ForEach(Hide);
    chat.Talk->hide();

    const struct {
        double x, y, x2, y2;
    } anchors[SeatCount] = {
        {500, 430, 0, 0}, {170, 300, 100, 280}, {300, 195, 600, 280}, {550, 300, 250, 280}};
    for (int p = 0; p < SeatCount; ++p) {
        SeatRecord& seat = t.Seats[std::size_t(p)];
        seat.PlayAnchorX = Scaled(anchors[p].x, x);
        seat.PlayAnchorY = Scaled(anchors[p].y, y);
        if (p > 0) {
            seat.SecondAnchorX = Scaled(anchors[p].x2, x);
            seat.SecondAnchorY = Scaled(anchors[p].y2, y);
        }
    }
    t.HandLeft = Scaled(250, x);
    t.HandBaseLine = Scaled(565, y);

    f.cardImage0.ForEach([x, y](platform::ImageControl& c) {
        c.hide();
        c.setEnabled(true);
        // Back to the hand's card size: an own play shrank some to the felt's size.
        c.resize(qRound(90 * x), qRound(120 * y));
    });
    for (TableForm::ImageArray* a : {&f.cardImage1, &f.cardImage2, &f.cardImage3})
        a->ForEach(Hide);

    f.shanImage.ForEach(Hide);
    for (int p = 0; p < SeatCount; ++p) {
        f.LblDefen(p)->SetCaption(QStringLiteral("0"));
        f.LblDefen(p)->raise();
    }
    for (int p = 0; p < SeatCount; ++p) {
        f.ImgDefen(p)->hide();
        f.LblDefen(p)->hide();
    }
    f.Operation.ForEach(Hide);
    f.Time_Img->hide();
    f.Number->hide();
    f.first.ForEach(Hide);
    f.lab_fenshu->SetCaption(QStringLiteral("0"));

    for (SeatRecord& seat : t.Seats) {
        seat.HandCount = 0;
        seat.FinishValue = 0;
    }
    for (auto& cards : t.TableCards)
        cards.fill(0);
    for (auto& cards : t.PreviousTableCards)
        cards.fill(0);
    t.TurnMessages = 0;

    if (x != 1.0) {
        // The fans' places on the small table.
        f.shanImage.With(0, [y](platform::ImageControl& c) { c.move(0, qRound(240 * y)); });
        f.shanImage.With(
            1, [x, y](platform::ImageControl& c) { c.move(qRound(425 * x), qRound(90 * y)); });
        f.shanImage.With(
            2, [x, y](platform::ImageControl& c) { c.move(qRound(760 * x), qRound(240 * y)); });
    }
}

void ClearHands(ResultsParts& results, TableForm& f)
{
    ClearHandRecords(results, f);
}

void ClearHandsAndQueues(ResultsParts& results, TableForm& f)
{
    ClearHandRecords(results, f);
    f.Transport.DropWholePackets();
}

void ReturnToLobby(LobbyParts& lobby, ResultsParts& results, ChatParts& chat, TableForm& f)
{
    platform::SetWindowState(&f, platform::WindowState::Minimized);
    RestoreLobby(lobby);
    f.Table.TableCleared = false;
    ResetTable(lobby, results, chat, f);
    ClearHands(results, f);
    ClearTableView(chat, f);
}
