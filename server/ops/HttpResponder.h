// A small, strict HTTP/1.x responder for the monitoring endpoints, on the server's own event
// loop: GET (or HEAD) of a path, one request per connection, then close. A request larger than
// MaxRequestBytes, whose head takes longer than HeaderDeadlineMs or whose exchange takes longer
// than DeadlineMs is cut off. At most MaxExchanges at once and MaxPerAddress from one address: a
// newcomer over either takes the place of the oldest exchange still waiting for its request, so
// idle sockets cannot keep a scraper out. A scraper gone wrong costs the game a few small buffers.
#pragma once

#include "server/loop/Clock.h"
#include "server/loop/Poller.h"
#include "server/ops/Namespace.h"

#include <QByteArray>
#include <QHostAddress>
#include <QObject>
#include <functional>
#include <memory>
#include <optional>
#include <unordered_map>

namespace tolvane::server::base
{
class Listener;
}

namespace tolvane::server::ops
{

class HttpResponder : public QObject
{
    Q_OBJECT
public:
    struct Response {
        int status = 200;
        QByteArray contentType = "text/plain; charset=utf-8";
        QByteArray body;
    };
    // Answers a GET of path (without its query); nothing for a path it does not serve (404).
    using Route = std::function<std::optional<Response>(const QByteArray& path)>;

    static constexpr int MaxRequestBytes = 8192;
    static constexpr int MaxExchanges = 16;
    static constexpr int MaxPerAddress = 4;
    static constexpr int HeaderDeadlineMs = 1000;
    static constexpr int DeadlineMs = 5000;

    // Deadlines run on clock.
    explicit HttpResponder(
        Route route, tolvane::server::loop::Clock& clock = tolvane::server::loop::Clock::Steady(),
        QObject* parent = nullptr);
    ~HttpResponder() override;
    bool listen(const QHostAddress& address, quint16 port, QString* error);
    quint16 port() const;
    int exchanges() const { return int(exchanges_.size()); }

    // Exposed for tests: the response to one request's bytes (up to the blank line), or
    // nothing while it may still be incomplete.
    std::optional<QByteArray> answer(const QByteArray& request) const;

private:
    struct Exchange;
    void onAccepted(int fd);
    void onReady(Exchange* e, std::uint32_t events);
    void flush(Exchange* e);
    void finish(int fd);
    // Closes the oldest exchange still reading its request, of key's address (or of any when
    // key is empty); false when there is none.
    bool evictOldest(const QString& key);

    Route route_;
    tolvane::server::loop::Clock& clock_;
    Listener* listener_;
    tolvane::server::loop::Poller* poller_;
    quint64 accepted_ = 0;
    std::unordered_map<int, std::unique_ptr<Exchange>> exchanges_;
};

} // namespace tolvane::server::ops
