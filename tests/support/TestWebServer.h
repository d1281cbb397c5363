#pragma once
#include <QElapsedTimer>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QUrl>

// tests/support/web_server.py as a fixture: a server on 127.0.0.1 with a certificate authority of its own
// (caFile()), a second one with a self-signed certificate and a plain one. The test target defines
// HOARDLY_TESTS_DIR. started() is false when python3 or openssl are missing.
class TestWebServer
{
public:
    // out: a folder for the certificates and the request log; siteRoot: the folder served (default out/site).
    explicit TestWebServer(const QString &out, const QString &siteRoot = QString())
    {
        QStringList args{QStringLiteral(HOARDLY_TESTS_DIR "/support/web_server.py"), QStringLiteral("--out"), out};
        if (!siteRoot.isEmpty())
            args << QStringLiteral("--root") << siteRoot;
        m_process.setProgram(QFileInfo::exists(QStringLiteral("/usr/bin/python3")) ? QStringLiteral("/usr/bin/python3")
                                                                                   : QStringLiteral("python3"));
        m_process.setArguments(args);
        m_process.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        m_process.start();
        QElapsedTimer timer;
        timer.start();
        while (timer.elapsed() < 30000 && !m_process.canReadLine() && m_process.state() != QProcess::NotRunning)
            m_process.waitForReadyRead(200);
        const QJsonObject ports = QJsonDocument::fromJson(m_process.readLine()).object();
        m_https = ports.value(QStringLiteral("https")).toInt();
        m_selfSigned = ports.value(QStringLiteral("selfsigned")).toInt();
        m_http = ports.value(QStringLiteral("http")).toInt();
        m_ca = ports.value(QStringLiteral("ca")).toString();
    }
    ~TestWebServer()
    {
        m_process.kill();
        m_process.waitForFinished(5000);
    }
    bool started() const { return m_https > 0; }
    QString caFile() const { return m_ca; }
    QUrl https(const QString &path) const { return url(QStringLiteral("https"), m_https, path); }
    QUrl selfSigned(const QString &path) const { return url(QStringLiteral("https"), m_selfSigned, path); }
    QUrl http(const QString &path) const { return url(QStringLiteral("http"), m_http, path); }

private:
    static QUrl url(const QString &scheme, int port, const QString &path)
    {
        return QUrl(QStringLiteral("%1://127.0.0.1:%2%3").arg(scheme).arg(port).arg(path));
    }
    QProcess m_process;
    int m_https = 0, m_selfSigned = 0, m_http = 0;
    QString m_ca;
};
