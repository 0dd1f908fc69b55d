// The only way a picture reaches a control.
#pragma once

#include "table/Namespace.h"

#include <optional>

namespace platform
{
class ImageControl;
}

namespace tolvane::table
{

class TableForm;

// Each control keeps what it was last given under these properties, for readers that name a
// control by what it shows (table/TableAccessible.h): the picture id, the card code.
inline constexpr char ShownPictureProperty[] = "tolvanePicture";
inline constexpr char CardFaceProperty[] = "tolvaneCard";

// Puts resource picture id on the control; false (control unchanged) when it cannot be loaded.
bool ShowResourcePicture(platform::ImageControl* control, int id);
// ShowResourcePicture, then moves the control to left when given.
bool SetButtonPicture(int id, platform::ImageControl* control, std::optional<double> left = {});
// Card face of code on element slot of cardImage<view>; a code that names no card minimises the
// table and restores the hall.
void ShowCardFace(TableForm& f, int view, int slot, int code);

} // namespace tolvane::table
