// The record board "战绩板", the hero board "英雄榜" and the player information window.
#pragma once

#include "results/Namespace.h"
#include "table/Forward.h"

class QString;

namespace tolvane::results
{

struct ResultsParts;

void OpenRecordBoard(ResultsParts& results,
                     TableForm& f); // AnNiu(5) 战绩: hide, or reload the last hand and show
void OpenHeroBoard(ResultsParts& results, TableForm& f); // AnNiu(6) 历史: show or hide

// Shows the board, running its load step (centring, translucency) the first time.
void ShowRecordBoard(ResultsParts& results, TableForm& f);
void ShowHeroBoard(ResultsParts& results, TableForm& f);
// A hand chosen in the hero board (line index, -1 for none): its page on the record board.
void OnHeroHandChosen(ResultsParts& results, TableForm& f, int index);
// The mouse rests on avatar Tou(position): that player's profile, unless already showing.
void ShowPlayerInformation(ResultsParts& results, TableForm& f, int position);

// A player seated at position: name and avatar picture on both boards.
void ShowPlayerOnBoards(ResultsParts& results, int position, const QString& nickname,
                        int avatarPicture);

// The player information window goes away when the mouse leaves the avatars.
void HideInformationWindow(ResultsParts& results);

} // namespace tolvane::results
