// The sort button: the own hand in rank order (as dealt) or grouped by count.
#pragma once

#include "play/Namespace.h"
#include "table/Forward.h"

namespace tolvane::play
{

// Puts the own hand in the other order (TableState::HandGrouped says which it is in). Each card
// keeps its image, so a raised card stays raised in its new place; the slots' places stay.
void ToggleHandOrder(TableForm& f);

} // namespace tolvane::play
