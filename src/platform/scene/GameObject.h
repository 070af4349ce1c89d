/*
 * Defines a node of the scene tree, which owns its components and offers typed lookups over them.
 * Lookups use dynamic_cast, so asking for a base class also finds derived components, and they
 * pass over components that are flagged destroyed but still in the list. The child and parent
 * searches follow the Transform links and reuse the per-object lookup on each node they reach.
 * World is a friend because the constructor is private and several fields have no public setter.
 */
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/Component.h"
#include "platform/scene/Object.h"
#include "platform/scene/Transform.h"

namespace platform {

class World;

// Where an object belongs: the loaded scene, the objects kept across scene loads, or the templates
// (never live, only cloned).
enum class ObjectGroup { Scene, Persistent, Template };

class GameObject final : public Object {
  public:
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }
    const std::string& Tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int Layer() const { return layer_; }
    void SetLayer(int layer) { layer_ = layer; }

    bool ActiveSelf() const { return activeSelf_; }
    // SetActive does not write this flag; it changes only activeSelf_ and notifies the World.
    bool ActiveInHierarchy() const { return activeInHierarchy_; }
    void SetActive(bool active);

    Transform& transform() { return *transform_; }
    const Transform& transform() const { return *transform_; }
    World& world() const { return *world_; }
    ObjectGroup Group() const { return group_; }
    bool IsTemplate() const { return group_ == ObjectGroup::Template; }
    bool MarkedForDestroy() const { return markedForDestroy_; }
    // The path from the scene root, e.g. "Casa/Cocina/Microondas"; templates start with "@".
    std::string Path() const;

    const std::vector<std::unique_ptr<Component>>& Components() const { return components_; }

    template <class T>
    T& AddComponent() {
        // The cast is sound because the overload returns the same component it was given, created
        // here as a T.
        return static_cast<T&>(AddComponent(std::make_unique<T>()));
    }
    Component& AddComponent(std::unique_ptr<Component> component);

    template <class T>
    T* GetComponent() const {
        // With several matches, the one earliest in the list wins.
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* typed = dynamic_cast<T*>(c.get())) return typed;
        return nullptr;
    }
    template <class T>
    void GetComponents(std::vector<T*>& out) const {
        // Appends without clearing `out`; CollectInChildren relies on this to gather a whole
        // subtree into one vector.
        for (const auto& c : components_)
            if (!c->destroyed_)
                if (auto* typed = dynamic_cast<T*>(c.get())) out.push_back(typed);
    }
    // This object first, then its descendants depth-first; inactive ones only when asked.
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        // An inactive object ends the search for its whole branch, not just for itself.
        if (!includeInactive && !activeInHierarchy_) return nullptr;
        if (T* found = GetComponent<T>()) return found;
        for (Transform* child : transform_->Children())
            if (T* found = child->gameObject().GetComponentInChildren<T>(includeInactive)) return found;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent() const {
        // Starts at this object and ignores the active flags, so components on inactive ancestors
        // are found too.
        for (const Transform* t = transform_; t; t = t->Parent())
            if (T* found = t->gameObject().GetComponent<T>()) return found;
        return nullptr;
    }

  private:
    friend class World;
    GameObject() = default;
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy_) return;
        GetComponents(out);
        for (Transform* child : transform_->Children())
            child->gameObject().CollectInChildren(out, includeInactive);
    }

    std::string name_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    // Starts false although activeSelf_ starts true: until it is set, child searches without
    // includeInactive return nothing from this object.
    bool activeInHierarchy_ = false;
    bool markedForDestroy_ = false;
    bool markedLive_ = false;  // a root that has gone live (children follow their parent)
    bool torndown_ = false;
    ObjectGroup group_ = ObjectGroup::Scene;
    // This pointer and transform_ are null after construction, and the accessors dereference them
    // unchecked, so both must be set before the object is used.
    World* world_ = nullptr;
    Transform* transform_ = nullptr;
    std::vector<std::unique_ptr<Component>> components_;
};

// Defined here because the body needs GameObject to be complete; code that calls it must include
// this header.
template <class T>
T* Component::GetComponent() const {
    return owner_->GetComponent<T>();
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return owner_->GetComponentInChildren<T>(includeInactive);
}

}  // namespace platform
