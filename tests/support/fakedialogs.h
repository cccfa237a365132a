#pragma once

#include "app/dialogs.h"

#include <deque>
#include <vector>

// Answers the window's dialogs from a queue and records how each was opened.
class FakeDialogs : public Dialogs
{
public:
    std::deque<std::optional<ColorRef>> colorAnswers;
    std::vector<ColorRef> colorDialogInitials;

    std::optional<ColorRef> ChooseColor(QWidget*, ColorRef initial) override
    {
        colorDialogInitials.push_back(initial);
        if (colorAnswers.empty())
            return std::nullopt;
        const auto answer = colorAnswers.front();
        colorAnswers.pop_front();
        return answer;
    }
};
