// huifu: the quick phrases (List1, text) and voice phrases (List2).
#pragma once

#include "platform/ListBoxControl.h"

#include <QWidget>

class PhraseWindow : public QWidget
{
    Q_OBJECT
public:
    explicit PhraseWindow(QWidget* owner);

    platform::ListBoxControl* List1;
    platform::ListBoxControl* List2;
};
