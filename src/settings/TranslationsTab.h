#pragma once
#include <QStringList>
#include <QWidget>

class IHttpClient;
class LanguageDownloader;
class QLabel;
class QListWidget;
class QPushButton;
struct SharedState;

// The "Translations" tab's download part: "Get List" fills the list with the languages the web site offers,
// "Download" (enabled once a list was asked for) fetches the selected ones into the settings folder, and
// "Cancel" stops a request in progress. The window stays usable meanwhile; a status line tells what
// happens. The language chooser of the main window lists the new files the next time it opens.
class TranslationsTab final : public QWidget
{
    Q_OBJECT
public:
    // http may be null (no network client): "Get List" then says there is no connection.
    TranslationsTab(SharedState &state, IHttpClient *http, QWidget *parent = nullptr);

    LanguageDownloader *downloader() const { return m_downloader; }

signals:
    void languagesDownloaded(const QStringList &stored);

private:
    void getList();
    void download();
    void showList(const QStringList &names);
    void showBusy(bool busy);
    void downloadsFinished(const QStringList &stored);

    LanguageDownloader *m_downloader = nullptr;
    QListWidget *m_translationsList = nullptr;
    QPushButton *m_getListButton = nullptr;
    QPushButton *m_downloadButton = nullptr;
    QPushButton *m_cancelDownloadButton = nullptr;
    QLabel *m_downloadedLabel = nullptr;
    QLabel *m_downloadStatus = nullptr;
};
