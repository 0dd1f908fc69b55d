// Waiting in gtest tests. Qt's QTRY_* and QCOMPARE macros report to QTest, not to gtest: a
// failure inside them passes silently here. Use ASSERT_TRUE(WaitFor(...)) instead.
#pragma once

#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QTimer>

// Long enough for a program under the sanitizers to start.
inline constexpr int SlowStartMs = 60000;

// Processes events until condition() holds or timeoutMs passes; returns whether it held.
template <typename Condition> bool WaitFor(Condition condition, int timeoutMs = 5000)
{
    const QDeadlineTimer deadline(timeoutMs);
    QTimer wake;
    wake.start(5);
    while (!condition()) {
        if (deadline.hasExpired())
            return false;
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents);
    }
    return true;
}
