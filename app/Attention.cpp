#include "app/Namespace.h"
#include "app/Attention.h"

#include "app/MainForm.h"
#include "platform/AccessibleTree.h"
#include "platform/WindowAlert.h"
#include "table/TableAccessible.h"

#include <QSaveFile>

namespace tolvane::app
{

namespace
{

// TOLVANE_ACCESSIBLE_DUMP=FILE: the table as a screen reader sees it, written at each moment
// that calls the user (tools/accessible-dump.sh reads it).
void DumpAccessibleTree(MainForm& f)
{
    const QString path = qEnvironmentVariable("TOLVANE_ACCESSIBLE_DUMP");
    if (path.isEmpty())
        return;
    QSaveFile file(path);
    if (file.open(QIODevice::WriteOnly)) {
        file.write(platform::AccessibleTree(&f.Window).toUtf8());
        file.commit();
    }
}

} // namespace

AttentionMark MarkAttention(const MainForm& f)
{
    return {f.Window.Table.TurnMessages, f.Window.Pump.ContinueCountdown.Flag};
}

void CallUserIfDue(MainForm& f, const AttentionMark& before)
{
    const TableState& t = f.Window.Table;
    const bool ownTurn = t.TurnMessages != before.turnMessages && t.OwnTurn && t.PlayEnabled;
    const bool continuing = !before.continueCountdown && f.Window.Pump.ContinueCountdown.Flag;
    if (!ownTurn && !continuing)
        return;
    AnnounceCountdown(f.Window, ownTurn ? CountdownKind::OwnTurn : CountdownKind::Continue);
    DumpAccessibleTree(f);
    // Hidden mode is the user's own choice to look away: its turns are answered unasked.
    if (t.HiddenMode || f.Window.isActiveWindow())
        return;
    platform::AlertWindow(&f.Window);
    SoundPlayer& s = f.Audio.Sound;
    if (s.SoundOn) {
        s.PlaySound(s.MusicSounds[SoundPlayer::AlertSound], false);
        s.SetSoundVolume(3000);
    }
}

} // namespace tolvane::app
