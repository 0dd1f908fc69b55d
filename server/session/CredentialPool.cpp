/*
 * Runs credential checks and hash derivations on a bounded thread pool, off the event loop. Each
 * job copies its inputs, lowers its worker's priority, computes its result and decrements the
 * shared waiting_ count. It then posts the result to the receiver's thread as a queued call.
 * waiting_ counts the jobs queued or running, and admission stops at MaxWaitingPerThread per
 * thread.
 */
#include "server/session/CredentialPool.h"

#include "server/session/Namespace.h"

#include <QMetaObject>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

namespace tolvane::server::session
{

namespace
{

// A worker yields the processor to the event loop whenever both want it: hashing may wait, a
// table's turn should not.
void LowerThisThread()
{
    // thread_local makes each worker lower itself only once, on its first job. The gettid id makes
    // setpriority act on this thread alone, at niceness 10.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    ::setpriority(PRIO_PROCESS, static_cast<id_t>(::syscall(SYS_gettid)), 10);
}

} // namespace

// For example, four threads allow 128 jobs waiting or running.
CredentialPool::CredentialPool(int threads) : maxWaiting_(MaxWaitingPerThread * threads)
{
    pool_.setMaxThreadCount(threads);
    pool_.setExpiryTimeout(-1); // the threads live as long as the server
}

CredentialPool::~CredentialPool()
{
    // clear drops queued jobs that have not started; waitForDone then waits for the ones already
    // running.
    pool_.clear();
    pool_.waitForDone();
}

bool CredentialPool::check(const wire::Login& request, const CredentialCheck& check,
                           QObject* receiver, std::function<void(const LoginVerdict&)> done)
{
    if (waiting_.load() >= maxWaiting_)
        return false;
    ++waiting_;
    pool_.start([this, request, check, receiver, done = std::move(done)]() mutable {
        LowerThisThread();
        const LoginVerdict verdict = Authenticate(request, check);
        // Decremented before posting, so the slot frees as soon as the work is done rather than
        // when done runs.
        --waiting_;
        QMetaObject::invokeMethod(
            receiver, [verdict, done = std::move(done)] { done(verdict); }, Qt::QueuedConnection);
    });
    return true;
}

bool CredentialPool::derive(const QByteArray& credential, int iterations, QObject* receiver,
                            std::function<void(const Accounts::Entry&)> done)
{
    if (waiting_.load() >= maxWaiting_)
        return false;
    ++waiting_;
    pool_.start([this, credential, iterations, receiver, done = std::move(done)]() mutable {
        LowerThisThread();
        const Accounts::Entry entry = Accounts::MakeEntry(credential, iterations);
        --waiting_;
        QMetaObject::invokeMethod(
            receiver, [entry, done = std::move(done)] { done(entry); }, Qt::QueuedConnection);
    });
    return true;
}

} // namespace tolvane::server::session
