#pragma once

#include <QMutex>
#include <QObject>

namespace quorvane::platform {

// The colour scheme the desktop asks for. The high-contrast schemes stand for a desktop theme made
// for high contrast (GNOME's HighContrast and HighContrastInverse themes).
enum class ColorScheme
{
    light,
    dark,
    highContrastLight,
    highContrastDark
};

// Whether a scheme takes the dark values of a colour.
constexpr bool isDarkScheme(ColorScheme scheme)
{
    return scheme == ColorScheme::dark || scheme == ColorScheme::highContrastDark;
}

// The desktop's appearance settings that the interface follows: light or dark, increased contrast
// and reduced motion. Views read the settings of the appearance in use (`current()`) and repaint
// when it signals `changed`. Reduced transparency is always on: the desktop offers no glass.
class Appearance : public QObject
{
    Q_OBJECT
public:
    struct Settings
    {
        ColorScheme colorScheme = ColorScheme::light;
        bool increasedContrast = false;
        bool reduceMotion = false;
        bool reduceTransparency = true;

        bool isDark() const { return isDarkScheme(colorScheme); }
        friend bool operator==(const Settings&, const Settings&) = default;
    };

    explicit Appearance(QObject* parent = nullptr);

    // May be read from any thread.
    Settings settings() const;

    // The appearance in use: the desktop's (created on first use, on the main thread) unless a test
    // installed another.
    static Appearance& current();
    // Installs an appearance for the whole process (nullptr restores the desktop's). Not
    // thread-safe: tests install before they build views.
    static void install(Appearance* appearance);

signals:
    // The settings changed (fires only on a real change).
    void changed();

protected:
    // Stores the settings and signals when they differ from the previous ones.
    void setSettings(const Settings& settings);

private:
    mutable QMutex m_mutex;
    Settings m_settings;
};

} // namespace quorvane::platform
