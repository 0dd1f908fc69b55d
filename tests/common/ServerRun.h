// The real programs in child processes, for the tests that run them together: the build's
// tolvane-server on a free loopback port, and the hall seating the client in a private folder.
#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

// The build directory the test programs belong to ($TOLVANE_BUILD_DIR under ctest).
QString BuildDir();
QString ServerProgram();
// A whole file as UTF-8 text; empty when it cannot be read.
QString ReadAll(const QString& path);

class ServerRun
{
public:
    ~ServerRun();
    // Starts the server (--port 0, --bot-delay 0, then arguments) and reads its address line;
    // false (and why) when it does not come. program: another build's or an installed one.
    bool start(const QStringList& arguments, QString* why,
               const QString& program = ServerProgram());
    // The same in two halves, to have several servers starting at once.
    void launch(const QStringList& arguments, const QString& program = ServerProgram());
    bool waitUntilListening(QString* why);
    quint16 port() const { return port_; }
    // What the server printed up to and with its address line.
    const QByteArray& startOutput() const { return startOutput_; }
    QProcess& process() { return process_; }
    void kill();

private:
    QProcess process_;
    // The default database of a server started without --db: its own, so that tests running
    // at once never share seat leases or coins.
    QTemporaryDir dataHome_;
    quint16 port_ = 0;
    QByteArray startOutput_;
};

// A private folder (home and window-message directory), the environment the programs get
// (offscreen, no sound), and the hall seating "tester" at a server; ends the client the hall
// started, and the hall, when it goes.
class HallRun
{
public:
    HallRun();
    ~HallRun();
    bool valid() const { return dir_.isValid(); }
    QString path(const QString& name) const { return dir_.filePath(name); }
    QProcessEnvironment& environment() { return env_; }

    // how: --auto-seat, or --auto-watch for a spectator.
    bool start(quint16 serverPort, const QString& account = QStringLiteral("tester"),
               const QString& credential = QStringLiteral("secret"),
               const QString& how = QStringLiteral("--auto-seat"));
    // What the hall printed so far (the window messages it received, the client's pid).
    const QString& output() const { return output_; }
    int count(const QString& line) const { return int(output_.count(line)); }

private:
    QTemporaryDir dir_;
    QProcessEnvironment env_;
    QProcess hall_;
    QString output_;
};

// Lines of a file matching re.
int CountMatches(const QString& path, const QRegularExpression& re);
