/*
 * Owns the game objects and takes them from creation or cloning through waking, starting and frame
 * calls to teardown. Objects hang under a parent or in one of three root lists, and
 * RefreshActivity turns changes of parent or active state into Awake, OnEnable and OnDisable
 * calls. Step runs the frame in a fixed order: physics, waking, starts, updates, sequences,
 * delayed calls, destruction, scene changes, drawing. Destroy only queues; teardown unlinks an
 * object and parks it in a graveyard, whose memory goes at the end of the frame, so raw pointers
 * in running loops stay readable until then.
 */
#include "platform/scene/World.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <sstream>

#include "platform/core/Files.h"
#include "platform/core/Log.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/SceneLoader.h"

namespace platform {

namespace {
World* gCurrent = nullptr;
// Caps the physics catch-up after a slow frame; Step drops the whole steps left beyond it.
constexpr int kMaxFixedStepsPerFrame = 8;
}  // namespace

// Worlds nest: the newest becomes current and remembers the one it displaced.
World::World() : previous_(gCurrent) {
    gCurrent = this;
}

World::~World() {
    // Tear everything down while the world is still current, so OnDestroy calls can reach it.
    World* outer = gCurrent;
    gCurrent = this;
    // Teardown takes each root out of its list, which is what moves these loops forward.
    for (auto* roots : {&sceneRoots_, &persistentRoots_, &templateRoots_}) {
        while (!roots->empty())
            Teardown(*roots->back());
    }
    FreeGraveyard();
    // If another world was current when this one died, it stays current; otherwise the one
    // displaced at construction comes back.
    gCurrent = outer == this ? previous_ : outer;
}

World& World::Current() {
    assert(gCurrent && "no World exists");
    return *gCurrent;
}
World* World::CurrentOrNull() {
    return gCurrent;
}

std::vector<GameObject*>& World::RootsOf(ObjectGroup group) {
    switch (group) {
        case ObjectGroup::Persistent:
            return persistentRoots_;
        case ObjectGroup::Template:
            return templateRoots_;
        case ObjectGroup::Scene:
            break;
    }
    return sceneRoots_;
}

// Returns a copy without the templates, so the tag searches never see template objects.
std::vector<GameObject*> World::LiveRoots() const {
    std::vector<GameObject*> roots = sceneRoots_;
    roots.insert(roots.end(), persistentRoots_.begin(), persistentRoots_.end());
    return roots;
}

// ---------------------------------------------------------------- objects

GameObject& World::CreateObject(std::string name, Transform* parent, ObjectGroup group) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject& object = *owned;
    object.name_ = std::move(name);
    object.world_ = this;
    // A parent's group overrides the argument, so a tree does not mix groups.
    object.group_ = parent ? parent->gameObject().group_ : group;
    auto transform = std::make_unique<Transform>();
    transform->owner_ = &object;
    object.transform_ = transform.get();
    // The transform goes in first: waking reaches it before the other components, and teardown,
    // which runs backwards, reaches it last.
    object.components_.push_back(std::move(transform));
    objects_.emplace(&object, std::move(owned));
    if (parent) {
        object.transform_->parent_ = parent;
        parent->children_.push_back(object.transform_);
        // Under an active parent the child becomes active at once, and components added later wake
        // through OnComponentAdded. A root instead waits in pendingLive_ for Awaken, which leaves
        // time to fill it first.
        RefreshActivity(object);
    } else {
        RootsOf(object.group_).push_back(&object);
        if (object.group_ != ObjectGroup::Template) pendingLive_.push_back(Ref<GameObject>(object));
    }
    return object;
}

bool World::IsLiveGroup(const GameObject& object) const {
    return object.group_ != ObjectGroup::Template;
}

void World::Awaken() {
    // Gather first: Awake calls may create more objects, which wait for the next round.
    while (!pendingLive_.empty()) {
        std::vector<Ref<GameObject>> pending;
        pending.swap(pendingLive_);
        for (auto& ref : pending)
            if (GameObject* object = ref.Get(); object && !object->transform_->Parent()) {
                // For a root this flag stands in for an active parent in RefreshActivity. Objects
                // that gained a parent while waiting are skipped above, since their activity
                // follows that parent.
                object->markedLive_ = true;
                RefreshActivity(*object);
            }
    }
}

// Compares the state the object should have with the one it has and acts only on a difference, so
// repeated calls do nothing. An object with activeSelf_ set under an inactive parent stays
// inactive.
void World::RefreshActivity(GameObject& object) {
    const Transform* parent = object.transform_->Parent();
    bool parentActive = parent ? parent->gameObject().activeInHierarchy_ : object.markedLive_;
    bool active = object.activeSelf_ && parentActive && IsLiveGroup(object) && !object.torndown_;
    if (active && !object.activeInHierarchy_)
        BecomeActive(object);
    else if (!active && object.activeInHierarchy_)
        BecomeInactive(object);
}

// Wakes the object's components in order and then its children, so a parent is awake before
// anything below it. Each callback may destroy the object or switch it off, hence the check after
// each one.
void World::BecomeActive(GameObject& object) {
    object.activeInHierarchy_ = true;
    Ref<GameObject> self(object);
    // Index loop: Awake may add components.
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        if (c.destroyed_) continue;
        if (!c.awoken_) {
            // Set before the call, so that switching the object off and on inside Awake does not
            // wake the component twice.
            c.awoken_ = true;
            if (&c != object.transform_) GoLive(c);
            c.Awake();
            if (!self || !object.activeInHierarchy_) return;  // destroyed or switched off by its own Awake
        }
        if (c.enabled_ && !c.enableNotified_ && !c.destroyed_) {
            c.enableNotified_ = true;
            c.OnEnable();
            if (!self || !object.activeInHierarchy_) return;
        }
        // A component may be queued more than once; RunStarts skips it after the first start.
        if (!c.started_ && c.enabled_) startQueue_.push_back(Ref<Component>(c));
    }
    // Copied because callbacks may re-parent or destroy children. One torn down meanwhile still
    // has its memory, and RefreshActivity keeps it inactive through torndown_.
    std::vector<Transform*> children = object.transform_->Children();
    for (Transform* child : children) {
        if (!self || !object.activeInHierarchy_) return;
        RefreshActivity(child->gameObject());
    }
}

// Clears the flag before any callback, so code run from OnDisable already sees the object as
// inactive. Sequences stop even on disabled components, while calls queued by Invoke stay pending.
void World::BecomeInactive(GameObject& object) {
    object.activeInHierarchy_ = false;
    for (std::size_t i = 0; i < object.components_.size(); ++i) {
        Component& c = *object.components_[i];
        sequences_.StopAll(&c);
        if (c.enableNotified_) {
            // Cleared first so that each OnEnable is answered by at most one OnDisable, even if
            // the callback changes the state again.
            c.enableNotified_ = false;
            c.OnDisable();
        }
    }
    std::vector<Transform*> children = object.transform_->Children();
    for (Transform* child : children) {
        GameObject& g = child->gameObject();
        // No RefreshActivity needed: below an inactive parent every child must be inactive,
        // whatever its own setting.
        if (g.activeInHierarchy_) BecomeInactive(g);
    }
}

void World::OnSetActive(GameObject& object, bool) {
    RefreshActivity(object);
}

void World::OnComponentEnabled(Component& c, bool enabled) {
    // On an inactive object nothing is sent now; BecomeActive reads enabled_ and sends OnEnable
    // when the object wakes.
    if (!c.owner_->activeInHierarchy_ || !c.awoken_) return;
    if (enabled && !c.enableNotified_) {
        c.enableNotified_ = true;
        c.OnEnable();
        if (!c.started_) startQueue_.push_back(Ref<Component>(c));
    } else if (!enabled && c.enableNotified_) {
        c.enableNotified_ = false;
        c.OnDisable();
    }
}

// On an inactive object the component waits for BecomeActive. If it is added during an Awake
// inside BecomeActive, it wakes here, and that loop then finds its flags set and does not repeat
// the calls.
void World::OnComponentAdded(GameObject& object, Component& c) {
    if (!object.activeInHierarchy_) return;
    c.awoken_ = true;
    GoLive(c);
    c.Awake();
    if (c.destroyed_ || !object.activeInHierarchy_) return;
    if (c.enabled_) {
        c.enableNotified_ = true;
        c.OnEnable();
        startQueue_.push_back(Ref<Component>(c));
    }
}

void World::OnParentChanged(GameObject& object, Transform* oldParent) {
    Transform* parent = object.transform_->Parent();
    // No old parent means it was a root. This must come before SetGroup, because group_ still
    // names the list that holds it.
    if (!oldParent) std::erase(RootsOf(object.group_), &object);
    if (!parent) {
        RootsOf(object.group_).push_back(&object);
    } else if (parent->gameObject().group_ != object.group_) {
        // A subtree takes the group of its new parent (kept alive, or back in the scene).
        SetGroup(object, parent->gameObject().group_);
    }
    // A child cut loose from an active parent carries on as a live root at once. From an inactive
    // parent it queues for Awaken like a newly created root, unless it is a template.
    if (!parent && !object.markedLive_) {
        if (oldParent && oldParent->gameObject().activeInHierarchy_)
            object.markedLive_ = true;
        else if (object.group_ != ObjectGroup::Template)
            pendingLive_.push_back(Ref<GameObject>(object));
    }
    RefreshActivity(object);
}

// Keeps the whole tree, not just the object: called on a grandchild, it climbs to the root and
// moves that. RunSceneLoad clears only scene and template roots, so this list survives a scene
// change.
void World::DontDestroyOnLoad(GameObject& object) {
    GameObject* root = &object;
    while (root->transform_->Parent())
        root = &root->transform_->Parent()->gameObject();
    if (root->group_ != ObjectGroup::Scene) return;
    std::erase(sceneRoots_, root);
    persistentRoots_.push_back(root);
    SetGroup(*root, ObjectGroup::Persistent);
}

// Relabels the whole subtree but leaves the root lists alone; callers move the root themselves
// where that is needed.
void World::SetGroup(GameObject& root, ObjectGroup group) {
    std::vector<Transform*> stack{root.transform_};
    while (!stack.empty()) {
        Transform* t = stack.back();
        stack.pop_back();
        t->gameObject().group_ = group;
        for (Transform* c : t->Children())
            stack.push_back(c);
    }
}

// Needs the finished map of the whole clone, since a setting may refer to an object cloned later
// than its owner.
void World::CopySettings(const std::unordered_map<const Object*, Object*>& map) {
    // Settings travel with the clone; references into the cloned tree point at the copies.
    auto remap = [&](Object* target) -> Object* {
        // A reference to a child of the original becomes one to the clone's child; a target
        // outside the cloned tree is kept as it is.
        auto it = map.find(target);
        return it == map.end() ? target : it->second;
    };
    for (const auto& [source, made] : map) {
        const auto* from = dynamic_cast<const Component*>(source);
        auto* to = dynamic_cast<Component*>(made);
        // Transforms are left out because CloneTree has already copied their local pose.
        if (!from || !to || dynamic_cast<const Transform*>(from)) continue;
        std::vector<ConstFieldRef> values;
        ForEachField(*from, [&](std::string_view, ConstFieldRef ref, FieldRole role) {
            if (role == FieldRole::Setting) values.push_back(ref);
        });
        // Settings are paired by position: both components have the same type and list their
        // fields in the same order, so the third setting read goes into the third one written.
        std::size_t index = 0;
        ForEachField(*to, [&](std::string_view, FieldRef ref, FieldRole role) {
            if (role != FieldRole::Setting || index >= values.size()) return false;
            CopyFieldValue(ref, values[index++], remap);
            return true;
        });
    }
}

// Marks and queues; the teardown itself waits for ProcessDestroys, so the object remains usable
// for the rest of the current call.
void World::Destroy(GameObject& object, float delaySeconds) {
    if (object.torndown_) return;
    if (delaySeconds > 0) {
        // The deadline is in scaled game time: at time 10 a delay of 2 falls due at 12, and with a
        // timeScale of 0 it never comes nearer.
        timedDestroys_.push_back({Ref<GameObject>(object), {}, clock_.time + delaySeconds});
        return;
    }
    if (object.markedForDestroy_) return;
    object.markedForDestroy_ = true;
    destroyQueue_.push_back(Ref<GameObject>(object));
}

void World::Destroy(Component& component, float delaySeconds) {
    if (dynamic_cast<Transform*>(&component)) {
        Log::Warning("a transform cannot be destroyed on its own; destroy its object");
        return;
    }
    if (delaySeconds > 0) {
        timedDestroys_.push_back({{}, Ref<Component>(component), clock_.time + delaySeconds});
        return;
    }
    componentDestroyQueue_.push_back(Ref<Component>(component));
}

// Runs the callbacks and unlinks the object right away, but its memory still waits for
// FreeGraveyard.
void World::DestroyImmediate(GameObject& object) {
    if (!object.torndown_) Teardown(object);
}

void World::GoLive(Component& c) {
    liveList_.push_back(&c);
    const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(c)));
    // A type missing from the registry goes into both lists, since nothing tells whether it
    // overrides these calls. Registered types without them cost nothing per frame.
    if (!type || type->hasUpdate) updateList_.push_back(&c);
    if (!type || type->hasFixedUpdate) fixedUpdateList_.push_back(&c);
}

// Sends OnDisable before OnDestroy, and each only to a component that got its counterpart,
// OnEnable or Awake. A component that never woke disappears without a callback.
void World::TeardownComponent(Component& c) {
    if (c.destroyed_) return;
    sequences_.StopAll(&c);
    CancelInvoke(c);
    if (c.enableNotified_) {
        c.enableNotified_ = false;
        c.OnDisable();
    }
    if (c.awoken_) c.OnDestroy();
    c.destroyed_ = true;
    c.EndLife();
    // The frame lists skip destroyed components and drop them just before their memory goes
    // (FreeGraveyard), so a scene of thousands tears down in linear time.
    if (c.awoken_) updateListHasHoles_ = true;
}

void World::Teardown(GameObject& object) {
    // Set before any callback, so a Destroy or DestroyImmediate on this object from inside one is
    // ignored and RefreshActivity cannot wake it again.
    object.torndown_ = true;
    object.markedForDestroy_ = true;
    // Goes through the active part of the subtree, so its OnDisable calls come before the first
    // OnDestroy.
    if (object.activeInHierarchy_) BecomeInactive(object);
    // Copied because each child removes itself from children_ during its own teardown.
    std::vector<Transform*> children = object.transform_->Children();
    for (Transform* child : children)
        Teardown(child->gameObject());
    for (std::size_t i = object.components_.size(); i-- > 0;)
        TeardownComponent(*object.components_[i]);
    if (Transform* parent = object.transform_->Parent())
        std::erase(parent->children_, object.transform_);
    else
        std::erase(RootsOf(object.group_), &object);
    object.transform_->parent_ = nullptr;
    object.EndLife();
    auto it = objects_.find(&object);
    if (it != objects_.end()) {
        // Ownership moves here instead of ending, because loops further up the call stack and the
        // frame lists may still hold raw pointers.
        graveyard_.push_back(std::move(it->second));
        objects_.erase(it);
    }
}

void World::ProcessDestroys() {
    for (std::size_t i = 0; i < timedDestroys_.size();) {
        TimedDestroy& d = timedDestroys_[i];
        // An entry names either an object or a component, so both being empty means that its
        // target is already gone.
        if (!d.object && !d.component) {
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
        } else if (clock_.time + 1e-6 >= d.at) {
            // Copied because erase invalidates the reference d.
            TimedDestroy due = d;
            timedDestroys_.erase(timedDestroys_.begin() + static_cast<std::ptrdiff_t>(i));
            if (GameObject* o = due.object.Get()) Destroy(*o);
            if (Component* c = due.component.Get()) Destroy(*c);
        } else {
            ++i;
        }
    }
    // OnDisable and OnDestroy may queue further destroys, so this repeats until both queues are
    // empty. Swapping each queue out keeps the list being walked unchanged.
    while (!componentDestroyQueue_.empty() || !destroyQueue_.empty()) {
        std::vector<Ref<Component>> components;
        components.swap(componentDestroyQueue_);
        for (auto& ref : components)
            if (Component* c = ref.Get()) {
                TeardownComponent(*c);
                GameObject& owner = c->gameObject();
                for (auto& owned : owner.components_)
                    if (owned.get() == c) {
                        // Moving the pointer out leaves an empty slot, which the erase below
                        // removes.
                        componentGraveyard_.push_back(std::move(owned));
                        break;
                    }
                std::erase(owner.components_, nullptr);
            }
        std::vector<Ref<GameObject>> objects;
        objects.swap(destroyQueue_);
        for (auto& ref : objects)
            if (GameObject* o = ref.Get(); o && !o->torndown_) Teardown(*o);
    }
}

void World::FreeGraveyard() {
    if (updateListHasHoles_) {
        // Must run before the graveyards are cleared: the test reads destroyed_ from components
        // whose memory goes just below.
        for (auto* list : {&liveList_, &updateList_, &fixedUpdateList_})
            std::erase_if(*list, [](const Component* c) { return c->destroyed_; });
        updateListHasHoles_ = false;
    }
    graveyard_.clear();
    componentGraveyard_.clear();
}

// ---------------------------------------------------------------- finding

GameObject* World::FindWithTag(std::string_view tag) const {
    for (GameObject* root : LiveRoots()) {
        std::vector<Transform*> stack{&root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            GameObject& g = t->gameObject();
            if (g.activeInHierarchy_ && g.CompareTag(tag)) return &g;
            // Pushed in reverse so they pop in sibling order: with children A and B, A and
            // everything below it is visited before B.
            for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
                stack.push_back(*it);
        }
    }
    return nullptr;
}

std::vector<GameObject*> World::FindGameObjectsWithTag(std::string_view tag) const {
    std::vector<GameObject*> found;
    // Walks in the same order as FindWithTag, so the first entry is the object that call would
    // return.
    for (GameObject* root : LiveRoots()) {
        std::vector<Transform*> stack{&root->transform()};
        while (!stack.empty()) {
            Transform* t = stack.back();
            stack.pop_back();
            GameObject& g = t->gameObject();
            if (g.activeInHierarchy_ && g.CompareTag(tag)) found.push_back(&g);
            for (auto it = t->Children().rbegin(); it != t->Children().rend(); ++it)
                stack.push_back(*it);
        }
    }
    return found;
}

GameObject* World::Find(std::string_view path) const {
    // A leading '@' searches the templates only: "@Enemy/Gun" looks for a template root "Enemy"
    // and then "Gun" below it.
    bool templ = !path.empty() && path.front() == '@';
    if (templ) path.remove_prefix(1);
    std::size_t slash = path.find('/');
    std::string_view rootName = path.substr(0, slash);
    std::string_view rest = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
    auto search = [&](const std::vector<GameObject*>& roots) -> GameObject* {
        for (GameObject* root : roots)
            if (root->Name() == rootName) {
                if (rest.empty()) return root;
                // If the rest of the path is not found here, the search goes on with the next root
                // of the same name.
                if (Transform* t = root->transform().Find(rest)) return &t->gameObject();
            }
        return nullptr;
    };
    if (templ) return search(templateRoots_);
    // Scene roots win over persistent ones of the same name. Unlike the tag searches, this also
    // finds inactive objects.
    if (GameObject* g = search(sceneRoots_)) return g;
    return search(persistentRoots_);
}

// ---------------------------------------------------------------- cloning

GameObject& World::CloneTree(const GameObject& source, Transform* parent,
                             std::unordered_map<const Object*, Object*>& map) {
    auto owned = std::unique_ptr<GameObject>(new GameObject());
    GameObject& copy = *owned;
    copy.name_ = source.name_;
    copy.tag_ = source.tag_;
    copy.layer_ = source.layer_;
    copy.activeSelf_ = source.activeSelf_;
    copy.world_ = this;
    // The top of a clone starts in the scene group, so a copy of a template becomes an ordinary
    // scene object; the children follow their parent.
    copy.group_ = parent ? parent->gameObject().group_ : ObjectGroup::Scene;
    objects_.emplace(&copy, std::move(owned));
    map[&source] = &copy;
    for (const auto& c : source.components_) {
        if (c->destroyed_) continue;
        const Component& original = *c;
        std::unique_ptr<Component> made;
        if (dynamic_cast<const Transform*>(c.get())) {
            made = std::make_unique<Transform>();
            copy.transform_ = static_cast<Transform*>(made.get());
        } else if (const ComponentType* type = ComponentRegistry::Find(std::type_index(typeid(original)))) {
            made = type->create();
        } else {
            continue;  // an unregistered component cannot be cloned
        }
        made->owner_ = &copy;
        made->name_ = c->name_;
        made->enabled_ = c->enabled_;
        // Records every pair, so CopySettings can redirect references from the original tree to
        // the clone.
        map[c.get()] = made.get();
        copy.components_.push_back(std::move(made));
    }
    const Transform& st = source.transform();
    copy.transform_->localPosition_ = st.localPosition_;
    copy.transform_->localRotation_ = st.localRotation_;
    copy.transform_->localScale_ = st.localScale_;
    if (parent) {
        copy.transform_->parent_ = parent;
        parent->children_.push_back(copy.transform_);
    }
    for (Transform* child : st.Children())
        CloneTree(child->gameObject(), copy.transform_, map);
    return copy;
}

GameObject& World::Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays) {
    std::unordered_map<const Object*, Object*> map;
    // Cloned without the parent at first: if the parent lies inside the original, linking it now
    // would make the recursion run into its own copy.
    GameObject& copy = CloneTree(original, nullptr, map);
    CopySettings(map);
    if (!parent) {
        RootsOf(copy.group_).push_back(&copy);
    } else {
        copy.transform_->parent_ = parent;
        parent->children_.push_back(copy.transform_);
        SetGroup(copy, parent->gameObject().group_);
        // Restores the original's world position and rotation under the new parent. Without it,
        // the copied local values apply there; the scale stays local either way.
        if (worldPositionStays)
            copy.transform_->SetPositionAndRotation(original.transform().Position(),
                                                    original.transform().Rotation());
    }
    // Unlike a root from CreateObject, the copy can wake within this call instead of waiting for
    // Awaken. The settings are already in place, so Awake can read them.
    copy.markedLive_ = true;
    RefreshActivity(copy);
    return copy;
}

GameObject& World::Instantiate(const GameObject& original, Vec3 position, Quat rotation, Transform* parent) {
    std::unordered_map<const Object*, Object*> map;
    GameObject& copy = CloneTree(original, nullptr, map);
    CopySettings(map);
    // The given pose is in world space. Without a parent the local values are the world values;
    // with one, SetPositionAndRotation below converts them.
    copy.transform_->localPosition_ = position;
    copy.transform_->localRotation_ = rotation;
    if (parent) {
        copy.transform_->parent_ = parent;
        parent->children_.push_back(copy.transform_);
        SetGroup(copy, parent->gameObject().group_);
        copy.transform_->SetPositionAndRotation(position, rotation);
    } else {
        RootsOf(copy.group_).push_back(&copy);
    }
    copy.markedLive_ = true;
    RefreshActivity(copy);
    return copy;
}

// ---------------------------------------------------------------- the frame

void World::RunStarts() {
    // Starts may queue more starts (objects made inside Start): run until the queue is empty.
    for (std::size_t i = 0; i < startQueue_.size(); ++i) {
        Component* c = startQueue_[i].Get();
        // Entries skipped here are dropped by the clear below. A component that is off now queues
        // again when it is next enabled, because started_ is still unset.
        if (!c || c->started_ || !c->IsActiveAndEnabled() || c->gameObject().MarkedForDestroy()) continue;
        c->started_ = true;
        c->Start();
    }
    startQueue_.clear();
}

void World::Step(double realDeltaTime) {
    clock_.frame += 1;
    clock_.unscaledDeltaTime = static_cast<float>(realDeltaTime);
    // With a timeScale of 0.5, a real 0.016 s gives a deltaTime of 0.008 s. At 0, physics and
    // delayed calls stand still, but Update still runs, with a deltaTime of 0.
    clock_.deltaTime = static_cast<float>(realDeltaTime * clock_.timeScale);
    clock_.realTime += realDeltaTime;
    clock_.time += realDeltaTime * clock_.timeScale;
    sequences_.SetClock(clock_.frame, clock_.time, clock_.realTime);

    // 1. input
    for (WorldSystem* s : systems_)
        s->BeginFrame();

    // 2. physics at its fixed rate, as often as game time requires
    fixedAccumulator_ += realDeltaTime * clock_.timeScale;
    int steps = 0;
    const float frameDelta = clock_.deltaTime;
    // With a fixed step of 0.02, an accumulated 0.05 gives two steps and leaves 0.01 for the next
    // frame. The small tolerance keeps rounding from delaying a step by a whole frame.
    while (fixedAccumulator_ + 1e-7 >= clock_.fixedDeltaTime && steps < kMaxFixedStepsPerFrame) {
        fixedAccumulator_ -= clock_.fixedDeltaTime;
        ++steps;
        // FixedUpdate code reads the fixed step as deltaTime; the frame's value is put back after
        // each step.
        clock_.deltaTime = clock_.fixedDeltaTime;
        for (std::size_t i = 0; i < fixedUpdateList_.size(); ++i)
            if (Component* c = fixedUpdateList_[i]; c && c->started_ && c->IsActiveAndEnabled())
                c->FixedUpdate();
        for (WorldSystem* s : systems_)
            s->FixedStep(clock_.fixedDeltaTime);
        clock_.deltaTime = frameDelta;
    }
    // An accumulated 0.21 at 0.02 per step uses 0.16 in eight steps, and the 0.05 left is cut to
    // 0.01. Carried over in full, the backlog could keep every later frame slow.
    if (steps == kMaxFixedStepsPerFrame)
        fixedAccumulator_ = std::fmod(fixedAccumulator_, clock_.fixedDeltaTime);

    // 3. objects that became live: every creation call, then every start call. Duplicates that
    // destroyed themselves while waking go before anything starts.
    if (!pendingLive_.empty()) {
        Awaken();
        ProcessDestroys();
    }
    RunStarts();

    // 4. frame calls, then sequences, then delayed calls
    for (std::size_t i = 0; i < updateList_.size(); ++i)
        if (Component* c = updateList_[i]; c && c->started_ && c->IsActiveAndEnabled()) c->Update();
    sequences_.ResumeDue(clock_.frame, clock_.time, clock_.realTime);
    FireInvocations();

    // 5. agents and animation, then late destruction and scene changes
    for (WorldSystem* s : systems_)
        s->AfterUpdate(clock_.deltaTime);
    ProcessDestroys();
    for (auto& load : asyncLoads_) {
        // The document is read once and kept, so a load waiting for allowActivation_ rests at 0.9
        // and needs no second read.
        if (!load->document_) {
            load->document_ = ReadScene(load->scene_);
            load->progress_ = 0.9f;
        }
        // A scene requested through LoadScene goes first; the asynchronous one then waits for a
        // later frame.
        if (load->allowActivation_ && !load->done_ && pendingScene_.empty()) {
            RunSceneLoad(load->scene_, load->document_);
            load->progress_ = 1.0f;
            load->done_ = true;
        }
    }
    std::erase_if(asyncLoads_, [](const auto& l) { return l->done_; });
    if (!pendingScene_.empty()) {
        std::string name;
        // Emptied before loading, so a LoadScene call made while the new scene wakes is kept for
        // the next frame.
        name.swap(pendingScene_);
        RunSceneLoad(name, ReadScene(name));
    }

    // 6. audio and drawing
    for (WorldSystem* s : systems_)
        s->EndFrame();
    FreeGraveyard();

    // A sequence that failed during the frame fails the frame, once the frame is whole.
    sequences_.RethrowFailure();
}

void World::RemoveSystem(WorldSystem* system) {
    std::erase(systems_, system);
}

void World::SetApplicationPaused(bool paused) {
    if (paused == applicationPaused_) return;
    applicationPaused_ = paused;
    SendApplicationPause(paused);
}

void World::SendApplicationPause(bool paused) {
    // Walks a copy, so a callback that changes systems_ does not upset the loop.
    for (WorldSystem* s : std::vector<WorldSystem*>(systems_))
        s->OnApplicationPause(paused);
    for (std::size_t i = 0; i < liveList_.size(); ++i)
        if (Component* c = liveList_[i]; c && c->IsActiveAndEnabled()) c->OnApplicationPause(paused);
}

// ---------------------------------------------------------------- delayed calls

void World::Invoke(Component& target, std::string_view operation, float delaySeconds) {
    OperationRef op;
    // Checked now, so a wrong name is logged where the call is made; the operation is looked up
    // again by name when it falls due.
    if (!FindOperation(target, operation, op) || op.arg != ArgKind::None) {
        Log::Warning(std::string("no operation '") + std::string(operation) + "' without arguments on " +
                     ComponentAddress(target));
        return;
    }
    // A negative delay counts as 0, and even 0 waits for the next FireInvocations. The running
    // number settles ties between equal times.
    invocations_.push_back({Ref<Component>(target), std::string(operation),
                            clock_.time + std::max(0.f, delaySeconds), invocationOrder_++});
}

// An empty operation name matches every pending call of the target; IsInvoking follows the same
// rule.
void World::CancelInvoke(const Component& target, std::string_view operation) {
    std::erase_if(invocations_, [&](const Invocation& i) {
        return i.target.Get() == &target && (operation.empty() || i.operation == operation);
    });
}

bool World::IsInvoking(const Component& target, std::string_view operation) const {
    return std::any_of(invocations_.begin(), invocations_.end(), [&](const Invocation& i) {
        return i.target.Get() == &target && (operation.empty() || i.operation == operation);
    });
}

void World::FireInvocations() {
    std::vector<Invocation> due;
    std::erase_if(invocations_, [&](Invocation& i) {
        if (!i.target) return true;
        if (clock_.time + 1e-6 < i.at) return false;
        // Due calls leave invocations_ before any of them runs, so operations may call Invoke or
        // CancelInvoke freely. Whatever they add waits for a later frame.
        due.push_back(std::move(i));
        return true;
    });
    std::sort(due.begin(), due.end(), [](const Invocation& a, const Invocation& b) {
        return a.at != b.at ? a.at < b.at : a.order < b.order;
    });
    for (Invocation& i : due) {
        // Fetched again because an earlier call in this batch may have destroyed the target.
        Component* c = i.target.Get();
        OperationRef op;
        if (c && FindOperation(*c, i.operation, op)) op.invoke(0, 0, false, {});
    }
}

// ---------------------------------------------------------------- scenes

bool World::SceneExists(std::string_view name) const {
    if (sceneTexts_.count(name)) return true;
    // The name must be valid before it becomes part of a file path. Scenes given as text are found
    // above without this check.
    return IsValidSceneName(name) &&
           std::filesystem::exists(sceneDirectory_ / (std::string(name) + ".scene"));
}

std::shared_ptr<SceneDocument> World::ReadScene(std::string_view name) const {
    // Scenes given as text include each other first, then files of the scenes folder.
    SceneIncludeReader include = [this](std::string_view other, std::string& text, std::string& fileName) {
        if (auto it = sceneTexts_.find(other); it != sceneTexts_.end()) {
            text = it->second;
            fileName = std::string(other) + ".scene";
            return true;
        }
        std::filesystem::path file = sceneDirectory_ / (std::string(other) + ".scene");
        fileName = file.string();
        return ReadWholeFile(file, text);
    };
    // A scene given as text hides a file of the same name.
    if (auto it = sceneTexts_.find(name); it != sceneTexts_.end())
        return std::make_shared<SceneDocument>(
            SceneDocument::Parse(it->second, std::string(name) + ".scene", include));
    if (!IsValidSceneName(name)) throw SceneDataError("unknown scene '" + std::string(name) + "'");
    std::filesystem::path file = sceneDirectory_ / (std::string(name) + ".scene");
    if (!std::filesystem::exists(file))
        throw SceneDataError("unknown scene '" + std::string(name) + "' (no file " + file.string() + ")");
    std::string text, problem;
    if (!ReadWholeFile(file, text, &problem))
        throw SceneDataError(file.string() + ": cannot be read (" + problem + ")");
    return std::make_shared<SceneDocument>(SceneDocument::Parse(text, file.string(), include));
}

void World::LoadScene(std::string_view name) {
    if (!SceneExists(name)) throw SceneDataError("unknown scene '" + std::string(name) + "'");
    // Only notes the name; Step changes scenes late in the frame. Of several requests before that,
    // the last one wins.
    pendingScene_ = std::string(name);
}

void World::LoadSceneNow(std::string_view name) {
    // The document is read before RunSceneLoad begins, so an unknown or unreadable scene throws
    // while the current one is still whole.
    RunSceneLoad(name, ReadScene(name));
}

std::shared_ptr<AsyncSceneLoad> World::LoadSceneAsync(std::string_view name) {
    if (!SceneExists(name)) throw SceneDataError("unknown scene '" + std::string(name) + "'");
    auto load = std::make_shared<AsyncSceneLoad>();
    load->scene_ = std::string(name);
    asyncLoads_.push_back(load);
    return load;
}

void World::RunSceneLoad(std::string_view name, std::shared_ptr<SceneDocument> document) {
    // Systems hear of the change while the old objects still exist.
    for (WorldSystem* s : systems_)
        s->OnSceneUnloading();
    while (!sceneRoots_.empty())
        Teardown(*sceneRoots_.back());
    while (!templateRoots_.empty())
        Teardown(*templateRoots_.back());
    startQueue_.clear();
    // Set before building, so Awake calls in the new scene already see its name. Their Start calls
    // come with the next RunStarts.
    activeScene_ = std::string(name);
    SceneBuilder::Build(*document, *this);
    Awaken();
    ProcessDestroys();  // duplicates that destroyed themselves in Awake go before anyone starts
    // Copied so that a listener may add or remove listeners, itself included; such changes take
    // effect from the next load.
    auto listeners = sceneLoadedListeners_;
    for (auto& [id, listener] : listeners)
        listener(activeScene_);
}

int World::AddSceneLoadedListener(std::function<void(const std::string&)> listener) {
    int id = nextListenerId_++;
    sceneLoadedListeners_.emplace_back(id, std::move(listener));
    return id;
}

void World::RemoveSceneLoadedListener(int id) {
    std::erase_if(sceneLoadedListeners_, [id](const auto& l) { return l.first == id; });
}

}  // namespace platform
