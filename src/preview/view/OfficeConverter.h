#pragma once
#include <QObject>
#include <QString>

class QProcess;
class QTimer;

// Converts an office document to PDF with LibreOffice running headless in the background:
// `soffice --headless --convert-to pdf --outdir <folder> <file>`, with its own profile folder so that a
// LibreOffice the user has open is not disturbed. Nothing waits for it: the program goes on (capture
// included) while it runs. It runs offline: its profile blocks linked content and every proxy variable
// points at a closed local port, so a document's linked picture never tells its server that it was
// opened. It runs in a process group of its own, so that stopping it stops the office program itself and
// not only its launcher. Ends with exactly one of converted() or failed() per start(), unless cancel()
// comes first.
class OfficeConverter final : public QObject
{
    Q_OBJECT
public:
    explicit OfficeConverter(QObject *parent = nullptr);
    ~OfficeConverter() override;

    // The LibreOffice program found on the PATH ("soffice", else "libreoffice"); empty when there is none.
    static QString findProgram();
    // Another program to run in place of LibreOffice (tests); empty: findProgram().
    void setProgram(const QString &program) { m_program = program; }
    void setTimeoutMs(int ms) { m_timeoutMs = ms; }

    // False (and no signal) when no LibreOffice is installed. profileFolder: LibreOffice's user profile.
    bool start(const QString &document, const QString &outFolder, const QString &profileFolder);
    // Stops a conversion under way, without a signal and without waiting: its whole process group is
    // killed.
    void cancel();
    bool running() const { return m_process != nullptr; }
    // The process group of the conversion under way (its first process's id); 0 when none runs.
    qint64 processGroup() const;

signals:
    void converted(const QString &pdfPath);
    void failed();

private:
    void finish(bool ok);

    QString m_program;
    int m_timeoutMs = 60000;
    QProcess *m_process = nullptr;
    QTimer *m_timer = nullptr;
    QString m_expectedPdf;
};
