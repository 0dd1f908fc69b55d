/*
 * Gives screen readers an interface for the table window's controls through a Qt accessibility
 * factory, installed during static initialisation. For each ImageControl on a TableForm, the
 * factory returns a LateControl. On every query, LateControl has ImageInterface classify the
 * control by which of the form's arrays holds it. It then builds a short-lived TableControl, whose
 * name lambda reads the table's records at that moment. The countdown label, the per-seat score
 * labels, the chat label and the table picture box get fixed roles. Every other widget is left to
 * Qt's defaults.
 */
#include "table/Namespace.h"
#include "table/TableAccessible.h"

#include "platform/ImageControl.h"
#include "platform/LabelControl.h"
#include "platform/ListBoxControl.h"
#include "platform/PictureBox.h"
#include "platform/TextBoxControl.h"
#include "table/PictureDisplay.h"
#include "table/PictureTables.h"
#include "table/TableForm.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QPointer>
#include <QRegularExpression>
#include <array>
#include <functional>
#include <memory>

namespace tolvane::table
{

namespace
{

// Bubble picture ids that the Speak namer reads as a pass ("不出") rather than as speech.
constexpr int PassBubbleLeftTop = 235;
constexpr int PassBubbleRight = 238;

// Indexed by seat position 0 to 3; these words name a seat and stand in for an empty nickname.
const std::array<const char*, 4> PositionWords = {"自己", "左边", "对面", "右边"};
const std::array<const char*, 6> OperationWords = {"出牌", "提示",   "不出",
                                                   "理牌", "上一轮", "还原"};
const std::array<const char*, 9> ButtonRowWords = {"发送", "聊天", "继续", "设置", "隐藏",
                                                   "战绩", "历史", "规则", "退出"};

int PictureOf(const QWidget* w)
{
    // Returns -1 when the control carries no ShownPictureProperty.
    const QVariant id = w->property(ShownPictureProperty);
    return id.isValid() ? id.toInt() : -1;
}

int IndexIn(const TableForm::ImageArray& array, const QObject* o)
{
    // Linear search by identity; returns -1 when o is not an element of array.
    for (int i = 0; i < array.Count(); ++i)
        if (array(i) == o)
            return i;
    return -1;
}

QString PlayerName(const TableForm& f, int position)
{
    // Seat 0 is always "你". Other seats use the profile nickname, or the position word when it is
    // empty: for example, seat 2 with no nickname gives "对面".
    if (position == 0)
        return QStringLiteral("你");
    const QString& nick = f.Table.Profiles[std::size_t(position)].Nickname;
    return nick.isEmpty() ? QString::fromUtf8(PositionWords[std::size_t(position)]) : nick;
}

// Slot of the own hand shown by cardImage0 element `index`, or -1.
int HandSlotOf(const TableForm& f, int index)
{
    const SeatRecord& own = f.Table.Seats[0];
    // Only the first HandCount slots are searched, capped at HandSlots, so a picture index left in
    // a slot past the current hand does not count as held.
    for (int k = 0; k < own.HandCount && k < HandSlots; ++k)
        if (own.HandPicture[std::size_t(k)] == index)
            return k;
    return -1;
}

QString CardOn(const QWidget* w)
{
    const QVariant code = w->property(CardFaceProperty);
    // Returns an empty string when the control has no card face set.
    return code.isValid() ? CardName(code.toInt()) : QString();
}

QString SeatName(const TableForm& f, int p)
{
    const QString where = QString::fromUtf8(PositionWords[std::size_t(p)]);
    const SeatRecord& seat = f.Table.Seats[std::size_t(p)];
    const SeatProfile& profile = f.Table.Profiles[std::size_t(p)];
    // A seat reads as empty only when both its account and its nickname are empty.
    if (seat.Account.isEmpty() && profile.Nickname.isEmpty())
        return where + QStringLiteral("：空座");
    // For example "左边：nick，1200金币", with "，剩 13 张牌" appended during a game; the 'f', 0 format
    // prints the coins without decimals.
    QString text = where + QStringLiteral("：") + profile.Nickname + QStringLiteral("，") +
                   QString::number(profile.Coins, 'f', 0) + QStringLiteral("金币");
    if (f.Table.InGame)
        text += QStringLiteral("，剩 %1 张牌").arg(seat.HandCount);
    return text;
}

QString CountdownName(const TableForm& f)
{
    // The seconds are whatever the clock label currently shows. The continue countdown is checked
    // before the own turn, so it wins if both are set.
    const QString seconds = f.Number->Caption();
    if (f.Pump.ContinueCountdown.Flag)
        return QStringLiteral("游戏将在 %1 秒内开始，请点击继续").arg(seconds);
    if (f.Table.OwnTurn)
        return QStringLiteral("轮到你出牌，还剩 %1 秒").arg(seconds);
    return QStringLiteral("倒计时 %1 秒").arg(seconds);
}

// A picture control of the table: its role fixed, its name worked out when asked, and, for
// what the mouse can click, a press action that clicks it.
class TableControl : public QAccessibleWidget
{
public:
    using Namer = std::function<QString()>;
    // None offers no action, Click offers a press, and Card offers a toggle that raises or lowers
    // a hand card.
    enum class Press { None, Click, Card };

    TableControl(QWidget* w, QAccessible::Role role, Namer name, Press press,
                 std::function<bool()> raised = {})
        : QAccessibleWidget(w, role), name_(std::move(name)), press_(press),
          raised_(std::move(raised))
    {
    }
    ~TableControl() override = default;

    QString text(QAccessible::Text t) const override
    {
        // An empty name from the namer falls back to Qt's default text for the widget.
        if (t == QAccessible::Name) {
            const QString n = name_();
            if (!n.isEmpty())
                return n;
        }
        return QAccessibleWidget::text(t);
    }

    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        // Only own-hand cards pass a raised function; for them, checked and selected both mean the
        // card is lifted.
        if (raised_) {
            s.checkable = true;
            s.selectable = true;
            s.checked = raised_();
            s.selected = s.checked;
        }
        return s;
    }

    QStringList actionNames() const override
    {
        if (press_ == Press::None)
            return QAccessibleWidget::actionNames();
        // Each control offers exactly one action, chosen by press_.
        return {press_ == Press::Card ? toggleAction() : pressAction()};
    }

    void doAction(const QString& action) override
    {
        auto* c = qobject_cast<platform::ImageControl*>(widget());
        // Actions on a disabled or hidden control are dropped, just as the mouse could not reach
        // it.
        if (c == nullptr || !c->isEnabled() || !c->isVisible())
            return;
        if (press_ == Press::Card && action == toggleAction()) {
            // A card toggle emits only MouseDown. A press emits down, up and then Click, in the
            // order a real click produces them.
            emit c->MouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
        } else if (press_ == Press::Click && action == pressAction()) {
            emit c->MouseDown(Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
            emit c->MouseUp(Qt::LeftButton, Qt::NoModifier, QPoint(1, 1));
            emit c->Click();
        }
    }

private:
    Namer name_;
    Press press_;
    std::function<bool()> raised_;
};

// Returns a new interface; the factory returns it to Qt, and LateControl holds it in a unique_ptr.
TableControl* Named(QWidget* w, QAccessible::Role role, TableControl::Namer name,
                    TableControl::Press press = TableControl::Press::None)
{
    return new TableControl(w, role, std::move(name), press);
}

TableControl* Constant(QWidget* w, QAccessible::Role role, const QString& name,
                       TableControl::Press press = TableControl::Press::None)
{
    return Named(
        w, role, [name] { return name; }, press);
}

TableControl* CardInterface(TableForm* f, int position, platform::ImageControl* c)
{
    // The lambdas hold the form through a QPointer, so a name asked for after the form is gone
    // comes back empty.
    QPointer<TableForm> form(f);
    const int index = c->Index();
    // Own-hand elements show both cards in hand and cards the player has played; HandSlotOf tells
    // them apart, and a played card reads as "你出的 …".
    if (position == 0) {
        return new TableControl(
            c, QAccessible::ListItem,
            [form, c, index]() -> QString {
                if (!form)
                    return {};
                if (HandSlotOf(*form, index) >= 0)
                    return CardOn(c);
                return QStringLiteral("你出的 ") + CardOn(c);
            },
            TableControl::Press::Card,
            [form, c, index] {
                // A hand card counts as raised when its top is above HandBaseLine.
                return form && HandSlotOf(*form, index) >= 0 && c->y() < form->Table.HandBaseLine;
            });
    }
    // Cards of the other seats are plain graphics named "<player>出的 <card>".
    return Named(c, QAccessible::Graphic, [form, c, position]() -> QString {
        if (!form)
            return {};
        return PlayerName(*form, position) + QStringLiteral("出的 ") + CardOn(c);
    });
}

TableControl* ImageInterface(TableForm* f, platform::ImageControl* c)
{
    using Press = TableControl::Press;
    QPointer<TableForm> form(f);
    // The card arrays are checked first, so a control that is in one of them is always read as a
    // card.
    for (int p = 0; p < SeatCount; ++p)
        if (IndexIn(*f->cardImage(p), c) >= 0)
            return CardInterface(f, p, c);
    if (int i = IndexIn(f->Operation, c); i >= 0)
        return Constant(c, QAccessible::Button, QString::fromUtf8(OperationWords[std::size_t(i)]),
                        Press::Click);
    // An AnNiu index outside the nine words falls through to the unnamed decoration.
    if (int i = IndexIn(f->AnNiu, c); i >= 0 && i < int(ButtonRowWords.size()))
        return Constant(c, QAccessible::Button, QString::fromUtf8(ButtonRowWords[std::size_t(i)]),
                        Press::Click);
    // Only element 0 of ImgClose and of ImgMin is named; their other elements fall through.
    if (IndexIn(f->ImgClose, c) == 0)
        return Constant(c, QAccessible::Button, QStringLiteral("关闭"), Press::Click);
    if (IndexIn(f->ImgMin, c) == 0)
        return Constant(c, QAccessible::Button, QStringLiteral("最小化"), Press::Click);
    if (c == f->imgword1 || c == f->imgword2)
        return Constant(c, QAccessible::Button,
                        c == f->imgword1 ? QStringLiteral("短语1") : QStringLiteral("短语2"),
                        Press::Click);
    if (int p = IndexIn(f->Tou, c); p >= 0)
        return Named(c, QAccessible::Grouping,
                     [form, p] { return form ? SeatName(*form, p) : QString(); });
    // shanImage has three elements, for seats 1 to 3, so element i maps to seat i + 1: for
    // example, i = 0 reads the hand count of seat 1 (左边).
    if (int i = IndexIn(f->shanImage, c); i >= 0)
        return Named(c, QAccessible::Graphic, [form, i]() -> QString {
            if (!form)
                return {};
            return PlayerName(*form, i + 1) +
                   QStringLiteral("的牌，剩 %1 张")
                       .arg(form->Table.Seats[std::size_t(i + 1)].HandCount);
        });
    if (int p = IndexIn(f->first, c); p >= 0)
        return Named(c, QAccessible::Graphic, [form, c, p]() -> QString {
            if (!form)
                return {};
            // Compares the shown picture with FinishOrderPics[0..2]; with no match, the seat reads
            // as "已出完".
            static const std::array<const char*, 3> words = {"一游", "二游", "三游"};
            for (std::size_t k = 0; k < words.size(); ++k)
                if (PictureIdOf(form->Pictures.FinishOrderPics[k]) == PictureOf(c))
                    return PlayerName(*form, p) + QStringLiteral(" ") + QString::fromUtf8(words[k]);
            return PlayerName(*form, p) + QStringLiteral(" 已出完");
        });
    if (int p = IndexIn(f->Speak, c); p >= 0)
        return Named(c, QAccessible::Graphic, [form, c, p]() -> QString {
            if (!form)
                return {};
            const int id = PictureOf(c);
            if (id == PassBubbleLeftTop || id == PassBubbleRight)
                return PlayerName(*form, p) + QStringLiteral(" 不出");
            // Bubble pictures from index 11 on read as a bomb; any other picture reads as speech.
            for (std::size_t k = 11; k < form->Pictures.BubblePics.size(); ++k)
                if (PictureIdOf(form->Pictures.BubblePics[k]) == id)
                    return PlayerName(*form, p) + QStringLiteral(" 炸弹");
            return PlayerName(*form, p) + QStringLiteral(" 说话");
        });
    if (int p = IndexIn(f->OK, c); p >= 0)
        return Named(c, QAccessible::Graphic, [form, p] {
            return form ? PlayerName(*form, p) + QStringLiteral(" 已准备") : QString();
        });
    if (c == f->Time_Img)
        return Constant(c, QAccessible::Graphic, QStringLiteral("计时器"));
    if (c == f->Bird)
        return Constant(c, QAccessible::Grouping, QStringLiteral("网页"));
    // The bars, the frame and the icon are decoration.
    return Constant(c, QAccessible::Graphic, QString());
}

// Qt keeps the first interface made for an object, and a control may be asked for (by an event
// at its construction) before the table has put it in its array: what it is is decided anew at
// each question.
class LateControl : public QAccessibleWidget
{
public:
    LateControl(platform::ImageControl* c, TableForm* f) : QAccessibleWidget(c), form_(f) {}

    // Each call builds a fresh TableControl and discards it, so role, name and actions follow the
    // arrays as they stand at the moment of asking.
    QAccessible::Role role() const override { return Now()->role(); }
    QString text(QAccessible::Text t) const override { return Now()->text(t); }
    QAccessible::State state() const override { return Now()->state(); }
    QStringList actionNames() const override { return Now()->actionNames(); }
    void doAction(const QString& action) override { Now()->doAction(action); }

private:
    std::unique_ptr<TableControl> Now() const
    {
        auto* c = static_cast<platform::ImageControl*>(widget());
        // Once the form is destroyed, the control reads as an unnamed graphic.
        if (!form_)
            return std::unique_ptr<TableControl>(Constant(c, QAccessible::Graphic, QString()));
        return std::unique_ptr<TableControl>(ImageInterface(form_, c));
    }

    QPointer<TableForm> form_;
};

QAccessibleInterface* Factory(const QString& key, QObject* object)
{
    // Non-widgets, widgets outside a TableForm and the form itself get nullptr, which leaves them
    // to Qt's other factories.
    auto* w = qobject_cast<QWidget*>(object);
    if (w == nullptr)
        return nullptr;
    auto* f = qobject_cast<TableForm*>(w->window());
    if (f == nullptr || f == w)
        return nullptr;
    if (key == QLatin1String("platform::ImageControl"))
        return new LateControl(static_cast<platform::ImageControl*>(w), f);
    // Among labels, only Number gets the clock role here; the other labels fall through to the
    // checks below.
    if (key == QLatin1String("platform::LabelControl") && w == f->Number) {
        QPointer<TableForm> form(f);
        return Named(w, QAccessible::Clock,
                     [form] { return form ? CountdownName(*form) : QString(); });
    }
    // Each seat's 当前得分 caption and value, told apart by whose they are. Known by name, which
    // they have from construction, before the table holds them.
    if (key == QLatin1String("platform::LabelControl")) {
        // For example, "LblDefen2" gives p = 2 and value = true, and reads as "<seat 2
        // name>的当前得分：<caption>"; "ImgDefen2" reads the caption part only.
        static const QRegularExpression score(QStringLiteral("^(Img|Lbl)Defen([0-3])$"));
        if (const auto m = score.match(w->objectName()); m.hasMatch()) {
            QPointer<TableForm> form(f);
            QPointer<QWidget> label(w);
            const int p = m.captured(2).toInt();
            const bool value = m.captured(1) == QLatin1String("Lbl");
            return Named(w, QAccessible::StaticText, [form, label, p, value]() -> QString {
                if (!form || !label)
                    return {};
                const QString caption = PlayerName(*form, p) + QStringLiteral("的当前得分");
                if (!value)
                    return caption;
                return caption + QStringLiteral("：") +
                       static_cast<platform::LabelControl*>(label.data())->Caption();
            });
        }
    }
    // Lbchat reads as a button but has no press action (Press::None).
    if (key == QLatin1String("platform::LabelControl") && w == f->Lbchat)
        return Constant(w, QAccessible::Button, QStringLiteral("聊天窗口"),
                        TableControl::Press::None);
    if (key == QLatin1String("platform::PictureBox") && w == f->Pic1)
        return Constant(w, QAccessible::Pane, QStringLiteral("牌桌"));
    return nullptr;
}

// In place before the first control is made: Qt keeps the interface it first gives an object.
const bool FactoryInstalled = [] {
    // Runs during static initialisation of this file, before main builds any window.
    QAccessible::installFactory(Factory);
    return true;
}();

} // namespace

void InstallTableAccessibility(TableForm& f)
{
    // Sysmsg element 0 carries system messages and element 1 carries prompts.
    f.Sysmsg.With(0, [](QWidget& w) { w.setAccessibleName(QStringLiteral("系统消息")); });
    f.Sysmsg.With(1, [](QWidget& w) { w.setAccessibleName(QStringLiteral("提示消息")); });
    f.Chat->setAccessibleName(QStringLiteral("聊天输入"));
}

QString CardName(int code)
{
    static const std::array<const char*, 4> suits = {"方块", "梅花", "红桃", "黑桃"};
    static const std::array<const char*, 16> faces = {"",  "",  "",   "3", "4", "5", "6", "7",
                                                      "8", "9", "10", "J", "Q", "K", "A", "2"};
    // The jokers are checked first because 16 and 17 would otherwise decode as row 1 with faces 0
    // and 1, which read as a card back.
    if (code == 16)
        return QStringLiteral("小王");
    if (code == 17)
        return QStringLiteral("大王");
    // For example, code 45 gives row 2 and face 13, which reads "红桃 K". Codes below 0, rows above
    // 3 (code 64 and up) and faces 0 to 2 read "牌背".
    const int row = code / 16;
    const int face = code % 16;
    if (code < 0 || row > 3 || face < 3)
        return QStringLiteral("牌背");
    return QString::fromUtf8(suits[std::size_t(row)]) + QLatin1Char(' ') +
           QString::fromUtf8(faces[std::size_t(face)]);
}

void AnnounceCountdown(TableForm& f, CountdownKind)
{
    // The clock's name says whose turn and how long; an alert has it read out at once.
    QAccessibleEvent event(f.Number, QAccessible::Alert);
    QAccessible::updateAccessibility(&event);
}

} // namespace tolvane::table
