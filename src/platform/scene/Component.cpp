/*
 * The parts of a component that need its owner or the world. Changes of state, sequences and
 * delayed calls are passed to the world of the owning object, which does the work; the component
 * itself keeps only flags such as enabled and destroyed.
 */
#include "platform/scene/Component.h"

#include <cctype>
#include <typeindex>
#include <utility>

#include "platform/core/Log.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace platform {

Component::~Component() = default;

Transform& Component::transform() {
    return owner_->transform();
}

const Transform& Component::transform() const {
    return std::as_const(*owner_).transform();
}

// The world hears only of real changes. Before the component has an owner, or once it is
// destroyed, only the flag changes.
void Component::SetEnabled(bool enabled) {
    if (enabled_ == enabled) return;
    enabled_ = enabled;
    if (owner_ && !destroyed_) owner_->world().OnComponentEnabled(*this, enabled);
}

bool Component::IsActiveAndEnabled() const {
    return enabled_ && !destroyed_ && owner_ && owner_->ActiveInHierarchy();
}

std::string_view Component::TypeName() const {
    // typeid gives the most derived type, so this works from the base; a type that was never
    // registered reads as "Component".
    if (const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(*this))))
        return type->name;
    return "Component";
}

bool IsValidComponentName(std::string_view name) {
    if (name.empty()) return false;
    for (char c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '_')) return false;
    return true;
}

// Refused with a warning and an empty handle while the object is inactive. The component's own
// enabled flag is not asked, so a disabled one on an active object can start a sequence.
SequenceHandle Component::StartSequence(Sequence sequence) {
    if (!owner_ || destroyed_ || !owner_->ActiveInHierarchy()) {
        Log::Warning(std::string("a sequence cannot start on '") + owner_->Path() + "' (" +
                     std::string(TypeName()) + "): the object is inactive");
        return {};
    }
    return owner_->world().Sequences().Start(this, std::move(sequence));
}

void Component::StopSequence(SequenceHandle handle) {
    if (owner_ && handle) owner_->world().Sequences().Stop(handle);
}

void Component::StopAllSequences() {
    if (owner_) owner_->world().Sequences().StopAll(this);
}

// The delayed calls below go straight to the world, so the component must already have an owner.
void Component::Invoke(std::string_view operation, float delaySeconds) {
    owner_->world().Invoke(*this, operation, delaySeconds);
}
void Component::CancelInvoke() {
    owner_->world().CancelInvoke(*this);
}
void Component::CancelInvoke(std::string_view operation) {
    owner_->world().CancelInvoke(*this, operation);
}
bool Component::IsInvoking(std::string_view operation) const {
    return owner_->world().IsInvoking(*this, operation);
}

}  // namespace platform
