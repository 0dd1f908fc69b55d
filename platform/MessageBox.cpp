#include "platform/MessageBox.h"

#include "platform/MessageBoxRecorder.h"

#include <QMessageBox>

namespace platform
{

int ShowMessageBox(QWidget* parent, const QString& text, const QString& caption,
                   MessageButtons buttons)
{
    if (MessageBoxRecorder* recorder = MessageBoxRecorder::Active()) {
        recorder->Record(text, caption, buttons);
        return recorder->Answer();
    }
    // Also on standard error, so that whoever runs the client can tell what stopped it.
    qInfo("tolvane: message box: %s", qUtf8Printable(text));
    QMessageBox box(parent);
    box.setTextFormat(Qt::PlainText);
    box.setText(text);
    // What a box says can be selected and copied (an address, an error to report).
    box.setTextInteractionFlags(Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard);
    box.setWindowTitle(caption);
    QMessageBox::StandardButtons standard;
    switch (buttons) {
    case MessageButtons::Ok:
        standard = QMessageBox::Ok;
        break;
    case MessageButtons::OkCancel:
        standard = QMessageBox::Ok | QMessageBox::Cancel;
        break;
    case MessageButtons::YesNo:
        standard = QMessageBox::Yes | QMessageBox::No;
        break;
    case MessageButtons::YesNoCancel:
        standard = QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel;
        break;
    case MessageButtons::RetryCancel:
        standard = QMessageBox::Retry | QMessageBox::Cancel;
        break;
    }
    box.setStandardButtons(standard);
    switch (box.exec()) {
    case QMessageBox::Ok:
        return MsgOk;
    case QMessageBox::Yes:
        return MsgYes;
    case QMessageBox::No:
        return MsgNo;
    case QMessageBox::Retry:
        return MsgRetry;
    default:
        return MsgCancel;
    }
}

} // namespace platform
