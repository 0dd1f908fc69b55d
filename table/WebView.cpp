#include "table/WebView.h"

#include "table/TableForm.h"

#include <QUrl>
#include <cmath>
#include <unistd.h>

#ifdef TOLVANE_HAVE_WEBENGINE
#include <QWebEngineView>
#endif

namespace
{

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
#ifdef TOLVANE_HAVE_WEBENGINE
    // The engine ends the whole process when it runs as root with its sandbox on; we never turn
    // the sandbox off ourselves, so as root without the installer's say-so there is no page.
    if (f.WebBrowser1 == nullptr && ::geteuid() == 0 &&
        qEnvironmentVariableIsEmpty("QTWEBENGINE_DISABLE_SANDBOX")) {
        qWarning("web view: not started as root with the sandbox on");
        OnWebViewLoaded(f, false);
        return;
    }
    auto* view = qobject_cast<QWebEngineView*>(f.WebBrowser1);
    if (f.WebBrowser1 == nullptr) {
        view = new QWebEngineView(f.Pic1);
        view->setObjectName(QStringLiteral("WebBrowser1"));
        view->hide();
        f.WebBrowser1 = view;
        PlaceOverBird(f);
        TableForm* form = &f;
        QObject::connect(view, &QWebEngineView::loadFinished, view,
                         [form](bool ok) { OnWebViewLoaded(*form, ok); });
    }
    if (view != nullptr)
        view->setUrl(address);
#else
    qWarning("web view: this build has no web engine");
    OnWebViewLoaded(f, false);
#endif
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
