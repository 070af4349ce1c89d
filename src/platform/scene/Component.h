#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/scene/ComponentRegistry.h"
#include "platform/scene/Object.h"
#include "platform/scene/Reflection.h"
#include "platform/scene/Sequence.h"

namespace platform {

class GameObject;
class Transform;
class Collider;
struct Collision;

// A behaviour attached to a scene object. The frame loop calls, in this order: Awake once when the
// object first becomes live (every Awake of a scene before any Start), OnEnable whenever it becomes
// enabled and active, Start once before its first Update, then FixedUpdate at the physics rate and
// Update once per frame while enabled, OnDisable when it stops being enabled and active, OnDestroy last.
class Component : public Object {
  public:
    ~Component() override;

    GameObject& gameObject() { return *owner_; }
    const GameObject& gameObject() const { return *owner_; }
    Transform& transform();
    const Transform& transform() const;

    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    bool IsActiveAndEnabled() const;
    // The registered type name, e.g. "GameManager".
    std::string_view TypeName() const;
    // The name the scene gave it ("voz" in [Monstruo:AudioSource voz]), empty when it has none: it tells
    // apart two components of one type on an object. Clones keep it.
    const std::string& Name() const { return name_; }
    void SetName(std::string name) { name_ = std::move(name); }

    // Lists the scene fields, run-time state and operations of the component.
    virtual void Reflect(Reflector&) {}

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    // Physics notifications, at the physics rate; sent to the components of both objects involved.
    virtual void OnTriggerEnter(Collider&) {}
    virtual void OnTriggerStay(Collider&) {}
    virtual void OnTriggerExit(Collider&) {}
    virtual void OnCollisionEnter(const Collision&) {}

    // Timed sequences owned by this component. Starting one runs its first step at once.
    SequenceHandle StartSequence(Sequence sequence);
    void StopSequence(SequenceHandle handle);
    void StopAllSequences();

    // Calls the reflected operation `operation` after `delaySeconds` of game time.
    void Invoke(std::string_view operation, float delaySeconds);
    void CancelInvoke();
    void CancelInvoke(std::string_view operation);
    bool IsInvoking(std::string_view operation) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;

  private:
    friend class GameObject;
    friend class World;
    GameObject* owner_ = nullptr;
    std::string name_;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool enableNotified_ = false;  // OnEnable has run without a matching OnDisable
    bool destroyed_ = false;
};

// A component's name is a word: letters, digits and '_'.
bool IsValidComponentName(std::string_view name);

}  // namespace platform
