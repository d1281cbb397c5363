// Every text the program looks up has a line in each language file shipped in translations/, and the site's
// list names exactly those files. The texts come from the sources: each call of Translate, of a "translate"
// function or of a lambda that calls Translate, with a literal text, plus the captions the item list
// builds from its tables.
#include "QtPrinters.h"

#include "core/files/AtomicFile.h"
#include "core/settings/LanguageFile.h"
#include "app/MainToolBar.h"
#include "items/DateRanges.h"
#include "items/RelativeDays.h"
#include "core/settings/LanguageFiles.h"
#include "settings/SettingsControls.h"

#include <QDir>
#include <QDirIterator>
#include <QMap>
#include <QSet>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace {
const QString SourceDir = QStringLiteral(HOARDLY_SOURCE_DIR);

struct Token
{
    enum Kind { Word, Text, Punct } kind;
    QString value;
};

// The tokens of C++ code that matter here: identifiers, string literals (decoded) and single punctuation
// characters; comments, character literals, numbers and blanks are dropped.
QList<Token> tokenize(const QString &code)
{
    QList<Token> tokens;
    const qsizetype n = code.size();
    for (qsizetype i = 0; i < n;) {
        const QChar c = code.at(i);
        if (code.mid(i, 2) == QLatin1String("//")) {
            while (i < n && code.at(i) != QLatin1Char('\n'))
                ++i;
        } else if (code.mid(i, 2) == QLatin1String("/*")) {
            const qsizetype end = code.indexOf(QLatin1String("*/"), i + 2);
            i = end < 0 ? n : end + 2;
        } else if (c == QLatin1Char('"') || c == QLatin1Char('\'')) {
            QString text;
            for (++i; i < n && code.at(i) != c; ++i) {
                if (code.at(i) != QLatin1Char('\\')) {
                    text += code.at(i);
                    continue;
                }
                const QChar e = code.at(++i);
                if (e == QLatin1Char('n'))
                    text += QLatin1Char('\n');
                else if (e == QLatin1Char('t'))
                    text += QLatin1Char('\t');
                else if (e == QLatin1Char('r'))
                    text += QLatin1Char('\r');
                else if (e == QLatin1Char('u') || e == QLatin1Char('x')) {
                    const qsizetype digits = e == QLatin1Char('u') ? 4 : 2;
                    text += QChar(code.mid(i + 1, digits).toUShort(nullptr, 16));
                    i += digits;
                } else
                    text += e;
            }
            ++i;
            if (c == QLatin1Char('"')) {
                // Adjacent literals are one text.
                if (!tokens.isEmpty() && tokens.last().kind == Token::Text)
                    tokens.last().value += text;
                else
                    tokens.append({Token::Text, text});
            }
        } else if (c.isLetter() || c == QLatin1Char('_')) {
            const qsizetype start = i;
            while (i < n && (code.at(i).isLetterOrNumber() || code.at(i) == QLatin1Char('_')))
                ++i;
            tokens.append({Token::Word, code.mid(start, i - start)});
        } else if (c.isDigit()) {
            while (i < n && (code.at(i).isLetterOrNumber() || code.at(i) == QLatin1Char('.')))
                ++i;
        } else {
            if (!c.isSpace())
                tokens.append({Token::Punct, QString(c)});
            ++i;
        }
    }
    return tokens;
}

// Which arguments of a call are looked up: for Translate the last one; for "translate", "m_translate" and
// "tr" the first; for a function or lambda of the same file, each parameter it passes on to such a call.
using TranslatedArguments = QMap<QString, QSet<int>>; // name -> argument indexes; -1 = the last

struct Call
{
    qsizetype open = -1;                      // index of "("
    QList<QPair<qsizetype, qsizetype>> args; // token ranges [from, to)
    qsizetype close = -1;                     // index of the matching ")"
};

Call callAt(const QList<Token> &tokens, qsizetype open)
{
    Call call;
    call.open = open;
    int depth = 0;
    qsizetype from = open + 1;
    for (qsizetype j = open; j < tokens.size(); ++j) {
        if (tokens[j].kind != Token::Punct)
            continue;
        const QString &p = tokens[j].value;
        if (p == QLatin1String("(") || p == QLatin1String("[") || p == QLatin1String("{"))
            ++depth;
        else if (p == QLatin1String(")") || p == QLatin1String("]") || p == QLatin1String("}")) {
            if (--depth == 0) {
                if (j > from)
                    call.args.append({from, j});
                call.close = j;
                return call;
            }
        } else if (p == QLatin1String(",") && depth == 1) {
            call.args.append({from, j});
            from = j + 1;
        }
    }
    return call;
}

qsizetype matchingBrace(const QList<Token> &tokens, qsizetype open)
{
    int depth = 0;
    for (qsizetype j = open; j < tokens.size(); ++j) {
        if (tokens[j].kind != Token::Punct)
            continue;
        if (tokens[j].value == QLatin1String("{"))
            ++depth;
        else if (tokens[j].value == QLatin1String("}") && --depth == 0)
            return j;
    }
    return tokens.size();
}

// The looked-up argument ranges of each call of a translating name in [from, to), with the call's name.
template <typename Visit>
void forEachTranslatedArgument(const QList<Token> &tokens, qsizetype from, qsizetype to, const TranslatedArguments &names, Visit visit)
{
    for (qsizetype i = from; i + 1 < to; ++i) {
        if (tokens[i].kind != Token::Word || !names.contains(tokens[i].value))
            continue;
        // "Name(" calls; "Type object(" makes an object with Type's constructor.
        qsizetype open = i + 1;
        if (tokens[open].kind == Token::Word && open + 1 < to)
            ++open;
        if (tokens[open].value != QLatin1String("("))
            continue;
        const Call call = callAt(tokens, open);
        for (int index : names.value(tokens[i].value)) {
            const qsizetype a = index < 0 ? call.args.size() - 1 : index;
            if (a >= 0 && a < call.args.size())
                visit(call.args[a]);
        }
    }
}

TranslatedArguments translatingNames(const QList<Token> &tokens)
{
    TranslatedArguments names{{QStringLiteral("Translate"), {-1}}, {QStringLiteral("translate"), {0}},
                              {QStringLiteral("m_translate"), {0}}, {QStringLiteral("tr"), {0}}};
    static const QSet<QString> keywords{QStringLiteral("if"), QStringLiteral("for"), QStringLiteral("while"),
                                        QStringLiteral("switch"), QStringLiteral("catch"), QStringLiteral("return")};
    // Definitions: "name(params) ... {body}" and "auto name = [captures](params) ... {body}".
    struct Definition
    {
        QString name;
        QStringList params;
        qsizetype bodyFrom, bodyTo;
    };
    QList<Definition> definitions;
    for (qsizetype i = 0; i + 1 < tokens.size(); ++i) {
        if (tokens[i].kind != Token::Word || keywords.contains(tokens[i].value))
            continue;
        qsizetype open = i + 1;
        const bool lambda = tokens[open].value == QLatin1String("=") && open + 1 < tokens.size()
                            && tokens[open + 1].value == QLatin1String("[");
        if (lambda) {
            qsizetype j = open + 1;
            while (j < tokens.size() && tokens[j].value != QLatin1String("]"))
                ++j;
            open = j + 1;
        }
        if (open >= tokens.size() || tokens[open].value != QLatin1String("("))
            continue;
        const Call params = callAt(tokens, open);
        if (params.close < 0)
            continue;
        // Up to the body: qualifiers, a return type or an initialiser list, but no statement end.
        qsizetype body = params.close + 1;
        while (body < tokens.size() && tokens[body].value != QLatin1String("{") && tokens[body].value != QLatin1String(";")
               && tokens[body].value != QLatin1String(")") && tokens[body].kind != Token::Text) {
            const qsizetype close = tokens[body].value == QLatin1String("(") ? callAt(tokens, body).close : -1;
            body = close > body ? close + 1 : body + 1;
        }
        if (body >= tokens.size() || tokens[body].value != QLatin1String("{"))
            continue;
        Definition d{tokens[i].value, {}, body, matchingBrace(tokens, body)};
        for (const auto &[from, to] : params.args) {
            QString name;
            for (qsizetype k = from; k < to && tokens[k].value != QLatin1String("="); ++k)
                if (tokens[k].kind == Token::Word)
                    name = tokens[k].value;
            d.params << name;
        }
        definitions << d;
    }
    const QSet<QString> builtIn(names.keyBegin(), names.keyEnd());
    for (int pass = 0; pass < 3; ++pass) {
        for (const Definition &d : definitions) {
            if (builtIn.contains(d.name))
                continue;
            forEachTranslatedArgument(tokens, d.bodyFrom, d.bodyTo, names, [&](QPair<qsizetype, qsizetype> arg) {
                for (qsizetype k = arg.first; k < arg.second; ++k)
                    if (tokens[k].kind == Token::Word && d.params.contains(tokens[k].value))
                        names[d.name].insert(int(d.params.indexOf(tokens[k].value)));
            });
        }
    }
    return names;
}

// Every literal text in a looked-up argument, with the file it was in.
void collectTexts(const QString &path, QMap<QString, QString> &texts)
{
    const QList<Token> tokens = tokenize(QString::fromUtf8(ReadWholeFile(path)));
    forEachTranslatedArgument(tokens, 0, tokens.size(), translatingNames(tokens), [&](QPair<qsizetype, qsizetype> arg) {
        for (qsizetype k = arg.first; k < arg.second; ++k)
            if (tokens[k].kind == Token::Text && !tokens[k].value.isEmpty())
                texts.insert(tokens[k].value, QDir(SourceDir).relativeFilePath(path));
    });
}

QMap<QString, QString> lookedUpTexts()
{
    QMap<QString, QString> texts;
    QDirIterator it(SourceDir + QStringLiteral("/src"), {QStringLiteral("*.cpp"), QStringLiteral("*.h")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        collectTexts(it.next(), texts);
    // Captions the item list takes from its tables and translates where it shows them.
    for (DateRange range : DateRanges::all())
        texts.insert(DateRanges::caption(range), QStringLiteral("src/items/DateRanges.cpp"));
    for (int g = int(DateGroup::None); g <= int(DateGroup::Later); ++g)
        texts.insert(RelativeDays::caption(DateGroup(g)), QStringLiteral("src/items/RelativeDays.cpp"));
    // The toolbar's hints and the settings dialog's tabs and controls, from their tables.
    for (const MainToolBar::Command &command : MainToolBar::commands())
        texts.insert(QString::fromLatin1(command.hint), QStringLiteral("src/app/MainToolBar.cpp"));
    for (int tab = int(SettingsTab::General); tab <= int(SettingsTab::Integrity); ++tab)
        texts.insert(SettingsTabCaption(SettingsTab(tab)), QStringLiteral("src/settings/SettingsControls.cpp"));
    for (const SettingsControl &control : SettingsControls()) {
        // A text box's entries are values (date and time formats), a fixed list's are captions.
        const QStringList items = control.kind == ControlKind::IndexCombo ? control.items : QStringList();
        for (const QString &text : QStringList{control.caption, control.suffix, control.group} + items)
            if (!text.isEmpty())
                texts.insert(text, QStringLiteral("src/settings/SettingsControls.cpp"));
    }
    return texts;
}

QString translationsDir()
{
    return SourceDir + QStringLiteral("/translations/");
}

QStringList shippedLanguages()
{
    QStringList names;
    for (const QString &file : QDir(translationsDir()).entryList({QStringLiteral("*.clf")}, QDir::Files, QDir::Name))
        names << file.chopped(4);
    return names;
}
} // namespace

TEST(TranslationCoverage, TheScanFindsTheTextsOfEveryKindOfCall)
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("sample.cpp"));
    WriteFileAtomically(path, R"(
        // Translate(state, QStringLiteral("in a comment"))
        auto say = [&state](const char *text) { return Translate(state, QString::fromLatin1(text)); };
        void f() {
            m_label->setText(Translate(m_state, QStringLiteral("Plain \"quoted\" text")) + QLatin1Char(':'));
            x = Translate(m_state, on ? QStringLiteral("Yes") : QStringLiteral("No"));
            y = Translate(state, QStringLiteral("Two "
                                                "parts"));
            z = say("From a lambda");
            w = translate(QStringLiteral("Through a function"));
            v = QStringLiteral("Not looked up");
            u = counted(state, n, "One thing", "%1 things");
            AlertScope alert(state, QStringLiteral("Waiting"));
            add(menu, "objectName", QStringLiteral("&Menu entry"));
            if (ready) { Translate(state, ready); }
        }
        QString counted(const SharedState &state, int n, const char *one, const char *many)
        {
            return n == 1 ? Translate(state, QLatin1String(one)) : Translate(state, QLatin1String(many)).arg(n);
        }
        AlertScope(SharedState &state, const QString &english) : m_ui(*state.prompts) { m_ui.show(Translate(state, english)); }
        auto add = [&](QMenu *to, const char *name, const QString &text) { QAction *a = to->addAction(translate(text)); a->setObjectName(name); };
    )");
    QMap<QString, QString> texts;
    collectTexts(path, texts);
    EXPECT_EQ(texts.keys(), (QStringList{QStringLiteral("%1 things"), QStringLiteral("&Menu entry"), QStringLiteral("From a lambda"),
                                         QStringLiteral("No"), QStringLiteral("One thing"), QStringLiteral("Plain \"quoted\" text"),
                                         QStringLiteral("Through a function"), QStringLiteral("Two parts"), QStringLiteral("Waiting"),
                                         QStringLiteral("Yes")}));
}

TEST(TranslationCoverage, EveryLookedUpTextCanBeTranslated)
{
    const QMap<QString, QString> texts = lookedUpTexts();
    ASSERT_GT(texts.size(), 100) << "the scan of the sources found too little";
    // A key ends at the first "=" and loses its surrounding blanks; a line ends at a line break.
    for (auto it = texts.cbegin(); it != texts.cend(); ++it) {
        const QString &text = it.key();
        EXPECT_FALSE(text.contains(QLatin1Char('=')) || text.contains(QLatin1Char('\n')) || text.contains(QLatin1Char('\r'))
                     || text.trimmed() != text)
            << "\"" << text.toStdString() << "\" in " << it.value().toStdString() << " can never be translated";
    }
}

TEST(TranslationCoverage, EveryShippedLanguageTranslatesEveryText)
{
    const QStringList languages = shippedLanguages();
    ASSERT_GE(languages.size(), 2) << translationsDir().toStdString();
    const QMap<QString, QString> texts = lookedUpTexts();
    for (const QString &language : languages) {
        const QByteArray bytes = ReadWholeFile(translationsDir() + language + QStringLiteral(".clf"));
        ASSERT_EQ(LanguageFiles::Check(bytes), LanguageFiles::Problem::None) << language.toStdString();
        const LanguageFile file = LanguageFile::fromBytes(bytes);
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            EXPECT_TRUE(file.contains(it.key()))
                << language.toStdString() << ".clf has no line for \"" << it.key().toStdString() << "\" (" << it.value().toStdString() << ")";
        // A copy of the English texts is no translation: most lines must say something else.
        int same = 0;
        for (auto it = texts.cbegin(); it != texts.cend(); ++it)
            same += file.lookup(it.key()) == it.key();
        EXPECT_LT(same, texts.size() / 10) << language.toStdString();
    }
}

TEST(TranslationCoverage, TheSiteListNamesExactlyTheShippedFiles)
{
    const LanguageFiles::Offered listed = LanguageFiles::ParseList(ReadWholeFile(translationsDir() + QStringLiteral("translations.txt")));
    EXPECT_TRUE(listed.refused.isEmpty());
    QStringList names = listed.names;
    names.sort();
    EXPECT_EQ(names, shippedLanguages());
}
