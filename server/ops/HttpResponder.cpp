#include "server/ops/HttpResponder.h"

#include "server/base/Listener.h"
#include "server/loop/SteadyClock.h"
#include "server/ops/Namespace.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/epoll.h>
#include <sys/socket.h>
#include <unistd.h>

namespace tolvane::server::ops
{

struct HttpResponder::Exchange : tolvane::server::loop::Poller::Handler {
    HttpResponder* owner = nullptr;
    int fd = -1;
    qint64 deadline = 0;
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
    out += "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
    if (!head)
        out += body;
    return out;
}

QByteArray Plain(int status, const QByteArray& text)
{
    return Reply(status, "text/plain; charset=utf-8", text + '\n', false);
}

} // namespace

HttpResponder::HttpResponder(Route route, QObject* parent)
    : QObject(parent), route_(std::move(route)), listener_(new Listener(this)),
      poller_(new tolvane::server::loop::Poller(this))
{
    listener_->setMaxPendingConnections(MaxExchanges);
    connect(listener_, &Listener::accepted, this, &HttpResponder::onAccepted);
    sweeper_.setInterval(DeadlineMs / 5);
    connect(&sweeper_, &QTimer::timeout, this, &HttpResponder::sweep);
}

HttpResponder::~HttpResponder()
{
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
    if (int(exchanges_.size()) >= MaxExchanges) {
        ::close(fd);
        return;
    }
    ::fcntl(fd, F_SETFL, ::fcntl(fd, F_GETFL) | O_NONBLOCK);
    auto e = std::make_unique<Exchange>();
    e->owner = this;
    e->fd = fd;
    e->deadline = SteadyClock::NowMs() + DeadlineMs;
    if (!poller_->add(fd, e.get(), true, false)) {
        ::close(fd);
        return;
    }
    exchanges_[fd] = std::move(e);
    if (!sweeper_.isActive())
        sweeper_.start();
}

std::optional<QByteArray> HttpResponder::answer(const QByteArray& request) const
{
    const qsizetype end = request.indexOf("\r\n\r\n");
    if (end < 0) {
        if (request.size() >= MaxRequestBytes)
            return Plain(431, "request too large");
        return std::nullopt;
    }
    if (end + 4 > MaxRequestBytes)
        return Plain(431, "request too large");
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
        if (n == 0 || (errno != EAGAIN && errno != EINTR))
            finish(e->fd);
        return;
    }
    e->in.append(buffer, n);
    const std::optional<QByteArray> reply = answer(e->in.left(MaxRequestBytes));
    if (!reply)
        return;
    e->out = *reply;
    e->in.clear();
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
            break;
        }
        e->sent += n;
    }
    ::shutdown(e->fd, SHUT_WR);
    finish(e->fd);
}

void HttpResponder::finish(int fd)
{
    const auto it = exchanges_.find(fd);
    if (it == exchanges_.end())
        return;
    poller_->remove(fd);
    ::close(fd);
    exchanges_.erase(it);
    if (exchanges_.empty())
        sweeper_.stop();
}

void HttpResponder::sweep()
{
    const qint64 now = SteadyClock::NowMs();
    std::vector<int> late;
    for (const auto& [fd, e] : exchanges_) {
        if (e->deadline <= now)
            late.push_back(fd);
    }
    for (const int fd : late)
        finish(fd);
}

} // namespace tolvane::server::ops
