/*
 * Turns the launcher's arguments into request payloads: a header, a verb, then, for opening, one
 * absolute path per file. Each path argument is checked as UTF-8, joined to the current folder
 * when relative, then checked for clean form and length. The first one that fails drops the whole
 * request, so a partial list is never returned.
 */
#include "app/main/LauncherRequest.h"

#include <algorithm>
#include <cstdint>

namespace quorvane::launcher {

namespace {

// The limits of a request (those of the selection link its paths become).
constexpr std::size_t maxPaths = 5000;
constexpr std::size_t maxPathBytes = 1023;

// Strict UTF-8: no overlong form, no surrogate, nothing above U+10FFFF.
bool isUtf8(std::string_view text)
{
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = std::uint8_t(text[i]);
        std::size_t length;
        // Bounds of the second byte, narrowed after four leads: below A0 after E0 or below 90
        // after F0 is overlong, above 9F after ED is a surrogate, above 8F after F4 passes
        // U+10FFFF.
        std::uint8_t low = 0x80, high = 0xBF;
        if (lead < 0x80) {
            ++i;
            continue;
        } else if (lead >= 0xC2 && lead <= 0xDF) {
            length = 2;
        } else if (lead >= 0xE0 && lead <= 0xEF) {
            length = 3;
            if (lead == 0xE0)
                low = 0xA0;
            else if (lead == 0xED)
                high = 0x9F;
        } else if (lead >= 0xF0 && lead <= 0xF4) {
            length = 4;
            if (lead == 0xF0)
                low = 0x90;
            else if (lead == 0xF4)
                high = 0x8F;
        } else {
            return false;
        }
        // A sequence cut off by the end is refused before its missing bytes are read.
        if (i + length > text.size())
            return false;
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = std::uint8_t(text[i + k]);
            if (next < (k == 1 ? low : 0x80) || next > (k == 1 ? high : 0xBF))
                return false;
        }
        i += length;
    }
    return true;
}

// An absolute path that cleaning leaves as it is: every part named, none "." or "..".
bool isClean(std::string_view path)
{
    if (path.size() < 2 || path.front() != '/' || path.back() == '/')
        return false;
    for (std::size_t start = 1; start <= path.size();) {
        // Without a further slash find gives npos, which min turns into the size; start then
        // passes the end and the loop stops.
        const std::size_t end = std::min(path.find('/', start), path.size());
        const std::string_view part = path.substr(start, end - start);
        if (part.empty() || part == "." || part == "..")
            return false;
        start = end + 1;
    }
    return true;
}

} // namespace

std::optional<std::vector<std::string>> request(const std::vector<std::string_view>& arguments,
                                                std::string_view currentFolder)
{
    std::vector<std::string> payloads{"quorvane 1"};
    if (arguments.empty()) {
        payloads.emplace_back("activer");
        return payloads;
    }
    if (arguments.size() == 1 && (arguments[0] == "--rosace" || arguments[0] == "--chercher")) {
        payloads.emplace_back(arguments[0] == "--rosace" ? "rosace" : "chercher");
        return payloads;
    }
    payloads.emplace_back("ouvrir");
    bool onlyPaths = false;
    for (std::string_view argument : arguments) {
        if (!onlyPaths && argument == "--") {
            // Only the first "--" is a separator; a later one is a file name.
            onlyPaths = true;
            continue;
        }
        // The first two payloads are the header and the verb, so size minus 2 counts the paths
        // already taken: the 5001st is refused.
        if (argument.empty() || (!onlyPaths && argument.front() == '-') ||
            argument.starts_with("\xEF\xBB\xBF") || !isUtf8(argument) || payloads.size() - 2 == maxPaths)
            return std::nullopt;
        std::string path(argument);
        if (argument.front() != '/') {
            if (!currentFolder.starts_with('/') || !isUtf8(currentFolder))
                return std::nullopt;
            // The root already ends in a slash; a second would leave an empty part that isClean
            // refuses.
            path = std::string(currentFolder) + (currentFolder == "/" ? "" : "/") + path;
        }
        if (!isClean(path) || path.size() > maxPathBytes)
            return std::nullopt;
        payloads.push_back(std::move(path));
    }
    // `quorvane --`, a context action run on nothing: a plain start.
    if (payloads.size() == 2)
        payloads.back() = "activer";
    return payloads;
}

} // namespace quorvane::launcher
