#pragma once

#include <QMutex>
#include <cstddef>

namespace quorvane {

// The pages of the last smaller picture this process let go, kept mapped for the next one (as the heap
// keeps what it is given back): a page this process has touched before costs no fault, where a fresh
// one costs one, and the pictures of a folder of photographs each take about the same pages.
class SparePages
{
public:
    struct Pages
    {
        void* address = nullptr;
        std::size_t size = 0;
    };

    // A private mapping of at least `bytes`: the spare one when it is large enough. Null on failure.
    Pages take(std::size_t bytes);
    // Kept when no other is, else unmapped.
    void giveBack(Pages pages);

    // Never destroyed: a picture may be let go during the program's exit.
    static SparePages& instance();

private:
    SparePages() = default;

    QMutex m_mutex;
    Pages m_spare;
};

} // namespace quorvane
