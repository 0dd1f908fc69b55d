#pragma once
// The types of chat/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::chat
{
struct ChatParts;
} // namespace tolvane::chat
