// The embedded web view against a real page served on loopback. The web engine refuses to run
// as root with its sandbox on (CI runs as root), so this program, and only this program, turns
// the sandbox off for itself.
#include "TableTestSupport.h"
#include "table/WebView.h"
#include "tests/common/TestWait.h"

#include <QTcpServer>
#include <QTcpSocket>
#include <gtest/gtest.h>

using namespace tolvane::app;

// Chromium inside Qt's web engine frees some objects through a base of another size; that is the
// engine's own, not ours, so AddressSanitizer is told to let it pass in this program only.
extern "C" const char* __asan_default_options()
{
    return "new_delete_type_mismatch=0";
}

namespace
{

// Answers every request with one small page.
class PageServer : public QTcpServer
{
public:
    PageServer()
    {
        connect(this, &QTcpServer::newConnection, this, [this] {
            while (QTcpSocket* s = nextPendingConnection()) {
                connect(s, &QTcpSocket::readyRead, s, [s] {
                    s->readAll();
                    const QByteArray body = "<html><body>Tolvane</body></html>";
                    s->write("HTTP/1.1 200 OK\r\nContent-Type: text/html\r\nContent-Length: " +
                             QByteArray::number(body.size()) + "\r\nConnection: close\r\n\r\n" +
                             body);
                    s->disconnectFromHost();
                });
                connect(s, &QTcpSocket::disconnected, s, &QObject::deleteLater);
            }
        });
    }
};

TEST(WebViewPage, IsCreatedOnFirstNavigationAndShownOverTheFrameOnceLoaded)
{
    qputenv("QTWEBENGINE_DISABLE_SANDBOX", "1");
    // The program asked for no shared OpenGL contexts at its start, as the client does not.
    ASSERT_FALSE(QCoreApplication::testAttribute(Qt::AA_ShareOpenGLContexts));
    SetWebEngineModuleDirectory(qEnvironmentVariable("TOLVANE_BUILD_DIR"));
    PageServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost, 0));

    auto f = BuiltTable(1.0);
    f->show();
    EXPECT_EQ(f->WebBrowser1, nullptr); // nothing paid for a table without a page
    NavigateWebView(*f, QStringLiteral("http://127.0.0.1:%1/").arg(server.serverPort()));
    ASSERT_NE(f->WebBrowser1, nullptr);
    ASSERT_TRUE(
        WaitFor([&] { return f->WebBrowser1->isVisible() || f->ButtonRow.WebViewFailed; }, 60000));
    EXPECT_FALSE(f->ButtonRow.WebViewFailed);
    EXPECT_EQ(f->WebBrowser1->geometry(), QRect(938, 682, 82, 80));
}

} // namespace
