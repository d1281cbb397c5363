#pragma once
#include "core/Prompts.h"

#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

// Offers a report to the person: asks "Oops, an error occured. Do you want to help us improve Hoardly?"
// and, on Yes, keeps the report and shows it 200 ms later from the main loop (not from inside the handler
// whose error it reports). Errors that arrive while the question is open are not asked about again; the
// last one is the report kept. Errors that arrive before the window opens replace the kept report.
class BugReportOffer final : public QObject
{
    Q_OBJECT
public:
    using Translate = std::function<QString(const QString &)>;
    using ShowWindow = std::function<void(const QString &report)>;

    // showWindow opens the bug-report window with the report and returns when it has closed.
    BugReportOffer(IPrompts &prompts, Translate translate, ShowWindow showWindow, QObject *parent = nullptr);

    // Asks; returns whether the person agreed.
    bool offer(const QString &report);

    // The report waiting for its window (empty when none).
    const QString &bugText() const { return m_bugText; }
    bool windowPending() const { return m_timer.isActive(); }

    static constexpr int kWindowDelayMs = 200;

private:
    void showKeptReport();

    IPrompts &m_prompts;
    Translate m_translate;
    ShowWindow m_showWindow;
    QTimer m_timer;
    QString m_bugText;
    QString m_latestWhileAsking;
    bool m_asking = false;
};
