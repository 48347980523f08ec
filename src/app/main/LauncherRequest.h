#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quorvane::launcher {

// The request that `quorvane`'s arguments make, read without Qt, for the program that hands it to
// the running instance before any of the application's libraries is loaded: the payloads of its
// frames, the same as the application's command line would send. None when reading them needs the
// application: an option it does not know, "--help", "--", a lone dash, a name that is not UTF-8 or
// that its cleaning would change (an empty, "." or ".." part, a doubled or trailing slash), a name
// beginning with a byte-order mark, more paths or longer ones than a request carries. The
// application then reads them itself, as it always did.
std::optional<std::vector<std::string>> request(const std::vector<std::string_view>& arguments,
                                                std::string_view currentFolder);

} // namespace quorvane::launcher
