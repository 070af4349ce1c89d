#pragma once

// What the checker found wrong: one line each, naming the scene file, the object and the reason.

#include <cstdio>
#include <string>
#include <vector>

namespace nivel {

struct Finding {
    std::string file;    // the scene file the object is written in, when known
    std::string object;  // its path
    std::string reason;

    std::string Line() const {
        std::string line = file.empty() ? std::string() : file + ": ";
        if (!object.empty()) line += object + ": ";
        return line + reason;
    }
};

class Findings {
  public:
    void Add(Finding finding) {
        std::printf("%s\n", finding.Line().c_str());
        std::fflush(stdout);
        all_.push_back(std::move(finding));
    }
    std::size_t Count() const { return all_.size(); }

  private:
    std::vector<Finding> all_;
};

}  // namespace nivel
