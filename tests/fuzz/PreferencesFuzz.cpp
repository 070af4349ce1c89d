// A preferences file, loaded as the game loads it at start-up. Nothing there may throw or crash, and
// a store that loads must save and load back the same.

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "FuzzSupport.h"
#include "platform/core/Preferences.h"

using namespace platform;
namespace fs = std::filesystem;

namespace {

const fs::path& Folder() {
    return fuzzsupport::ScratchFolder("prefs");
}

// Entries are compared by position, so a changed order counts as a difference. Floats are compared
// by their bits: a NaN matches an identical NaN, while 0.0 and -0.0 differ, the reverse of ==.
bool Same(const std::vector<Preferences::Entry>& a, const std::vector<Preferences::Entry>& b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i)
        if (a[i].key != b[i].key || a[i].isFloat != b[i].isFloat || a[i].intValue != b[i].intValue ||
            std::bit_cast<std::uint32_t>(a[i].floatValue) != std::bit_cast<std::uint32_t>(b[i].floatValue))
            return false;
    return true;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzzsupport::QuietLog();
    // Creates the scratch folder now, so a failure to make it aborts before any input runs.
    Folder();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(Folder(), ec))
        fs::remove_all(entry.path(), ec);
    const fs::path file = Folder() / "prefs.json";
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before Preferences opens it.
    std::ofstream(file, std::ios::binary)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));

    Preferences loaded(file);
    // Copied before the lookups and the save, so the reloaded store is compared with what was
    // first read.
    const std::vector<Preferences::Entry> entries = loaded.Entries();
    for (const Preferences::Entry& e : entries) {
        (void)loaded.GetInt(e.key);
        (void)loaded.GetFloat(e.key);
    }
    if (!loaded.Save()) std::abort();
    if (!Same(Preferences(file).Entries(), entries)) std::abort();
    return 0;
}
