#pragma once

// What the scene files say beyond the live objects: which file wrote each object, and the storey
// plans (a plan leaves only its boxes behind once loaded).

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "platform/scene/SceneLoader.h"

namespace nivel {

struct StoreyPlanInfo {
    std::string path;    // the object the plan builds under
    std::string parent;  // plans under one parent are the storeys of one building
    int storey = 0;
    std::string file;
};

class SceneSources {
  public:
    // Reads the scene and everything it includes. Throws SceneDataError as the loader does.
    SceneSources(const std::filesystem::path& directory, const std::string& scene);

    // The file an object (or the template it was cloned from) is written in; empty when unknown.
    std::string FileOf(const std::string& objectPath) const;
    const std::vector<StoreyPlanInfo>& Plans() const { return plans_; }
    // The scene's sections, every include, preset and template brought in.
    const platform::SceneDocument& Document() const { return document_; }

  private:
    void ReadPlans(const std::filesystem::path& directory, const std::string& scene);

    platform::SceneDocument document_;
    std::map<std::string, std::string> files_;
    std::vector<StoreyPlanInfo> plans_;
    std::vector<std::string> read_;
};

}  // namespace nivel
