#pragma once

namespace quorvane {

// A layer over SQLite's default file system for the journal: each frame of the write-ahead log
// (a 24-byte header, then its page right after it) reaches the kernel in one write instead of
// two. The header is kept back only until the page that follows it is written, and written alone
// before anything else is done with the log; SQLite publishes a frame to readers only after both
// writes returned, so nothing can read a header without its page. Every other file is the
// default system's own.
namespace logFrameWrites {

// The name to open a database with; registered at the first call (thread-safe). Empty where the
// layer could not be registered: the default system then serves.
const char* vfsName();

} // namespace logFrameWrites

} // namespace quorvane
