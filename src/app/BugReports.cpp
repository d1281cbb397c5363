/*
 * Connects the program's error paths to a BugReportOffer, which asks the person and, on Yes, calls
 * back showWindow. Errors that escape an event handler arrive through the handler installed on the
 * ReportingApplication in the constructor and removed in the destructor. Crash reports are written
 * to the settings folder that followSettingsFolder gives the crash handler, and they are read back
 * at a later start. The item count handed to the crash handler is refreshed on every reset,
 * insertion and removal in the item table.
 */
#include "BugReports.h"

#include "BugReportWindow.h"
#include "core/SharedState.h"
#include "core/settings/Translation.h"
#include "errors/BugReport.h"
#include "errors/BugReportOffer.h"
#include "errors/FatalSignals.h"
#include "errors/SupportAddress.h"
#include "items/TranslateForm.h"

#include <QApplication>
#include <QTimer>

namespace {

// Item texts and captions, so that an error text repeating one of them does not carry it into a report.
QStringList ItemTexts(const ItemTable &items)
{
    QStringList texts;
    // Two entries per stored record, caption first, so three records give six texts.
    for (int row = 0; row < items.storedCount(); ++row) {
        const auto &values = items.storedRecord(row).values;
        texts << values[fCaption].toString() << values[fTheContent].toString();
    }
    return texts;
}

} // namespace

BugReports::BugReports(SharedState &state, IPrompts &prompts, QObject *parent)
    : QObject(parent), m_state(state),
      m_offer(std::make_unique<BugReportOffer>(
          prompts, [this](const QString &text) { return translate(text); },
          [this](const QString &report) { showWindow(report); }))
{
    // One lambda serves all three signals, so the crash handler's count follows every change in
    // the table's size.
    const auto countItems = [this] { SetCrashReportItemCount(m_state.items.storedCount()); };
    connect(&m_state.items, &ItemTable::tableReset, this, countItems);
    connect(&m_state.items, &ItemTable::recordInserted, this, countItems);
    connect(&m_state.items, &ItemTable::recordRemoved, this, countItems);
    // When qApp is not a ReportingApplication, qobject_cast gives null and no handler is set.
    if (auto *app = qobject_cast<ReportingApplication *>(qApp))
        app->setErrorHandler([this](const EscapedError &error) { errorEscaped(error); });
}

BugReports::~BugReports()
{
    if (auto *app = qobject_cast<ReportingApplication *>(qApp))
        app->setErrorHandler(nullptr);
}

void BugReports::followSettingsFolder(bool offerLeftReport)
{
    const QString folder = m_state.folders.settings;
    // Read before the handler may write there again.
    if (offerLeftReport && CrashReportWaiting(folder))
        QTimer::singleShot(0, this, [this, folder] { offerLeftCrashReport(folder); });
    SetCrashReportFolder(folder);
}

void BugReports::errorEscaped(const EscapedError &error)
{
    const ProgramState state = CurrentProgramState(m_state.items.storedCount());
    // Item captions and contents found in the error text are scrubbed before the report is built.
    const QString text = ScrubErrorText(error.text, ItemTexts(m_state.items));
    m_offer->offer(ErrorReport(state, error.type, text, error.where, error.trace));
}

void BugReports::offerLeftCrashReport(const QString &settingsFolder)
{
    const std::optional<QString> report = ReadCrashReport(settingsFolder);
    if (!report)
        return;
    // Asked once: kept after a No it would be asked about at every start, and it is of no use but to send.
    RemoveCrashReport(settingsFolder);
    m_offer->offer(*report);
}

void BugReports::showWindow(const QString &report)
{
    // Before the settings exist, the key's default address is used and the form stays
    // untranslated.
    const QString address = m_state.settings ? SupportAddress(m_state.store())
                                             : QString::fromLatin1(SupportAddressKey.defaultValue);
    BugReportWindow window(report, address, [this](const QString &text) { return translate(text); });
    if (m_state.settings)
        TranslateForm(&window, m_state.store(), m_state.folders.settings);
    // exec runs a local event loop until the window closes; the window lives on the stack and ends
    // with this call.
    window.exec();
}

QString BugReports::translate(const QString &text) const
{
    return Translate(m_state, text);
}
