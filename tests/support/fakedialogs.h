/*
 * Stands in for the window's dialogs in tests: each Ask or Choose call records what the dialog
 * would have shown, then takes the front of its matching queue as the user's answer, while
 * ShowFailure only records. Tests fill the queues before acting and read the records afterwards.
 */
#pragma once

#include "window/dialogs.h"

#include <QStringList>
#include <deque>
#include <vector>

// Answers the window's dialogs from queues and records what each showed.
class FakeDialogs : public Dialogs
{
public:
    // Each entry answers one colour dialog in turn; a queued nullopt is a cancel, the same as an
    // empty queue.
    std::deque<std::optional<ColorRef>> colorAnswers;
    std::vector<ColorRef> colorDialogInitials;
    std::deque<bool> yesNoAnswers;    // No when empty
    QStringList questions;            // "title: text"
    QStringList failures;             // "title: text"
    std::deque<bool> okCancelAnswers; // Cancel when empty
    QStringList okCancelQuestions;
    std::deque<std::optional<SaveChoice>> saveAnswers; // cancelled when empty
    std::vector<int> saveDialogTypes;                  // the type each save dialog opened on
    QStringList saveDialogFilters;

    std::optional<ColorRef> ChooseColor(QWidget*, ColorRef initial) override
    {
        colorDialogInitials.push_back(initial);
        // Take yields an optional of an optional, and value_or flattens it, so an empty queue and
        // a queued cancel both return nullopt.
        return Take(colorAnswers).value_or(std::nullopt);
    }

    bool AskYesNo(QWidget*, const QString& text, const QString& title) override
    {
        questions << title + QStringLiteral(": ") + text;
        return Take(yesNoAnswers).value_or(false);
    }

    void ShowFailure(QWidget*, const QString& text, const QString& title) override
    {
        failures << title + QStringLiteral(": ") + text;
    }

    bool AskOkCancel(QWidget*, const QString& text) override
    {
        okCancelQuestions << text;
        return Take(okCancelAnswers).value_or(false);
    }

    std::optional<SaveChoice> ChooseSaveFile(QWidget*, const QString& filter,
                                             int typeIndex) override
    {
        saveDialogFilters << filter;
        saveDialogTypes.push_back(typeIndex);
        return Take(saveAnswers).value_or(std::nullopt);
    }

private:
    // Removes and returns the oldest answer, or nullopt when none is left, so answers are used
    // first in, first out.
    template <typename T> static std::optional<T> Take(std::deque<T>& answers)
    {
        if (answers.empty())
            return std::nullopt;
        std::optional<T> answer(std::move(answers.front()));
        answers.pop_front();
        return answer;
    }
};
