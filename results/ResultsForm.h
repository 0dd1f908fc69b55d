// The table window with the results' record and their side windows.
#pragma once

#include "chat/ChatForm.h"
#include "results/ResultsState.h"

class ScoreWindow;
class HeroWindow;
class InformationWindow;

class ResultsForm : public ChatForm
{
public:
    using ChatForm::ChatForm;

    ResultsState Results; // hand results kept across the four packets and the table
    ScoreWindow* Score = nullptr;
    HeroWindow* Hero = nullptr;
    InformationWindow* Information = nullptr; // player profile on avatar hover
};
