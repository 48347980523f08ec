/*
 * Resolves colour tokens for an appearance and derives fonts from the application's font. A token
 * first picks its normal or high-contrast values, then the dark or light half of them, and the
 * packed number is unpacked into a QColor last.
 */
#include "ui/foundation/Tokens.h"

#include <QGuiApplication>
#include <QScreen>
#include <cmath>

namespace quorvane {

namespace Tokens {

QColor resolvedColor(std::optional<platform::ColorScheme> bestMatch, std::uint32_t dark, double darkAlpha,
                     std::uint32_t light, double lightAlpha)
{
    const bool useDark = bestMatch && platform::isDarkScheme(*bestMatch);
    const std::uint32_t value = useDark ? dark : light;
    const double alpha = useDark ? darkAlpha : lightAlpha;
    // Red is the high byte: 0x35C2CE splits into 53, 194 and 206, each divided by 255.
    return QColor::fromRgbF(float(((value >> 16) & 0xFF) / 255.0), float(((value >> 8) & 0xFF) / 255.0),
                            float((value & 0xFF) / 255.0), float(alpha));
}

bool isHighContrast(std::optional<platform::ColorScheme> bestMatch, bool increaseContrast)
{
    if (increaseContrast)
        return true;
    if (!bestMatch)
        return false;
    return *bestMatch == platform::ColorScheme::highContrastLight ||
           *bestMatch == platform::ColorScheme::highContrastDark;
}

QFont font(double size, QFont::Weight weight)
{
    QFont font = QGuiApplication::font();
    if (std::abs(size - std::round(size)) < 1e-9) {
        font.setPixelSize(int(std::lround(size)));
    } else {
        // Qt sets whole pixel sizes only; a fractional one goes through points at the screen's
        // logical resolution.
        const QScreen* screen = QGuiApplication::primaryScreen();
        // Without a screen 96 dpi is assumed, where 13.5 pixels become 13.5 * 72 / 96 = 10.125
        // points.
        const double dpi = screen ? screen->logicalDotsPerInchY() : 96.0;
        font.setPointSizeF(size * 72.0 / dpi);
    }
    font.setWeight(weight);
    return font;
}

} // namespace Tokens

QColor ColorToken::resolved(const platform::Appearance::Settings& settings) const
{
    const platform::ColorScheme scheme = settings.colorScheme;
    // A token without high-contrast values keeps its normal pair whatever the settings ask for.
    const bool high = m_highContrast && Tokens::isHighContrast(scheme, settings.increasedContrast);
    const ColorValue dark = high ? m_highContrast->dark : m_dark;
    const ColorValue light = high ? m_highContrast->light : m_light;
    return Tokens::resolvedColor(scheme, dark.rgb, dark.alpha, light.rgb, light.alpha);
}

QColor ColorToken::color() const
{
    return resolved(platform::Appearance::current().settings());
}

} // namespace quorvane
