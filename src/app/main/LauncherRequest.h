#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::launcher {

// The request that `quorvane`'s arguments make, read without Qt, for the program that hands it to
// the running instance before any of the application's libraries is loaded: the payloads of its
// frames, the same as the application's command line would send. Paths come alone or after "--",
// the file managers' way, after which every argument is a path. None when reading them needs the
// application: an option before "--" (even one it knows beside paths, or "--help"), a lone dash
// before it, a name that is not UTF-8 or that its cleaning would change (an empty, "." or ".."
// part, a doubled or trailing slash), a name beginning with a byte-order mark, a relative name
// without a current folder (empty) or in one whose name is not UTF-8, more paths or longer ones
// than a request carries. The application then reads them itself, as it always did.
std::optional<std::vector<std::string>> request(const std::vector<std::string_view>& arguments,
                                                std::string_view currentFolder);

} // namespace quorvane::launcher
