#include "intelligence/naming/ContentNamer.h"

#include <unicode/uloc.h>

namespace quorvane {

namespace {

const QString imagePrefix = QStringLiteral("Image : ");
const QString videoPrefix = QStringLiteral("Vidéo : ");

// The language's name as French writes it ("anglais" for "en"), empty when ICU knows no name for it.
QString frenchNameOf(const QString& language)
{
    const QByteArray code =
        language.section(QLatin1Char('-'), 0, 0).section(QLatin1Char('_'), 0, 0).toLatin1();
    if (code.isEmpty())
        return {};
    UChar name[128];
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = uloc_getDisplayLanguage(code.constData(), "fr", name, 128, &status);
    // Without a name of its own, ICU gives the code back with this warning.
    if (U_FAILURE(status) || status == U_USING_DEFAULT_WARNING || length <= 0 || length > 128)
        return {};
    return QString::fromUtf16(reinterpret_cast<const char16_t*>(name), length);
}

} // namespace

ContentNamer::ContentNamer(QList<Path> pack, AssistantClient client, QString language,
                           std::shared_ptr<const platform::SystemLanguageModel> systemModel,
                           Unreadable unreadable)
    : m_extractor(TextExtractor::Recognition::accurate, 1000)
    , m_pack(std::move(pack))
    , m_client(std::move(client))
    , m_language(std::move(language))
    , m_systemModel(systemModel ? std::move(systemModel) : platform::SystemLanguageModel::standard())
    , m_unreadable(std::move(unreadable))
{
}

bool ContentNamer::isAvailable() const
{
    return !m_pack.isEmpty() || m_systemModel->isAvailable();
}

bool ContentNamer::isSystemModelAvailable()
{
    return platform::SystemLanguageModel::standard()->isAvailable();
}

std::optional<QString> ContentNamer::name(const Path& file) const
{
    if (!m_pack.isEmpty()) {
        // The service alone names the file: when it fails, the system model is not tried.
        try {
            return m_client.name(file, m_pack, m_language);
        } catch (const AssistantClient::Failure& failure) {
            if (m_unreadable && failure.kind() == AssistantClient::Failure::Kind::failed) {
                for (const Path& packFile : m_pack) {
                    if (failure.text() == QStringLiteral("model unreadable: ") + packFile ||
                        failure.text() == QStringLiteral("projector unreadable: ") + packFile)
                        m_unreadable(packFile);
                }
            }
            return std::nullopt;
        } catch (...) {
            return std::nullopt;
        }
    }
    if (!m_systemModel->isAvailable())
        return std::nullopt;
    const QString text = m_extractor.text(file);
    if (!TextExtractor::hasWords(wordedPart(text)))
        return std::nullopt;
    try {
        return m_systemModel->respond(instructions(m_language), prompt(text), options());
    } catch (...) {
        return std::nullopt;
    }
}

QString ContentNamer::wordedPart(const QString& text)
{
    if (text.startsWith(imagePrefix))
        return {};
    if (text.startsWith(videoPrefix)) {
        const qsizetype stop = text.indexOf(QStringLiteral(". "));
        return stop < 0 ? QString() : text.mid(stop + 2);
    }
    return text;
}

QString ContentNamer::instructions(const QString& language)
{
    QString name = frenchNameOf(language);
    if (name.isEmpty())
        name = QStringLiteral("français");
    return QStringLiteral("Tu proposes un nom de fichier en ") + name +
           QStringLiteral(
               ", court (2 à 6 mots), qui dit ce que contient le fichier. Réponds seulement par le "
               "nom, sans extension, sans guillemets, sans explication.");
}

QString ContentNamer::prompt(const QString& text)
{
    return QStringLiteral("Contenu du fichier :\n") + text;
}

platform::SystemLanguageModel::Options ContentNamer::options()
{
    return {true, 32};
}

} // namespace quorvane
