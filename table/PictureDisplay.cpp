#include "table/PictureDisplay.h"

bool ShowResourcePicture(platform::ImageControl*, int) { return false; }
bool SetButtonPicture(int, platform::ImageControl*, std::optional<double>) { return false; }
void ShowCardFace(MainForm&, int, int, int) {}
