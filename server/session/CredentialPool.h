// The one exception to the server's single thread: a few workers that derive credential hashes
// (PBKDF2 only), so that a flood of logins costs the tables nothing. A job gets copies of what
// it needs and touches nothing else; its answer comes back on the event loop.
#pragma once

#include "server/session/Authentication.h"
#include "server/session/Namespace.h"

#include <QObject>
#include <QThreadPool>
#include <atomic>
#include <functional>

namespace tolvane::server::session
{

class CredentialPool
{
public:
    explicit CredentialPool(int threads);
    // Waits for the jobs under way; their answers are dropped.
    ~CredentialPool();

    // Checks request against check on a worker, then calls done on receiver's thread; receiver
    // must outlive the pool. False, and nothing runs, while the queue is full.
    bool check(const wire::Login& request, const CredentialCheck& check, QObject* receiver,
               std::function<void(const LoginVerdict&)> done);
    // A fresh entry for credential at iterations, on a worker; done as above.
    bool derive(const QByteArray& credential, int iterations, QObject* receiver,
                std::function<void(const Accounts::Entry&)> done);
    int waiting() const { return waiting_.load(); }

    static constexpr int MaxWaitingPerThread = 32;

private:
    QThreadPool pool_;
    int maxWaiting_;
    std::atomic<int> waiting_{0};
};

} // namespace tolvane::server::session
