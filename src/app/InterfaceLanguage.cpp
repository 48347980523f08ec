#include "app/InterfaceLanguage.h"

#include "ui/foundation/Translations.h"

#include <QLocale>
#include <QSettings>

namespace quorvane {

const QString InterfaceLanguage::overrideKey = QStringLiteral("AppleLanguages");

QStringList InterfaceLanguage::bundleLocalizations()
{
    return Translations::available();
}

QStringList InterfaceLanguage::systemLanguages()
{
    return QLocale::system().uiLanguages();
}

QString InterfaceLanguage::macLanguage(const QStringList& preferred)
{
    return Translations::choose(preferred);
}

std::optional<QString> InterfaceLanguage::matchingLocalization(const QString& identifier)
{
    const QStringList ours = bundleLocalizations();
    if (ours.contains(identifier))
        return identifier;
    // A regional or scripted identifier ("fr-CA", "en_GB") takes its language.
    const QString language =
        identifier.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLower();
    if (ours.contains(language))
        return language;
    return std::nullopt;
}

std::optional<QString> InterfaceLanguage::chosenLanguage(const QSettings& settings)
{
    const QVariant value = settings.value(overrideKey);
    QStringList languages;
    if (value.typeId() == QMetaType::QStringList)
        languages = value.toStringList();
    else if (value.typeId() == QMetaType::QString)
        languages = QStringList{value.toString()};
    if (languages.isEmpty() || languages.first().isEmpty())
        return std::nullopt;
    return matchingLocalization(languages.first());
}

std::optional<LanguageSetting> InterfaceLanguage::currentLanguageSetting(const QSettings* settings,
                                                                         const QString& running,
                                                                         const QStringList& preferred)
{
    const QStringList available = bundleLocalizations();
    if (available.size() < 2)
        return std::nullopt;
    return LanguageSetting{available, macLanguage(preferred),
                           running.isEmpty() ? macLanguage(preferred) : running,
                           settings ? chosenLanguage(*settings) : std::nullopt};
}

void InterfaceLanguage::applyLanguageOverride(QSettings& settings, const std::optional<QString>& language)
{
    if (language)
        settings.setValue(overrideKey, QStringList{*language});
    else
        settings.remove(overrideKey);
    settings.sync();
}

QString InterfaceLanguage::atLaunch(const QSettings& settings, const QStringList& preferred)
{
    return chosenLanguage(settings).value_or(macLanguage(preferred));
}

} // namespace quorvane
