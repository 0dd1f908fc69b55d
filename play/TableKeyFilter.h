// Hands the table's key presses (F1, Escape) to OnTableKeyDown and reports what they ask of the
// hall's side, which app carries out.
#pragma once

#include "play/Namespace.h"
#include "play/PlayActions.h"
#include "table/Forward.h"

#include <QObject>

namespace tolvane::play
{

struct PlayParts;

class TableKeyFilter : public QObject
{
    Q_OBJECT
public:
    TableKeyFilter(PlayParts& play, TableForm& form);

signals:
    void KeyIntent(TableKeyIntent intent);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    PlayParts& play_;
    TableForm& form_;
};

} // namespace tolvane::play
