/*
 * Builds the sound-settings window as a fixed 240×320 frameless tool window with a close mark in
 * its title. It holds four rows, each with a caption picture, a toggle button and a status line
 * beneath, and an OK and cancel pair at the bottom. A close, but not a hide, emits CloseRequested.
 */
#include "audio/Namespace.h"
#include "audio/SettingsWindow.h"

#include "table/SideWindowLook.h"

#include <QCloseEvent>

namespace tolvane::audio
{

namespace
{

// Rows start 36 pixels down and repeat every 52: row 2's caption sits at 36 + 2·52 = 140 and its
// status line at 171.
constexpr int RowTop = 36;
constexpr int RowStep = 52;

} // namespace

SettingsWindow::SettingsWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("VosSet"));
    setWindowTitle(QStringLiteral("音效设置"));
    setFixedSize(240, 320);
    CloseMark = MakeTitleClose(this, QStringLiteral("CloseMark"));
    connect(CloseMark, &platform::LabelControl::Click, this, &QWidget::close);
    // On the matte the dialog pictures were drawn against.
    DressSideWindow(this, QColor(170, 160, 140), CloseMark);

    Image1.Create(this, QStringLiteral("Image1"), 4);
    Command2.Create(this, QStringLiteral("Command2"), 4);
    Now.Create(this, QStringLiteral("Now"), 4);
    for (int i = 0; i < 4; ++i) {
        Now(i)->setGeometry(28, RowTop + i * RowStep + 31, 184, 18);
        Now(i)->SetFontSize(9);
        Now(i)->show();
        Image1(i)->setGeometry(28, RowTop + i * RowStep, 90, 30);
        Command2(i)->SetStretch(true);
        Command2(i)->setGeometry(147, RowTop + i * RowStep, 65, 30);
        Image1(i)->show();
        Command2(i)->show();
    }
    Command1.Create(this, QStringLiteral("Command1"), 2);
    for (int i = 0; i < 2; ++i) {
        Command1(i)->SetStretch(true);
        // OK sits on the left under the captions and cancel on the right under the toggles.
        Command1(i)->setGeometry(i == Ok ? 28 : 147, 264, 65, 30);
        Command1(i)->show();
    }
}

void SettingsWindow::closeEvent(QCloseEvent* event)
{
    QWidget::closeEvent(event);
    emit CloseRequested();
}

} // namespace tolvane::audio
