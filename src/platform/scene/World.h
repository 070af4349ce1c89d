#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/core/Math.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/Sequence.h"

namespace platform {

class SceneDocument;

// The clocks of the frame loop. Game time is real time times the time scale.
struct FrameClock {
    std::uint64_t frame = 0;       // frames begun so far
    double time = 0;               // elapsed game time
    double realTime = 0;           // elapsed real time
    float deltaTime = 0;           // this frame's game time (the physics step inside fixed updates)
    float unscaledDeltaTime = 0;   // this frame's real time
    float timeScale = 1;           // 0 = paused
    float fixedDeltaTime = 0.02f;  // physics at 50 Hz
};

// A part of the engine that takes its turn in the frame loop (physics, navigation, audio, drawing).
class WorldSystem {
  public:
    virtual ~WorldSystem() = default;
    virtual void BeginFrame() {}              // input sampling
    virtual void FixedStep(float) {}          // after the fixed updates of one physics step
    virtual void AfterUpdate(float) {}        // agents and animation advance
    virtual void EndFrame() {}                // audio and drawing
    virtual void OnSceneUnloading() {}        // before the scene's objects go
    virtual void OnApplicationPause(bool) {}  // before the components hear of it
};

// A scene loading in the background: progress stops at 0.9 until activation is allowed.
class AsyncSceneLoad {
  public:
    float Progress() const { return progress_; }
    bool IsDone() const { return done_; }
    bool AllowSceneActivation() const { return allowActivation_; }
    void SetAllowSceneActivation(bool allow) { allowActivation_ = allow; }
    const std::string& SceneName() const { return scene_; }

  private:
    friend class World;
    std::string scene_;
    std::shared_ptr<SceneDocument> document_;
    float progress_ = 0;
    bool allowActivation_ = true;
    bool done_ = false;
};

// Owns the objects of the loaded scene, the kept-alive objects and the templates, and runs the frame.
class World {
  public:
    World();
    World(const World&) = delete;
    ~World();

    // The world the game code talks to (the latest one constructed and not yet destroyed).
    static World& Current();
    static World* CurrentOrNull();

    // --- objects
    // A new object under `parent` (or at the root). Objects made this way go live at the start of the
    // next frame (or at Awaken), all Awake calls before any Start; under a live parent they go live at once.
    GameObject& CreateObject(std::string name, Transform* parent = nullptr,
                             ObjectGroup group = ObjectGroup::Scene);
    // Clones an object and everything below it; references inside the clone point into the clone.
    GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                            Transform* parent = nullptr);
    GameObject& Instantiate(const GameObject& original, Transform* parent, bool worldPositionStays = false);
    // Marks for destruction at the end of the frame, or after `delaySeconds` of game time.
    void Destroy(GameObject& object, float delaySeconds = 0);
    void Destroy(Component& component, float delaySeconds = 0);
    void DestroyImmediate(GameObject& object);
    void DontDestroyOnLoad(GameObject& object);
    // Runs the creation calls of objects waiting to go live (the frame loop does this itself).
    void Awaken();

    // --- finding (live objects only)
    GameObject* FindWithTag(std::string_view tag) const;  // active objects only
    std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag) const;
    // By path from the root: "Casa/Cocina"; "@Plantilla/Hijo" finds templates.
    GameObject* Find(std::string_view path) const;
    template <class T>
    std::vector<T*> FindObjectsOfType(bool includeInactive = false) const {
        std::vector<T*> out;
        for (GameObject* root : LiveRoots())
            for (T* c : root->GetComponentsInChildren<T>(includeInactive))
                out.push_back(c);
        return out;
    }
    template <class T>
    T* FindObjectOfType(bool includeInactive = false) const {
        for (GameObject* root : LiveRoots())
            if (T* c = root->GetComponentInChildren<T>(includeInactive)) return c;
        return nullptr;
    }
    // Roots of the loaded scene, then the kept-alive ones, in order.
    std::vector<GameObject*> LiveRoots() const;
    // Every object the world owns: live or not, templates, those waiting to go live or to be freed.
    std::size_t ObjectCount() const { return objects_.size(); }
    const std::vector<GameObject*>& TemplateRoots() const { return templateRoots_; }

    // --- scenes
    void SetSceneDirectory(std::filesystem::path directory) { sceneDirectory_ = std::move(directory); }
    const std::filesystem::path& SceneDirectory() const { return sceneDirectory_; }
    // Scenes held in memory (tests); they win over files of the same name.
    void AddSceneText(std::string name, std::string text) { sceneTexts_[std::move(name)] = std::move(text); }
    bool SceneExists(std::string_view name) const;
    // Replaces the loaded scene at the end of this frame. Throws SceneDataError for an unknown scene
    // or bad data (the frame loop's caller reports it).
    void LoadScene(std::string_view name);
    // Loads now, without waiting for the end of the frame (start-up and tests).
    void LoadSceneNow(std::string_view name);
    std::shared_ptr<AsyncSceneLoad> LoadSceneAsync(std::string_view name);
    const std::string& ActiveSceneName() const { return activeScene_; }
    int AddSceneLoadedListener(std::function<void(const std::string&)> listener);
    void RemoveSceneLoadedListener(int id);
    std::size_t SceneLoadedListenerCount() const { return sceneLoadedListeners_.size(); }

    // --- the frame
    void Step(double realDeltaTime);
    const FrameClock& Clock() const { return clock_; }
    // Past a hundredfold a frame's step outruns the physics and the walking (a fall tunnels through
    // the floor), so faster clocks are held there; not-a-number stops the clock.
    static constexpr float kMaxTimeScale = 100;
    void SetTimeScale(float scale) { clock_.timeScale = scale > 0 ? std::min(scale, kMaxTimeScale) : 0; }
    SequenceScheduler& Sequences() { return sequences_; }
    void AddSystem(WorldSystem* system) { systems_.push_back(system); }
    // The world's own instance of a system (physics, navigation...), made on first use as T(World&).
    template <class T>
    T& System() {
        if (T* found = FindSystem<T>()) return *found;
        auto owned = std::make_unique<T>(*this);
        T& system = *owned;
        ownedSystems_.push_back(std::move(owned));
        systems_.push_back(&system);
        return system;
    }
    template <class T>
    T* FindSystem() const {
        for (const auto& s : ownedSystems_)
            if (auto* typed = dynamic_cast<T*>(s.get())) return typed;
        return nullptr;
    }
    void RemoveSystem(WorldSystem* system);
    const std::vector<WorldSystem*>& Systems() const { return systems_; }
    // Application going to the background or coming back: the systems, then every live component.
    void SendApplicationPause(bool paused);
    // What the window and the input script report: only a change is sent, once, whichever source
    // (focus, minimising, the phone's background) reports it.
    void SetApplicationPaused(bool paused);
    bool ApplicationPaused() const { return applicationPaused_; }
    // Asks the frame loop to end once the current frame is over (the process then exits 0, its dump
    // written as after a last frame). Nothing else changes: the frame goes on to its end.
    void Quit() { quitRequested_ = true; }
    bool QuitRequested() const { return quitRequested_; }

    // --- delayed calls by name
    void Invoke(Component& target, std::string_view operation, float delaySeconds);
    void CancelInvoke(const Component& target, std::string_view operation = {});
    bool IsInvoking(const Component& target, std::string_view operation) const;

    // --- used by GameObject, Component and Transform
    void OnSetActive(GameObject& object, bool active);
    void OnComponentEnabled(Component& component, bool enabled);
    void OnParentChanged(GameObject& object, Transform* oldParent);
    void OnComponentAdded(GameObject& object, Component& component);

  private:
    struct Invocation {
        Ref<Component> target;
        std::string operation;
        double at;
        std::uint64_t order;
    };
    struct TimedDestroy {
        Ref<GameObject> object;
        Ref<Component> component;
        double at;
    };

    bool IsLiveGroup(const GameObject& object) const;
    void RefreshActivity(GameObject& object);
    void BecomeActive(GameObject& object);
    void BecomeInactive(GameObject& object);
    void Teardown(GameObject& object);
    void TeardownComponent(Component& component);
    void GoLive(Component& component);
    void RunStarts();
    void FireInvocations();
    void ProcessDestroys();
    void FreeGraveyard();
    void RunSceneLoad(std::string_view name, std::shared_ptr<SceneDocument> document);
    std::shared_ptr<SceneDocument> ReadScene(std::string_view name) const;
    std::vector<GameObject*>& RootsOf(ObjectGroup group);
    void CopySettings(const std::unordered_map<const Object*, Object*>& map);
    void SetGroup(GameObject& root, ObjectGroup group);
    GameObject& CloneTree(const GameObject& source, Transform* parent,
                          std::unordered_map<const Object*, Object*>& map);

    FrameClock clock_;
    double fixedAccumulator_ = 0;
    SequenceScheduler sequences_;
    std::vector<WorldSystem*> systems_;
    std::vector<std::unique_ptr<WorldSystem>> ownedSystems_;  // outlive the objects (see ~World)

    std::unordered_map<const GameObject*, std::unique_ptr<GameObject>> objects_;
    std::vector<GameObject*> sceneRoots_, persistentRoots_, templateRoots_;
    std::vector<Ref<GameObject>> pendingLive_;
    // Live components in the order they went live: all of them, those with frame calls, those with
    // physics-rate calls.
    std::vector<Component*> liveList_, updateList_, fixedUpdateList_;
    bool updateListHasHoles_ = false;
    std::vector<Ref<Component>> startQueue_;
    std::vector<Ref<GameObject>> destroyQueue_;
    std::vector<Ref<Component>> componentDestroyQueue_;
    std::vector<TimedDestroy> timedDestroys_;
    std::vector<std::unique_ptr<GameObject>> graveyard_;
    std::vector<std::unique_ptr<Component>> componentGraveyard_;
    std::vector<Invocation> invocations_;
    std::uint64_t invocationOrder_ = 0;

    std::filesystem::path sceneDirectory_;
    std::map<std::string, std::string, std::less<>> sceneTexts_;
    std::string activeScene_;
    std::string pendingScene_;
    std::vector<std::shared_ptr<AsyncSceneLoad>> asyncLoads_;
    std::vector<std::pair<int, std::function<void(const std::string&)>>> sceneLoadedListeners_;
    int nextListenerId_ = 1;

    bool quitRequested_ = false;
    bool applicationPaused_ = false;  // as last reported by SetApplicationPaused

    World* previous_ = nullptr;
};

// The frame's clocks, as game code reads them.
namespace Time {
inline float DeltaTime() {
    return World::Current().Clock().deltaTime;
}
inline float UnscaledDeltaTime() {
    return World::Current().Clock().unscaledDeltaTime;
}
inline double Elapsed() {
    return World::Current().Clock().time;
}
inline double RealtimeSinceStartup() {
    return World::Current().Clock().realTime;
}
inline float TimeScale() {
    return World::Current().Clock().timeScale;
}
inline void SetTimeScale(float scale) {
    World::Current().SetTimeScale(scale);
}
inline float FixedDeltaTime() {
    return World::Current().Clock().fixedDeltaTime;
}
inline std::uint64_t FrameCount() {
    return World::Current().Clock().frame;
}
}  // namespace Time

// Scene-level operations the game uses, over the current world.
namespace Scenes {
inline void Load(std::string_view name) {
    World::Current().LoadScene(name);
}
inline std::shared_ptr<AsyncSceneLoad> LoadAsync(std::string_view name) {
    return World::Current().LoadSceneAsync(name);
}
inline const std::string& ActiveName() {
    return World::Current().ActiveSceneName();
}
}  // namespace Scenes

// The application as a whole.
namespace Application {
inline void Quit() {
    World::Current().Quit();
}
}  // namespace Application

inline void Destroy(GameObject& object, float delaySeconds = 0) {
    object.world().Destroy(object, delaySeconds);
}
inline void Destroy(Component& component, float delaySeconds = 0) {
    component.gameObject().world().Destroy(component, delaySeconds);
}
inline GameObject& Instantiate(const GameObject& original, Vec3 position, Quat rotation,
                               Transform* parent = nullptr) {
    return World::Current().Instantiate(original, position, rotation, parent);
}
inline GameObject& Instantiate(const GameObject& original, Transform* parent,
                               bool worldPositionStays = false) {
    return World::Current().Instantiate(original, parent, worldPositionStays);
}

}  // namespace platform
