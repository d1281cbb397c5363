/*
 * Asks once whether the person will help with a report, then keeps that report and hands it to the
 * window callback from a single-shot timer, so the window opens from the main loop. offer() and
 * showKeptReport() share m_bugText, and m_asking with m_latestWhileAsking gathers the errors that
 * arrive while the question is open.
 */
#include "BugReportOffer.h"

#include <utility>

BugReportOffer::BugReportOffer(IPrompts &prompts, Translate translate, ShowWindow showWindow, QObject *parent)
    : QObject(parent), m_prompts(prompts), m_translate(std::move(translate)), m_showWindow(std::move(showWindow))
{
    m_timer.setSingleShot(true);
    m_timer.setInterval(kWindowDelayMs);
    connect(&m_timer, &QTimer::timeout, this, &BugReportOffer::showKeptReport);
}

bool BugReportOffer::offer(const QString &report)
{
    // An error raised again and again (a paint that fails) must not stack one question on another.
    if (m_asking) {
        m_latestWhileAsking = report;
        return false;
    }
    m_asking = true;
    m_latestWhileAsking = report;
    const QString question =
        m_translate(QStringLiteral("Oops, an error occured. Do you want to help us improve Hoardly")) +
        QLatin1Char('?');
    const IPrompts::Button answer = m_prompts.ask(question, {IPrompts::Button::Yes, IPrompts::Button::No});
    m_asking = false;
    // If no error arrived during the question, this is the report passed in before asking.
    // Otherwise it is the last one that arrived.
    const QString latest = std::exchange(m_latestWhileAsking, QString());
    if (answer == IPrompts::Button::No)
        return false;
    m_bugText = latest;
    // A second Yes before the timer fires restarts the 200 ms and replaces the kept report, so
    // only one window opens.
    m_timer.start();
    return true;
}

void BugReportOffer::showKeptReport()
{
    m_timer.stop();
    const QString report = std::exchange(m_bugText, QString());
    if (!report.isEmpty() && m_showWindow)
        m_showWindow(report);
}
