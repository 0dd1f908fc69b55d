/*
 * Builds the record board, a frameless tool window with four position columns, each with an
 * avatar, a nickname, a list of result lines and a one-row list for the final amount, plus two
 * close buttons. The constructor lays out the fixed parts and ends by calling FitHeight, which
 * sizes the result lists to whatever height is left above BelowColumns and places the bottom close
 * button. Calling FitHeight again later resizes the board the same way. The press and move
 * handlers together let a left drag anywhere on the board move the window through the window
 * system.
 */
#include "results/Namespace.h"
#include "results/ScoreWindow.h"

#include "table/PictureTables.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QWindow>
#include <algorithm>

namespace tolvane::results
{

namespace
{

// Sized so that a whole hand's column (eighteen lines) reads without scrolling, and the board
// still fits an 800x600 table.
constexpr int BoardWidth = 684;
constexpr int ColumnLeft = 14;
constexpr int ColumnWidth = 158;
// Step = ColumnWidth 158 + an 8 px gap, so column p starts at 14 + 166p. Column 3 then spans
// 512..670, leaving 14 px to the 684 edge.
constexpr int ColumnStep = 166;
constexpr int ColumnTop = 92;
// Below the columns: the final-amount line and the close button.
constexpr int BelowColumns = 168;
// FitHeight never makes a result list shorter than this, so the board is never less than 60 + 168
// = 228 px tall.
constexpr int SmallestColumn = 60;

// Rules are matched by class name and by the object name "Title". Zero item padding keeps the
// result lines packed tightly.
const char* const Style = R"(
ScoreWindow { background: #fcf4de; border: 2px solid #964e1e; }
QLabel#Title { background: #4a2c1a; color: #ffe8a0; font-weight: bold; }
QListWidget { background: #fffdf6; border: 1px solid #d9c9a8; color: #2a1c10; }
QListWidget::item { padding: 0px; margin: 0px; }
)";

} // namespace

ScoreWindow::ScoreWindow(QWidget* owner) : QWidget(owner, Qt::Tool | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("Score"));
    setWindowTitle(QStringLiteral("战绩板"));
    // A plain QWidget subclass paints its style-sheet background and border only with this
    // attribute set.
    setAttribute(Qt::WA_StyledBackground);
    setStyleSheet(QString::fromLatin1(Style));
    resize(BoardWidth, NaturalHeight);
    auto* title = new QLabel(this);
    title->setObjectName(QStringLiteral("Title"));
    title->setTextFormat(Qt::PlainText);
    // Repeats the window title set just above, so the label and the window carry the same text.
    title->setText(windowTitle());
    title->setAlignment(Qt::AlignCenter);
    QFont titleFont = title->font();
    titleFont.setPointSize(12);
    title->setFont(titleFont);
    title->setGeometry(0, 0, BoardWidth, 30);
    // Presses on the title drag the board like any other point of it.
    title->setAttribute(Qt::WA_TransparentForMouseEvents);

    // State holds eight lists: 0..3 are the result columns and 4..7 their final-amount lines.
    // Image1 holds the two close buttons.
    State.Create(this, QStringLiteral("State"), 8);
    ID.Create(this, QStringLiteral("ID"), 4);
    Tou.Create(this, QStringLiteral("Tou"), 4);
    Image1.Create(this, QStringLiteral("Image1"), 2);
    QFont lines = font();
    lines.setPixelSize(12);
    for (int p = 0; p < 4; ++p) {
        // Example: p = 1 gives left 180, the avatar at 180..228 and the nickname from 234, 104 px
        // wide.
        const int left = ColumnLeft + ColumnStep * p;
        Tou(p)->setGeometry(left, 38, 48, 48);
        Tou(p)->SetStretch(true);
        Tou(p)->show();
        ID(p)->setGeometry(left + 54, 48, ColumnWidth - 54, 28);
        ID(p)->SetCaption(QStringLiteral("玩家%1").arg(p));
        ID(p)->SetFontSize(11);
        ID(p)->show();
        // The result list and the final-amount list of one position get the same setup.
        for (int list : {p, p + 4}) {
            platform::ListBoxControl* l = State(list);
            // The page's blank spacing lines are no rows to pick.
            connect(l->model(), &QAbstractItemModel::rowsInserted, l,
                    [l](const QModelIndex&, int first, int last) {
                        // Runs for each batch of inserted rows. Rows whose text is empty lose the
                        // selectable flag, so neither clicks nor keys can select them. The lambda
                        // is bound to l, so the connection ends when the list does.
                        for (int row = first; row <= last; ++row)
                            if (QListWidgetItem* item = l->item(row);
                                item && item->text().isEmpty())
                                item->setFlags(item->flags() & ~Qt::ItemIsSelectable);
                    });
            l->setFont(lines);
            l->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
            // With no horizontal scroll bar and no eliding, a line wider than the column is cut
            // off rather than shortened with an ellipsis.
            l->setTextElideMode(Qt::ElideNone);
            l->show();
        }
    }
    Image1(0)->setGeometry(BoardWidth - 26, 5, 20, 20);
    Image1(0)->SetStretch(true);
    Image1(0)->SetPicture(LoadDesignPicture(QStringLiteral("close_normal")));
    Image1(0)->show();
    // Lifts the corner button above the title label, which spans the full board width.
    Image1(0)->raise();
    // Its geometry is set in FitHeight, because its place depends on the board's height.
    Image1(1)->SetStretch(true);
    Image1(1)->show();
    // Both buttons only hide the board. Its lists keep their contents, so showing it again shows
    // the same page.
    for (platform::ImageControl* close : Image1)
        connect(close, &platform::ImageControl::Click, this, &QWidget::hide);
    FitHeight(NaturalHeight);
}

void ScoreWindow::FitHeight(int wanted)
{
    // Example: wanted 470 gives columns of 302 and a 470 board. Wanted 200 gives max(60, 32) = 60,
    // so the board ends up 228, taller than asked.
    const int columnHeight = std::max(SmallestColumn, wanted - BelowColumns);
    resize(BoardWidth, columnHeight + BelowColumns);
    for (int p = 0; p < 4; ++p) {
        const int left = ColumnLeft + ColumnStep * p;
        State(p)->setGeometry(left, ColumnTop, ColumnWidth, columnHeight);
        // At height 470 the columns run from 92 to 394 and the final-amount line sits at 400..424.
        State(p + 4)->setGeometry(left, ColumnTop + columnHeight + 6, ColumnWidth, 24);
    }
    // Tied to the current height: at 470 the button spans y 432..458.
    Image1(1)->setGeometry(BoardWidth - 80, height() - 38, 64, 26);
}

void ScoreWindow::mousePressEvent(QMouseEvent* event)
{
    // Only a left press arms the drag. Any other button stores (-1, -1), which disarms it.
    pressedAt_ = event->button() == Qt::LeftButton ? event->position().toPoint() : QPoint(-1, -1);
    QWidget::mousePressEvent(event);
}

void ScoreWindow::mouseMoveEvent(QMouseEvent* event)
{
    // The pointer must travel the platform drag distance from the press first, so a plain click
    // never hands the window to the system. windowHandle is null until the widget has a native
    // window.
    if ((event->buttons() & Qt::LeftButton) && pressedAt_.x() >= 0 && windowHandle() &&
        (event->position().toPoint() - pressedAt_).manhattanLength() >=
            QApplication::startDragDistance()) {
        // Disarmed before the move starts, so one press starts at most one system move.
        pressedAt_ = QPoint(-1, -1);
        windowHandle()->startSystemMove();
    }
    QWidget::mouseMoveEvent(event);
}

} // namespace tolvane::results
