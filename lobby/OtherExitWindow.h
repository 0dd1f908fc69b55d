// frmOtherExit: a notice that ends the stay at the table, whichever button is pressed.
#pragma once

#include "lobby/Namespace.h"
#include "platform/ImageControl.h"
#include "platform/LabelControl.h"

#include <QWidget>

namespace tolvane::lobby
{

class OtherExitWindow : public QWidget
{
    Q_OBJECT
public:
    explicit OtherExitWindow(QWidget* owner);

    platform::LabelControl* Label1; // the text the caller sets
    platform::ImageControl* imgOK;
    platform::ImageControl* imgCancel;
};

} // namespace tolvane::lobby
