// The table window. It owns every control (public, under the names of the window design), the
// side windows, the timers, the socket and every state record of the client. Handlers are free
// functions taking MainForm&; see docs/architecture.md.
#pragma once

#include "app/LaunchFields.h"
#include "app/PumpState.h"
#include "audio/SettingsState.h"
#include "audio/SoundPlayer.h"
#include "chat/ChatState.h"
#include "lobby/LobbyLinkState.h"
#include "net/PacketTransport.h"
#include "platform/ControlArray.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"
#include "platform/PictureBox.h"
#include "platform/TextBoxControl.h"
#include "platform/Winsock.h"
#include "play/PlayState.h"
#include "protocol/TableState.h"
#include "results/ResultsState.h"
#include "table/ButtonRowState.h"
#include "table/PictureTables.h"
#include "wire/Packet.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>

class ExitWindow;
class OtherExitWindow;
class ScoreWindow;
class HeroWindow;
class TalkWindow;
class PhraseWindow;
class InformationWindow;
class IllegalPlayWindow;
class SettingsWindow;

inline constexpr int CardImageCount = 33;

class MainForm : public QWidget
{
    Q_OBJECT
public:
    using Image = platform::ImageControl;
    using Label = platform::LabelControl;
    using ImageArray = platform::ControlArray<platform::ImageControl>;
    using LabelArray = platform::ControlArray<platform::LabelControl>;
    using ListArray = platform::ControlArray<platform::ListBoxControl>;

    // Creates the controls, side windows, timers (stopped) and state, and connects the events.
    explicit MainForm(QWidget* parent = nullptr);
    ~MainForm() override;

    // Start-up; runs once, after construction.
    void Form_Load();

    // ---- State ----
    QString CommandLine; // everything after the program name, as the hall passed it
    TableState Table;
    PumpState Pump;
    PacketTransport Transport;
    LaunchFields Launch;
    wire::Packet LoginPacket;
    double LayoutScaleX = 1.0;
    double LayoutScaleY = 1.0;
    PictureTables Pictures;
    SoundPlayer Sound; // Mod_Sound: the one current sound and the switches
    ButtonRowState ButtonRow;
    ChatState ChatData;
    bool TitleBarNormal = true; // the title-bar buttons show their normal pictures
    ResultsState Results;       // hand results kept across the four packets and the table
    LobbyLinkState Lobby;       // the hall's window and our own answering window
    PlayState Play;             // hint list and voice-draw seed (play/)
    SettingsState Settings;     // second table cloth, toggles pending in the settings window

    // ---- Controls on the form (title bar and frame) ----
    Image* ImgIcon;
    ImageArray ImgClose; // 0 the button; 1, 2, 3 its normal, hover and pressed pictures
    ImageArray ImgMin;
    Label* LbMove;              // drag bar
    Label* lcaption;            // caption text
    Image* Skin;                // hidden: the frame's picture
    platform::PictureBox* Pic1; // the table area; the controls below live on it
    platform::PictureBox* Pic2; // hidden: the small-screen table picture

    // ---- Controls on the table area ----
    Image* imgDilan;   // bottom bar
    Image* imgDinglan; // top bar
    ListArray Sysmsg;  // two one-line message lists
    Label* Location;   // room name
    Image* imgLocation;
    Label* ImgDefen0;
    Label* ImgDefen1;
    Label* ImgDefen2;
    Label* ImgDefen3;
    Label* LblDefen0;
    Label* LblDefen1;
    Label* LblDefen2;
    Label* LblDefen3;
    Label* Lab_benlun;     // "本轮分数"
    Label* lab_fenshu;     // points of the current trick
    ImageArray cardImage0; // own hand and own played cards, 33
    ImageArray cardImage1; // cards played by positions 1..3, 33 each
    ImageArray cardImage2;
    ImageArray cardImage3;
    ImageArray shanImage; // fans of backs for positions 1..3
    ImageArray Speak;     // bubbles per position
    ImageArray OK;        // ready marks per position
    ImageArray Tou;       // avatars per position
    LabelArray Nid;       // names per position
    LabelArray Cash;      // coins per position
    LabelArray Level;     // level names per position
    ImageArray first;     // finishing order per position
    ImageArray Operation; // play, hint, pass, sort, previous trick, restore
    ImageArray AnNiu;     // button row
    Image* Time_Img;      // countdown clock
    Label* Number;        // countdown number
    platform::TextBoxControl* Chat;
    Label* Lbchat; // opens and closes Talk
    Image* imgword1;
    Image* imgword2;
    Image* Bird;                    // frame of the web view
    QWidget* WebBrowser1 = nullptr; // created on first use by the web view module

    // Per position p 0..3; nullptr outside.
    ImageArray* cardImage(int p);
    Label* ImgDefen(int p) const;
    Label* LblDefen(int p) const;

    // ---- Timers (stopped until started) and the socket ----
    QTimer* TimerBong;      // the pump, 50 ms
    QTimer* TimerKeepAlive; // 5000 ms
    QTimer* TimerChat;      // 800 ms
    QTimer* Timerformer;    // 3000 ms
    platform::Winsock* Winsock1;

    // ---- Side windows ----
    ExitWindow* frmExit;
    OtherExitWindow* frmOtherExit;
    ScoreWindow* Score;
    HeroWindow* Hero;
    TalkWindow* Talk;
    PhraseWindow* huifu;
    InformationWindow* Information;      // player profile on avatar hover
    IllegalPlayWindow* ChuPai = nullptr; // created by ConnectPlayEvents
    SettingsWindow* VosSet;              // sound settings

    // The window frame painted behind everything (window coordinates, pixels).
    void PaintPicture(const QPixmap& picture, const QRect& destination,
                      const QRect& source = QRect());
    void ClearFrame();
    const QPixmap& FrameImage() const { return frame_; }

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void CreateControls();

    QPixmap frame_;
    bool unloaded_ = false;
};
