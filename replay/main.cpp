// tolvane-replay FILE [--at N] [--screenshot OUT.png]: plays a hand file back on the client's own
// table. With --screenshot it draws the table after the N-th play offscreen and exits.
#include "TolvaneVersion.h"
#include "platform/ExitRecorder.h"
#include "replay/HandPlayback.h"
#include "replay/HandSteps.h"
#include "replay/ReplayController.h"
#include "table/TableForm.h"
#include "wire/HandFile.h"

#include <QApplication>
#include <QEventLoop>
#include <QTemporaryDir>
#include <cstdio>
#include <cstring>
#include <string>

using namespace tolvane::replay;

namespace
{

// Printed to stdout for --help, and to stderr after every usage error.
const char* const Usage =
    "usage: tolvane-replay FILE [--at N] [--screenshot OUT.png]\n"
    "Plays a Tolvane hand file back: space pauses, the arrow keys step one play, Home and End\n"
    "jump, + and - change the speed, the slider seeks, Esc ends.\n"
    "  --at N              start after the N-th play (0: the deal)\n"
    "  --screenshot FILE   draw the table at that point into a PNG offscreen and exit\n"
    "  --help, --version\n";

// Exit code 2 marks a command-line error; file and output failures return 1.
int UsageError(const std::string& message)
{
    std::fprintf(stderr, "tolvane-replay: %s\n%s", message.c_str(), Usage);
    return 2;
}

// Accepts a whole decimal string from 0 to 100000 only: "12" passes, while "12x", "-1" and "" fail
// and leave out unchanged.
bool ParseCount(const char* text, int& out)
{
    char* end = nullptr;
    // Cleared so that an overflow reported by this strtol call is not confused with an older
    // errno.
    errno = 0;
    const long v = std::strtol(text, &end, 10);
    if (errno != 0 || end == text || *end != '\0' || v < 0 || v > 100000)
        return false;
    out = int(v);
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    std::string file;
    std::string screenshot;
    int at = 0;
    bool atGiven = false;
    // Options may come before or after the file name.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(Usage, stdout);
            return 0;
        }
        if (a == "--version") {
            std::printf("tolvane-replay %s\n", TOLVANE_VERSION);
            return 0;
        }
        if (a == "--at" || a == "--screenshot") {
            if (i + 1 >= argc)
                return UsageError(a + " needs a value");
            // The value is the next argument, consumed here so the loop does not read it as a
            // file.
            const char* value = argv[++i];
            if (a == "--screenshot") {
                screenshot = value;
            } else if (!ParseCount(value, at)) {
                return UsageError("--at takes a number of plays, 0 or more");
            } else {
                atGiven = true;
            }
        } else if (!a.empty() && a[0] == '-') {
            return UsageError("unknown option " + a);
        } else if (file.empty()) {
            file = a;
        } else {
            return UsageError("one hand file at a time");
        }
    }
    if (file.empty())
        return UsageError("no hand file given");

    // The file and its steps are checked before any QApplication exists, so a bad file ends with a
    // message and no window.
    const wire::HandFileRead read = wire::LoadHandFile(file);
    if (!read.ok) {
        std::fprintf(stderr, "tolvane-replay: %s: %s\n", file.c_str(), read.error.c_str());
        return 1;
    }
    HandSteps steps;
    std::string error;
    if (!BuildHandSteps(read.hand, steps, error)) {
        std::fprintf(stderr, "tolvane-replay: %s: %s\n", file.c_str(), error.c_str());
        return 1;
    }

    // A screenshot needs no display: offscreen is used unless the caller chose a platform.
    if (!screenshot.empty() && qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // A replay is nobody's table: no hall finds it and it finds no hall, and what the client
    // writes after a hand (its record file) goes to a folder of its own, not the player's.
    QTemporaryDir own;
    if (!own.isValid()) {
        std::fprintf(stderr, "tolvane-replay: cannot make a temporary folder\n");
        return 1;
    }
    // All three are set before the QApplication and the table are made.
    qputenv("TOLVANE_IPC_DIR", own.path().toLocal8Bit());
    qputenv("TOLVANE_HOME", own.path().toLocal8Bit());
    qputenv("TOLVANE_NO_SOUND", "1");
    QApplication app(argc, argv);
    // The client's handlers end the program where a hall is missing; a replay has none.
    platform::ExitRecorder noHall;

    HandPlayback playback(std::move(steps));
    if (!screenshot.empty()) {
        // A failed ShowAt still draws and saves what the table shows, but the exit code is 1.
        const bool shown = playback.ShowAt(at, error);
        if (!shown)
            std::fprintf(stderr, "tolvane-replay: %s: %s\n", file.c_str(), error.c_str());
        TableForm& window = playback.Window();
        window.show();
        // Up to five rounds of events, 20 ms each, let the shown window lay out and paint before
        // it is grabbed.
        for (int i = 0; i < 5; ++i)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        if (!window.grab().save(QString::fromLocal8Bit(screenshot.c_str()), "PNG")) {
            std::fprintf(stderr, "tolvane-replay: cannot write %s\n", screenshot.c_str());
            return 1;
        }
        return shown ? 0 : 1;
    }
    ReplayController controller(playback);
    // Without --at the replay starts at the deal.
    controller.Start(atGiven ? at : 0);
    return app.exec();
}
