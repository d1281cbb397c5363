/*
 * Runs each HTTP request on a worker thread of its own with a libcurl multi handle, collecting the
 * body in memory or in a temporary file beside the target. That file is renamed over the target
 * only after a complete 2xx answer. CurlHttpClient builds the CA bundle once and hands it to every
 * CurlTransfer. The transfer's constructor starts the worker, perform() configures and drives
 * curl, and run() posts the result back to the transfer's thread as a queued call. cancel() and
 * that queued call share m_mutex, so finished() is emitted exactly once, either by cancel() or
 * with the worker's result.
 */
#include "CurlHttpClient.h"

#include "platform/linux/NetworkState.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMetaObject>

#include <curl/curl.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <mutex>
#include <thread>
#include <unistd.h>

namespace {
// curl_global_init must run before any handle is made and not concurrently with itself; call_once
// gives one call per process even when several clients are built.
void initCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

bool isSuccess(long status) { return status >= 200 && status < 300; }

// Where the body goes: memory, or a temporary file beside the target that is renamed into place only
// when the whole answer arrived.
struct Sink
{
    // Largest body accepted, in bytes; received counts the bytes taken so far.
    qint64 cap = 0;
    qint64 received = 0;
    bool capPassed = false;
    bool refusedStatus = false;
    bool writeFailed = false;
    QByteArray memory;
    // -1 means the body goes to memory; otherwise the open temporary file whose name is in
    // tempPath.
    int fd = -1;
    QByteArray tempPath;
    // Lets onWrite read the response status of the running transfer.
    CURL *curl = nullptr;
};

// Returning fewer bytes than curl offered makes curl abort the transfer with a write error; the
// flags record which cause it was, so perform() can choose the message.
size_t onWrite(char *data, size_t size, size_t count, void *user)
{
    auto *sink = static_cast<Sink *>(user);
    const size_t bytes = size * count;
    // An error page is never kept, wherever it was meant to go: stop at its first byte.
    long status = 0;
    curl_easy_getinfo(sink->curl, CURLINFO_RESPONSE_CODE, &status);
    if (!isSuccess(status)) {
        sink->refusedStatus = true;
        return 0;
    }
    // With cap 1000 and 900 received, a 200-byte chunk gives 1100 > 1000: the chunk is refused
    // whole and nothing of it is kept.
    if (sink->received + qint64(bytes) > sink->cap) {
        sink->capPassed = true;
        return 0;
    }
    sink->received += qint64(bytes);
    if (sink->fd < 0) {
        sink->memory.append(data, qsizetype(bytes));
        return bytes;
    }
    size_t written = 0;
    // write() may take only part of the chunk, so the loop goes on from where it stopped and
    // retries calls interrupted by a signal.
    while (written < bytes) {
        const ssize_t n = ::write(sink->fd, data + written, bytes - written);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            sink->writeFailed = true;
            return 0;
        }
        written += size_t(n);
    }
    return bytes;
}

class CurlTransfer;

// Throttle state for onProgress; lastReceived starts at -1 so the first nonzero count is always
// reported.
struct Progress
{
    CurlTransfer *transfer = nullptr;
    const std::atomic_bool *cancel = nullptr;
    std::chrono::steady_clock::time_point lastReport;
    qint64 lastReceived = -1;
};

int onProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t);

// Turns a curl failure into a message for people, naming the host or the cap where that helps;
// other codes fall back to curl's own detail text, or to its generic text when that detail is
// empty.
QString curlFailure(CURLcode code, const char *detail, const HttpRequest &request)
{
    const QString why = QString::fromUtf8(detail).trimmed();
    switch (code) {
    case CURLE_OPERATION_TIMEDOUT:
        return QStringLiteral("The server did not answer in time.");
    case CURLE_TOO_MANY_REDIRECTS:
        return QStringLiteral("The server sent the request on too many times.");
    case CURLE_UNSUPPORTED_PROTOCOL:
        return QStringLiteral("The server sent the request on to an address that is not allowed (%1).").arg(why);
    case CURLE_FILESIZE_EXCEEDED:
        return QStringLiteral("The answer is larger than the %1 bytes allowed.").arg(request.maxBodyBytes);
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return QStringLiteral("The server %1 was not found.").arg(request.url.host());
    case CURLE_COULDNT_CONNECT:
        return QStringLiteral("Could not connect to %1.").arg(request.url.host());
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_ISSUER_ERROR:
        return QStringLiteral("The server's certificate could not be verified (%1).").arg(why);
    default:
        return why.isEmpty() ? QString::fromUtf8(curl_easy_strerror(code)) : why;
    }
}

class CurlTransfer final : public HttpTransfer
{
public:
    CurlTransfer(HttpRequest request, QByteArray caBundle) : m_request(std::move(request)), m_caBundle(std::move(caBundle))
    {
        // The thread starts in the body, after every member is initialised, since run() uses them
        // at once.
        m_thread = std::thread([this] { run(); });
    }

    ~CurlTransfer() override
    {
        {
            // Setting the flag under m_mutex keeps it from landing between commitTarget's check
            // and its rename.
            std::lock_guard lock(m_mutex);
            m_cancel = true;
        }
        // Breaks curl_multi_poll out of its wait so the join below does not last up to 200 ms
        // longer.
        wake();
        if (m_thread.joinable())
            m_thread.join();
    }

    // Emits finished() at once on the caller's thread; m_reported makes the worker's later result
    // be dropped.
    void cancel() override
    {
        {
            std::lock_guard lock(m_mutex);
            // A file already in place stays: the transfer is over and its result is on its way.
            if (m_reported || m_committed)
                return;
            m_cancel = true;
            m_reported = true;
        }
        wake();
        HttpResult result;
        result.cancelled = true;
        result.error = QStringLiteral("Cancelled.");
        emit finished(result);
    }

    // Called on the worker thread; the queued call carries the numbers to the transfer's thread
    // and drops them once finished() has been emitted.
    void reportProgress(qint64 received, qint64 total)
    {
        QMetaObject::invokeMethod(
            this, [this, received, total] { if (!m_reported) emit progress(received, total); }, Qt::QueuedConnection);
    }

private:
    // m_multiMutex keeps m_multi from being cleaned up while a wakeup is sent to it.
    void wake()
    {
        std::lock_guard lock(m_multiMutex);
        if (m_multi)
            curl_multi_wakeup(m_multi);
    }

    void run()
    {
        HttpResult result = perform();
        QMetaObject::invokeMethod(
            this,
            [this, result] {
                // Posting this call is the worker's last step, so the join waits only for run() to
                // return and leaves the destructor nothing to join.
                if (m_thread.joinable())
                    m_thread.join();
                {
                    std::lock_guard lock(m_mutex);
                    if (m_reported)
                        return;
                    m_reported = true;
                }
                emit finished(result);
            },
            Qt::QueuedConnection);
    }

    HttpResult perform();
    bool openTarget(Sink &sink, QString &error);
    void dropTarget(Sink &sink);
    bool commitTarget(Sink &sink, QString &error);

    HttpRequest m_request;
    QByteArray m_caBundle;
    std::atomic_bool m_cancel{false};
    std::mutex m_mutex;       // m_reported, m_committed, and m_cancel against the final rename
    bool m_reported = false;  // finished() was emitted (or cancel() emitted it)
    bool m_committed = false; // the file is in place under its final name
    // Guards m_multi, which is set only while perform()'s loop runs.
    std::mutex m_multiMutex;
    CURLM *m_multi = nullptr;
    std::thread m_thread;
};

int onProgress(void *user, curl_off_t total, curl_off_t now, curl_off_t, curl_off_t)
{
    auto *state = static_cast<Progress *>(user);
    if (state->cancel->load())
        return 1;
    const auto clock = std::chrono::steady_clock::now();
    if (now > 0 && qint64(now) != state->lastReceived && clock - state->lastReport > std::chrono::milliseconds(100)) {
        state->lastReport = clock;
        state->lastReceived = qint64(now);
        state->transfer->reportProgress(qint64(now), total > 0 ? qint64(total) : -1);
    }
    return 0;
}

// The temporary file sits in the target's folder, so the final rename stays on one file system. A
// target /d/a.zip gives /d/.a.zip.XXXXXX.part, and the 5 passed to mkstemps is the length of
// ".part".
bool CurlTransfer::openTarget(Sink &sink, QString &error)
{
    const QFileInfo target(m_request.saveToFile);
    const QByteArray pattern = QFile::encodeName(target.absolutePath() + QStringLiteral("/.") + target.fileName() +
                                                 QStringLiteral(".XXXXXX.part"));
    QByteArray path = pattern;
    // mkstemps makes the file 0600 and never follows a link at that name.
    sink.fd = ::mkstemps(path.data(), 5);
    if (sink.fd < 0) {
        error = QStringLiteral("Could not create a file in %1: %2")
                    .arg(QDir::toNativeSeparators(target.absolutePath()), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    sink.tempPath = path;
    return true;
}

// Safe to call twice: fd and path are reset. After a commit tempPath is empty, so the file in
// place is not unlinked.
void CurlTransfer::dropTarget(Sink &sink)
{
    if (sink.fd >= 0)
        ::close(sink.fd);
    sink.fd = -1;
    if (!sink.tempPath.isEmpty())
        ::unlink(sink.tempPath.constData());
    sink.tempPath.clear();
}

bool CurlTransfer::commitTarget(Sink &sink, QString &error)
{
    // Syncing before the rename means the final name never appears over data that is not yet on
    // disk.
    const bool synced = ::fsync(sink.fd) == 0;
    const bool closed = ::close(sink.fd) == 0;
    sink.fd = -1;
    if (!synced || !closed) {
        error = QStringLiteral("Could not write %1: %2")
                    .arg(QDir::toNativeSeparators(m_request.saveToFile), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    // Held across the check and the rename: a cancel() either comes first and stops the rename, or
    // comes after and sees m_committed.
    std::lock_guard lock(m_mutex);
    // Returns false with no error text; perform() reports this as a cancel.
    if (m_cancel)
        return false;
    if (::rename(sink.tempPath.constData(), QFile::encodeName(m_request.saveToFile).constData()) != 0) {
        error = QStringLiteral("Could not write %1: %2")
                    .arg(QDir::toNativeSeparators(m_request.saveToFile), QString::fromLocal8Bit(strerror(errno)));
        return false;
    }
    sink.tempPath.clear();
    m_committed = true;
    return true;
}

HttpResult CurlTransfer::perform()
{
    HttpResult result;
    const QString scheme = m_request.url.scheme().toLower();
    // Checked before any file is created, so a refused address leaves nothing behind.
    if (!m_request.url.isValid() || (scheme != QLatin1String("https") && scheme != QLatin1String("http"))) {
        result.error = QStringLiteral("The address %1 cannot be fetched.").arg(m_request.url.toString());
        return result;
    }
    Sink sink;
    // A negative limit becomes 0, which refuses every body byte.
    sink.cap = qMax<qint64>(0, m_request.maxBodyBytes);
    if (!m_request.saveToFile.isEmpty() && !openTarget(sink, result.error))
        return result;

    CURL *curl = curl_easy_init();
    CURLM *multi = curl_multi_init();
    char errorText[CURL_ERROR_SIZE] = {};
    curl_slist *headers = nullptr;
    for (const auto &[name, value] : m_request.headers)
        headers = curl_slist_append(headers, (name + ": " + value).constData());
    const QByteArray url = m_request.url.toEncoded();
    const QByteArray agent = (QCoreApplication::applicationName() + QLatin1Char('/') +
                              QCoreApplication::applicationVersion()).toUtf8();
    Progress progressState{this, &m_cancel, {}, -1};
    sink.curl = curl;

    curl_easy_setopt(curl, CURLOPT_URL, url.constData());
    // Keeps curl from using signals, which a process with several transfer threads cannot share.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_ERRORBUFFER, errorText);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, agent.constData());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http,https");
    // Once secure, always secure: a redirect from https may only lead to https.
    curl_easy_setopt(curl, CURLOPT_REDIR_PROTOCOLS_STR, scheme == QLatin1String("https") ? "https" : "http,https");
    // With maxRedirects 0, a 3xx answer is not followed and ends as "The server answered 301." or
    // similar.
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, m_request.maxRedirects > 0 ? 1L : 0L);
    curl_easy_setopt(curl, CURLOPT_MAXREDIRS, long(qMax(0, m_request.maxRedirects)));
    // At least 1 ms, because 0 would mean no time limit for curl.
    curl_easy_setopt(curl, CURLOPT_TIMEOUT_MS, long(qMax(1, m_request.timeoutMs)));
    // The connect phase gets the whole timeout, but never more than 20 s: a 60000 ms timeout
    // connects within 20000 ms.
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT_MS, long(qBound(1, m_request.timeoutMs, 20000)));
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYPEER, 1L);
    curl_easy_setopt(curl, CURLOPT_SSL_VERIFYHOST, 2L);
    if (!m_caBundle.isEmpty()) {
        // NOCOPY is possible because m_caBundle is a member and outlives the easy handle.
        curl_blob blob{const_cast<char *>(m_caBundle.constData()), size_t(m_caBundle.size()), CURL_BLOB_NOCOPY};
        curl_easy_setopt(curl, CURLOPT_CAINFO_BLOB, &blob);
    }
    // A length announced beyond the cap fails before any byte is taken.
    curl_easy_setopt(curl, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(sink.cap));
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, onWrite);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, onProgress);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, &progressState);
    if (headers)
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    // The size is set before COPYPOSTFIELDS so curl copies the whole body, zero bytes included;
    // any other method is sent as curl's default GET.
    if (m_request.method.toUpper() == "POST") {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, curl_off_t(m_request.body.size()));
        curl_easy_setopt(curl, CURLOPT_COPYPOSTFIELDS, m_request.body.constData());
    }

    curl_multi_add_handle(multi, curl);
    {
        // Published only after the handle is added, so a wake() from cancel() has something to
        // interrupt.
        std::lock_guard lock(m_multiMutex);
        m_multi = multi;
    }
    // The loop wakes at least every 200 ms and at once on cancel, so a cancel never waits for the server.
    CURLcode code = CURLE_OK;
    bool done = false;
    while (!done && !m_cancel) {
        int running = 0;
        // Leaves done false, which ends as "The transfer could not run."
        if (curl_multi_perform(multi, &running) != CURLM_OK)
            break;
        int queued = 0;
        while (CURLMsg *message = curl_multi_info_read(multi, &queued)) {
            if (message->msg == CURLMSG_DONE) {
                code = message->data.result;
                done = true;
            }
        }
        if (!done)
            curl_multi_poll(multi, nullptr, 0, 200, nullptr);
    }
    {
        // Cleared before the cleanup below, so wake() can no longer reach a freed handle.
        std::lock_guard lock(m_multiMutex);
        m_multi = nullptr;
    }
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    result.status = int(status);

    // Order matters. For a 404 error page, onWrite refuses the first byte and curl returns a write
    // error; refusedStatus is checked before code, so the message is "The server answered 404." An
    // empty 404 body reaches the same branch through code == CURLE_OK.
    if (m_cancel) {
        result.cancelled = true;
        result.error = QStringLiteral("Cancelled.");
    } else if (!done) {
        result.error = QStringLiteral("The transfer could not run.");
    } else if (sink.capPassed || code == CURLE_FILESIZE_EXCEEDED) {
        result.error = QStringLiteral("The answer is larger than the %1 bytes allowed.").arg(m_request.maxBodyBytes);
    } else if (sink.refusedStatus || (code == CURLE_OK && !isSuccess(status))) {
        result.error = QStringLiteral("The server answered %1.").arg(status);
    } else if (sink.writeFailed) {
        result.error = QStringLiteral("Could not write %1: %2")
                           .arg(QDir::toNativeSeparators(m_request.saveToFile), QStringLiteral("the disk may be full"));
    } else if (code != CURLE_OK) {
        result.error = curlFailure(code, errorText, m_request);
    } else if (sink.fd >= 0) {
        result.ok = commitTarget(sink, result.error);
        // A false result with m_cancel set means commitTarget met a cancel before its rename.
        if (!result.ok && m_cancel) {
            result.cancelled = true;
            result.error = QStringLiteral("Cancelled.");
        }
    } else {
        result.ok = true;
        result.body = std::move(sink.memory);
    }
    // Every failure removes the temporary file; a successful commit has cleared its path.
    if (!result.ok)
        dropTarget(sink);

    // The easy handle leaves the multi handle before either is cleaned up.
    curl_multi_remove_handle(multi, curl);
    curl_easy_cleanup(curl);
    curl_multi_cleanup(multi);
    curl_slist_free_all(headers);
    return result;
}

// Reads at most 64 MiB; a file that cannot be opened gives an empty bundle.
QByteArray readBundle(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.read(64 * 1024 * 1024);
}
}

CurlHttpClient::CurlHttpClient(const QString &extraCaFile)
{
    initCurlOnce();
    // No extra file leaves m_caBundle empty, so transfers use curl's built-in CA settings.
    if (extraCaFile.isEmpty())
        return;
    // curl takes one bundle: the system's own, then the extra one.
    QString systemBundle;
    // Asks curl for the CA file it was built to use, so the combined bundle starts with the same
    // authorities.
    if (CURL *probe = curl_easy_init()) {
        char *path = nullptr;
        if (curl_easy_getinfo(probe, CURLINFO_CAINFO, &path) == CURLE_OK && path)
            systemBundle = QString::fromLocal8Bit(path);
        curl_easy_cleanup(probe);
    }
    if (systemBundle.isEmpty())
        systemBundle = QStringLiteral("/etc/ssl/certs/ca-certificates.crt");
    m_caBundle = readBundle(systemBundle);
    // The newline keeps the first file's last line from running into the second file's first.
    m_caBundle += '\n';
    m_caBundle += readBundle(extraCaFile);
}

std::unique_ptr<HttpTransfer> CurlHttpClient::start(const HttpRequest &request)
{
    return std::make_unique<CurlTransfer>(request, m_caBundle);
}

QString CurlHttpClient::tlsLibrary() const
{
    // Empty when curl was built without TLS support.
    const curl_version_info_data *info = curl_version_info(CURLVERSION_NOW);
    if (!info || !info->ssl_version || !(info->features & CURL_VERSION_SSL))
        return QString();
    // "OpenSSL/3.0.15" reads "OpenSSL 3.0.15".
    return QString::fromLatin1(info->ssl_version).replace(QLatin1Char('/'), QLatin1Char(' '));
}

bool CurlHttpClient::isConnected() const { return SystemReportsOnline(); }

QString CurlHttpClient::extraCaFileFromEnvironment()
{
#ifdef HOARDLY_TEST_SEAMS
    return qEnvironmentVariable("HOARDLY_TEST_CA_FILE");
#else
    return QString();
#endif
}
