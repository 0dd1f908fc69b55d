// Qt's own words (the standard buttons' 确定/取消, ...) in Chinese, whatever the user's locale:
// the table's own text is all Chinese.
#pragma once

namespace platform
{

// Installs Qt's Simplified Chinese translation (Debian's qt6-translations-l10n) on the running
// application; false when it is not installed (Qt's English stays).
bool LoadQtChineseTranslation();

} // namespace platform
