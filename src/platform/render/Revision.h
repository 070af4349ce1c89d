#pragma once

#include <cstdint>

namespace platform {

// Who a mesh or a texture is and how often its contents changed, so a backend can keep uploads of it
// and tell when they go stale. The id is the instance's own for the life of the process and never
// given to another, so a new object at a freed one's address is never taken for it; a copy is another
// instance with another id. The version moves on whenever the contents do: a copy or move assigned
// over an object, a move out of one, and every edit.
class Revision {
  public:
    Revision();
    Revision(const Revision&);
    Revision(Revision&& from) noexcept;
    Revision& operator=(const Revision&) noexcept;
    Revision& operator=(Revision&& from) noexcept;
    ~Revision();

    std::uint64_t Id() const { return id_; }
    std::uint64_t Version() const { return version_; }
    void Bump() { ++version_; }

    // Whether the instance that had `id` still exists.
    static bool Alive(std::uint64_t id);
    // How many instances have gone so far: a cache need look for uploads of dead ids only when this moved.
    static std::uint64_t Retired();

  private:
    std::uint64_t id_;
    std::uint64_t version_ = 0;
};

}  // namespace platform
