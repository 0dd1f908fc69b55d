/*
 * Serves HTTP/1.x GET and HEAD on sockets that a Listener accepts. Each socket becomes an Exchange
 * registered with a private Poller; its bytes gather until the request head ends, the route
 * function answers, and the reply is written before the socket closes. One Deadline per exchange
 * bounds first the head and then the reply. finish is the one path that deregisters, closes and
 * frees an exchange. At accept, caps per address and overall are kept by evicting the oldest
 * exchange that has no reply yet.
 */
#include "server/ops/HttpResponder.h"

#include "server/base/Listener.h"
#include "server/loop/Deadline.h"
#include "server/ops/Namespace.h"
#include "server/session/AddressKey.h"

#include <cerrno>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane::server::ops
{

// Owned by exchanges_ under its fd; onReady passes the Poller's readiness to the owner together
// with itself.
struct HttpResponder::Exchange : tolvane::server::loop::Poller::Handler {
    explicit Exchange(tolvane::server::loop::Clock& clock) : deadline(clock) {}
    HttpResponder* owner = nullptr;
    int fd = -1;
    quint64 order = 0; // the how-manyth accepted
    QString address;   // as the limits count it
    tolvane::server::loop::Deadline deadline;
    QByteArray in;
    QByteArray out;
    qsizetype sent = 0;
    void onReady(std::uint32_t events) override { owner->onReady(this, events); }
};

namespace
{

const char* Reason(int status)
{
    switch (status) {
    case 200:
        return "OK";
    case 400:
        return "Bad Request";
    case 404:
        return "Not Found";
    case 405:
        return "Method Not Allowed";
    case 431:
        return "Request Header Fields Too Large";
    case 503:
        return "Service Unavailable";
    default:
        return "Error";
    }
}

QByteArray Reply(int status, const QByteArray& contentType, const QByteArray& body, bool head)
{
    QByteArray out = "HTTP/1.1 " + QByteArray::number(status) + ' ' + Reason(status) + "\r\n";
    out += "Content-Type: " + contentType + "\r\n";
    out += "Content-Length: " + QByteArray::number(body.size()) + "\r\n";
    if (status == 405)
        out += "Allow: GET, HEAD\r\n";
    // Every reply closes the connection, so each socket carries one request.
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    // For HEAD, Content-Length still counts the body that is left out.
    if (!head)
        out += body;
    return out;
}

QByteArray Plain(int status, const QByteArray& text)
{
    return Reply(status, "text/plain; charset=utf-8", text + '\n', false);
}

} // namespace

HttpResponder::HttpResponder(Route route, tolvane::server::loop::Clock& clock, QObject* parent)
    : QObject(parent), route_(std::move(route)), clock_(clock), listener_(new Listener(this)),
      poller_(new tolvane::server::loop::Poller(this))
{
    listener_->setMaxPendingConnections(MaxExchanges);
    connect(listener_, &Listener::accepted, this, &HttpResponder::onAccepted);
}

HttpResponder::~HttpResponder()
{
    // finish erases the entry, so taking begin() on each pass empties the map.
    while (!exchanges_.empty())
        finish(exchanges_.begin()->first);
}

bool HttpResponder::listen(const QHostAddress& address, quint16 port, QString* error)
{
    if (!poller_->isValid() || !listener_->listen(address, port)) {
        *error = QStringLiteral("cannot listen for metrics on %1:%2: %3")
                     .arg(address.toString())
                     .arg(port)
                     .arg(listener_->errorString());
        return false;
    }
    return true;
}

quint16 HttpResponder::port() const
{
    return listener_->serverPort();
}

void HttpResponder::onAccepted(int fd)
{
    sockaddr_storage a{};
    socklen_t size = sizeof a;
    // The peer address is needed for the per-address cap; a socket without one is closed.
    if (::getpeername(fd, reinterpret_cast<sockaddr*>(&a), &size) != 0) {
        ::close(fd);
        return;
    }
    const QString key = AddressKey(QHostAddress(reinterpret_cast<const sockaddr*>(&a)));
    int fromThere = 0;
    for (const auto& [other, e] : exchanges_)
        fromThere += e->address == key ? 1 : 0;
    // The newcomer is the likelier scraper: the oldest idle socket makes way for it.
    if ((fromThere >= MaxPerAddress && !evictOldest(key)) ||
        (int(exchanges_.size()) >= MaxExchanges && !evictOldest({}))) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto e = std::make_unique<Exchange>(clock_);
    e->owner = this;
    e->fd = fd;
    e->order = ++accepted_;
    e->address = key;
    // Expiry finishes by fd, so a deadline firing after its exchange has gone finds nothing to do.
    e->deadline.onExpiry([this, fd] { finish(fd); });
    // First stage: only HeaderDeadlineMs for the request head to arrive.
    e->deadline.start(HeaderDeadlineMs);
    // Read interest only; write interest comes once a reply exists.
    if (!poller_->add(fd, e.get(), true, false)) {
        ::close(fd);
        return;
    }
    exchanges_[fd] = std::move(e);
}

bool HttpResponder::evictOldest(const QString& key)
{
    const Exchange* oldest = nullptr;
    for (const auto& [fd, e] : exchanges_) {
        // Only exchanges with no reply yet qualify, and an empty key means any address. With three
        // from one address accepted 4th, 7th and 9th, the 4th goes.
        if (e->out.isEmpty() && (key.isEmpty() || e->address == key) &&
            (!oldest || e->order < oldest->order))
            oldest = e.get();
    }
    if (!oldest)
        return false;
    finish(oldest->fd);
    return true;
}

std::optional<QByteArray> HttpResponder::answer(const QByteArray& request) const
{
    // nullopt means the head is incomplete, and reading continues.
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0) {
        if (request.size() >= MaxRequestBytes)
            return Plain(431, "request too large");
        return std::nullopt;
    }
    // A head that ends beyond the limit is refused even though it is complete.
    if (end + 4 > MaxRequestBytes)
        return Plain(431, "request too large");
    // Lines are split on LF and trimmed, so CRLF and bare-LF requests parse alike.
    const QList<QByteArray> lines = request.left(end).split('\n');
    const QList<QByteArray> first = lines.first().trimmed().split(' ');
    if (first.size() != 3 || !first[1].startsWith('/') ||
        (first[2] != "HTTP/1.1" && first[2] != "HTTP/1.0"))
        return Plain(400, "bad request");
    for (qsizetype i = 1; i < lines.size(); ++i) {
        const QByteArray header = lines[i].trimmed();
        const qsizetype colon = header.indexOf(':');
        if (colon <= 0)
            return Plain(400, "bad header");
        const QByteArray name = header.left(colon).trimmed().toLower();
        const QByteArray value = header.mid(colon + 1).trimmed();
        // No request here has a body; one that claims it has is not ours to read.
        if ((name == "content-length" && value != "0") || name == "transfer-encoding")
            return Plain(400, "no request body expected");
    }
    const bool head = first[0] == "HEAD";
    if (first[0] != "GET" && !head)
        return Plain(405, "only GET and HEAD");
    QByteArray path = first[1];
    const qsizetype query = path.indexOf('?');
    if (query >= 0)
        path.truncate(query);
    const std::optional<Response> r = route_(path);
    if (!r)
        return Reply(404, "text/plain; charset=utf-8", "not found\n", head);
    return Reply(r->status, r->contentType, r->body, head);
}

void HttpResponder::onReady(Exchange* e, std::uint32_t events)
{
    // Once a reply exists, any readiness, errors included, only retries the write.
    if (!e->out.isEmpty()) {
        flush(e);
        return;
    }
    if (events & (EPOLLERR | EPOLLHUP)) {
        finish(e->fd);
        return;
    }
    char buffer[2048];
    const ssize_t n = ::recv(e->fd, buffer, sizeof buffer, 0);
    if (n <= 0) {
        // 0 is the peer closing. EAGAIN and EINTR wait for the next readiness; any other error
        // ends the exchange.
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            finish(e->fd);
        return;
    }
    e->in.append(buffer, n);
    // Parsing sees at most MaxRequestBytes; once that many arrive without a blank line, answer
    // gives 431, which ends the reading.
    const std::optional<QByteArray> reply = answer(e->in.left(MaxRequestBytes));
    if (!reply)
        return;
    e->out = *reply;
    // The input is dropped once answered, since nothing after the head is read.
    e->in.clear();
    // The head is in; the answer gets the rest of the exchange's time.
    e->deadline.start(DeadlineMs - HeaderDeadlineMs);
    // Switched to write interest, so further readiness goes to flush through the branch above.
    poller_->modify(e->fd, false, true);
    flush(e);
}

void HttpResponder::flush(Exchange* e)
{
    while (e->sent < e->out.size()) {
        const ssize_t n = ::send(e->fd, e->out.constData() + e->sent,
                                 size_t(e->out.size() - e->sent), MSG_NOSIGNAL);
        if (n < 0) {
            if (errno == EAGAIN || errno == EINTR)
                return;
            // A hard error stops the writing; either way the exchange ends below.
            break;
        }
        e->sent += n;
    }
    ::shutdown(e->fd, SHUT_WR);
    // Reached once everything is sent or a send failed; an EAGAIN returns earlier and waits for
    // write readiness.
    finish(e->fd);
}

void HttpResponder::finish(int fd)
{
    const auto it = exchanges_.find(fd);
    if (it == exchanges_.end())
        return;
    poller_->remove(fd);
    ::close(fd);
    exchanges_.erase(it); // also from its own deadline's call: the queue allows it
}

} // namespace tolvane::server::ops
