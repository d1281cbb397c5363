/*
 * Builds the modal settings dialog from the control table and a few hand-made rows, fills it from
 * the store, and hands its contents to ApplySettingsOk when OK is clicked. The constructor runs
 * buildWidgets, then TranslateForm, then loadValues, so texts and values land on widgets that
 * already exist. m_controls maps each table row's object name to its widget, and each cast on a
 * looked-up widget relies on that row's kind. m_loading keeps index changes the dialog makes
 * itself from counting as edits of the hot key. currentValues gathers everything into one value
 * set, and okClicked applies it and closes only when the result says so.
 */
#include "SettingsDialog.h"

#include "HotKeyCapture.h"

#include "DataCheckPanel.h"
#include "DataFoldersTab.h"
#include "datafolders/ConvertStoredCopies.h"

#include "ExtensionListEditor.h"
#include "SoundFileChoice.h"
#include "TranslationsTab.h"
#include "VersionCheckRow.h"

#include "core/SharedState.h"
#include "core/settings/SettingsKeys.h"
#include "core/settings/Translation.h"
#include "core/settings/WorkingFolder.h"
#include "core/text/CommaText.h"
#include "items/TranslateForm.h"
#include "platform/Sound.h"
#include "platform/StartupEntry.h"

#include <QCheckBox>
#include <QFileInfo>
#include <QComboBox>
#include <QEvent>
#include <QFileDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>
#include <QTabBar>
#include <QTabWidget>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Sets the object name and returns the same pointer with its own type, so a widget is made, named
// and stored in one expression. addControlRow finds group boxes again by such names.
template <typename W>
W *named(W *widget, const QString &name)
{
    widget->setObjectName(name);
    return widget;
}

// Moves each widget into a fresh holder with no margins. This also gives a parent to widgets made
// without one, such as the "+" labels. The trailing stretch keeps them to the left unless stretch
// is false.
QWidget *row(QWidget *parent, std::initializer_list<QWidget *> widgets, bool stretch = true)
{
    auto *holder = new QWidget(parent);
    auto *layout = new QHBoxLayout(holder);
    layout->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : widgets) {
        w->setParent(holder);
        layout->addWidget(w);
    }
    if (stretch)
        layout->addStretch();
    return holder;
}
} // namespace

SettingsDialog::SettingsDialog(SharedState &state, SettingsDialogServices services, QWidget *parent)
    : QDialog(parent), m_state(state), m_services(std::move(services))
{
    setObjectName(QStringLiteral("settingsDialog"));
    setWindowTitle(QStringLiteral("Settings"));
    setWindowFlag(Qt::Tool);
    setModal(true);
    // Default callables, set before the widgets are built. browseSoundFile and okClicked go
    // through these members rather than calling the file dialog or the conversion directly.
    chooseSoundFile = [this] {
        return QFileDialog::getOpenFileName(this, Translate(m_state, QStringLiteral("Sound file")), QString(),
                                            QStringLiteral("MP3 (*.mp3);;WAV (*.wav)"));
    };
    convertStoredCopies = [this](bool zip) { ConvertStoredCopies(m_state, zip); };
    buildWidgets();
    TranslateForm(this, m_state.store(), m_state.folders.settings);
    loadValues();
    // Never smaller than 462 by 323, and larger when the tabs need it.
    resize(sizeHint().expandedTo(QSize(462, 323)));
}

SettingsDialog::~SettingsDialog() = default;

void SettingsDialog::buildWidgets()
{
    auto *column = new QVBoxLayout(this);
    m_pages = named(new QTabWidget(this), QStringLiteral("m_pages"));
    // Every tab shows; the dialog grows to hold them.
    m_pages->setUsesScrollButtons(false);
    column->addWidget(m_pages, 1);

    // Tabs are added in enum order, so a tab's index equals its SettingsTab value, which showTab
    // relies on. On each page the hand-made parts that head it come first, then the table's rows
    // for that tab in table order, then the parts that close it (the Facebook and TLS lines, the
    // version check), then a stretch that pushes everything up.
    for (int t = int(SettingsTab::General); t <= int(SettingsTab::Integrity); ++t) {
        const auto tab = SettingsTab(t);
        auto *page = new QWidget(m_pages);
        auto *layout = new QVBoxLayout(page);
        if (tab == SettingsTab::EmailFacebook)
            buildEmailTab(page, layout);
        if (tab == SettingsTab::DataFolders)
            buildDataFoldersTab(page, layout);
        if (tab == SettingsTab::System)
            buildHotKeyRow(page, layout);
        if (tab == SettingsTab::Integrity) {
            m_dataCheckPanel = new DataCheckPanel(m_state, page);
            layout->addWidget(m_dataCheckPanel, 1);
        }
        if (tab == SettingsTab::Translations) {
            m_languageLabel = named(new QLabel(page), QStringLiteral("m_languageLabel"));
            layout->addWidget(m_languageLabel);
            layout->addWidget(new TranslationsTab(m_state, m_services.http, page), 1);
        }
        for (const SettingsControl &control : SettingsControls())
            if (control.tab == tab)
                addControlRow(control, page, layout);
        if (tab == SettingsTab::EmailFacebook) {
            m_facebookLabel = named(new QLabel(page), QStringLiteral("m_facebookLabel"));
            layout->addWidget(m_facebookLabel);
            addTlsLine(page, layout);
        }
        if (tab == SettingsTab::Integrity && m_services.checkVersion) {
            auto *check = new VersionCheckRow(m_state, m_services.checkVersion, m_services.connected, page);
            // Shown only when a version-check service is given. Once the updater starts, the
            // dialog is rejected, so nothing from it is written.
            connect(check, &VersionCheckRow::updaterStarted, this, &QDialog::reject);
            layout->addWidget(check);
        }
        layout->addStretch();
        m_pages->addTab(page, SettingsTabCaption(tab));
    }

    auto *bar = new QHBoxLayout;
    // One note under all tabs that serves every zero-means-no-limit box.
    bar->addWidget(named(new QLabel(QStringLiteral("0 means no limit"), this), QStringLiteral("m_unlimitLabel")));
    bar->addStretch();
    m_cancelButton = named(new QPushButton(QStringLiteral("Cancel"), this), QStringLiteral("m_cancelButton"));
    m_okButton = named(new QPushButton(QStringLiteral("OK"), this), QStringLiteral("m_okButton"));
    m_okButton->setDefault(true);
    bar->addWidget(m_cancelButton);
    bar->addWidget(m_okButton);
    column->addLayout(bar);

    connect(m_cancelButton, &QPushButton::clicked, this, &QDialog::reject);
    // OK does not accept directly: okClicked decides from ApplySettingsOk's result whether the
    // dialog closes.
    connect(m_okButton, &QPushButton::clicked, this, &SettingsDialog::okClicked);
    m_pages->setCurrentIndex(0);
    // The keyboard starts on the tab row: Ctrl+Tab picks the page, Tab enters it.
    m_pages->tabBar()->setFocus();
}

QWidget *SettingsDialog::buildControl(const SettingsControl &control, QWidget *parent)
{
    switch (control.kind) {
    case ControlKind::Check:
        return new QCheckBox(control.caption, parent);
    case ControlKind::Spin: {
        auto *spin = new QSpinBox(parent);
        // The special value text shows in place of the minimum, which is 0 on these rows, and the
        // suffix is not shown with it. So m_fileSizeSpin reads "no limit" at 0 and "100 KB" at
        // 100. Other spin boxes get their unit as a separate label in addControlRow.
        spin->setRange(control.minimum, control.maximum);
        // 0 reads "no limit", not "size < 0 KB"; the unit then sits in the box beside the number.
        if (control.zeroMeansNoLimit) {
            spin->setSpecialValueText(Translate(m_state, QStringLiteral("no limit")));
            if (!control.suffix.isEmpty())
                spin->setSuffix(QLatin1Char(' ') + Translate(m_state, control.suffix));
        }
        return spin;
    }
    case ControlKind::IndexCombo:
    case ControlKind::TextCombo: {
        auto *combo = new QComboBox(parent);
        combo->addItems(control.items);
        // A text box (the date and time formats) also takes a text of the user's own; it is kept as typed,
        // never added to the list.
        if (control.kind == ControlKind::TextCombo) {
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
        }
        return combo;
    }
    case ControlKind::Line:
    case ControlKind::Password: {
        auto *edit = new QLineEdit(parent);
        if (control.kind == ControlKind::Password)
            edit->setEchoMode(QLineEdit::Password);
        return edit;
    }
    }
    return nullptr;
}

// Makes the row's widget, registers it in m_controls under its object name, and lays it out with
// its caption label and unit label. Only a row that starts a new line updates m_lastLine and gets
// the specials that follow it; if that row is a check box, it also drives the enabling rules.
void SettingsDialog::addControlRow(const SettingsControl &control, QWidget *page, QVBoxLayout *layout)
{
    // Controls of one group share a group box, made with the group's first control.
    QWidget *parent = page;
    QVBoxLayout *target = layout;
    if (!control.group.isEmpty()) {
        const QString boxName = QStringLiteral("group:") + control.group;
        auto *box = page->findChild<QGroupBox *>(boxName);
        if (!box) {
            box = named(new QGroupBox(control.group, page), boxName);
            new QVBoxLayout(box);
            layout->addWidget(box);
        }
        parent = box;
        // The cast holds because every group box gets a QVBoxLayout when it is made just above.
        target = static_cast<QVBoxLayout *>(box->layout());
    }
    QWidget *widget = named(buildControl(control, parent), control.name);
    m_controls.insert(control.name, widget);
    QList<QWidget *> parts;
    if (control.kind != ControlKind::Check && !control.caption.isEmpty())
        parts << new QLabel(control.caption, parent);
    parts << widget;
    // The unit goes into a label only where buildControl did not already put it inside the spin
    // box.
    if (!control.suffix.isEmpty() && !control.zeroMeansNoLimit)
        parts << new QLabel(control.suffix, parent);
    // A control that belongs to the check box before it sits on that check box's line.
    if (control.besidePrevious && m_lastLine && m_lastLine->parentWidget() == parent) {
        // Inserting at count() - 1 keeps the line's trailing stretch last. For example,
        // m_fileSizeSpin follows m_filesCheck in the same group box, so its label and box join
        // that check box's line. If the line before had another parent, the row gets a line of its
        // own.
        auto *line = static_cast<QHBoxLayout *>(m_lastLine->layout());
        for (QWidget *w : parts) {
            w->setParent(m_lastLine);
            line->insertWidget(line->count() - 1, w);
        }
        return;
    }
    auto *holder = new QWidget(parent);
    auto *line = new QHBoxLayout(holder);
    line->setContentsMargins(0, 0, 0, 0);
    for (QWidget *w : std::as_const(parts)) {
        w->setParent(holder);
        line->addWidget(w);
    }
    line->addStretch();
    target->addWidget(holder);
    m_lastLine = holder;
    addSpecialsAfter(control.name, parent, target);

    // Each check box reruns all enabling rules when toggled. This also fires while loadValues sets
    // the boxes, and loadValues runs the rules once more at the end.
    if (control.kind == ControlKind::Check)
        connect(static_cast<QCheckBox *>(widget), &QCheckBox::toggled, this, &SettingsDialog::followEnablingRules);
}

void SettingsDialog::addSpecialsAfter(const QString &name, QWidget *page, QVBoxLayout *layout)
{
    if (name == QLatin1String("m_playSoundCheck"))
        buildSoundRow(page, layout);
    else if (name == QLatin1String("m_favoritesCheck")) {
        // The start entry follows the "Hotkey will show" group on the page, not inside it.
        auto *group = qobject_cast<QWidget *>(page);
        // Here page is the "Hotkey will show" group box, because addControlRow passes the row's
        // group box as parent. The box's parent is the System page, whose layout takes the startup
        // check box after the group.
        QWidget *pageWidget = group->parentWidget();
        m_startupCheck = named(new QCheckBox(QStringLiteral("Start Hoardly when I log in"), pageWidget),
                               QStringLiteral("m_startupCheck"));
        static_cast<QVBoxLayout *>(pageWidget->layout())->addWidget(m_startupCheck);
    } else if (name == QLatin1String("m_shellCheck"))
        buildExtensionList(page, layout);
    else if (name == QLatin1String("m_zipCheck"))
        layout->addWidget(named(new QLabel(QStringLiteral("EXPERIMENTAL"), page), QStringLiteral("m_experimentalLabel")));
    else if (name == QLatin1String("m_sslCheck"))
        connect(static_cast<QCheckBox *>(m_controls.value(name)), &QCheckBox::clicked, this, [this](bool ssl) {
            // Tied to clicked rather than toggled, so only a user's click changes the port (465
            // with SSL, 25 without). Loading a stored SSL value leaves the stored port alone.
            static_cast<QSpinBox *>(m_controls.value(QStringLiteral("m_portSpin")))->setValue(ssl ? 465 : 25);
        });
    else if (name == QLatin1String("m_passwordEdit")) {
        auto *edit = static_cast<QLineEdit *>(m_controls.value(name));
        // textEdited fires only for the user's typing, not for setText, so the password shown by
        // loadValues does not mark the password as edited.
        connect(edit, &QLineEdit::textEdited, this, [this] { m_passwordEdited = true; });
        m_secretNoteLabel = named(new QLabel(page), QStringLiteral("m_secretNoteLabel"));
        m_secretNoteLabel->setWordWrap(true);
        // Hidden until showSecretStoreProblem fills it.
        m_secretNoteLabel->hide();
        layout->addWidget(m_secretNoteLabel);
    }
}

void SettingsDialog::buildHotKeyRow(QWidget *page, QVBoxLayout *layout)
{
    m_modifier1Combo = named(new QComboBox(page), QStringLiteral("m_modifier1Combo"));
    m_modifier2Combo = named(new QComboBox(page), QStringLiteral("m_modifier2Combo"));
    m_keyCombo = named(new QComboBox(page), QStringLiteral("m_keyCombo"));
    // The entries are added before the connections below, so filling the boxes does not call
    // hotKeyBoxChanged. A captured combination marks the hot key changed itself and is shown
    // through showHotKeyBoxes.
    m_modifier1Combo->addItems(HotKeyBoxes::modifierEntries());
    m_modifier2Combo->addItems(HotKeyBoxes::modifierEntries());
    m_keyCombo->addItems(HotKeyBoxes::keyEntries());
    // Or pressed on the keyboard: the combination fills the three boxes.
    m_hotKeyCapture = named(new HotKeyCapture(page), QStringLiteral("m_hotKeyCapture"));
    layout->addWidget(row(page, {new QLabel(QStringLiteral("Define a hot key:")), m_modifier1Combo,
                                 new QLabel(QStringLiteral("+")), m_modifier2Combo, new QLabel(QStringLiteral("+")),
                                 m_keyCombo, m_hotKeyCapture}));
    connect(m_hotKeyCapture, &HotKeyCapture::captured, this, [this](const HotKeyBoxes &boxes) {
        m_changeHotKey = true;
        showHotKeyBoxes(boxes);
    });
    // The flag tells hotKeyBoxChanged whether a modifier box or the key box moved.
    connect(m_modifier1Combo, &QComboBox::currentIndexChanged, this, [this] { hotKeyBoxChanged(true); });
    connect(m_modifier2Combo, &QComboBox::currentIndexChanged, this, [this] { hotKeyBoxChanged(true); });
    connect(m_keyCombo, &QComboBox::currentIndexChanged, this, [this] { hotKeyBoxChanged(false); });
}

void SettingsDialog::buildExtensionList(QWidget *page, QVBoxLayout *layout)
{
    m_extensionEditor = named(new ExtensionListEditor(page), QStringLiteral("m_extensionEditor"));
    layout->addWidget(m_extensionEditor);
}

void SettingsDialog::buildSoundRow(QWidget *page, QVBoxLayout *layout)
{
    // The row starts disabled. followEnablingRules enables the box and the browse button together
    // with m_playSoundCheck. The play button instead follows whether a playable file is chosen,
    // which loadValues and browseSoundFile decide.
    m_soundFileEdit = named(new QLineEdit(page), QStringLiteral("m_soundFileEdit"));
    m_soundFileEdit->setReadOnly(true);
    m_soundFileEdit->setEnabled(false);
    m_soundBrowseButton = named(new QToolButton(page), QStringLiteral("m_soundBrowseButton"));
    m_soundBrowseButton->setText(QStringLiteral("..."));
    m_soundBrowseButton->setEnabled(false);
    m_playSoundButton = named(new QToolButton(page), QStringLiteral("m_playSoundButton"));
    m_playSoundButton->setIcon(QIcon::fromTheme(QStringLiteral("media-playback-start")));
    m_playSoundButton->setText(QStringLiteral(">"));
    m_playSoundButton->setEnabled(false);
    layout->addWidget(row(page, {m_soundFileEdit, m_soundBrowseButton, m_playSoundButton}, false));
    connect(m_soundBrowseButton, &QToolButton::clicked, this, &SettingsDialog::browseSoundFile);
    // A click into the box browses too.
    m_soundFileEdit->installEventFilter(this);
    connect(m_playSoundButton, &QToolButton::clicked, this, &SettingsDialog::playSoundFile);
}

void SettingsDialog::showTab(SettingsTab tab)
{
    m_pages->setCurrentIndex(int(tab));
}

void SettingsDialog::buildEmailTab(QWidget *page, QVBoxLayout *layout)
{
    layout->addWidget(new QLabel(QStringLiteral("The following is required for emailing and for sharing on Facebook"), page));
}

void SettingsDialog::buildDataFoldersTab(QWidget *page, QVBoxLayout *layout)
{
    m_dataFoldersTab = new DataFoldersTab(m_state, page);
    layout->addWidget(m_dataFoldersTab, 1);
    connect(m_dataFoldersTab, &DataFoldersTab::currentFolderChosen, this, [this] { m_changedWorkingFolder = true; });
}

void SettingsDialog::loadValues()
{
    // Fills every widget from the store while m_loading is set. The loop skips Password rows
    // because the password comes from the secret service first. The zip option as loaded is kept
    // in m_currentlyZipped for okClicked.
    m_loading = true;
    const SettingsStore &store = m_state.store();
    for (const SettingsControl &control : SettingsControls())
        if (control.kind != ControlKind::Password)
            setControlValue(control, ReadControlValue(control, store));
    m_currentlyZipped = controlValue(*FindSettingsControl(QStringLiteral("m_zipCheck"))).toBool();

    // The password lives in the secret service; a password still in the settings store (no service to
    // take it yet) shows until then.
    QString unavailable;
    // Asks the secret service for the working folder's password; an empty answer falls back to the
    // store's Pass key. A non-empty unavailable text shows the note under the password box.
    QString password = m_state.secrets.read(m_state.folders.working, Keys::Pass, &unavailable);
    if (password.isEmpty())
        password = Read(store, Keys::Pass);
    static_cast<QLineEdit *>(m_controls.value(QStringLiteral("m_passwordEdit")))->setText(password);
    if (!unavailable.isEmpty()) {
        showSecretStoreProblem(unavailable);
    }

    m_extensionEditor->load(Read(store, Keys::ExtensionsList), Read(store, Keys::SelectedExtensions));
    showHotKeyBoxes(HotKeyBoxes::fromSetting(Read(store, Keys::HotKey)));

    const QString expiration = Read(store, Keys::AccessTokenExpiration);
    m_facebookLabel->setText(Translate(m_state, QStringLiteral("Facebook's access token expiration date:")) + QLatin1Char(' ')
                             + (expiration.isEmpty() ? Translate(m_state, QStringLiteral("N/A")) : expiration));

    m_dataFoldersTab->load(Read(store, Keys::WorkingFolders), GetCurrentWorkingFolder(m_state.folders.data()));
    m_languageLabel->setText(Translate(m_state, QStringLiteral("Language:")) + QLatin1Char(' ') + Read(store, Keys::Language));

    const SoundFileChoice::Shown sound = SoundFileChoice::AtOpen(store, m_state.folders.settings);
    m_soundFileEdit->setText(sound.box);
    static_cast<QCheckBox *>(m_controls.value(QStringLiteral("m_playSoundCheck")))->setChecked(sound.playSound);
    m_playSoundButton->setEnabled(sound.canPlay);

    // Checked only when a startup entry service is given and its entry starts this executable.
    m_startupCheck->setChecked(m_services.startupEntry
                               && m_services.startupEntry->startsExecutable(m_services.executablePath));
    // Cleared after all boxes are filled, so only later user actions set these flags.
    m_changeHotKey = false;
    m_changedWorkingFolder = false;
    m_loading = false;
    followEnablingRules();
}

void SettingsDialog::setControlValue(const SettingsControl &control, const QVariant &value)
{
    QWidget *widget = m_controls.value(control.name);
    switch (control.kind) {
    case ControlKind::Check:
        static_cast<QCheckBox *>(widget)->setChecked(value.toBool());
        break;
    case ControlKind::Spin:
        static_cast<QSpinBox *>(widget)->setValue(value.toInt());
        break;
    case ControlKind::IndexCombo: {
        auto *combo = static_cast<QComboBox *>(widget);
        const int index = value.toInt();
        // A stored index outside the entries selects no entry. For example, GraphicsStore 5 with
        // three entries gives -1, which controlValue then returns as -1.
        combo->setCurrentIndex(index >= 0 && index < combo->count() ? index : -1);
        break;
    }
    case ControlKind::TextCombo: {
        // A text that is none of the entries (typed here before, or written into the settings file) is
        // shown as it stands, so that OK keeps it.
        auto *combo = static_cast<QComboBox *>(widget);
        // For example, "yyyy-mm-dd" is entry 2 and gets selected. "dd.mm.yyyy" gives -1, so no
        // entry is selected and the text is put into the edit box.
        const int index = int(control.items.indexOf(value.toString()));
        combo->setCurrentIndex(index);
        if (index < 0)
            combo->setEditText(value.toString());
        break;
    }
    case ControlKind::Line:
    case ControlKind::Password:
        static_cast<QLineEdit *>(widget)->setText(value.toString());
        break;
    }
}

QVariant SettingsDialog::controlValue(const SettingsControl &control) const
{
    QWidget *widget = m_controls.value(control.name);
    switch (control.kind) {
    case ControlKind::Check:
        return static_cast<QCheckBox *>(widget)->isChecked();
    case ControlKind::Spin:
        return static_cast<QSpinBox *>(widget)->value();
    case ControlKind::IndexCombo:
        return static_cast<QComboBox *>(widget)->currentIndex();
    case ControlKind::TextCombo: {
        // An entry gives its own text (a translated window shows another); any other text is taken as typed.
        const auto *combo = static_cast<QComboBox *>(widget);
        const QString text = combo->currentText();
        // The shown text is looked up among the box's own entries, and its index picks the table's
        // text. So with a translated window showing another text for entry 0 of the time format,
        // "hh:nn" is still returned.
        const int index = combo->findText(text, Qt::MatchExactly | Qt::MatchCaseSensitive);
        return index >= 0 && index < control.items.size() ? control.items.at(index) : text;
    }
    case ControlKind::Line:
    case ControlKind::Password:
        return static_cast<QLineEdit *>(widget)->text();
    }
    return {};
}

void SettingsDialog::followEnablingRules()
{
    // Rows with enabledBy follow their check box (m_fileSizeSpin with m_filesCheck,
    // m_folderSizeSpin with m_foldersCheck). The sound box and browse button follow
    // m_playSoundCheck, and the extension list follows m_shellCheck. The play button is left as it
    // is.
    for (const SettingsControl &control : SettingsControls())
        if (!control.enabledBy.isEmpty())
            m_controls.value(control.name)
                ->setEnabled(static_cast<QCheckBox *>(m_controls.value(control.enabledBy))->isChecked());
    const bool playSound = static_cast<QCheckBox *>(m_controls.value(QStringLiteral("m_playSoundCheck")))->isChecked();
    m_soundFileEdit->setEnabled(playSound);
    m_soundBrowseButton->setEnabled(playSound);
    const bool shell = static_cast<QCheckBox *>(m_controls.value(QStringLiteral("m_shellCheck")))->isChecked();
    m_extensionEditor->setListEnabled(shell);
}

void SettingsDialog::showHotKeyBoxes(const HotKeyBoxes &boxes)
{
    // Saves and restores m_loading instead of clearing it, so the index changes below do not
    // re-enter hotKeyBoxChanged, and a call during loadValues leaves the flag set. An entry that
    // is not in the lists gives index -1, which shows an empty box.
    const bool loading = m_loading;
    m_loading = true;
    m_modifier1Combo->setCurrentIndex(HotKeyBoxes::modifierEntries().indexOf(boxes.modifier1));
    m_modifier2Combo->setCurrentIndex(HotKeyBoxes::modifierEntries().indexOf(boxes.modifier2));
    m_keyCombo->setCurrentIndex(HotKeyBoxes::keyEntries().indexOf(boxes.key));
    m_loading = loading;
}

void SettingsDialog::hotKeyBoxChanged(bool modifierBox)
{
    if (m_loading)
        return;
    m_changeHotKey = true;
    // Reads the boxes by index, lets HotKeyBoxes adjust them for the box that changed, and shows
    // the result without coming back here.
    HotKeyBoxes boxes = shownHotKey();
    if (modifierBox)
        boxes.modifierChanged();
    else
        boxes.keyChanged();
    showHotKeyBoxes(boxes);
}

void SettingsDialog::browseSoundFile()
{
    // An empty path, as from a cancelled file dialog or no chooser, leaves the box unchanged.
    const QString path = chooseSoundFile ? chooseSoundFile() : QString();
    if (path.isEmpty())
        return;
    m_soundFileEdit->setText(path);
    // Play is enabled only for an existing regular file.
    m_playSoundButton->setEnabled(QFileInfo(path).isFile());
}

bool SettingsDialog::eventFilter(QObject *watched, QEvent *event)
{
    // A released click on the enabled box opens the file dialog and is consumed. On a disabled
    // box, and for every other event, the default filtering runs.
    if (watched == m_soundFileEdit && event->type() == QEvent::MouseButtonRelease && m_soundFileEdit->isEnabled()) {
        browseSoundFile();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SettingsDialog::playSoundFile()
{
    // Plays the file SoundFileChoice derives from the box text and the settings folder; nothing
    // happens without a sound service.
    if (m_services.sound)
        m_services.sound->playToEnd(SoundFileChoice::FileToPlay(m_soundFileEdit->text(), m_state.folders.settings));
}

QString SettingsDialog::lastUsedFormat() const
{
    // The table texts of both formats joined by a space, for example "dd/mm/yyyy hh:nn".
    return controlValue(*FindSettingsControl(QStringLiteral("m_dateFormatCombo"))).toString() + QLatin1Char(' ')
        + controlValue(*FindSettingsControl(QStringLiteral("m_timeFormatCombo"))).toString();
}

HotKeyBoxes SettingsDialog::shownHotKey() const
{
    // By index: the entries' own texts, whatever a translation shows.
    const auto entry = [](const QComboBox *box, const QStringList &entries) {
        const int index = box->currentIndex();
        // No selection (-1) gives an empty text.
        return index >= 0 && index < entries.size() ? entries.at(index) : QString();
    };
    return {entry(m_modifier1Combo, HotKeyBoxes::modifierEntries()), entry(m_modifier2Combo, HotKeyBoxes::modifierEntries()),
            entry(m_keyCombo, HotKeyBoxes::keyEntries())};
}

SettingsDialogValues SettingsDialog::currentValues() const
{
    SettingsDialogValues values;
    // Every table row's value, the Password row included, plus the parts the table does not cover.
    // The first folder of the list is the data folder entry; QStringList::value gives an empty
    // text when the list is empty.
    for (const SettingsControl &control : SettingsControls())
        values.controls.insert(control.name, controlValue(control));
    values.password = static_cast<QLineEdit *>(m_controls.value(QStringLiteral("m_passwordEdit")))->text();
    values.passwordEdited = m_passwordEdited;
    values.hotKey = shownHotKey().toSetting();
    values.extensionsList = m_extensionEditor->checklist().extensionsListValue();
    values.selectedExtensions = m_extensionEditor->checklist().selectedExtensionsValue();
    const QStringList folders = m_dataFoldersTab->folders();
    values.workingFolders = ToCommaText(folders);
    values.dataFolderEntry = folders.value(0);
    values.currentFolder = m_dataFoldersTab->currentFolder();
    values.soundBox = m_soundFileEdit->text();
    values.startAtLogin = m_startupCheck->isChecked();
    return values;
}

void SettingsDialog::showSecretStoreProblem(const QString &detail)
{
    // What it means for the user; the service's own words (often a D-Bus or process error) only as a tip.
    m_secretNoteLabel->setText(Translate(m_state, QStringLiteral(
        "The desktop's password store (secret service) is not available: the password is kept only until "
        "Hoardly ends. Start or install a password store (such as GNOME Keyring or KWallet) to keep it.")));
    // The service's own detail appears only in the tooltip, and no tooltip is set when there is no
    // detail.
    m_secretNoteLabel->setToolTip(detail.isEmpty() ? QString() : Translate(m_state, QStringLiteral("Details")) + QStringLiteral(": ") + detail);
    m_secretNoteLabel->show();
}

void SettingsDialog::okClicked()
{
    const SettingsDialogValues values = currentValues();
    SettingsOkServices services;
    services.startupEntry = m_services.startupEntry;
    services.executablePath = m_services.executablePath;
    services.convertStoredCopies = convertStoredCopies;
    // The zip state is passed by address, and the check box below is then set from whatever it
    // holds after the call.
    const SettingsOkResult result = ApplySettingsOk(m_state, values, services, &m_currentlyZipped);
    // A conversion the user declined puts the option back.
    if (auto *zip = qobject_cast<QCheckBox *>(m_controls.value(QStringLiteral("m_zipCheck"))))
        zip->setChecked(m_currentlyZipped);
    // The startup error is translated here, while the general error is shown as given. The dialog
    // stays open unless the result asks it to close.
    if (!result.startupError.isEmpty())
        m_state.prompts->showMessage(Translate(m_state, result.startupError));
    if (!result.secretError.isEmpty()) {
        showSecretStoreProblem(result.secretError);
    }
    if (!result.error.isEmpty())
        m_state.prompts->showMessage(result.error);
    if (result.close)
        accept();
}

void SettingsDialog::addTlsLine(QWidget *page, QVBoxLayout *layout)
{
    // TLS comes from the system; there is nothing to download, only a library to name.
    const QString text = m_services.tlsLibrary.isEmpty()
                             ? Translate(m_state, QStringLiteral("No TLS library could be loaded: e-mail and sharing cannot be used"))
                             : Translate(m_state, QStringLiteral("Secure connections use")) + QLatin1Char(' ') + m_services.tlsLibrary;
    auto *line = named(new QLabel(text, page), QStringLiteral("m_tlsLabel"));
    line->setWordWrap(true);
    layout->addWidget(line);
}
