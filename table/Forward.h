#pragma once
// The types of table/ that other folders name by reference or pointer, without their
// definitions.

namespace tolvane::table
{
struct PictureTables;
struct PumpState;
struct SeatProfile;
struct SeatRecord;
class TableForm;
struct TableState;
} // namespace tolvane::table
