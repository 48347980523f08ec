#pragma once

namespace quorvane::platform {

// The desktop's own emoji chooser, opened beside the application for the user to pick an emoji
// and bring it into the focused text field. Main thread.
class EmojiChooser
{
public:
    virtual ~EmojiChooser() = default;

    // Whether this desktop has a chooser to open; without one the emoji field stands alone.
    virtual bool isAvailable() const = 0;
    // Opens the chooser; does nothing when there is none.
    virtual void open() = 0;
};

// Where the desktop offers no emoji chooser.
class UnavailableEmojiChooser final : public EmojiChooser
{
public:
    bool isAvailable() const override { return false; }
    void open() override {}
};

} // namespace quorvane::platform
