/*
 * Walks a window once and replaces its visible captions through a lookup function. TranslateForm
 * handles the window's title and tool tip, then visits every descendant object: actions and menu
 * actions go to translateAction, other widgets go to translateWidget, and each widget's own action
 * list goes to translateAction again. FormTranslator keeps a set of the actions and models already
 * handled, so a text reached by more than one path is looked up only once and never translated
 * twice.
 */
#include "TranslateForm.h"

#include "core/settings/LanguageFile.h"
#include "core/settings/Translation.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QSet>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolButton>

namespace {
class FormTranslator
{
public:
    // Keeps a reference to lookup, so the function must outlive the translator; TranslateForm
    // keeps it alive for the whole walk.
    explicit FormTranslator(const std::function<QString(const QString &)> &lookup) : m_lookup(lookup) {}

    // Looks up only non-empty texts; an empty result of a lookup is kept as the file says.
    template <typename Get, typename Set> void apply(Get get, Set set) const
    {
        const QString text = get();
        if (!text.isEmpty())
            set(m_lookup(text));
    }

    void translateWidget(QWidget *w)
    {
        // Status bar panels, and everything inside them, keep their texts.
        if (insideStatusBar(w))
            return;
        if (auto *label = qobject_cast<QLabel *>(w))
            apply([&] { return label->text(); }, [&](const QString &t) { label->setText(t); });
        if (auto *button = qobject_cast<QAbstractButton *>(w)) {
            // A tool button showing an action takes its texts from that action.
            auto *tool = qobject_cast<QToolButton *>(w);
            // Returning here also leaves the button's tool tip to its action.
            if (tool && tool->defaultAction())
                return;
            apply([&] { return button->text(); }, [&](const QString &t) { button->setText(t); });
        }
        if (auto *group = qobject_cast<QGroupBox *>(w))
            apply([&] { return group->title(); }, [&](const QString &t) { group->setTitle(t); });
        if (auto *tabs = qobject_cast<QTabWidget *>(w)) {
            for (int i = 0; i < tabs->count(); ++i) {
                apply([&] { return tabs->tabText(i); }, [&](const QString &t) { tabs->setTabText(i, t); });
                apply([&] { return tabs->tabToolTip(i); }, [&](const QString &t) { tabs->setTabToolTip(i, t); });
            }
        }
        if (auto *edit = qobject_cast<QLineEdit *>(w)) {
            // The editors inside combo and spin boxes show values, not captions.
            const QWidget *owner = edit->parentWidget();
            if (!qobject_cast<const QComboBox *>(owner) && !qobject_cast<const QAbstractSpinBox *>(owner))
                apply([&] { return edit->text(); }, [&](const QString &t) { edit->setText(t); });
        }
        if (auto *combo = qobject_cast<QComboBox *>(w)) {
            for (int i = 0; i < combo->count(); ++i)
                apply([&] { return combo->itemText(i); }, [&](const QString &t) { combo->setItemText(i, t); });
        }
        // Views inside a combo box (its popup list) are skipped; only other views have their
        // column captions translated.
        if (auto *view = qobject_cast<QAbstractItemView *>(w); view && !insideComboBox(view))
            translateHeader(view->model());
        apply([&] { return w->toolTip(); }, [&](const QString &t) { w->setToolTip(t); });
    }

    void translateAction(QAction *action)
    {
        // An action can turn up both as a child and in a widget's action list; the set stops a
        // second pass from looking up text that is already translated.
        if (action->isSeparator() || m_done.contains(action))
            return;
        m_done.insert(action);
        // Without a tool tip of its own an action shows its text, which the text's translation covers.
        const bool ownToolTip = action->toolTip() != strippedText(action->text());
        apply([&] { return action->text(); }, [&](const QString &t) { action->setText(t); });
        if (ownToolTip)
            apply([&] { return action->toolTip(); }, [&](const QString &t) { action->setToolTip(t); });
    }

private:
    static bool insideStatusBar(const QWidget *w)
    {
        for (const QWidget *p = w; p; p = p->parentWidget())
            if (qobject_cast<const QStatusBar *>(p))
                return true;
        return false;
    }

    static bool insideComboBox(const QWidget *w)
    {
        for (const QWidget *p = w->parentWidget(); p; p = p->parentWidget())
            if (qobject_cast<const QComboBox *>(p))
                return true;
        return false;
    }

    static QString strippedText(QString text)
    {
        text.remove(QLatin1String("..."));
        for (qsizetype i = 0; i < text.size(); ++i)
            if (text.at(i) == QLatin1Char('&'))
                text.remove(i, 1);
        return text.trimmed();
    }

    // Several views can share one model; the set makes its captions translate only once.
    void translateHeader(QAbstractItemModel *model)
    {
        if (!model || m_done.contains(model))
            return;
        m_done.insert(model);
        // Captions go through the model's setHeaderData; a model that refuses the call keeps its
        // own.
        for (int c = 0; c < model->columnCount(); ++c)
            apply([&] { return model->headerData(c, Qt::Horizontal, Qt::DisplayRole).toString(); },
                  [&](const QString &t) { model->setHeaderData(c, Qt::Horizontal, t, Qt::DisplayRole); });
    }

    const std::function<QString(const QString &)> &m_lookup;
    QSet<const QObject *> m_done;
};
} // namespace

void TranslateForm(QWidget *window, const LanguageFile &language)
{
    // Adapts a language file that has already been read to the lookup form the walk uses.
    TranslateForm(window, [&language](const QString &text) { return language.lookup(text); });
}

void TranslateForm(QWidget *window, const std::function<QString(const QString &)> &lookup)
{
    if (!window)
        return;
    FormTranslator translator(lookup);
    translator.apply([&] { return window->windowTitle(); }, [&](const QString &t) { window->setWindowTitle(t); });
    translator.apply([&] { return window->toolTip(); }, [&](const QString &t) { window->setToolTip(t); });
    // findChildren is recursive, so nested widgets and actions are reached without walking the
    // tree by hand.
    for (QObject *child : window->findChildren<QObject *>()) {
        if (auto *action = qobject_cast<QAction *>(child))
            translator.translateAction(action);
        else if (auto *menu = qobject_cast<QMenu *>(child))
            translator.translateAction(menu->menuAction()); // the menu's title is its action's text
        else if (auto *widget = qobject_cast<QWidget *>(child))
            translator.translateWidget(widget);
        // Menus and tool bars also show actions that the window does not own.
        if (auto *widget = qobject_cast<QWidget *>(child))
            for (QAction *action : widget->actions())
                translator.translateAction(action);
    }
}

void TranslateForm(QWidget *window, const SettingsStore &store, const QString &settingsFolder)
{
    // Without a chosen language file, the window keeps its texts.
    if (const std::optional<LanguageFile> language = OpenChosenLanguage(store, settingsFolder))
        TranslateForm(window, *language);
}
