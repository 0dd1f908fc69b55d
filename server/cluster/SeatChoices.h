// Tables the hall asked for on an account's behalf, kept until the account's next login here
// takes one or a short while passes.
#pragma once

#include "server/cluster/Namespace.h"

#include <QByteArray>
#include <QHash>
#include <cstdint>
#include <optional>

namespace tolvane::server::cluster
{

class SeatChoices
{
public:
    static constexpr qint64 KeepMs = 60000; // the client starts and logs in well within it
    static constexpr int MaxKept = 4096;    // one per account; old ones go first past it

    void choose(const QByteArray& account, std::uint32_t table, qint64 nowMs);
    // The account's table, if it chose one lately; the choice is used up either way.
    std::optional<std::uint32_t> take(const QByteArray& account, qint64 nowMs);
    int size() const { return int(kept_.size()); }

private:
    void prune(qint64 nowMs);

    struct Choice {
        std::uint32_t table = 0;
        qint64 untilMs = 0;
    };
    QHash<QByteArray, Choice> kept_;
};

} // namespace tolvane::server::cluster
