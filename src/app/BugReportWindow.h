#pragma once
#include <QDialog>
#include <QString>

#include <functional>

class QLabel;
class QPlainTextEdit;

// "Bug Report": the report in a read-only box; the first click into it copies the whole report to the
// clipboard, and the status line says where to send it. Later clicks do nothing more.
class BugReportWindow final : public QDialog
{
    Q_OBJECT
public:
    // translate: for the status texts (the form's own texts are translated by its creator).
    BugReportWindow(const QString &report, const QString &supportAddress,
                    std::function<QString(const QString &)> translate, QWidget *parent = nullptr);

    QString statusText() const;
    bool copied() const { return m_copied; }
    QPlainTextEdit *reportBox() const { return m_report; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    void copyOnce();

    QString m_supportAddress;
    std::function<QString(const QString &)> m_translate;
    QPlainTextEdit *m_report = nullptr;
    QLabel *m_statusPanel = nullptr;
    bool m_copied = false;
};
