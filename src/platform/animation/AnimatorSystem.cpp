/*
 * Keeps a duplicate-free list of animator references and evaluates them in list order with the
 * frame's delta; entries whose reference has gone empty are pruned before each evaluation pass, on
 * scene unload and during removal.
 */
#include "platform/animation/AnimatorSystem.h"

#include <algorithm>

#include "platform/animation/Animator.h"

namespace platform {

void AnimatorSystem::AfterUpdate(float deltaTime) {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
    for (const Ref<Animator>& animator : animators_)
        if (Animator* a = animator.Get()) a->Evaluate(deltaTime);
}

void AnimatorSystem::OnSceneUnloading() {
    std::erase_if(animators_, [](const Ref<Animator>& a) { return !a; });
}

void AnimatorSystem::Add(Animator& animator) {
    if (std::find(animators_.begin(), animators_.end(), &animator) == animators_.end())
        animators_.push_back(&animator);
}

void AnimatorSystem::Remove(Animator& animator) {
    // Removing an animator that is not listed only prunes empty entries.
    std::erase_if(animators_, [&](const Ref<Animator>& a) { return a.Get() == &animator || !a; });
}

}  // namespace platform
