/*
 * An activation change or a new component is recorded on the object first and then reported to its
 * World, so the World's handlers see the updated state.
 */
#include "platform/scene/GameObject.h"

#include "platform/scene/World.h"

namespace platform {

void GameObject::SetActive(bool active) {
    if (activeSelf_ == active) return;
    activeSelf_ = active;
    world_->OnSetActive(*this, active);
}

std::string GameObject::Path() const {
    std::string path = name_;
    for (const Transform* t = transform_->Parent(); t; t = t->Parent())
        path = t->gameObject().Name() + "/" + path;
    return IsTemplate() ? "@" + path : path;
}

Component& GameObject::AddComponent(std::unique_ptr<Component> component) {
    // Taken before the move below, which leaves `component` empty.
    Component& added = *component;
    added.owner_ = this;
    components_.push_back(std::move(component));
    world_->OnComponentAdded(*this, added);
    return added;
}

}  // namespace platform
