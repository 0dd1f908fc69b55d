// Hover feedback of the button row, play buttons and phrase labels, and the web view's state.
#pragma once

#include "table/Namespace.h"

#include <array>

namespace tolvane::table
{

struct ButtonRowState {
    std::array<bool, 9> ButtonHover{};
    std::array<bool, 6> PlayButtonHover{};
    bool PhraseHover1 = false;
    bool PhraseHover2 = false;
    bool StartLook = true;
    bool WebViewFailed = false;
};

} // namespace tolvane::table
