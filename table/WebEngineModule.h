// What the web engine module (table/webengine/, built as a shared module beside the program)
// gives the web view. The client loads it on its first page only, so a table without a page
// never maps the engine's libraries nor starts OpenGL.
#pragma once

#include "table/Namespace.h"

#include <functional>

class QUrl;
class QWidget;

namespace tolvane::table
{

struct WebEngineModule {
    // A hidden page view inside parent; loaded(ok) follows every navigation.
    QWidget* (*create)(QWidget* parent, std::function<void(bool ok)> loaded);
    void (*navigate)(QWidget* view, const QUrl& url);
};

// The name of the module's one exported function, which returns its WebEngineModule.
inline constexpr char WebEngineModuleEntry[] = "TolvaneWebEngineModule";
inline constexpr char WebEngineModuleFile[] = "tolvane_webengine.so";

} // namespace tolvane::table
