// Hands the table's key presses (F1, Escape) to OnTableKeyDown.
#pragma once

#include <QObject>

class PlayForm;

class TableKeyFilter : public QObject
{
    Q_OBJECT
public:
    explicit TableKeyFilter(PlayForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlayForm& form_;
};
