#pragma once
// The types of lobby/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::lobby
{
class ExitWindow;
struct LobbyLinkState;
struct LobbyParts;
} // namespace tolvane::lobby
