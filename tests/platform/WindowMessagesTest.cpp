/*
 * Tests for the cross-process window messages carried over local sockets, one per caption.
 * MessageWindow listens under a caption and passes each three-number message to its message
 * procedure; FindWindowA, PostMessageA and SendMessageA locate the caption's socket and send to
 * it. SetUp points TOLVANE_IPC_DIR at a private temporary directory, and TearDown restores it, so
 * the sockets do not touch the real directory. The tests cover stream framing, reentrant and
 * closing procedures, stale and foreign sockets, single ownership of a caption, system commands, a
 * peer that never accepts, and the ownership checks on the socket directory and its listener.
 */
#include "platform/WindowMessages.h"

#include "platform/MessageWindow.h"
#include "tests/common/TestWait.h"

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <array>
#include <csignal>
#include <cstring>
#include <gtest/gtest.h>
#include <memory>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace
{

using Message = std::array<quint32, 3>;

// A socket bound at `path` by a program that then died without removing it; with `listening`
// it still listens but never accepts, and its queue is full.
class RawUnixSocket
{
public:
    // A socket that is not listening is closed right after bind, leaving a file that no one
    // answers on.
    RawUnixSocket(const QString& path, bool listening)
    {
        fd_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        const QByteArray name = QFile::encodeName(path);
        std::memcpy(addr.sun_path, name.constData(), size_t(name.size()));
        ok_ = ::bind(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        if (listening) {
            // A backlog of 0 plus the filler's own connection leaves the queue full, so the next
            // client cannot be accepted.
            ok_ = ok_ && ::listen(fd_, 0) == 0;
            filler_ = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ok_ = ok_ && ::connect(filler_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) == 0;
        } else {
            ::close(fd_);
            fd_ = -1;
        }
    }
    ~RawUnixSocket()
    {
        if (fd_ >= 0)
            ::close(fd_);
        if (filler_ >= 0)
            ::close(filler_);
    }
    bool ok() const { return ok_; }

private:
    int fd_ = -1;
    int filler_ = -1;
    bool ok_ = false;
};

class WindowMessagesTest : public testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(dir_.isValid());
        // The previous value and whether it was set are both kept, so TearDown can restore it or
        // remove it.
        saved_ = qgetenv("TOLVANE_IPC_DIR");
        hadSaved_ = qEnvironmentVariableIsSet("TOLVANE_IPC_DIR");
        qputenv("TOLVANE_IPC_DIR", QFile::encodeName(dir_.path()));
    }
    void TearDown() override
    {
        if (hadSaved_)
            qputenv("TOLVANE_IPC_DIR", saved_);
        else
            qunsetenv("TOLVANE_IPC_DIR");
    }

    // A listener recording what reaches its procedure.
    std::unique_ptr<MessageWindow> listener(const QString& caption, QWidget* window = nullptr)
    {
        auto w = std::make_unique<MessageWindow>();
        // A failed listen is reported with its error string, but the window is returned anyway so
        // the test can go on.
        EXPECT_TRUE(w->listen(caption, window)) << w->errorString().toStdString();
        w->setMessageProc([this](quint32 m, quint32 wp, quint32 lp) {
            got_.push_back({m, wp, lp});
        });
        return w;
    }

    bool writeRaw(const QString& caption, const std::vector<QByteArray>& pieces)
    {
        QLocalSocket socket;
        socket.connectToServer(windowSocketPath(caption));
        // Returns false if connecting or writing a piece times out.
        if (!socket.waitForConnected(1000))
            return false;
        for (const QByteArray& piece : pieces) {
            socket.write(piece);
            if (!socket.waitForBytesWritten(1000))
                return false;
            // Events are processed between pieces so the listener can read each piece separately
            // instead of as one merged block.
            QCoreApplication::processEvents();
        }
        socket.disconnectFromServer();
        return true;
    }

    QTemporaryDir dir_;
    QByteArray saved_;
    bool hadSaved_ = false;
    std::vector<Message> got_;
};

TEST_F(WindowMessagesTest, FindPostAndSendReachTheListenerUntilItCloses)
{
    const QString caption = QStringLiteral("Vexo山庄");
    // The socket name is derived from the caption and placed in the directory set by SetUp.
    EXPECT_EQ(windowSocketPath(caption), dir_.path() + "/win-5665786fe5b1b1e5ba84");
    EXPECT_FALSE(FindWindowA(caption));

    auto window = listener(caption);
    // Other users get no access to the socket.
    EXPECT_EQ(QFileInfo(windowSocketPath(caption)).permissions() &
                  (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther),
              QFile::Permissions());
    const WindowHandle handle = FindWindowA(caption);
    ASSERT_TRUE(handle);
    EXPECT_FALSE(FindWindowA(QStringLiteral("Tolvane")));
    // A default handle names no window, so posting to it fails.
    EXPECT_FALSE(PostMessageA(WindowHandle{}, 22, 0, 0));

    // The values 0xFFFFFFFF and 0x80000000 check that all 32 bits of each field arrive.
    ASSERT_TRUE(PostMessageA(handle, 1125, 7, 0xFFFFFFFFu));
    ASSERT_TRUE(SendMessageA(handle, 22, 0x80000000u, 1));
    ASSERT_TRUE(WaitFor([&] { return got_.size() == 2; }));
    // The posted and the sent message are compared after sorting, so the order they arrived in
    // does not matter.
    std::sort(got_.begin(), got_.end());
    EXPECT_EQ(got_, (std::vector<Message>{{22, 0x80000000u, 1}, {1125, 7, 0xFFFFFFFFu}}));

    window->close();
    // Closing removes the socket file, after which the old handle can no longer be posted to.
    EXPECT_FALSE(QFile::exists(windowSocketPath(caption)));
    EXPECT_FALSE(FindWindowA(caption));
    EXPECT_FALSE(PostMessageA(handle, 771, 0, 0));
}

TEST_F(WindowMessagesTest, MessagesSurviveAnySplitOrMergeOfTheStream)
{
    const QString caption = QStringLiteral("Tolvane");
    auto window = listener(caption);
    // Each message takes 12 bytes, so the three make a 36-byte stream.
    const QByteArray stream = encodeWindowMessage(22, 1, 2) + encodeWindowMessage(771, 3, 4) +
                              encodeWindowMessage(0x12345678u, 0xDEADBEEFu, 0);
    const std::vector<Message> expected{{22, 1, 2}, {771, 3, 4}, {0x12345678u, 0xDEADBEEFu, 0}};

    // Each plan splits the 36 bytes into pieces that sum to 36: whole, uneven, on message
    // boundaries, across them, and one byte at a time.
    std::vector<std::vector<int>> plans{{36}, {5, 13, 18}, {12, 12, 12}, {11, 2, 23}};
    std::vector<int> bytewise(36, 1);
    plans.push_back(bytewise);
    for (const auto& plan : plans) {
        got_.clear();
        std::vector<QByteArray> pieces;
        int at = 0;
        for (int size : plan) {
            pieces.push_back(stream.mid(at, size));
            at += size;
        }
        ASSERT_TRUE(writeRaw(caption, pieces));
        ASSERT_TRUE(WaitFor([&] { return got_.size() == 3; })) << plan.size() << " pieces";
        EXPECT_EQ(got_, expected) << plan.size() << " pieces";
    }

    // Half a message is held until the rest comes; a connection ending mid-message drops it.
    got_.clear();
    QLocalSocket socket;
    socket.connectToServer(windowSocketPath(caption));
    ASSERT_TRUE(socket.waitForConnected(1000));
    // 18 bytes are one full message plus the first 6 of the second, so only one can be delivered.
    socket.write(stream.left(18));
    ASSERT_TRUE(WaitFor([&] { return got_.size() == 1; }));
    // Bytes 18 to 23 finish the second message.
    socket.write(stream.mid(18, 6));
    ASSERT_TRUE(WaitFor([&] { return got_.size() == 2; }));
    // Only 5 of the third message's 12 bytes are sent before the disconnect, so that message is
    // discarded.
    socket.write(stream.mid(24, 5));
    socket.flush();
    socket.disconnectFromServer();
    // A new message then arrives as the third entry, showing the partial one was dropped and not
    // joined to it.
    ASSERT_TRUE(PostMessageA(FindWindowA(caption), 1127, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return got_.size() == 3; }));
    EXPECT_EQ(got_[2], (Message{1127, 0, 0}));
}

TEST_F(WindowMessagesTest, AProcedureMayRunAnEventLoopOrCloseTheWindow)
{
    const QString caption = QStringLiteral("Tolvane");
    auto window = listener(caption);
    // Waiting inside a handler, as the leave notice does, still takes further messages.
    bool nestedSeen = false;
    // The handler for 771 posts another message and waits inside itself; the nested wait must see
    // it delivered.
    window->setMessageProc([&](quint32 msg, quint32, quint32) {
        got_.push_back({msg, 0, 0});
        if (msg == 771) {
            ASSERT_TRUE(PostMessageA(FindWindowA(caption), 1125, 0, 0));
            nestedSeen = WaitFor([&] { return got_.size() == 2; });
        }
    });
    ASSERT_TRUE(PostMessageA(FindWindowA(caption), 771, 0, 0));
    ASSERT_TRUE(WaitFor([&] { return got_.size() == 2; }));
    EXPECT_TRUE(nestedSeen);

    // Closing from inside the handler, with more messages already read: no further delivery.
    got_.clear();
    MessageWindow* raw = window.get();
    // Both messages are sent in one write, so the second is already read when the handler closes
    // the window after the first.
    window->setMessageProc([&](quint32 msg, quint32, quint32) {
        got_.push_back({msg, 0, 0});
        raw->close();
    });
    ASSERT_TRUE(writeRaw(caption, {encodeWindowMessage(1, 0, 0) + encodeWindowMessage(2, 0, 0)}));
    ASSERT_TRUE(WaitFor([&] { return !got_.empty(); }));
    EXPECT_EQ(got_.size(), 1u);
    EXPECT_FALSE(FindWindowA(caption));

    // Deleting it from inside the handler is safe too.
    got_.clear();
    window = listener(caption);
    window->setMessageProc([&](quint32 msg, quint32, quint32) {
        got_.push_back({msg, 0, 0});
        // Destroying the MessageWindow inside its own procedure must not crash or deliver the
        // second message.
        window.reset();
    });
    ASSERT_TRUE(writeRaw(caption, {encodeWindowMessage(1, 0, 0) + encodeWindowMessage(2, 0, 0)}));
    ASSERT_TRUE(WaitFor([&] { return !window; }));
    EXPECT_EQ(got_.size(), 1u);
}

TEST_F(WindowMessagesTest, AStaleSocketFileIsNoWindowAndIsReplaced)
{
    const QString caption = QStringLiteral("Tolvane");
    // A socket file that refuses connections is left at the caption's path.
    RawUnixSocket stale(windowSocketPath(caption), false);
    ASSERT_TRUE(stale.ok());
    ASSERT_TRUE(QFile::exists(windowSocketPath(caption)));
    // A file that does not answer is not treated as a running window.
    EXPECT_FALSE(FindWindowA(caption));

    MessageWindow window;
    ASSERT_TRUE(window.listen(caption, nullptr)) << window.errorString().toStdString();
    // The stale file is replaced, and listen does not report another instance.
    EXPECT_FALSE(window.anotherInstance());
    EXPECT_TRUE(FindWindowA(caption));
}

TEST_F(WindowMessagesTest, OfTwoListenersOnOneCaptionExactlyOneWins)
{
    const QString caption = QStringLiteral("Tolvane");
    MessageWindow first;
    MessageWindow second;
    const bool a = first.listen(caption, nullptr);
    const bool b = second.listen(caption, nullptr);
    // Exactly one of the two listens succeeds.
    EXPECT_NE(a, b);
    MessageWindow& loser = a ? second : first;
    EXPECT_TRUE(loser.anotherInstance());
    EXPECT_TRUE(FindWindowA(caption));

    // A program answering without taking the lock counts as running as well.
    (a ? first : second).close();
    QLocalServer foreign;
    // A plain QLocalServer at the caption's path answers without the MessageWindow's lock.
    ASSERT_TRUE(foreign.listen(windowSocketPath(caption)));
    EXPECT_FALSE(loser.listen(caption, nullptr));
    EXPECT_TRUE(loser.anotherInstance());

    // Once the caption is free it can be taken again.
    foreign.close();
    // After the foreign server closes, the same MessageWindow can listen again and no longer
    // reports another instance.
    EXPECT_TRUE(loser.listen(caption, nullptr));
    EXPECT_FALSE(loser.anotherInstance());
}

TEST_F(WindowMessagesTest, SystemCommandsRestoreAndMinimiseTheMainWindow)
{
    const QString caption = QStringLiteral("Vexo山庄");
    QWidget widget;
    widget.resize(200, 100);
    widget.show();
    auto window = listener(caption, &widget);
    std::vector<Message> seen;
    QObject::connect(window.get(), &MessageWindow::messageReceived,
                     [&](quint32 m, quint32 wp, quint32 lp) {
                         seen.push_back({m, wp, lp});
                     });

    // Minimise and restore commands act on the widget passed to listen.
    ASSERT_TRUE(PostMessageA(FindWindowA(caption), WM_SYSCOMMAND, SC_MINIMIZE, 0));
    ASSERT_TRUE(WaitFor([&] { return widget.isMinimized(); }));
    ASSERT_TRUE(PostMessageA(FindWindowA(caption), WM_SYSCOMMAND, SC_RESTORE, 0));
    ASSERT_TRUE(WaitFor([&] { return !widget.isMinimized(); }));
    EXPECT_TRUE(widget.isVisible());

    // The drag-move command changes nothing; the marker behind it shows it was handled.
    ASSERT_TRUE(writeRaw(caption, {encodeWindowMessage(WM_SYSCOMMAND, 0xF012, 0) +
                                   encodeWindowMessage(1234, 0, 0)}));
    ASSERT_TRUE(WaitFor([&] { return !got_.empty(); }));
    EXPECT_FALSE(widget.isMinimized());
    EXPECT_TRUE(widget.isVisible());
    // System commands never reach the procedure, but every message is announced.
    EXPECT_EQ(got_, (std::vector<Message>{{1234, 0, 0}}));
    // Four messages were sent in all, the minimise, the restore, the 0xF012 command and the
    // marker, and messageReceived announced each of them.
    EXPECT_EQ(seen.size(), 4u);
}

TEST_F(WindowMessagesTest, FindingAWindowThatNeverAcceptsGivesUp)
{
    // Listening but never accepting, with its queue full: the search must not hang.
    const QString caption = QStringLiteral("Tolvane");
    RawUnixSocket stuck(windowSocketPath(caption), true);
    ASSERT_TRUE(stuck.ok());
    QElapsedTimer timer;
    timer.start();
    EXPECT_FALSE(FindWindowA(caption));
    // Posting to the same stuck path must give up as well as finding it.
    EXPECT_FALSE(PostMessageA(WindowHandle{windowSocketPath(caption)}, 22, 0, 0));
    // A hang guard, far above the 200 ms bound, not a speed target.
    EXPECT_LT(timer.elapsed(), 5000);
}

} // namespace

// Another user who can write where the window sockets are could put a listener of theirs in a
// window's place: the directory must be this user's alone, and /tmp is never used directly.
TEST_F(WindowMessagesTest, TheSocketsLiveOnlyInADirectoryOfThisUserAlone)
{
    // Three candidates: a world-writable directory with the sticky bit, a symbolic link to a
    // private directory, and the private directory itself.
    const QString shared = dir_.filePath(QStringLiteral("shared"));
    const QString own = dir_.filePath(QStringLiteral("own"));
    const QString link = dir_.filePath(QStringLiteral("link"));
    ASSERT_TRUE(QDir().mkdir(shared) && QDir().mkdir(own));
    ASSERT_EQ(::chmod(QFile::encodeName(shared).constData(), 01777), 0);
    ASSERT_TRUE(QFile::link(own, link));
    const struct {
        QString dir;
        bool usable;
    } cases[] = {{shared, false}, {link, false}, {own, true}};
    for (const auto& c : cases) {
        qputenv("TOLVANE_IPC_DIR", QFile::encodeName(c.dir));
        QString why;
        // windowMessageDir returns the named directory only when it is usable, so equality with it
        // tracks c.usable.
        EXPECT_EQ(windowMessageDir(&why) == c.dir, c.usable) << c.dir.toStdString();
        MessageWindow w;
        EXPECT_EQ(w.listen(QStringLiteral("Probe"), nullptr), c.usable) << c.dir.toStdString();
        if (!c.usable)
            EXPECT_TRUE(w.errorString().contains(QStringLiteral("not a directory of this user")))
                << w.errorString().toStdString();
        // The check fails only where the file exists in a directory that should have been refused.
        EXPECT_FALSE(QFileInfo::exists(c.dir + QStringLiteral("/win-50726f6265")) && !c.usable);
    }
    // Nothing named: a directory of this user's own in /tmp, made private.
    const QByteArray runtime = qgetenv("XDG_RUNTIME_DIR");
    const bool hadRuntime = qEnvironmentVariableIsSet("XDG_RUNTIME_DIR");
    // With neither variable set, the fallback directory is used; XDG_RUNTIME_DIR is put back right
    // after, before any assertion can end the test.
    qunsetenv("TOLVANE_IPC_DIR");
    qunsetenv("XDG_RUNTIME_DIR");
    const QString fallback = windowMessageDir();
    if (hadRuntime)
        qputenv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(fallback, QStringLiteral("/tmp/tolvane-%1").arg(::geteuid()));
    struct stat st {
    };
    ASSERT_EQ(::lstat(QFile::encodeName(fallback).constData(), &st), 0);
    // The fallback is checked with lstat, so a symbolic link is seen as such, and it must give no
    // rights to group or others.
    EXPECT_EQ(st.st_mode & 077, 0u);
}

// A socket file of ours may still have another user's program answering on it: the sender asks
// the kernel who listens. (Listening as another user needs root.)
TEST_F(WindowMessagesTest, ASenderTalksOnlyToAListenerOfItsOwnUser)
{
    if (::geteuid() != 0)
        GTEST_SKIP() << "listening as another user needs root";
    const QString caption = QStringLiteral("Vexo山庄");
    QTemporaryDir theirs;
    // The directory is opened to all so the child, running as another user, can create its socket
    // there.
    ASSERT_EQ(::chmod(QFile::encodeName(theirs.path()).constData(), 0777), 0);
    const QByteArray path = QFile::encodeName(theirs.filePath(QStringLiteral("s")));
    int ready[2];
    // The pipe tells the parent when the child listens; its write end closes when the child exits,
    // so the parent's read cannot block forever.
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) { // nobody's listener: no Qt here, only the calls it needs
        // The child exits with 1 if it cannot change user and with 2 if it cannot bind or listen;
        // either way no byte is written.
        if (::setgid(65534) != 0 || ::setuid(65534) != 0)
            ::_exit(1);
        const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un addr{};
        addr.sun_family = AF_UNIX;
        std::memcpy(addr.sun_path, path.constData(), size_t(path.size()));
        if (::bind(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 ||
            ::listen(fd, 8) != 0)
            ::_exit(2);
        (void)!::write(ready[1], "r", 1);
        // The child accepts and drops connections until the parent kills it.
        for (;;) {
            const int peer = ::accept(fd, nullptr, nullptr);
            if (peer >= 0)
                ::close(peer);
        }
    }
    ::close(ready[1]);
    char byte = 0;
    const bool listening = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    // Made to look like ours: our directory, our name, our ownership.
    const QByteArray ours = QFile::encodeName(windowSocketPath(caption));
    // The child's socket is moved to the caption's path and given our ownership, so only the
    // listening process still belongs to the other user.
    const bool placed = listening && ::rename(path.constData(), ours.constData()) == 0 &&
                        ::lchown(ours.constData(), ::geteuid(), ::getegid()) == 0;
    const bool found = placed && FindWindowA(caption).valid();
    // Posting to the moved path directly must be refused as well as the search.
    const bool posted = placed && PostMessageA(WindowHandle{QFile::decodeName(ours)}, 22, 0, 0);
    ::kill(child, SIGKILL);
    ::waitpid(child, nullptr, 0);
    // The child is killed and reaped before any assertion can return early and leave it running.
    ASSERT_TRUE(placed);
    EXPECT_FALSE(found) << "another user's listener passed for our window";
    EXPECT_FALSE(posted);
}
