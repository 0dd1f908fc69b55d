// Window geometry of the original design is in twips: 15 to a pixel on the table's screens.
#pragma once

namespace platform
{

inline constexpr int TwipsPerPixel = 15;

// Integer division, as the layout code counts pixels.
constexpr int TwipsToPixels(int twips)
{
    return twips / TwipsPerPixel;
}
constexpr int PixelsToTwips(int pixels)
{
    return pixels * TwipsPerPixel;
}

} // namespace platform
