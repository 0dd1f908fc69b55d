// ChuPai: the "出牌非法" notice, drawn on the felt like the rest of the table. One notice, shown
// or hidden, never stacked.
#pragma once

#include "play/Namespace.h"
#include "platform/LabelControl.h"

#include <QPixmap>
#include <QWidget>

namespace tolvane::play
{

class IllegalPlayWindow : public QWidget
{
    Q_OBJECT
public:
    // table: the table area the notice lies on.
    explicit IllegalPlayWindow(QWidget* table);

    // Shows the notice over the middle of the felt, above the cards, and raises it.
    void ShowNotice();

    platform::LabelControl* Caption; // "出牌非法"
    platform::LabelControl* Label1;  // "确定"; click: hide
    platform::LabelControl* Label2;  // "不符合规则！"

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QPixmap panel_;
};

} // namespace tolvane::play
