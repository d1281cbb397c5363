#pragma once
#include "core/Prompts.h"

#include <QList>
#include <QString>
#include <QStringList>

// Records what the logic shows and answers questions from a script (then with the first button).
class FakePrompts final : public IPrompts
{
public:
    QList<Button> answers; // consumed front to back
    QStringList questions, messages, statusTexts, alerts;
    QList<QList<Button>> offered; // the buttons of each question
    int alertsClosed = 0;
    int busyDepth = 0;
    int broughtToFront = 0;

    Button ask(const QString &text, const QList<Button> &buttons) override
    {
        questions << text;
        offered << buttons;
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
    void setBusyCursor(bool busy) override { busyDepth += busy ? 1 : -1; }
    void bringToFront() override { ++broughtToFront; }
};
