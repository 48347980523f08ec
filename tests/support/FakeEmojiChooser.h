#pragma once

#include "platform/EmojiChooser.h"

namespace quorvane::test {

// An emoji chooser that counts how often it was opened.
class FakeEmojiChooser final : public platform::EmojiChooser
{
public:
    bool available = true;
    int opened = 0;

    bool isAvailable() const override { return available; }
    void open() override { ++opened; }
};

} // namespace quorvane::test
