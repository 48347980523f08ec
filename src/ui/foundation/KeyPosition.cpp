#include "ui/foundation/KeyPosition.h"

#include <QGuiApplication>
#include <QKeyEvent>

namespace quorvane::KeyPosition {

namespace {

// The keys of each row of a US keyboard and the XKB keycode of the row's first key.
struct KeyRow
{
    quint32 firstKeycode;
    const char* keys;
};

constexpr KeyRow kKeyRows[] = {
    {10, "1234567890"},
    {24, "QWERTYUIOP"},
    {38, "ASDFGHJKL"},
    {52, "ZXCVBNM"},
};

} // namespace

bool eventsCarryKeycodes()
{
    const QString platform = QGuiApplication::platformName();
    return platform == QLatin1String("xcb") || platform.startsWith(QLatin1String("wayland"));
}

std::optional<int> usKeyAt(quint32 keycode)
{
    for (const KeyRow& row : kKeyRows) {
        const quint32 length = quint32(qstrlen(row.keys));
        if (keycode >= row.firstKeycode && keycode < row.firstKeycode + length)
            // Qt's codes of Latin letters and digits are their ASCII codes.
            return int(row.keys[keycode - row.firstKeycode]);
    }
    return std::nullopt;
}

std::optional<int> usKeyOf(const QKeyEvent& event)
{
    if (!eventsCarryKeycodes())
        return std::nullopt;
    return usKeyAt(event.nativeScanCode());
}

bool isLatinLetter(int key)
{
    return key >= Qt::Key_A && key <= Qt::Key_Z;
}

} // namespace quorvane::KeyPosition
