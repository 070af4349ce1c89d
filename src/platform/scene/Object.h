#pragma once

#include <memory>
#include <type_traits>

namespace platform {

// Base of everything a scene owns (objects and components). It carries a life token so that weak
// references can tell when their target has been destroyed.
class Object {
  public:
    Object() : life_(std::make_shared<char>(0)) {}
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;
    virtual ~Object() = default;

    std::weak_ptr<const void> LifeToken() const { return life_; }
    // Called by the owner when the object stops existing for the game, before its memory goes.
    void EndLife() { life_.reset(); }
    bool Alive() const { return life_ != nullptr; }

  private:
    std::shared_ptr<const void> life_;
};

// A weak reference to a scene object or component: tests as absent once its target is destroyed.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(T* target) : target_(target) {
        if (target_) life_ = target_->LifeToken();
    }
    Ref(T& target) : Ref(&target) {}
    template <class U>
    requires(std::is_convertible_v<U*, T*> && !std::is_same_v<U, T>) Ref(const Ref<U>& other)
        : Ref(other.Get()) {}

    // The target, or nullptr when it was never set or has been destroyed.
    T* Get() const { return life_.expired() ? nullptr : target_; }
    explicit operator bool() const { return !life_.expired(); }
    T* operator->() const { return Get(); }
    T& operator*() const { return *Get(); }
    void Reset() { *this = Ref(); }

    friend bool operator==(const Ref& a, const Ref& b) { return a.Get() == b.Get(); }
    friend bool operator==(const Ref& a, const T* b) { return a.Get() == b; }

  private:
    T* target_ = nullptr;
    std::weak_ptr<const void> life_;
};

}  // namespace platform
