#include "ui/rosette/PetalLayoutStore.h"

namespace quorvane {

const QString PetalLayoutStore::layoutKey = QStringLiteral("rosace");
const QString PetalLayoutStore::legacyOrderKey = QStringLiteral("ordreDesPetales");
const QString PetalLayoutStore::legacyIconsKey = QStringLiteral("iconesDesPetales");

namespace {

// The text of an older key. A text holding commas that was not written quoted reads from an INI file
// as a list of texts; joining it gives the text back.
std::optional<QString> legacyText(const QSettings& settings, const QString& key)
{
    const QVariant value = settings.value(key);
    switch (value.typeId()) {
    case QMetaType::QString:
        return value.toString();
    case QMetaType::QStringList:
        return value.toStringList().join(QLatin1Char(','));
    default:
        return std::nullopt;
    }
}

} // namespace

PetalLayout PetalLayoutStore::load(const QSettings& settings)
{
    const QVariant stored = settings.value(layoutKey);
    if (stored.typeId() == QMetaType::QByteArray) {
        PetalLayout layout =
            PetalLayout::decoded(stored.toByteArray()).value_or(PetalLayout::defaultLayout());
        layout.settleCreatedDestinations();
        return layout;
    }
    if (const auto order = legacyText(settings, legacyOrderKey)) {
        if (auto layout =
                PetalLayout::fromLegacy(*order, legacyText(settings, legacyIconsKey).value_or(QString())))
            return *layout;
    }
    return PetalLayout::defaultLayout();
}

PetalLayoutStore::Outcome PetalLayoutStore::save(QSettings& settings, const PetalLayout& layout)
{
    const QByteArray bytes = layout.encoded();
    if (bytes.isEmpty() || !PetalLayout::decoded(bytes))
        return Outcome::unreadable;
    settings.setValue(layoutKey, bytes);
    settings.sync();
    if (settings.status() != QSettings::NoError)
        return Outcome::notWritten;
    return Outcome::saved;
}

} // namespace quorvane
