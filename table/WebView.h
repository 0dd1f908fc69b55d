// The small web view WebBrowser1 inside the Bird frame, showing the page the login result
// names. The view is made on the first navigation; it shows once a page has loaded and never
// again after a navigation failed.
#pragma once

#include "table/Namespace.h"

#include <QString>

class QUrl;

namespace tolvane::table
{

class TableForm;

// An address the client may open: valid, http or https, with a host.
bool IsWebAddress(const QUrl& url);

// Loads url (http or https only) into the web view. Any other address, or no web engine module
// beside the program, counts as a failed navigation. The module is loaded on the first page.
void NavigateWebView(TableForm& f, const QString& url);
// Where the web engine module is looked for instead of the program's directory (tests).
void SetWebEngineModuleDirectory(const QString& dir);
// The view finished a navigation: shows it over the Bird frame when ok and nothing failed
// before; hides it for good when not ok.
void OnWebViewLoaded(TableForm& f, bool ok);

} // namespace tolvane::table
