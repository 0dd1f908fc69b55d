#pragma once
// The types of results/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::results
{
struct ResultsParts;
struct ResultsState;
} // namespace tolvane::results
