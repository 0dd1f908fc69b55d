// The web engine's side of the web view, in a module of its own (see table/WebEngineModule.h).
#include "table/Namespace.h"
#include "table/WebEngineModule.h"

#include <QWebEngineView>
#include <QtWebEngineQuick/qtwebenginequickglobal.h>

namespace tolvane::table
{

namespace
{

QWidget* Create(QWidget* parent, std::function<void(bool)> loaded)
{
    // The engine comes in after the application exists: its shared OpenGL context is made now,
    // not at every start.
    QtWebEngineQuick::initialize();
    auto* view = new QWebEngineView(parent);
    QObject::connect(view, &QWebEngineView::loadFinished, view, std::move(loaded));
    return view;
}

void Navigate(QWidget* view, const QUrl& url)
{
    if (auto* page = qobject_cast<QWebEngineView*>(view))
        page->setUrl(url);
}

const WebEngineModule Module{&Create, &Navigate};

} // namespace

// The loader calls every entry by one type, so this one has it exactly.
extern "C" Q_DECL_EXPORT const void* TolvaneWebEngineModule()
{
    return &Module;
}

} // namespace tolvane::table
