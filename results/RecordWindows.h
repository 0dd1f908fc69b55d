// The record board "战绩板" and the hero board "英雄榜" opened from the button row.
#pragma once

class MainForm;

void OpenRecordBoard(MainForm& f); // AnNiu(5) 战绩
void OpenHeroBoard(MainForm& f);   // AnNiu(6) 历史
