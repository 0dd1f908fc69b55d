// frmOtherExit: a notice that ends the stay at the table, whichever button is pressed.
#pragma once

#include "platform/ImageControl.h"
#include "platform/LabelControl.h"

#include <QWidget>

class OtherExitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OtherExitWindow(QWidget* owner);

    platform::LabelControl* Label1; // the text the caller sets
    platform::ImageControl* imgOK;
    platform::ImageControl* imgCancel;
};
