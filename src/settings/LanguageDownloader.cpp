/*
 * Fetches the list of offered language files, then fetches the chosen files one after another. It
 * uses IHttpClient transfers, and only one is held at a time, in m_transfer. getList ends in
 * listArrived. download fills m_queue, then downloadNext starts one transfer per name, and
 * fileArrived checks and stores each file. finishDownloads reports the problems collected and the
 * names stored. Both entry points return at once while busy(). Results leave only through signals.
 */
#include "LanguageDownloader.h"

#include "core/settings/LanguageFiles.h"

#include "core/Errors.h"
#include "core/SharedState.h"
#include "core/SiteAddress.h"
#include "core/settings/Translation.h"

LanguageDownloader::LanguageDownloader(SharedState &state, IHttpClient *http, QObject *parent)
    : QObject(parent), m_state(state), m_http(http)
{
}

LanguageDownloader::~LanguageDownloader() = default;

void LanguageDownloader::start(const QUrl &url, qint64 cap, void (LanguageDownloader::*handler)(const HttpResult &))
{
    HttpRequest request;
    request.url = url;
    // The cap limits the body size the transfer takes. The list and the files use different caps.
    request.maxBodyBytes = cap;
    m_transfer = m_http->start(request);
    connect(m_transfer.get(), &HttpTransfer::finished, this, [this, handler](const HttpResult &result) {
        // The transfer is still sending this signal: it goes once the signal has returned.
        m_transfer.release()->deleteLater();
        (this->*handler)(result);
    });
}

void LanguageDownloader::getList()
{
    if (busy())
        return;
    // getList checks the connection up front and reports through a message box. download only
    // checks that a client exists.
    if (!m_http || !m_http->isConnected()) {
        m_state.prompts->showMessage(Translate(m_state, QStringLiteral("You are not connected to the internet")));
        return;
    }
    // An empty address means the setting cannot be used, and nothing is requested.
    const QUrl site = SiteBase(m_state.store());
    if (site.isEmpty()) {
        emit statusChanged(Translate(m_state, QStringLiteral("The web site address in the settings is not an https address")));
        return;
    }
    emit statusChanged(Translate(m_state, QStringLiteral("Getting the list of languages")) + QStringLiteral("..."));
    start(LanguageFiles::ListUrl(site), LanguageFiles::ListCap, &LanguageDownloader::listArrived);
}

void LanguageDownloader::listArrived(const HttpResult &result)
{
    if (result.cancelled) {
        emit statusChanged(Translate(m_state, QStringLiteral("Cancelled")));
    } else if (!result.ok) {
        emit statusChanged(Translate(m_state, QStringLiteral("The list of languages could not be fetched:")) + QLatin1Char(' ')
                           + result.error);
    } else {
        // Names refused by ParseList are shown quoted in the status line. The accepted names go
        // out through listReceived.
        const LanguageFiles::Offered offered = LanguageFiles::ParseList(result.body);
        QStringList shown;
        for (const QString &name : offered.refused)
            shown << QLatin1Char('"') + LanguageFiles::Printable(name) + QLatin1Char('"');
        // An empty status clears earlier text when nothing was refused.
        emit statusChanged(offered.refused.isEmpty()
                               ? QString()
                               : Translate(m_state, QStringLiteral("Skipped because they are not plain file names:"))
                                     + QLatin1Char(' ') + shown.join(QStringLiteral(", ")));
        emit listReceived(offered.names);
    }
    // Sent after every result, including cancelled and failed ones.
    emit listFinished();
}

void LanguageDownloader::download(const QStringList &names)
{
    if (busy() || names.isEmpty())
        return;
    // Each run starts with empty results, so problems from an earlier run do not carry over.
    m_queue.clear();
    m_stored.clear();
    m_problems.clear();
    // The names come from the list, which kept plain names only; the check is repeated where they become paths.
    for (const QString &name : names)
        if (LanguageFiles::IsPlainName(name))
            m_queue << name;
    if (!m_http) {
        // Reports the reason with an empty stored list, since nothing was fetched.
        finishDownloads(Translate(m_state, QStringLiteral("You are not connected to the internet")));
        return;
    }
    if (SiteBase(m_state.store()).isEmpty()) {
        finishDownloads(Translate(m_state, QStringLiteral("The web site address in the settings is not an https address")));
        return;
    }
    // An empty queue, where every name was refused, goes straight to finishDownloads without a
    // request.
    downloadNext();
}

void LanguageDownloader::downloadNext()
{
    if (m_queue.isEmpty()) {
        finishDownloads(QString());
        return;
    }
    // m_current keeps the name for fileArrived, which receives only the result.
    m_current = m_queue.takeFirst();
    emit statusChanged(Translate(m_state, QStringLiteral("Downloading")) + QLatin1Char(' ') + m_current + QStringLiteral("..."));
    start(LanguageFiles::FileUrl(SiteBase(m_state.store()), m_current), LanguageFiles::FileCap, &LanguageDownloader::fileArrived);
}

void LanguageDownloader::fileArrived(const HttpResult &result)
{
    const QString name = m_current + QStringLiteral(": ");
    if (result.cancelled) {
        finishDownloads(Translate(m_state, QStringLiteral("Cancelled")));
        return;
    }
    // A failure that has a status, such as 404 for one file, is recorded and the next name is
    // still tried.
    if (!result.ok) {
        m_problems << name + Translate(m_state, QStringLiteral("could not be downloaded:")) + QLatin1Char(' ') + result.error;
        // No answer at all: the server or the network is gone, and the next request would fail alike.
        if (result.status == 0) {
            finishDownloads(QString());
            return;
        }
    } else {
        // Only a file that passes Check is stored. Each refusal is recorded and the queue goes on.
        switch (LanguageFiles::Check(result.body)) {
        case LanguageFiles::Problem::None:
            try {
                LanguageFiles::Store(m_state.folders.settings, m_current, result.body);
                m_stored << m_current;
            } catch (const IoError &e) {
                m_problems << name + Translate(m_state, QStringLiteral("could not be stored:")) + QLatin1Char(' ') + e.message();
            }
            break;
        case LanguageFiles::Problem::NotUnicodeText:
            m_problems << name + Translate(m_state, QStringLiteral("not stored: the file is not UTF-8 or UTF-16 text"));
            break;
        case LanguageFiles::Problem::BinaryData:
            m_problems << name + Translate(m_state, QStringLiteral("not stored: the file holds binary data"));
            break;
        case LanguageFiles::Problem::NoTranslations:
            m_problems << name + Translate(m_state, QStringLiteral("not stored: the file holds no translations"));
            break;
        }
    }
    downloadNext();
}

void LanguageDownloader::finishDownloads(const QString &last)
{
    m_queue.clear();
    // Problems come first, then the last message. For example, one failed file followed by a
    // cancel gives two lines.
    QStringList lines = m_problems;
    if (!last.isEmpty())
        lines << last;
    emit statusChanged(lines.join(QLatin1Char('\n')));
    // Names stored before a stop or a cancel are still reported.
    emit downloadsFinished(m_stored);
}

void LanguageDownloader::cancel()
{
    // With no transfer running, only the queue is emptied.
    m_queue.clear();
    if (m_transfer)
        m_transfer->cancel();
}
