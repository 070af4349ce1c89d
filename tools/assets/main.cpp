// desvelo_assets OUTDIR: makes every texture, mesh and sound of the game under OUTDIR. The build runs
// it; the same program always makes the same bytes, and files that would not change are left alone.

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "Catalog.h"
#include "Output.h"

namespace fs = std::filesystem;

namespace {

// Renders every asset; the work is shared out over a few threads, results land in catalogue order.
std::vector<std::vector<std::uint8_t>> MakeAll(const assets::Catalog& catalog, std::string& error) {
    std::vector<std::vector<std::uint8_t>> results(catalog.size());
    std::vector<std::string> errors(catalog.size());
    std::atomic<std::size_t> next{0};
    auto work = [&] {
        for (std::size_t i = next++; i < catalog.size(); i = next++) {
            try {
                results[i] = catalog[i].make();
            } catch (const std::exception& e) {
                errors[i] = catalog[i].path + ": " + e.what();
            }
        }
    };
    const unsigned threads = std::clamp(std::thread::hardware_concurrency(), 1u, 8u);
    std::vector<std::thread> pool;
    for (unsigned t = 1; t < threads; ++t)
        pool.emplace_back(work);
    work();
    for (std::thread& t : pool)
        t.join();
    for (const std::string& e : errors) {
        if (!e.empty()) {
            error = e;
            break;
        }
    }
    return results;
}

// Files in our folders that the catalogue no longer makes (a sound now made in another format, a
// texture renamed) would otherwise be installed with the rest.
int RemoveStale(const fs::path& out, const std::set<fs::path>& folders, const std::set<std::string>& made) {
    int removed = 0;
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(folder, ec)) {
            const bool hidden = entry.path().filename().string().starts_with(".");  // the build's stamp
            const bool stale = !made.count(fs::relative(entry.path(), out).generic_string());
            if (entry.is_regular_file(ec) && stale && !hidden && fs::remove(entry.path(), ec)) ++removed;
        }
    }
    return removed;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: desvelo_assets OUTDIR\n");
        return 2;
    }
    const fs::path out = argv[1];

    assets::Catalog catalog;
    assets::AddTextures(catalog);
    assets::AddIcons(catalog);
    assets::AddPictures(catalog);
    assets::AddMeshes(catalog);
    assets::AddHouseMeshes(catalog);
    assets::AddMonsterMeshes(catalog);
    assets::AddSounds(catalog);

    std::set<std::string> seen;
    std::set<fs::path> folders;
    for (const assets::Asset& a : catalog) {
        if (!seen.insert(a.path).second) {
            std::fprintf(stderr, "desvelo_assets: '%s' is made twice\n", a.path.c_str());
            return 1;
        }
        folders.insert(out / fs::path(a.path).parent_path());
    }
    // Folders first: a place that cannot be written fails at once, before any work.
    for (const fs::path& folder : folders) {
        std::error_code ec;
        fs::create_directories(folder, ec);
        if (ec || !fs::is_directory(folder)) {
            std::fprintf(stderr, "desvelo_assets: cannot create folder '%s': %s\n", folder.string().c_str(),
                         ec ? ec.message().c_str() : "not a folder");
            return 1;
        }
    }

    std::string error;
    const auto results = MakeAll(catalog, error);
    if (!error.empty()) {
        std::fprintf(stderr, "desvelo_assets: %s\n", error.c_str());
        return 1;
    }
    int written = 0;
    try {
        for (std::size_t i = 0; i < catalog.size(); ++i) {
            if (assets::WriteIfChanged(out / catalog[i].path, results[i])) ++written;
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "desvelo_assets: %s\n", e.what());
        return 1;
    }
    const int removed = RemoveStale(out, folders, seen);
    std::printf("desvelo_assets: %zu files in %s, %d rewritten, %d stale removed\n", catalog.size(),
                out.string().c_str(), written, removed);
    return 0;
}
