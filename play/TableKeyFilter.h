// Hands the table's key presses (F1, Escape) to OnTableKeyDown.
#pragma once

#include <QObject>

struct LobbyParts;
struct PlayParts;
class TableForm;

class TableKeyFilter : public QObject
{
    Q_OBJECT
public:
    TableKeyFilter(PlayParts& play, LobbyParts& lobby, TableForm& form);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlayParts& play_;
    LobbyParts& lobby_;
    TableForm& form_;
};
