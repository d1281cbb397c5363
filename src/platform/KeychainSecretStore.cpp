#include "KeychainSecretStore.h"

#include <qt6keychain/keychain.h>

#include <QEventLoop>
#include <QTimer>

#include <functional>

namespace {
// Starts the job and waits for it; onFinished runs when it ends in time. False when it did not (the job
// then deletes itself whenever it ends, and nothing of the caller's is touched any more).
bool runAndWait(QKeychain::Job *job, int timeoutMs, const std::function<void()> &onFinished)
{
    QEventLoop loop;
    bool finished = false;
    QObject::connect(job, &QKeychain::Job::finished, &loop, [&] {
        finished = true;
        onFinished();
        loop.quit();
    });
    QTimer::singleShot(timeoutMs, &loop, &QEventLoop::quit);
    job->start();
    if (!finished)
        loop.exec(QEventLoop::ExcludeUserInputEvents);
    return finished;
}

ISecretStore::Result outcome(QKeychain::Job *job, bool finished)
{
    ISecretStore::Result result;
    if (!finished) {
        result.error = QStringLiteral("The secret service does not answer.");
        return result;
    }
    switch (job->error()) {
    case QKeychain::NoError:
        result.ok = result.found = true;
        break;
    case QKeychain::EntryNotFound:
        result.ok = true;
        break;
    default:
        result.error = job->errorString();
        if (result.error.isEmpty())
            result.error = QStringLiteral("The secret service refused the request.");
        break;
    }
    return result;
}
} // namespace

KeychainSecretStore::KeychainSecretStore(QString service, int timeoutMs)
    : m_service(std::move(service)), m_timeoutMs(timeoutMs)
{
}

ISecretStore::Result KeychainSecretStore::read(const QString &key)
{
    auto *job = new QKeychain::ReadPasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    // The result is taken when the job finishes: it deletes itself afterwards.
    Result result = outcome(job, false);
    runAndWait(job, m_timeoutMs, [&result, job] {
        result = outcome(job, true);
        if (result.found)
            result.value = job->textData();
    });
    return result;
}

ISecretStore::Result KeychainSecretStore::write(const QString &key, const QString &value)
{
    auto *job = new QKeychain::WritePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    job->setTextData(value);
    Result result = outcome(job, false);
    runAndWait(job, m_timeoutMs, [&result, job] { result = outcome(job, true); });
    return result;
}

ISecretStore::Result KeychainSecretStore::remove(const QString &key)
{
    auto *job = new QKeychain::DeletePasswordJob(m_service);
    job->setAutoDelete(true);
    job->setKey(key);
    Result result = outcome(job, false);
    // Removing what is not there leaves the wanted state (outcome() counts it as ok already).
    runAndWait(job, m_timeoutMs, [&result, job] { result = outcome(job, true); });
    return result;
}

std::unique_ptr<ISecretStore> CreateSecretStore()
{
    return std::make_unique<KeychainSecretStore>();
}
