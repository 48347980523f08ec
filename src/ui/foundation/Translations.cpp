/*
 * Swaps the application's translators and remembers the language in force. Installing removes the
 * old translator, tries the new one, then points Qt's sentences and the wording at the language
 * that ended up in force, which is the source language after a failure. One mutex guards the
 * shared globals.
 */
#include "ui/foundation/Translations.h"

#include "ui/foundation/Wording.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("fr");

QMutex g_mutex;
QString g_running = kSource;
QTranslator* g_translator = nullptr;
QTranslator* g_qtTranslator = nullptr;

// Qt's own sentences (its dialogs, its standard buttons) in `language`, from the translations
// installed with Qt; the source language needs them too, Qt's being in English.
void installQtSentences(const QString& language)
{
    // Called with g_mutex already held by install, so it must not lock it again.
    if (g_qtTranslator) {
        QCoreApplication::removeTranslator(g_qtTranslator);
        delete g_qtTranslator;
        g_qtTranslator = nullptr;
    }
    // The global stays null unless both loading and installing succeed, so the next call has
    // nothing stale to remove.
    auto* translator = new QTranslator;
    if (translator->load(QStringLiteral("qtbase_%1").arg(language),
                         QLibraryInfo::path(QLibraryInfo::TranslationsPath)) &&
        QCoreApplication::installTranslator(translator))
        g_qtTranslator = translator;
    else
        delete translator;
}

// Both "en-GB" and "en_GB" give "en".
QString primaryLanguage(const QString& tag)
{
    return tag.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
}

} // namespace

const QStringList& Translations::available()
{
    static const QStringList languages{kSource, QStringLiteral("en")};
    return languages;
}

QString Translations::choose(const QStringList& preferred)
{
    for (const QString& tag : preferred) {
        const QString language = primaryLanguage(tag);
        if (available().contains(language))
            return language;
    }
    return kSource;
}

bool Translations::install(const QString& language)
{
    QMutexLocker lock(&g_mutex);
    if (g_translator) {
        QCoreApplication::removeTranslator(g_translator);
        delete g_translator;
        g_translator = nullptr;
    }
    // The source language has no file to load, so removing the old translator is enough.
    bool installed = language == kSource;
    if (!installed && available().contains(language)) {
        auto* translator = new QTranslator;
        if (translator->load(QStringLiteral(":/i18n/quorvane_%1.qm").arg(language)) &&
            QCoreApplication::installTranslator(translator)) {
            g_translator = translator;
            installed = true;
        } else {
            delete translator;
        }
    }
    g_running = installed ? language : kSource;
    installQtSentences(g_running);
    Wording::useLanguage(g_running);
    return installed;
}

QString Translations::installPreferred()
{
    // The result is not needed, as running() reports the language really in force. It is called
    // after install has released the mutex, which is not recursive.
    install(choose(QLocale().uiLanguages()));
    return running();
}

QString Translations::running()
{
    QMutexLocker lock(&g_mutex);
    return g_running;
}

} // namespace quorvane
