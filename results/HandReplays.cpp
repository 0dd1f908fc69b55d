#include "results/Namespace.h"
#include "results/HandReplays.h"

#include "platform/ProgramDir.h"
#include "results/HeroWindow.h"
#include "results/ResultsParts.h"
#include "table/TableForm.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QProcess>

namespace tolvane::results
{

namespace
{

QString HandsDirectory()
{
    return platform::ProgramDirectory() + QStringLiteral("/hands");
}

// The hand files of earlier sessions go when this one keeps its first.
void StartSessionFolder()
{
    static bool started = false;
    if (started)
        return;
    started = true;
    QDir dir(HandsDirectory());
    if (!dir.mkpath(QStringLiteral(".")))
        return;
    for (const QString& old : dir.entryList({QStringLiteral("*.hand")}, QDir::Files))
        dir.remove(old);
}

} // namespace

void KeepReceivedPacket(ResultsParts& results, const TableForm& f, const wire::Packet& packet)
{
    if (!results.Tape.Received(f.Table, packet))
        return;
    QString path;
    if (const std::optional<wire::HandFile> hand = results.Tape.TakeFinished()) {
        StartSessionFolder();
        const QString file =
            HandsDirectory() + QStringLiteral("/hand-%1.hand").arg(hand->startedMs);
        std::string error;
        if (wire::SaveHandFile(QDir::toNativeSeparators(file).toStdString(), *hand, error))
            path = file;
    }
    // One entry per line of the board: its newest line is this hand.
    const int line = results.Hero ? results.Hero->Num->ListCount() - 1 : 0;
    results.ReplayFiles.resize(std::size_t(std::max(line, 0)));
    results.ReplayFiles.push_back(path);
}

bool ReplayChosenHand(ResultsParts& results, int index)
{
    if (index < 0 || std::size_t(index) >= results.ReplayFiles.size() ||
        results.ReplayFiles[std::size_t(index)].isEmpty() ||
        !QFile::exists(results.ReplayFiles[std::size_t(index)]))
        return false;
    // Installed, the replay lies beside the client; in a build tree, in its own folder.
    const QString dir = QCoreApplication::applicationDirPath();
    QString program = dir + QStringLiteral("/tolvane-replay");
    if (!QFileInfo(program).isExecutable())
        program = dir + QStringLiteral("/replay/tolvane-replay");
    return QProcess::startDetached(program, {results.ReplayFiles[std::size_t(index)]});
}

} // namespace tolvane::results
