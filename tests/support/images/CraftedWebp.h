#pragma once

// Apart from the other test images so that the benchmarks, which build without the tests, compile it
// in as well.

#include <QByteArray>

namespace quorvane::test {

// A lossless WebP of side × side pixels (a multiple of 4, at most 1024), all black, whose meta
// prefix codes give each block of 4 × 4 pixels a group of its own, (side / 4)² groups of five codes:
// libwebp builds tables of 13 KB for each group, about 0.9 GB for 1024², from 10 bytes of the file.
QByteArray huffmanGroupsWebp(int side);

} // namespace quorvane::test
