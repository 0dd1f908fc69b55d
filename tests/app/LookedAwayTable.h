// A dealt table beside another window the user may look at instead, and packets arriving as the
// pump hands them on, with the call for the user's attention after each.
#pragma once

#include "PlayFixture.h"
#include "app/Attention.h"

#include <QTest>

using namespace tolvane::app;

class LookedAwayTable : public PlayTable
{
protected:
    void SetUp() override
    {
        Deal(ThirteenCards());
        f.Window.show();
        other_.resize(100, 100);
        other_.show();
    }

    void LookAt(QWidget* w)
    {
        w->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(w));
    }
    void Arrive(const wire::Packet& p)
    {
        const AttentionMark before = MarkAttention(f);
        Send(p);
        CallUserIfDue(f, before);
    }

    QWidget other_;
};
