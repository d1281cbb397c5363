#pragma once
#include "core/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Records what the logic shows and answers questions from a script (then with the first button).
class FakePrompts final : public IPrompts
{
public:
    QList<Button> answers; // consumed front to back
    // Runs when a question is asked, before it is answered (a test may change files meanwhile).
    std::function<void(const QString &question)> onQuestion;
    QStringList questions, messages, statusTexts, alerts;
    QList<QList<Button>> offered; // the buttons of each question
    int alertsClosed = 0;
    int busyDepth = 0;
    // Front and question calls in order ("front", "ask"), to see that the window comes up first.
    QStringList events;
    QStringList progress;
    int cancelAfterProgress = -1; // answers Cancel from this many progress calls on; -1: never

    Button ask(const QString &text, const QList<Button> &buttons) override
    {
        questions << text;
        offered << buttons;
        events << QStringLiteral("ask");
        if (onQuestion)
            onQuestion(text);
        if (!answers.isEmpty())
            return answers.takeFirst();
        return buttons.value(0, Button::Ok);
    }
    void showMessage(const QString &text) override { messages << text; }
    void setStatusText(const QString &text) override { statusTexts << text; }
    void showAlert(const QString &caption, const QString &text, int displayMs) override
    {
        alerts << caption + QLatin1Char('|') + text + QLatin1Char('|') + QString::number(displayMs);
    }
    void closeAlerts() override { ++alertsClosed; }
    bool showProgress(const QString &text) override
    {
        progress << text;
        return cancelAfterProgress < 0 || progress.size() < cancelAfterProgress;
    }
    void setBusyCursor(bool busy) override { busyDepth += busy ? 1 : -1; }
    void bringToFront() override { events << QStringLiteral("front"); }
};
