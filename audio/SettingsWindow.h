// VosSet: the sound-settings window ("音效设置").
#pragma once

#include "audio/Namespace.h"
#include "platform/ControlArray.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"

#include <QWidget>

namespace tolvane::audio
{

class SettingsWindow : public QWidget
{
    Q_OBJECT
public:
    // Toggle rows of Command2 and Image1.
    static constexpr int Music = 0;
    static constexpr int Effects = 1;
    static constexpr int Alert = 2;
    static constexpr int Background = 3;
    // Command1 elements.
    static constexpr int Ok = 0;
    static constexpr int Cancel = 1;

    explicit SettingsWindow(QWidget* owner);

    platform::ControlArray<platform::ImageControl> Image1; // captions 背景音乐 ... 桌面背景
    platform::ControlArray<platform::ImageControl> Command2; // the four toggles
    // Under each caption, what the switch is now (the toggle's picture names its action).
    platform::ControlArray<platform::LabelControl> Now;
    platform::ControlArray<platform::ImageControl> Command1; // OK, cancel
    platform::LabelControl* CloseMark;                       // × in the title: as cancel

signals:
    // The window was closed other than by OK or cancel (its title's ×, the desktop).
    void CloseRequested();

protected:
    void closeEvent(QCloseEvent* event) override;
};

} // namespace tolvane::audio
