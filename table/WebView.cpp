#include "table/Namespace.h"
#include "table/WebView.h"

#include "platform/ModuleLoader.h"
#include "table/TableForm.h"
#include "table/WebEngineModule.h"

#include <QUrl>
#include <cmath>
#include <unistd.h>

namespace tolvane::table
{

namespace
{

QString& ModuleDirectory()
{
    static QString dir;
    return dir;
}

// The engine's module; nothing when it is missing or broken.
const WebEngineModule* LoadWebEngineModule()
{
    return static_cast<const WebEngineModule*>(
        platform::LoadModule(ModuleDirectory(), WebEngineModuleFile, WebEngineModuleEntry));
}

void PlaceOverBird(TableForm& f)
{
    f.WebBrowser1->setGeometry(f.Bird->x() + 2, f.Bird->y() + 2,
                               int(std::lround(82 * f.LayoutScaleX)),
                               int(std::lround(80 * f.LayoutScaleY)));
}

} // namespace

bool IsWebAddress(const QUrl& url)
{
    const QString scheme = url.scheme().toLower();
    return url.isValid() && !url.host().isEmpty() &&
           (scheme == QLatin1String("http") || scheme == QLatin1String("https"));
}

void NavigateWebView(TableForm& f, const QString& url)
{
    if (f.ButtonRow.WebViewFailed)
        return; // it would never be shown
    const QUrl address(url.trimmed(), QUrl::StrictMode);
    if (!IsWebAddress(address)) {
        qWarning("web view: not an http or https address");
        OnWebViewLoaded(f, false);
        return;
    }
    // The engine ends the whole process when it runs as root with its sandbox on; we never turn
    // the sandbox off ourselves, so as root without the installer's say-so there is no page.
    if (f.WebBrowser1 == nullptr && ::geteuid() == 0 &&
        qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qWarning("web view: not started as root with the sandbox on");
        OnWebViewLoaded(f, false);
        return;
    }
    const WebEngineModule* module = LoadWebEngineModule();
    if (module == nullptr) {
        OnWebViewLoaded(f, false);
        return;
    }
    if (f.WebBrowser1 == nullptr) {
        TableForm* form = &f;
        QWidget* view = module->create(f.Pic1, [form](bool ok) { OnWebViewLoaded(*form, ok); });
        view->setObjectName(QStringLiteral("WebBrowser1"));
        view->hide();
        f.WebBrowser1 = view;
        PlaceOverBird(f);
    }
    module->navigate(f.WebBrowser1, address);
}

void SetWebEngineModuleDirectory(const QString& dir)
{
    ModuleDirectory() = dir;
}

void OnWebViewLoaded(TableForm& f, bool ok)
{
    if (!ok)
        f.ButtonRow.WebViewFailed = true;
    if (f.WebBrowser1 == nullptr)
        return;
    if (f.ButtonRow.WebViewFailed) {
        f.WebBrowser1->hide();
        return;
    }
    PlaceOverBird(f);
    f.WebBrowser1->show();
    f.WebBrowser1->raise();
}

} // namespace tolvane::table
