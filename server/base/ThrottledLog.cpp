/*
 * Lets a line through only when the token bucket grants one at nowMs. Refused lines are counted,
 * and that count is logged just before the next line that passes.
 */
#include "server/base/ThrottledLog.h"

#include "server/base/Namespace.h"
#include "server/base/ServerLog.h"

namespace tolvane::server::base
{

bool ThrottledLog::write(const QString& line, qint64 nowMs)
{
    if (!bucket_.take(nowMs)) {
        ++leftOut_;
        return false;
    }
    if (leftOut_ > 0) {
        ServerLog::Write(QStringLiteral("(%1 log lines left out)").arg(leftOut_));
        leftOut_ = 0;
    }
    ServerLog::Write(line);
    return true;
}

} // namespace tolvane::server::base
