/*
 * Links a scene's objects and storey plans back to the files that wrote them. The constructor
 * parses the whole document to map object paths to file names, then ReadPlans goes through the raw
 * files again, following includes, to collect the plans. After that the data is only read.
 */
#include "SceneSources.h"

#include <algorithm>

#include "platform/core/Files.h"

using namespace platform;

namespace nivel {

SceneSources::SceneSources(const std::filesystem::path& directory, const std::string& scene)
    : document_(SceneDocument::ParseFile(directory / (scene + ".scene"))) {
    // emplace keeps the first file met for a path; later sections for the same object do not
    // change it.
    for (const SceneSection& section : document_.sections)
        if (section.kind == SceneSectionKind::Object)
            files_.emplace(section.path,
                           std::filesystem::path(document_.FileOf(section)).filename().string());
    ReadPlans(directory, scene);
}

std::string SceneSources::FileOf(const std::string& objectPath) const {
    // A path under an object written nowhere itself (a plan's box, a clone's part) belongs to the
    // nearest written ancestor.
    for (std::string path = objectPath; !path.empty();) {
        // For "A/B/C" this tries "A/B/C", then "A/B", then "A".
        if (auto it = files_.find(path); it != files_.end()) return it->second;
        const std::size_t slash = path.rfind('/');
        if (slash == std::string::npos) break;
        path.resize(slash);
    }
    return {};
}

// Plans are expanded while the document is read, so they are found in the sections as written.
void SceneSources::ReadPlans(const std::filesystem::path& directory, const std::string& scene) {
    // A scene already read is skipped, so includes that repeat or form a loop neither double the
    // plans nor recurse for ever.
    if (std::find(read_.begin(), read_.end(), scene) != read_.end()) return;
    read_.push_back(scene);
    const std::filesystem::path file = directory / (scene + ".scene");
    std::string text;
    if (!ReadWholeFile(file, text)) return;
    const SceneDocument sections = SceneDocument::ReadSections(text, file.filename().string());
    for (const SceneSection& section : sections.sections) {
        if (section.kind == SceneSectionKind::Include) {
            ReadPlans(directory, section.path);
        } else if (section.kind == SceneSectionKind::Plan) {
            StoreyPlanInfo plan;
            plan.path = section.path;
            const std::size_t slash = section.path.rfind('/');
            // "House/Upper" gives "House"; a path without a slash has no parent.
            plan.parent = slash == std::string::npos ? std::string() : section.path.substr(0, slash);
            plan.file = file.filename().string();
            for (const SceneEntry& entry : section.entries)
                if (entry.key == "storey") plan.storey = std::stoi(entry.value);
            plans_.push_back(plan);
        }
    }
}

}  // namespace nivel
