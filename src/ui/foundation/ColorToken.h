#pragma once

#include "platform/desktop/Appearance.h"

#include <QColor>
#include <cstdint>
#include <optional>

namespace quorvane {

// One sRGB value and its opacity, as a token stores it: red in the high byte.
struct ColorValue
{
    std::uint32_t rgb = 0;
    double alpha = 1;

    friend constexpr bool operator==(const ColorValue&, const ColorValue&) = default;
};

// A named colour of the palette: a dark value and a light value, chosen by the appearance it is
// drawn for each time it is resolved. A composite token (the border) instead answers with one of
// two other tokens' values depending on the contrast settings. Tokens are immutable constants and
// may be read from any thread.
class ColorToken
{
public:
    constexpr ColorToken(std::uint32_t dark, double darkAlpha, std::uint32_t light, double lightAlpha)
        : m_dark{dark, darkAlpha}
        , m_light{light, lightAlpha}
    {
    }

    // Normal contrast takes `normal`'s values, increased contrast `high`'s.
    static constexpr ColorToken contrastComposite(const ColorToken& normal, const ColorToken& high)
    {
        ColorToken token(normal);
        token.m_highContrast = Pair{high.m_dark, high.m_light};
        return token;
    }

    constexpr ColorValue dark() const { return m_dark; }
    constexpr ColorValue light() const { return m_light; }
    constexpr bool followsContrast() const { return m_highContrast.has_value(); }

    // The colour for the given appearance settings.
    QColor resolved(const platform::Appearance::Settings& settings) const;
    // The colour for the appearance in use (`platform::Appearance::current()`); main thread.
    QColor color() const;

    friend constexpr bool operator==(const ColorToken&, const ColorToken&) = default;

private:
    struct Pair
    {
        ColorValue dark;
        ColorValue light;
        friend constexpr bool operator==(const Pair&, const Pair&) = default;
    };

    ColorValue m_dark;
    ColorValue m_light;
    std::optional<Pair> m_highContrast;
};

} // namespace quorvane
