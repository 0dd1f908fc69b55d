// The client's own table, driven by a hand file: each position of the hand (the deal, after each
// play, the end) is reached by handing the recorded packets to the client's dispatcher, as the
// bottom seat's client received them, with the other seats' hands face up beside. Going back
// builds the table afresh and runs forward again: the handlers only move forward.
#pragma once

#include "app/Forward.h"
#include "replay/HandSteps.h"
#include "replay/Namespace.h"
#include "rules/rules.h"
#include "table/Forward.h"

#include <QObject>
#include <array>
#include <memory>
#include <string>
#include <vector>

namespace tolvane::replay
{

class FaceUpHands;

class HandPlayback : public QObject
{
    Q_OBJECT
public:
    explicit HandPlayback(HandSteps steps, QObject* parent = nullptr);
    ~HandPlayback() override;

    // Shows position n (0 the deal, k after the k-th play, Steps().EndPosition() the results
    // with the record board). False, with the reason, when a recorded packet is refused by the
    // client's checks; the table then shows what came before it.
    bool ShowAt(int n, std::string& error);
    int Position() const { return position_; }
    const HandSteps& Steps() const { return steps_; }
    TableForm& Window();
    MainForm& Form() { return *form_; }

signals:
    // The table was built afresh (a step back): the new window replaces the old one.
    void WindowReplaced(TableForm* window, TableForm* old);

private:
    void Build();
    bool Apply(std::size_t index, std::string& error);
    void PlayOwnCards(const std::vector<int>& ids, int type);
    void QuietTurnControls();
    void ShowFaceUpHands();

    HandSteps steps_;
    std::unique_ptr<MainForm> form_;
    // The table a step back replaced, kept until the event loop is back: the step may come from
    // a key or a click that the old window is still handling.
    std::unique_ptr<MainForm> retired_;
    std::unique_ptr<FaceUpHands> faces_;
    std::size_t applied_ = 0;
    int position_ = 0;
    bool dealt_ = false;
    bool finished_ = false;
    std::array<std::vector<rules::CardWord>, 4> remaining_;
};

} // namespace tolvane::replay
