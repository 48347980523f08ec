#pragma once

#include <QString>

namespace quorvane {

// One button of a page's button row in the first-run window: how it looks and what it does.
struct PageButton
{
    enum class Kind
    {
        advance,   // primary capsule with Return: moves to the next page
        later,     // "Plus tard", plain accent text: moves to the next page, nothing else
        primary,   // primary capsule with Return
        secondary, // secondary capsule, no key
    };
    enum class Action
    {
        advance,
        downloadPack,
        replayDemo,
        chooseFolder,
    };

    Kind kind;
    QString title;
    Action action;

    friend bool operator==(const PageButton&, const PageButton&) = default;
};

} // namespace quorvane
