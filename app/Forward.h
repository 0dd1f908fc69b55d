#pragma once
// The types of app/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::app
{
class MainForm;
} // namespace tolvane::app
