#include "platform/x11/X11KeyboardLayout.h"

#include "platform/KeyCodes.h"

#include <memory>
#include <xkbcommon/xkbcommon-x11.h>

namespace quorvane::platform {

namespace {

template <typename T, void (*release)(T*)>
struct Releaser
{
    void operator()(T* object) const { release(object); }
};
using Context = std::unique_ptr<xkb_context, Releaser<xkb_context, xkb_context_unref>>;
using Keymap = std::unique_ptr<xkb_keymap, Releaser<xkb_keymap, xkb_keymap_unref>>;
using State = std::unique_ptr<xkb_state, Releaser<xkb_state, xkb_state_unref>>;

} // namespace

X11KeyboardLayout::X11KeyboardLayout()
    : m_x11(X11Connection::ofApplication())
{
}

QHash<int, QString> X11KeyboardLayout::typedCharacters() const
{
    QHash<int, QString> characters;
    if (!m_x11.isValid())
        return characters;
    if (!xkb_x11_setup_xkb_extension(m_x11.connection, XKB_X11_MIN_MAJOR_XKB_VERSION,
                                     XKB_X11_MIN_MINOR_XKB_VERSION, XKB_X11_SETUP_XKB_EXTENSION_NO_FLAGS,
                                     nullptr, nullptr, nullptr, nullptr))
        return characters;
    const Context context(xkb_context_new(XKB_CONTEXT_NO_FLAGS));
    const int32_t device = xkb_x11_get_core_keyboard_device_id(m_x11.connection);
    if (!context || device < 0)
        return characters;
    const Keymap keymap(
        xkb_x11_keymap_new_from_device(context.get(), m_x11.connection, device, XKB_KEYMAP_COMPILE_NO_FLAGS));
    if (!keymap)
        return characters;
    const State state(xkb_x11_state_new_from_device(keymap.get(), m_x11.connection, device));
    if (!state)
        return characters;
    for (int position = 0; position <= 127; ++position) {
        const std::optional<quint32> keycode = KeyCodes::x11KeyCode(position);
        if (!keycode)
            continue;
        // The first level of the group in use for this key: what it types without modifiers.
        const xkb_layout_index_t group = xkb_state_key_get_layout(state.get(), *keycode);
        if (group == XKB_LAYOUT_INVALID)
            continue;
        const xkb_keysym_t* symbols = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap.get(), *keycode, group, 0, &symbols) != 1)
            continue;
        const char32_t character = xkb_keysym_to_utf32(symbols[0]);
        if (character < 0x20 || character == 0x7f)
            continue;
        characters.insert(position, QString::fromUcs4(&character, 1));
    }
    return characters;
}

} // namespace quorvane::platform
