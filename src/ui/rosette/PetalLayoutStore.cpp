#include "ui/rosette/PetalLayoutStore.h"

#include "platform/FileStatus.h"
#include "platform/SideCopy.h"
#include "ui/rosette/PetalLayoutReading.h"

#include <QFileInfo>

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

// The settings file as it is on disk (through a link to it), none when there is none: a write
// replaces it, which changes its inode or its modification time.
std::optional<platform::FileStatus> fileOnDisk(const QSettings& settings)
{
    const QFileInfo file(settings.fileName());
    const QString path = file.canonicalFilePath();
    return path.isEmpty() ? std::nullopt : platform::FileStatusReader::current().status(path);
}

} // namespace

PetalLayoutStore::Loaded PetalLayoutStore::read(const QSettings& settings)
{
    Loaded loaded;
    const QVariant stored = settings.value(layoutKey);
    if (stored.typeId() == QMetaType::QByteArray) {
        PetalLayoutReading reading = PetalLayout::read(stored.toByteArray());
        loaded.layout = reading.layout.value_or(PetalLayout::defaultLayout());
        loaded.layout.settleCreatedDestinations();
        loaded.leftOutActions = reading.leftOutActions;
        loaded.unreadable = reading.unreadable;
        return loaded;
    }
    if (const auto order = legacyText(settings, legacyOrderKey)) {
        if (auto layout =
                PetalLayout::fromLegacy(*order, legacyText(settings, legacyIconsKey).value_or(QString()))) {
            loaded.layout = *layout;
            return loaded;
        }
    }
    loaded.layout = PetalLayout::defaultLayout();
    return loaded;
}

PetalLayoutStore::Saved PetalLayoutStore::save(QSettings& settings, const PetalLayout& layout)
{
    const QByteArray bytes = layout.encoded();
    if (bytes.isEmpty() || !PetalLayout::read(bytes).isWhole())
        return {Outcome::unreadable, {}};

    Saved saved;
    // What the stored bytes hold beyond what was read of them (a custom action left out, a whole
    // layout) is the person's: it goes beside the settings before it is written over.
    const QVariant stored = settings.value(layoutKey);
    if (stored.typeId() == QMetaType::QByteArray && !stored.toByteArray().isEmpty() &&
        !PetalLayout::read(stored.toByteArray()).isWhole()) {
        const QFileInfo file(settings.fileName());
        const auto copy = platform::SideCopy::keep(
            stored.toByteArray(), file.absolutePath(),
            file.completeBaseName() + QStringLiteral("-rosace-illisible"), QStringLiteral(".json"));
        if (!copy)
            return {Outcome::notWritten, {}};
        saved.keptAside = *copy;
    }

    const auto before = fileOnDisk(settings);
    settings.setValue(layoutKey, bytes);
    settings.sync();
    // The status keeps the first error met: a file that did not read whole says FormatError from
    // then on, also after a write that went through. Whether the file on disk was replaced tells.
    if (settings.status() != QSettings::NoError && fileOnDisk(settings) == before)
        saved.outcome = Outcome::notWritten;
    return saved;
}

} // namespace quorvane
