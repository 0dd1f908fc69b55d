// The record board "战绩板", the hero board "英雄榜" and the player information window.
#pragma once

class MainForm;

void OpenRecordBoard(MainForm& f); // AnNiu(5) 战绩: hide, or reload the last hand and show
void OpenHeroBoard(MainForm& f);   // AnNiu(6) 历史: show or hide

// Shows the board, running its load step (centring, translucency) the first time.
void ShowRecordBoard(MainForm& f);
void ShowHeroBoard(MainForm& f);
// A hand chosen in the hero board (line index, -1 for none): its page on the record board.
void OnHeroHandChosen(MainForm& f, int index);
// The mouse rests on avatar Tou(position): that player's profile, unless already showing.
void ShowPlayerInformation(MainForm& f, int position);
