#pragma once

#include "hall/Namespace.h"

#include <QObject>
#include <QString>
#include <QStringList>
#include <QTimer>

class QSocketNotifier;

namespace tolvane::hall
{

// The client as the hall launches it: detached, so it outlives the hall (the client notices
// the hall is gone by itself), yet watched, so the hall can tell when it ends.
class ClientProcess : public QObject
{
    Q_OBJECT
public:
    explicit ClientProcess(QObject* parent = nullptr);
    ~ClientProcess() override;

    // False with a reason when the program could not be started.
    bool start(const QString& program, const QStringList& arguments, QString& error);
    bool isRunning() const { return pid_ > 0; }
    qint64 pid() const { return pid_; }

signals:
    void ended(qint64 pid);

private:
    void stopWatching();
    void finish();

    qint64 pid_ = 0;
    int pidFd_ = -1;
    QSocketNotifier* notifier_ = nullptr;
    QTimer poll_;
};

} // namespace tolvane::hall
