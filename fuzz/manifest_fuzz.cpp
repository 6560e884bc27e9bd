// The manifest reader on any bytes: it never trusts more than it can prove. What it reads
// as entries are bare, distinct names, and writing them gives text that reads back as the
// same entries; what it calls damaged points at a line the text has.
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <variant>

#include "runs/Manifest.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const kolvi::ManifestContent content = kolvi::ParseManifest(text);
    if (std::holds_alternative<kolvi::ManifestNotThere>(content)) std::abort();
    if (const auto* damaged = std::get_if<kolvi::ManifestDamaged>(&content)) {
        const auto lines = std::count(text.begin(), text.end(), '\n') + 1;
        if (damaged->line < 0 || damaged->line > lines) std::abort();
        return 0;
    }
    const auto& entries = std::get<kolvi::ManifestEntries>(content);
    if (entries.empty()) std::abort();
    // Throws (and so fails) for a name that is not bare or is listed twice.
    const std::string written = kolvi::ManifestText(entries);
    if (kolvi::ParseManifest(written) != content) std::abort();
    return 0;
}
