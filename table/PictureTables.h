#pragma once

#include "table/Namespace.h"

#include <QPixmap>
#include <QString>
#include <array>

namespace tolvane::table
{

// Which compiled-in picture each table index shows at the current layout scale. Entries are
// decimal picture ids; an entry no path uses stays empty. Filled once by BuildPictureTables.
struct PictureTables {
    std::array<QString, 64> CardFacePics;  // by card code (row * 16 + face rank)
    std::array<QString, 40> HandFanPics;   // 0..19 large fans of 1..20 backs, 20..39 small
    std::array<QString, 20> ButtonRowPics; // AnNiu pictures, normal/hover pairs
    std::array<QString, 8> DialogButtonPics; // 确定, 取消 (normal/hover), 关闭, 开启, 蓝底, 绿底
    std::array<QString, 15> PlayButtonPics; // 出牌/提示/过 x3 looks, then 排序/上一轮/恢复 x2
    std::array<QString, 15> BubblePics;     // 3 per word, by position 1..3; 12..14 are the bombs
    std::array<QString, 20> AvatarPics;     // 0..9 male, 10..19 female
    std::array<QString, 4> ReadyMarkPics;   // 0..2 by coin band
    std::array<QString, 3> FinishOrderPics; // 一游, 二游, 三游
};

// Fills every table for the scale: exactly 1.0 selects the large card faces, fans and button
// row; any other value the small ones. Entries not named for that scale are emptied.
void BuildPictureTables(PictureTables& tables, double layoutScaleX);

// The integer id of a table entry, or -1 for an empty or malformed entry.
int PictureIdOf(const QString& entry);

// A card code ShowCardFace may display. Rejects codes above 127 (and below 0) and codes whose
// rank part is below 3 in rows 0, 2, 3, 4, 6, 7; the jokers and back (16, 17, 18) pass, and
// so do 80..82. Codes 64..127 pass without having a picture: callers bound-check the table.
bool IsShowableCardCode(int code);

// AvatarPics index for an avatar code such as "m1" or "w12": the number minus 1, cut to 0
// when 10 or more, plus 10 for a first letter "w". A code of another length keeps
// fallbackIndex (the coin band). Returns -1 when the digits are not numbers or the result
// lies outside the table.
int AvatarPictureIndex(const QString& avatarCode, int fallbackIndex = 0);

// ReadyMarkPics index by coin band: below 20000 → 0, below 60000 → 1, otherwise 2.
int ReadyMarkIndex(double coins);

// ":/gif/ID.gif", the compiled-in picture with that id.
QString ResourcePath(int id);

// ":/design/NAME.gif", a picture of the window design (table_large, bar_top, skin, ...).
QString DesignPicturePath(const QString& name);

// Decodes a compiled-in picture in memory and keeps it for the next call. A missing or
// undecodable picture, or a call without a QGuiApplication, gives a null pixmap.
QPixmap LoadResourcePicture(int id);
QPixmap LoadDesignPicture(const QString& name);

} // namespace tolvane::table
