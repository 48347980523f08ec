#include "ui/foundation/Translations.h"

#include "ui/foundation/Wording.h"

#include <QCoreApplication>
#include <QLocale>
#include <QMutex>
#include <QTranslator>

namespace quorvane {

namespace {

const QString kSource = QStringLiteral("fr");

QMutex g_mutex;
QString g_running = kSource;
QTranslator* g_translator = nullptr;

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
    Wording::useLanguage(g_running);
    return installed;
}

QString Translations::installPreferred()
{
    install(choose(QLocale().uiLanguages()));
    return running();
}

QString Translations::running()
{
    QMutexLocker lock(&g_mutex);
    return g_running;
}

} // namespace quorvane
