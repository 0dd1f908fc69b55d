// The table window as the screen sees it: every control (public, under the names of the window
// design), the timers, the socket and the records the whole table shares. The other folders keep
// their own records and side windows beside it, in their parts (AudioParts, ChatParts, ...), and
// app's MainForm owns the window and the parts; a handler takes the window and the parts it uses.
// See docs/architecture.md.
#pragma once

#include "net/PacketTransport.h"
#include "platform/ControlArray.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"
#include "platform/PictureBox.h"
#include "platform/TextBoxControl.h"
#include "platform/Winsock.h"
#include "table/ButtonRowState.h"
#include "table/Namespace.h"
#include "table/PictureTables.h"
#include "table/PumpState.h"
#include "table/TableState.h"

#include <QPixmap>
#include <QTimer>
#include <QWidget>
#include <vector>

namespace tolvane::table
{

inline constexpr int CardImageCount = 33;

class TableForm : public QWidget
{
    Q_OBJECT
public:
    using Image = platform::ImageControl;
    using Label = platform::LabelControl;
    using ImageArray = platform::ControlArray<platform::ImageControl>;
    using LabelArray = platform::ControlArray<platform::LabelControl>;
    using ListArray = platform::ControlArray<platform::ListBoxControl>;

    // Creates the controls, the timers (stopped) and the socket.
    explicit TableForm(QWidget* parent = nullptr);

    // ---- State ----
    TableState Table;
    PumpState Pump;
    PacketTransport Transport;
    double LayoutScaleX = 1.0;
    double LayoutScaleY = 1.0;
    PictureTables Pictures;
    ButtonRowState ButtonRow;
    bool TitleBarNormal = true; // the title-bar buttons show their normal pictures

    // ---- Controls on the form (title bar and frame) ----
    Image* ImgIcon = nullptr;
    ImageArray ImgClose; // 0 the button; 1, 2, 3 its normal, hover and pressed pictures
    ImageArray ImgMin;
    Label* LbMove = nullptr;              // drag bar
    Label* lcaption = nullptr;            // caption text
    Image* Skin = nullptr;                // hidden: the frame's picture
    platform::PictureBox* Pic1 = nullptr; // the table area; the controls below live on it
    platform::PictureBox* Pic2 = nullptr; // hidden: the small-screen table picture

    // ---- Controls on the table area ----
    Image* imgDilan = nullptr;   // bottom bar
    Image* imgDinglan = nullptr; // top bar
    ListArray Sysmsg;            // two one-line message lists
    Label* Location = nullptr;   // room name
    Image* imgLocation = nullptr;
    Label* ImgDefen0 = nullptr;
    Label* ImgDefen1 = nullptr;
    Label* ImgDefen2 = nullptr;
    Label* ImgDefen3 = nullptr;
    Label* LblDefen0 = nullptr;
    Label* LblDefen1 = nullptr;
    Label* LblDefen2 = nullptr;
    Label* LblDefen3 = nullptr;
    Label* Lab_benlun = nullptr; // "本轮分数"
    Label* lab_fenshu = nullptr; // points of the current trick
    ImageArray cardImage0;       // own hand and own played cards, 33
    ImageArray cardImage1;       // cards played by positions 1..3, 33 each
    ImageArray cardImage2;
    ImageArray cardImage3;
    ImageArray shanImage;      // fans of backs for positions 1..3
    ImageArray Speak;          // bubbles per position
    ImageArray OK;             // ready marks per position
    ImageArray Tou;            // avatars per position
    LabelArray Nid;            // names per position
    LabelArray Cash;           // coins per position
    LabelArray Level;          // level names per position
    ImageArray first;          // finishing order per position
    ImageArray Operation;      // play, hint, pass, sort, previous trick, restore
    ImageArray AnNiu;          // button row
    Image* Time_Img = nullptr; // countdown clock
    Label* Number = nullptr;   // countdown number
    platform::TextBoxControl* Chat = nullptr;
    Label* Lbchat = nullptr; // opens and closes Talk
    Image* imgword1 = nullptr;
    Image* imgword2 = nullptr;
    Image* Bird = nullptr;          // frame of the web view
    QWidget* WebBrowser1 = nullptr; // created on first use by the web view module

    // Per position p 0..3; nullptr outside.
    ImageArray* cardImage(int p);
    Label* ImgDefen(int p) const;
    Label* LblDefen(int p) const;

    // ---- Timers (stopped until started) and the socket ----
    QTimer* TimerBong = nullptr;           // the pump, 50 ms
    QTimer* TimerKeepAlive = nullptr;      // 5000 ms
    QTimer* TimerChat = nullptr;           // 800 ms
    QTimer* Timerformer = nullptr;         // 3000 ms
    platform::Winsock* Winsock1 = nullptr; // the transport's socket

    // The window frame painted behind everything (window coordinates, pixels). The pieces are
    // kept and drawn on each paint rather than into a window-sized picture: the frame is a thin
    // border, and a picture of the whole window cost megabytes and most of the start-up time.
    void PaintPicture(const QPixmap& picture, const QRect& destination,
                      const QRect& source = QRect());
    void ClearFrame();
    // The frame as painted so far, at the window's size; null when nothing is painted.
    QPixmap FrameImage() const;

signals:
    void MouseDown(Qt::MouseButton button, Qt::KeyboardModifiers modifiers, QPoint pos);
    void MouseMove(Qt::MouseButtons buttons, Qt::KeyboardModifiers modifiers, QPoint pos);
    // A picture routine met a card code it cannot show; app decides what follows.
    void PictureFault();
    // The window was minimised, restored or maximised.
    void WindowStateChanged();
    // The window became the active one.
    void Activated();
    // The window is being closed (it always closes).
    void Closing();

protected:
    void changeEvent(QEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;

private:
    void CreateControls();
    void CreateFrame();
    void CreateBars(QWidget* t);
    void CreateScores(QWidget* t);
    void CreateCardImages(QWidget* t);
    void CreateSeatPanels(QWidget* t);
    void CreateButtonRows(QWidget* t);
    void CreateClockAndChat(QWidget* t);
    void DrawFrame(QPainter& painter, const QRect& area) const;

    struct FramePiece {
        QPixmap picture;
        QRect destination;
        QRect source;
    };
    std::vector<FramePiece> frame_;
};

} // namespace tolvane::table
