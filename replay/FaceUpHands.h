// The cards the three other seats still hold, face up where their fans of backs would lie: what
// a replay shows and a player never sees. Small cards drawn from the table's own card pictures.
#pragma once

#include "replay/Namespace.h"
#include "rules/rules.h"
#include "table/Forward.h"

#include <array>
#include <vector>

namespace platform
{
class ImageControl;
}

namespace tolvane::replay
{

class FaceUpHands
{
public:
    explicit FaceUpHands(TableForm& f);

    // Shows the cards (in the hand sort) of table position 1..3 and hides its fan.
    void Show(int position, std::vector<rules::CardWord> cards);

    static constexpr int MaxCards = 14;

private:
    TableForm& f_;
    std::array<std::array<platform::ImageControl*, MaxCards>, 3> cards_{};
};

} // namespace tolvane::replay
