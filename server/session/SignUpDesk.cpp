/*
 * Runs a sign-up through a fixed order of checks (open mode, name form and availability,
 * ASCII-only name, credential, invite presence, allowance) and answers through answer_ with the
 * first refusal. An accepted request has its credential hashed on pool_, and store() runs when the
 * hash comes back, but only if the connection is still open. store() checks the name again, spends
 * the invite, writes the credential and hands the invite back if writing fails. Every answer,
 * success included, goes through Refusal.
 */
#include "server/session/SignUpDesk.h"

#include "server/base/ClientConnection.h"
#include "server/base/MetricsRegistry.h"
#include "server/base/ServerLog.h"
#include "server/session/AccountName.h"
#include "server/session/AddressKey.h"
#include "server/storage/Storage.h"
#include "wire/Text.h"

#include <QPointer>
#include <QSet>
#include <algorithm>

namespace tolvane::server::session
{

namespace
{
constexpr qint64 HourMs = 3600 * 1000;
constexpr qint64 MinuteMs = 60 * 1000;

// Counts every outcome in tolvane_signups_total under its label, "made" for a success too.
wire::AccountAnswer Refusal(wire::AccountOutcome outcome, const QString& text, const char* label)
{
    MetricsRegistry::Global().add("tolvane_signups_total", label);
    return {outcome, text};
}

// Decodes the account bytes with the wire double-byte decoder, so the request's name and the
// stored names are compared as text.
QString NameOf(const QByteArray& gbk)
{
    return wire::DecodeDoubleByteText(wire::ByteField(
        reinterpret_cast<const std::uint8_t*>(gbk.constData()), std::size_t(gbk.size())));
}
} // namespace

SignUpDesk::SignUpDesk(tolvane::server::loop::Clock& clock, Answer answer, QObject* parent)
    : QObject(parent), clock_(clock), answer_(std::move(answer))
{
}

std::optional<wire::AccountAnswer>
SignUpDesk::refusesConnection(const ClientConnection* connection) const
{
    // An encrypted connection, or settings_.plain, means no refusal.
    if (connection->isEncrypted() || settings_.plain)
        return std::nullopt;
    return Refusal(wire::AccountOutcome::NeedsTls,
                   QStringLiteral("注册和修改密码只能通过加密连接(TLS)进行。"), "plain");
}

QString SignUpDesk::CredentialProblem(const QByteArray& credential)
{
    // The length is counted in bytes, not characters.
    if (credential.size() < MinCredentialBytes)
        return QStringLiteral("密码至少%1个字符。").arg(MinCredentialBytes);
    for (const char c : credential) {
        const auto b = static_cast<unsigned char>(c);
        // Bytes from 0x80 up pass; only control bytes, DEL and '$' are refused.
        if (b < 0x20 || b == 0x7F || c == '$')
            return QStringLiteral("密码不能含控制字符或“$”。");
    }
    return {};
}

void SignUpDesk::signUp(ClientConnection* connection, const wire::AccountRequest& request)
{
    using wire::AccountOutcome;
    // A closed server refuses before storage is read.
    if (settings_.mode == SignUpMode::Closed)
        return answer_(connection, Refusal(AccountOutcome::Closed,
                                           QStringLiteral("本服务器不开放注册。"), "closed"));
    const QString name = NameOf(request.account);
    QString error;
    // Every sign-up reads all stored names; if they cannot be read, the answer is Failed.
    const std::optional<QList<QByteArray>> names = storage_->accountNames(&error);
    if (!names) {
        ServerLog::Write(error);
        return answer_(connection,
                       Refusal(AccountOutcome::Failed,
                               QStringLiteral("服务器暂时无法注册，请稍后再试。"), "failed"));
    }
    // Names are compared after AccountName::Folded, so a name that folds the same as a stored one
    // counts as taken.
    QSet<QString> folded;
    for (const QByteArray& n : *names)
        folded.insert(AccountName::Folded(NameOf(n)));
    AccountName::Verdict verdict =
        AccountName::Check(name, [&](const QString& f) { return folded.contains(f); });
    // The decoded name must encode back to exactly the bytes sent; otherwise the verdict becomes
    // NotGbk.
    if (verdict == AccountName::Verdict::Accepted && AccountName::Bytes(name) != request.account)
        verdict = AccountName::Verdict::NotGbk; // bytes that are no GBK text
    if (verdict != AccountName::Verdict::Accepted)
        return answer_(connection,
                       Refusal(AccountOutcome::BadName, AccountName::Why(verdict), "bad_name"));
    // The game client sends its account one byte per character: a name beyond ASCII could sign
    // up but never log in.
    if (!std::all_of(name.begin(), name.end(), [](QChar c) { return c.unicode() < 0x80; }))
        return answer_(connection,
                       Refusal(AccountOutcome::BadName,
                               QStringLiteral("用户名只能使用英文字母、数字和符号：游戏登录时"
                                              "只能发送这些字符。"),
                               "bad_name"));
    if (const QString why = CredentialProblem(request.credential); !why.isEmpty())
        return answer_(connection, Refusal(AccountOutcome::BadCredential, why, "bad_credential"));
    // The invite comes from request.second; outside Invite mode, code stays empty (see 864) and
    // store() spends no invite.
    const QString invite = QString::fromLatin1(request.second).trimmed();
    if (settings_.mode == SignUpMode::Invite && invite.isEmpty())
        return answer_(connection, Refusal(AccountOutcome::BadInvite,
                                           QStringLiteral("本服务器凭邀请码注册，请填写邀请码。"),
                                           "bad_invite"));
    // The allowance is spent only after every check on the request has passed, and it is not given
    // back if hashing or storing fails.
    if (!takeAllowance(AddressKey(connection->address())))
        return answer_(connection, Refusal(AccountOutcome::TooMany,
                                           QStringLiteral("注册太频繁，请稍后再试。"), "too_many"));
    const QPointer<ClientConnection> guard(connection);
    const QByteArray account = request.account;
    const QString code = settings_.mode == SignUpMode::Invite ? invite : QString();
    const bool queued = pool_->derive(request.credential, settings_.hashIterations, this,
                                      [this, guard, account, code](const Accounts::Entry& e) {
                                          if (guard && guard->isOpen())
                                              store(guard, account, code, e);
                                      });
    // pool_->derive returns false when the hash could not be queued; the peer is then told the
    // server is busy.
    if (!queued)
        answer_(connection, Refusal(AccountOutcome::Failed,
                                    QStringLiteral("服务器繁忙，请稍后再试。"), "busy"));
}

void SignUpDesk::store(ClientConnection* connection, const QByteArray& account,
                       const QString& invite, const Accounts::Entry& entry)
{
    using wire::AccountOutcome;
    QString error;
    // Another sign-up may have taken the name while this one was hashed.
    bool failed = false;
    const QString name = NameOf(account);
    // If the names cannot be read here, the loop is skipped, the invite is still spent, and the
    // failure branch below hands it back.
    const std::optional<QList<QByteArray>> names = storage_->accountNames(&error);
    if (names) {
        for (const QByteArray& n : *names) {
            if (AccountName::Folded(NameOf(n)) == AccountName::Folded(name))
                return answer_(connection,
                               Refusal(AccountOutcome::BadName,
                                       AccountName::Why(AccountName::Verdict::Taken), "bad_name"));
        }
    }
    // Starting at true lets a sign-up without an invite pass the check below; nullopt means
    // useInvite itself failed.
    std::optional<bool> used = true;
    if (!invite.isEmpty()) {
        used = storage_->useInvite(invite, account, &error);
        if (used && !*used)
            return answer_(connection,
                           Refusal(AccountOutcome::BadInvite,
                                   QStringLiteral("邀请码无效或已被使用。"), "bad_invite"));
    }
    if (!names || !used ||
        !storage_->storeCredentials({{account, {entry.iterations, entry.salt, entry.hash}}},
                                    &error)) {
        failed = true;
        ServerLog::Write(QStringLiteral("sign-up not stored: %1").arg(error));
        // The invite is handed back only when it was actually spent.
        if (used.value_or(false) && !invite.isEmpty() && !storage_->returnInvite(invite, &error))
            ServerLog::Write(error);
    }
    if (failed)
        return answer_(connection,
                       Refusal(AccountOutcome::Failed,
                               QStringLiteral("服务器暂时无法注册，请稍后再试。"), "failed"));
    ServerLog::Write(QStringLiteral("%1: signed up %2").arg(connection->peer(), name));
    answer_(connection, Refusal(AccountOutcome::Done, QStringLiteral("注册成功。"), "made"));
}

bool SignUpDesk::takeAllowance(const QString& address)
{
    const qint64 now = clock_.nowMs();
    // overall_ keeps the last minute's sign-ups: at now = 120000, an entry at 60000 is dropped and
    // one at 60001 stays.
    while (!overall_.empty() && overall_.front() <= now - MinuteMs)
        overall_.pop_front();
    // Addresses whose hour has passed are forgotten, so the table stays as small as the hour's.
    if (byAddress_.size() > 4096) {
        for (auto it = byAddress_.begin(); it != byAddress_.end();) {
            if (it->empty() || it->back() <= now - HourMs)
                it = byAddress_.erase(it);
            else
                ++it;
        }
    }
    // operator[] creates an empty history for an address not seen yet.
    std::deque<qint64>& mine = byAddress_[address];
    while (!mine.empty() && mine.front() <= now - HourMs)
        mine.pop_front();
    // Both limits are checked before anything is recorded, so a refused request spends neither.
    // With perAddressHour at 3, a fourth sign-up from one address within the hour is refused.
    if (int(mine.size()) >= settings_.perAddressHour || int(overall_.size()) >= settings_.perMinute)
        return false;
    mine.push_back(now);
    overall_.push_back(now);
    return true;
}

} // namespace tolvane::server::session
