// The record board "战绩板", the hero board "英雄榜" and the player information window.
#pragma once

class ResultsForm;

void OpenRecordBoard(ResultsForm& f); // AnNiu(5) 战绩: hide, or reload the last hand and show
void OpenHeroBoard(ResultsForm& f);   // AnNiu(6) 历史: show or hide

// Shows the board, running its load step (centring, translucency) the first time.
void ShowRecordBoard(ResultsForm& f);
void ShowHeroBoard(ResultsForm& f);
// A hand chosen in the hero board (line index, -1 for none): its page on the record board.
void OnHeroHandChosen(ResultsForm& f, int index);
// The mouse rests on avatar Tou(position): that player's profile, unless already showing.
void ShowPlayerInformation(ResultsForm& f, int position);

// The player information window goes away when the mouse leaves the avatars.
void HideInformationWindow(ResultsForm& f);
