#pragma once

#include <QByteArray>

namespace quorvane::bench {

// A lossless WebP of side × side pixels (a multiple of 4, at most 1024), all black, whose meta prefix
// codes give each block of 4 × 4 pixels a group of its own: (side / 4)² groups of five codes, which
// libwebp builds tables for (about 0.9 GB for 1024²) from 10 bytes of the file each. The same bytes
// as the tests' picture of that name (tests/support/images), made here so that the benchmarks build
// without the tests.
QByteArray huffmanGroupsWebp(int side);

} // namespace quorvane::bench
