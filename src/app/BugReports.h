#pragma once
#include "ReportingApplication.h"

#include <QObject>
#include <QString>

#include <memory>

class BugReportOffer;
class IPrompts;
struct SharedState;

// Turns every unexpected error into an offered bug report: an error that escaped an event handler at once,
// a crash (a fatal signal) at the next start, from the report its handler left in the settings folder.
// The crash handler learns the settings folder and the item count from here.
class BugReports final : public QObject
{
    Q_OBJECT
public:
    BugReports(SharedState &state, IPrompts &prompts, QObject *parent = nullptr);
    ~BugReports() override;

    // The settings folder is settled (after the start-up or a change of the working folder): crash
    // reports go there from now on. With offerLeftReport, a report left there by a crash is offered once
    // the main loop runs.
    void followSettingsFolder(bool offerLeftReport);

    // An error escaped an event handler: the question, and on Yes the window.
    void errorEscaped(const EscapedError &error);

    BugReportOffer &offer() { return *m_offer; }

private:
    void offerLeftCrashReport(const QString &settingsFolder);
    void showWindow(const QString &report);
    QString translate(const QString &text) const;

    SharedState &m_state;
    std::unique_ptr<BugReportOffer> m_offer;
};
