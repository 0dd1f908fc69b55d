/*
 * Builds the table window: a frameless 1024×768 top-level widget. Its constructor creates every
 * named control, then four timers, and takes the transport's socket. Most controls sit on the Pic1
 * picture box; the frame controls and Pic2 sit on the form itself. Each control gets an object
 * name equal to its field name, which the accessibility factory's score pattern relies on. The
 * form paints only pictures queued through PaintPicture, until ClearFrame empties the queue. It
 * re-emits mouse, window-state, activation and close events as its own signals.
 */
#include "table/TableForm.h"

#include "table/Namespace.h"

#include <QCloseEvent>
#include <QMouseEvent>
#include <QPainter>

namespace tolvane::table
{

namespace
{

template <typename T> T* Make(QWidget* parent, const char* name)
{
    // The control is parented, so Qt deletes it with its parent; the object name is set before the
    // pointer is handed back.
    T* control = new T(parent);
    control->setObjectName(QLatin1String(name));
    return control;
}

// There are two overloads because ForEach hands each array's own element type to the lambda.
void ShowAll(platform::ControlArray<platform::ImageControl>& array)
{
    array.ForEach([](platform::ImageControl& c) { c.show(); });
}

void ShowAll(platform::ControlArray<platform::LabelControl>& array)
{
    array.ForEach([](platform::LabelControl& c) { c.show(); });
}

} // namespace

TableForm::TableForm(QWidget* parent) : QWidget(parent, Qt::Window | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("MainForm"));
    setWindowTitle(QStringLiteral("四人扑克"));
    resize(1024, 768);
    // With mouse tracking on, mouseMoveEvent emits MouseMove even when no button is held.
    setMouseTracking(true);

    // Controls are created before the timers; none of the timers is started here.
    CreateControls();

    TimerBong = new QTimer(this);
    TimerBong->setObjectName(QStringLiteral("TimerBong"));
    TimerBong->setInterval(50);
    TimerKeepAlive = new QTimer(this);
    TimerKeepAlive->setObjectName(QStringLiteral("TimerKeepAlive"));
    TimerKeepAlive->setInterval(5000);
    TimerChat = new QTimer(this);
    TimerChat->setObjectName(QStringLiteral("TimerChat"));
    TimerChat->setInterval(800);
    Timerformer = new QTimer(this);
    Timerformer->setObjectName(QStringLiteral("Timerformer"));
    Timerformer->setInterval(3000);
    Winsock1 = Transport.Socket();
}

void TableForm::CreateControls()
{
    CreateFrame();
    // CreateFrame must run first because it creates Pic1; every later step parents its controls on
    // it.
    QWidget* t = Pic1;
    CreateBars(t);
    CreateScores(t);
    CreateCardImages(t);
    CreateSeatPanels(t);
    CreateButtonRows(t);
    CreateClockAndChat(t);
}

void TableForm::CreateFrame()
{
    using platform::ImageControl;
    using platform::LabelControl;

    // Title bar and frame, on the form itself.
    ImgIcon = Make<ImageControl>(this, "ImgIcon");
    ImgIcon->SetStretch(true);
    ImgIcon->hide();
    // Both arrays get four elements, but only element 0 is shown.
    ImgClose.Create(this, QStringLiteral("ImgClose"), 4);
    ImgMin.Create(this, QStringLiteral("ImgMin"), 4);
    ImgClose(0)->show();
    ImgMin(0)->show();
    LbMove = Make<LabelControl>(this, "LbMove");
    lcaption = Make<LabelControl>(this, "lcaption");
    lcaption->SetCaption(QStringLiteral("四人扑克"));
    lcaption->SetForeColor(Qt::white);
    Skin = Make<ImageControl>(this, "Skin");
    Skin->hide();

    Pic2 = Make<platform::PictureBox>(this, "Pic2");
    Pic2->setGeometry(0, 0, 800, 600);
    Pic2->hide();
    // Pic1 is created after Pic2, so as a sibling it stacks above it and covers the whole form.
    Pic1 = Make<platform::PictureBox>(this, "Pic1");
    Pic1->setGeometry(0, 0, 1024, 768);
}

void TableForm::CreateBars(QWidget* t)
{
    using platform::ImageControl;
    using platform::LabelControl;

    imgDilan = Make<ImageControl>(t, "imgDilan");
    imgDilan->SetStretch(true);
    imgDilan->setGeometry(0, 651, 1024, 117);
    imgDinglan = Make<ImageControl>(t, "imgDinglan");
    imgDinglan->SetStretch(true);
    imgDinglan->setGeometry(0, 0, 1024, 96);

    Sysmsg.Create(t, QStringLiteral("Sysmsg"), 2);
    // Two message lines are stacked 13 pixels apart; only the second is shown here.
    Sysmsg(0)->setGeometry(312, 696, 281, 13);
    Sysmsg(1)->setGeometry(312, 709, 281, 13);
    Sysmsg(1)->show();

    imgLocation = Make<ImageControl>(t, "imgLocation");
    imgLocation->SetStretch(true);
    imgLocation->setGeometry(632, 654, 394, 39);
    Location = Make<LabelControl>(t, "Location");
    Location->setGeometry(760, 668, 250, 20);
}

void TableForm::CreateScores(QWidget* t)
{
    using platform::LabelControl;

    // These pointer-to-field tables let one loop fill the eight named fields: ImgDefen0 to
    // ImgDefen3 and LblDefen0 to LblDefen3.
    LabelControl** captions[] = {&ImgDefen0, &ImgDefen1, &ImgDefen2, &ImgDefen3};
    LabelControl** values[] = {&LblDefen0, &LblDefen1, &LblDefen2, &LblDefen3};
    for (int p = 0; p < 4; ++p) {
        *captions[p] = Make<LabelControl>(t, qPrintable(QStringLiteral("ImgDefen%1").arg(p)));
        (*captions[p])->SetCaption(QStringLiteral("当前得分"));
        (*captions[p])->resize(65, 20);
        (*captions[p])->hide();
        *values[p] = Make<LabelControl>(t, qPrintable(QStringLiteral("LblDefen%1").arg(p)));
        (*values[p])->SetCaption(QStringLiteral("0"));
        (*values[p])->resize(97, 20);
        (*values[p])->hide();
    }
    Lab_benlun = Make<LabelControl>(t, "Lab_benlun");
    Lab_benlun->SetCaption(QStringLiteral("本轮分数"));
    Lab_benlun->setGeometry(38, 500, 65, 20);
    lab_fenshu = Make<LabelControl>(t, "lab_fenshu");
    lab_fenshu->SetCaption(QStringLiteral("0"));
    lab_fenshu->setGeometry(105, 500, 97, 20);
}

void TableForm::CreateCardImages(QWidget* t)
{
    using platform::ImageControl;

    ImageArray* hands[] = {&cardImage0, &cardImage1, &cardImage2, &cardImage3};
    for (int p = 0; p < 4; ++p) {
        ImageArray& a = *hands[p];
        a.Create(t, QStringLiteral("cardImage%1").arg(p), CardImageCount);
        a(0)->SetStretch(true);
        // Element 0 is sized first: 90×120 for the own hand and 80×108 for the other seats. The
        // ForEach then copies that size to the elements.
        a(0)->resize(p == 0 ? QSize(90, 120) : QSize(80, 108));
        a(0)->hide();
        a.ForEach([&a](ImageControl& c) {
            c.SetStretch(true);
            c.resize(a(0)->size());
        });
    }
}

void TableForm::CreateSeatPanels(QWidget* t)
{
    using platform::ImageControl;
    using platform::LabelControl;

    // The fans get three elements, one per other seat; Speak, OK, Tou and first get four each, one
    // per seat.
    shanImage.Create(t, QStringLiteral("shanImage"), 3);
    shanImage(0)->hide();
    Speak.Create(t, QStringLiteral("Speak"), 4);
    Speak(0)->hide();
    OK.Create(t, QStringLiteral("OK"), 4);
    OK(0)->hide();
    Tou.Create(t, QStringLiteral("Tou"), 4);
    Tou(0)->SetStretch(true);
    Tou(0)->setGeometry(10, 668, 85, 90);
    Tou.ForEach([](ImageControl& c) { c.SetStretch(true); });
    ShowAll(Tou);
    Nid.Create(t, QStringLiteral("Nid"), 4);
    Cash.Create(t, QStringLiteral("Cash"), 4);
    Level.Create(t, QStringLiteral("Level"), 4);
    for (LabelArray* a : {&Nid, &Cash, &Level}) {
        (*a)(0)->resize(160, 20);
        a->ForEach([](LabelControl& c) { c.resize(160, 20); });
        ShowAll(*a);
    }
    first.Create(t, QStringLiteral("first"), 4);
    first(0)->hide();
}

void TableForm::CreateButtonRows(QWidget* t)
{
    using platform::ImageControl;

    Operation.Create(t, QStringLiteral("Operation"), 6);
    Operation.ForEach([](ImageControl& c) {
        c.SetStretch(true);
        // Indexes 0 to 2 get the larger 60×40 size and the rest get 62×25. All start disabled and
        // hidden.
        c.resize(c.Index() < 3 ? QSize(60, 40) : QSize(62, 25));
        c.setEnabled(false);
        c.hide();
    });
    AnNiu.Create(t, QStringLiteral("AnNiu"), 9);
    AnNiu.ForEach([](ImageControl& c) {
        c.SetStretch(true);
        // Row button 0 is 50 pixels wide; the others are 60.
        c.resize(c.Index() == 0 ? QSize(50, 30) : QSize(60, 30));
    });
    ShowAll(AnNiu);
}

void TableForm::CreateClockAndChat(QWidget* t)
{
    using platform::ImageControl;
    using platform::LabelControl;

    Time_Img = Make<ImageControl>(t, "Time_Img");
    Time_Img->SetStretch(true);
    Time_Img->setGeometry(920, 778, 81, 38);
    Time_Img->hide();
    Number = Make<LabelControl>(t, "Number");
    Number->setGeometry(968, 783, 24, 24);
    Number->hide();

    Chat = Make<platform::TextBoxControl>(t, "Chat");
    Chat->setGeometry(312, 732, 250, 33);
    Lbchat = Make<LabelControl>(t, "Lbchat");
    Lbchat->setGeometry(594, 695, 25, 33);
    imgword1 = Make<ImageControl>(t, "imgword1");
    imgword1->SetStretch(true);
    imgword1->setGeometry(640, 659, 57, 13);
    imgword2 = Make<ImageControl>(t, "imgword2");
    imgword2->SetStretch(true);
    imgword2->setGeometry(640, 675, 57, 13);
    Bird = Make<ImageControl>(t, "Bird");
    Bird->SetStretch(true);
    Bird->setGeometry(936, 680, 82, 80);
}

TableForm::ImageArray* TableForm::cardImage(int p)
{
    // Any p outside 0 to 3 returns nullptr.
    switch (p) {
    case 0:
        return &cardImage0;
    case 1:
        return &cardImage1;
    case 2:
        return &cardImage2;
    case 3:
        return &cardImage3;
    default:
        return nullptr;
    }
}

platform::LabelControl* TableForm::ImgDefen(int p) const
{
    Label* const all[] = {ImgDefen0, ImgDefen1, ImgDefen2, ImgDefen3};
    // Any p outside 0 to 3 returns nullptr; the same holds for LblDefen.
    return p >= 0 && p < 4 ? all[p] : nullptr;
}

platform::LabelControl* TableForm::LblDefen(int p) const
{
    Label* const all[] = {LblDefen0, LblDefen1, LblDefen2, LblDefen3};
    return p >= 0 && p < 4 ? all[p] : nullptr;
}

void TableForm::PaintPicture(const QPixmap& picture, const QRect& destination, const QRect& source)
{
    // A null picture or an empty destination is ignored. A null source means the whole picture,
    // and only the destination rectangle is scheduled for repaint.
    if (picture.isNull() || destination.isEmpty())
        return;
    frame_.push_back({picture, destination, source.isNull() ? picture.rect() : source});
    update(destination);
}

void TableForm::ClearFrame()
{
    // Drops every queued piece and schedules a repaint of the whole form.
    frame_.clear();
    update();
}

QPixmap TableForm::FrameImage() const
{
    // With nothing queued this returns a null pixmap. Otherwise it returns a transparent
    // form-sized image with every piece drawn on it.
    if (frame_.empty())
        return {};
    QPixmap image(size());
    image.fill(Qt::transparent);
    QPainter painter(&image);
    DrawFrame(painter, image.rect());
    return image;
}

void TableForm::DrawFrame(QPainter& painter, const QRect& area) const
{
    // Pieces are drawn in queue order, so later ones cover earlier ones; pieces outside area are
    // skipped.
    for (const FramePiece& piece : frame_)
        if (piece.destination.intersects(area))
            painter.drawPixmap(piece.destination, piece.picture, piece.source);
}

void TableForm::paintEvent(QPaintEvent* event)
{
    // With an empty queue the method returns before opening a painter, so nothing is drawn.
    if (frame_.empty())
        return;
    QPainter painter(this);
    DrawFrame(painter, event->rect());
}

void TableForm::mousePressEvent(QMouseEvent* event)
{
    // The position is in form coordinates, converted from floating point to an integer point.
    emit MouseDown(event->button(), event->modifiers(), event->position().toPoint());
}

void TableForm::mouseMoveEvent(QMouseEvent* event)
{
    // buttons() reports every held button, while the press handler reports only the one that
    // changed.
    emit MouseMove(event->buttons(), event->modifiers(), event->position().toPoint());
}

void TableForm::changeEvent(QEvent* event)
{
    // The base handler runs first; the signals follow it.
    QWidget::changeEvent(event);
    if (event->type() == QEvent::WindowStateChange)
        emit WindowStateChanged();
    else if (event->type() == QEvent::ActivationChange && isActiveWindow())
        emit Activated();
}

void TableForm::closeEvent(QCloseEvent* event)
{
    // Closing is emitted, and then the close is always accepted.
    emit Closing();
    event->accept();
}

} // namespace tolvane::table
