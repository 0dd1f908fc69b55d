// A one-line text box. KeyDown is raised before the box handles the key; a handler that calls
// SwallowKey() keeps the key from the box (Enter to send, F1 to hide, ...).
#pragma once

#include <QLineEdit>

namespace platform
{

class TextBoxControl : public QLineEdit
{
    Q_OBJECT
public:
    explicit TextBoxControl(QWidget* parent = nullptr);

    QString Text() const { return text(); }
    void SetText(const QString& value) { setText(value); }
    int SelStart() const { return cursorPosition(); }
    void SetSelStart(int position);
    void SwallowKey() { swallow_ = true; }

signals:
    void KeyDown(int key, Qt::KeyboardModifiers modifiers);
    void Change();

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    bool swallow_ = false;
};

} // namespace platform
