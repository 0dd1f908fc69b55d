// Hands the table's key presses (F1, Escape) to OnTableKeyDown.
#pragma once

#include <QObject>

class MainForm;

class TableKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit TableKeyFilter(MainForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    MainForm& form_;
};
