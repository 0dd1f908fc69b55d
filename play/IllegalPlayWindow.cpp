/*
 * Builds the illegal-play notice as a child widget of the table. It is a fixed 260×136 panel
 * painted from the "notice" design picture, with three bold labels laid over it. The constructor
 * leaves it hidden; ShowNotice places it and raises it, and a click on the 确定 label hides the same
 * widget again.
 */
#include "play/Namespace.h"
#include "play/IllegalPlayWindow.h"

#include "table/PictureTables.h"

#include <QPainter>

namespace tolvane::play
{

namespace
{

constexpr int PanelWidth = 260;
constexpr int PanelHeight = 136;

platform::LabelControl* MakeLabel(QWidget* parent, const char* name, const QString& text,
                                  const QRect& where, double points, const QColor& colour)
{
    // Each label is a child of parent, which owns it and deletes it.
    auto* label = new platform::LabelControl(parent);
    label->setObjectName(QLatin1String(name));
    label->SetCaption(text);
    label->setGeometry(where);
    label->setAlignment(Qt::AlignCenter);
    label->SetFontSize(points);
    QFont font = label->font();
    font.setBold(true);
    label->setFont(font);
    label->SetForeColor(colour);
    // A translucent background with no fill lets the panel picture show through behind the text.
    label->setAttribute(Qt::WA_TranslucentBackground);
    label->setAutoFillBackground(false);
    return label;
}

} // namespace

IllegalPlayWindow::IllegalPlayWindow(QWidget* table) : QWidget(table)
{
    setObjectName(QStringLiteral("ChuPai"));
    setWindowTitle(QStringLiteral("出牌非法"));
    panel_ = LoadDesignPicture(QStringLiteral("notice"));
    resize(PanelWidth, PanelHeight);
    // The picture's title band, message area and button plate.
    Caption =
        MakeLabel(this, "Caption", windowTitle(), QRect(36, 4, 180, 28), 12, QColor(255, 232, 160));
    // The caption overrides MakeLabel's centring so it sits at the left of the title band.
    Caption->setAlignment(Qt::AlignVCenter | Qt::AlignLeft);
    Label2 = MakeLabel(this, "Label2", QStringLiteral("不符合规则！"), QRect(10, 40, 237, 44), 15,
                       QColor(150, 20, 30));
    Label1 = MakeLabel(this, "Label1", QStringLiteral("确定"), QRect(93, 94, 70, 29), 11,
                       QColor(74, 44, 26));
    Label1->setCursor(Qt::PointingHandCursor);
    // Hiding, rather than closing, keeps the widget for the next ShowNotice.
    connect(Label1, &platform::LabelControl::Click, this, &QWidget::hide);
    hide();
}

void IllegalPlayWindow::ShowNotice()
{
    if (QWidget* table = parentWidget()) {
        // Over the middle of the felt, between the other seats' cards and the own hand.
        move((table->width() - width()) / 2, table->height() * 45 / 100 - height() / 2);
    }
    show();
    raise();
}

void IllegalPlayWindow::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    // When the picture did not load, no background is painted and only the labels show.
    if (!panel_.isNull())
        painter.drawPixmap(rect(), panel_);
}

} // namespace tolvane::play
