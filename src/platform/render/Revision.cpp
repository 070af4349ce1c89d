/*
 * Hands out instance ids from one locked registry and tells which of them still live. Each
 * constructor, copy and move included, draws a fresh id, while assignment keeps the target's id
 * and only moves versions on.
 */
#include "platform/render/Revision.h"

#include <atomic>
#include <mutex>
#include <unordered_set>

namespace platform {

namespace {

struct Registry {
    std::mutex mutex;
    std::unordered_set<std::uint64_t> alive;
    std::uint64_t next = 1;
    std::atomic<std::uint64_t> retired{0};
};

// Never destroyed: meshes and textures held in other statics may go after it at exit.
Registry& Ids() {
    static Registry* registry = new Registry;
    return *registry;
}

std::uint64_t Issue() {
    Registry& r = Ids();
    std::lock_guard lock(r.mutex);
    // Counting starts at 1, so 0 is never an instance's id.
    const std::uint64_t id = r.next++;
    r.alive.insert(id);
    return id;
}

}  // namespace

Revision::Revision() : id_(Issue()) {}

Revision::Revision(const Revision&) : id_(Issue()) {}

Revision::Revision(Revision&& from) noexcept : id_(Issue()) {
    from.Bump();  // its contents were taken
}

Revision& Revision::operator=(const Revision&) noexcept {
    Bump();
    return *this;
}

Revision& Revision::operator=(Revision&& from) noexcept {
    Bump();
    // A move onto itself bumps once, not twice.
    if (&from != this) from.Bump();
    return *this;
}

Revision::~Revision() {
    Registry& r = Ids();
    {
        std::lock_guard lock(r.mutex);
        r.alive.erase(id_);
    }
    // Raised after the erase, with release order to pair with the acquire in Retired: whoever sees
    // the new count finds the id already gone.
    r.retired.fetch_add(1, std::memory_order_release);
}

bool Revision::Alive(std::uint64_t id) {
    Registry& r = Ids();
    std::lock_guard lock(r.mutex);
    return r.alive.contains(id);
}

std::uint64_t Revision::Retired() {
    return Ids().retired.load(std::memory_order_acquire);
}

}  // namespace platform
