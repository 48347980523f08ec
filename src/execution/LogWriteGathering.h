#pragma once

struct sqlite3;

namespace quorvane {

// A file-system layer for the journal's database (an SQLite VFS over the default one) that gathers
// the writes SQLite makes to the write-ahead log during a commit, two per page (a frame's header,
// then the page), and hands them to the kernel as one write. The database and every other file go
// through unchanged.
//
// SQLite makes no call into the log once a commit's frames are written, so the gathered writes must
// be handed over by the owner of the connection at the end of every commit (the write-ahead log
// hook is the place): until then they are only in this process's memory. Anything else that reaches
// the log (a read, a flush to the disk, a truncation, its size, closing it) hands them over first.
namespace logWriteGathering {

// The name to open the database with; the layer is registered at the first call.
const char* vfsName();

// Hands the writes gathered for the connection's log to the kernel. SQLITE_OK, or the error of the
// write that failed: the log is then refused for the rest of the connection's life (every read and
// write of it fails), since SQLite already counts the commit's frames as written, and reopening the
// journal recovers it to its last commit that reached the file.
int handOver(sqlite3* db, const char* schema);

} // namespace logWriteGathering

} // namespace quorvane
