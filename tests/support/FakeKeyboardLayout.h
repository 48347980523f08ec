#pragma once

#include "platform/KeyboardLayout.h"

#include <QHash>

namespace quorvane::test {

// A layout given key by key: what each stored key position types.
class FakeKeyboardLayout final : public platform::KeyboardLayout
{
public:
    QHash<int, QString> typedCharacters() const override { return characters; }

    QHash<int, QString> characters;
};

} // namespace quorvane::test
