/*
 * Works out whether, and by which steps, the player can get from the bed out of an exit door. A
 * Builder reads the world into a model: facts (bits such as a door open or the power on), places
 * with the facts that open them, and mechanisms that turn facts and items into new facts.
 * Placement lists where the needed items lie, and an EscapePlanner searches the states of facts
 * and items, or explains what is missing. Placed items point to spots inside the model, so the
 * model has to outlive them.
 */
#include "Escape.h"

#include <algorithm>
#include <deque>
#include <tuple>
#include <unordered_map>
#include <unordered_set>

#include "interaction/DetectorObjetos.h"
#include "interaction/Interactuable.h"
#include "platform/navigation/NavMeshObstacle.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/OperationBinding.h"
#include "run/GameManager.h"
#include "world/Barricada.h"
#include "world/CajaFusibles.h"
#include "world/Cajon.h"
#include "world/Candado.h"
#include "world/EscaleraPiscina.h"
#include "world/InteraccionMicroondas.h"
#include "world/LectorTarjeta.h"
#include "world/Puerta.h"
#include "world/PuntoAparicion.h"
#include "world/PuzleLibro.h"
#include "world/RelojPuzzle.h"
#include "world/TecladoMicroondas.h"
#include "world/TuboPiscina.h"
#include "world/TvSecuencia.h"

#include "Walkable.h"

using namespace platform;
using namespace desvelo;

namespace nivel {

namespace {

// Used when the detector's own distancia is zero or negative.
constexpr float kDefaultReach = 3;
// Each locked doorway can be open or shut, so ten of them already make 2^10 = 1024 combinations.
constexpr std::size_t kMaxQuestionDoors = 10;

// Climbs the parents starting from the object itself, so an object counts as under itself; Inside
// rules that case out before it asks.
bool IsUnder(const GameObject& object, const GameObject& ancestor) {
    for (const Transform* t = &object.transform(); t; t = t->Parent())
        if (t == &ancestor.transform()) return true;
    return false;
}

// Builds the model in steps: the facts, then the places asked of the walkable mesh, then the
// mechanisms once the mesh has answered.
class Builder {
  public:
    // Keeps references only, so all four arguments must outlive the Builder. EscapeModel's
    // constructor makes one as a temporary and runs it at once.
    Builder(World& world, const SceneSources& sources, Findings& findings, EscapeModel& model)
        : world_(world), sources_(sources), findings_(findings), model_(model) {}

    // The order matters. doors_ and basins_ must be complete before a place is asked, since
    // AskPlace looks in both, and every Ask must come before Solve, whose answers Finish reads
    // through Ways. Without a hand or a bed the model is marked invalid and no mechanisms are
    // built.
    void Run() {
        ReadHand();
        ReadDoors();
        ReadBasins();
        // FindBed comes first in the test, so a missing bed is reported even when the hand is
        // missing too.
        if (!FindBed() || !model_.valid) return;
        std::vector<NavMeshObstacle*> questions;
        // These go in the order of doors_, the same order in which ReadDoors numbered
        // questionIndex, so that bit n of a DoorSet is the door with index n. Changing one order
        // alone would mix up the doors.
        for (const DoorInfo& d : doors_)
            if (d.question) questions.push_back(d.obstacle);
        walkable_ =
            std::make_unique<Walkable>(world_, DoorObstacles(), std::move(questions), reach_, sightBlockers_);
        // Every place is asked of the mesh first, answered in one pass over the doorways.
        AskLadders();
        // Openers come before locks: LockFact fills locks_ while the openers are made, and
        // AddLocks walks only what is there by then.
        AddDoorOpeners();
        AddLocks();
        AddMechanisms();
        AskSpots();
        walkable_->Solve(bed_);
        Finish();
    }

  private:
    // The water of a pool: while it is full nobody goes down, and the walk from the bed never reaches
    // its bottom (the ladder is no part of the mesh).
    struct Basin {
        // Half extents along the world's x and z. The y of half plays no part, as Holds takes
        // everything below the centre's height.
        Vec3 centre, half;
        TuboPiscina* tube = nullptr;
        int ladder = -1;  // the question of where one stands to climb down
        // Given by the tube's mechanism and asked of each way down to the bottom.
        int drainedFact = -1;
        // With a centre at (10, 0, 5) and half (4, 0, 2), a point at (13, -1.5, 6) is in the pool;
        // at a height of exactly 0 it is not.
        bool Holds(Vec3 p) const {
            return std::abs(p.x - centre.x) <= half.x && std::abs(p.z - centre.z) <= half.z && p.y < centre.y;
        }
    };
    struct DoorInfo {
        Puerta* door;
        NavMeshObstacle* obstacle = nullptr;  // on the door's own object
        bool question = false;                // a room's locked doorway, opened and shut by the checker
        // Stays -1 for a door whose opening nothing has to track; AddDoorOpeners skips those.
        int fact = -1;
        // The door's bit in a DoorSet, 0 to 9, or -1 when question is false.
        int questionIndex = -1;
    };

    // An empty path reports on the scene as a whole rather than on one object.
    void Fail(const std::string& path, const std::string& reason) {
        findings_.Add({sources_.FileOf(path), path, reason});
    }

    // The index returned is also the fact's bit. Names are not checked for duplicates, so each
    // caller makes its fact once and keeps the index.
    int NewFact(std::string name) {
        if (model_.factNames.size() == 63) throw std::runtime_error("more than 63 facts in the escape");
        model_.factNames.push_back(std::move(name));
        return static_cast<int>(model_.factNames.size()) - 1;
    }
    // A fact never made (-1) becomes the empty mask and adds no requirement when or-ed in. Fact 3
    // gives 8.
    static Facts Bit(int fact) { return fact < 0 ? 0 : Facts{1} << fact; }

    // What the hand is offered: the detector's item and furniture layers, less its blocking one.
    void ReadHand() {
        DetectorObjetos* hand = world_.FindObjectOfType<DetectorObjetos>(true);
        if (!hand) {
            Fail({}, "no DetectorObjetos: the player cannot use anything");
            model_.valid = false;
            return;
        }
        reach_ = hand->distancia > 0 ? hand->distancia : kDefaultReach;
        // A layer in both masks is taken out: items and furniture 0b0110 with blocking 0b0010
        // leave 0b0100.
        handLayers_ = (hand->capaItems.bits | hand->capaMuebles.bits) & ~hand->capaDefault.bits;
        sightBlockers_ = hand->capaDefault;
    }
    bool HandOffers(const GameObject& object) const { return (handLayers_ >> object.Layer()) & 1u; }

    // An empty reference or an inactive object holds nothing, so a door whose locks are all
    // switched off counts as unlocked.
    bool LockInPlace(const Puerta& door) const {
        return std::any_of(door.candadosFisicos.begin(), door.candadosFisicos.end(),
                           [](const Ref<GameObject>& lock) { return lock && lock->ActiveInHierarchy(); });
    }

    void ReadDoors() {
        for (Puerta* door : world_.FindObjectsOfType<Puerta>(true)) {
            DoorInfo info{door};
            info.obstacle = door->gameObject().GetComponent<NavMeshObstacle>();
            // A door the hand cannot touch counts as locked too: something else, such as a keypad
            // or a clock, has to open it.
            const bool locked =
                LockInPlace(*door) || door->requiereTarjeta || !HandOffers(door->gameObject());
            // Furniture doors close no walk, so they never become questions; Inside deals with
            // them. A door that stands open already is no question either.
            if (!door->esMueble && locked && !door->estaAbierta) {
                if (!info.obstacle) {
                    Fail(door->gameObject().Path(),
                         "a locked room door without a NavMeshObstacle: nothing shuts its doorway, so the "
                         "rooms behind it cannot be told apart");
                } else if (questionCount_ == kMaxQuestionDoors) {
                    Fail(door->gameObject().Path(), "more than 10 locked room doors: taken as open");
                } else {
                    info.question = true;
                    // Takes the count before raising it, so the indexes run 0, 1, 2 without gaps.
                    info.questionIndex = static_cast<int>(questionCount_++);
                }
            }
            // A room door that is neither a question nor an exit gets no fact: nothing in the
            // model waits for it, and there are only 63 facts to spend.
            if (info.question || door->esPuertaDeSalida || door->esMueble) {
                info.fact = NewFact("the door " + door->gameObject().Path() + " open");
                if (door->estaAbierta) model_.initial |= Bit(info.fact);
            }
            doors_.push_back(info);
        }
    }
    // Unlike the question list in Run, this holds the unlocked room doors too.
    std::vector<NavMeshObstacle*> DoorObstacles() const {
        std::vector<NavMeshObstacle*> all;
        for (const DoorInfo& d : doors_)
            if (d.obstacle && !d.door->esMueble) all.push_back(d.obstacle);
        return all;
    }
    // The pointer goes into doors_ and is good only while that vector does not grow; ReadDoors has
    // finished before AskPlace calls this.
    DoorInfo* InfoOf(const Puerta* door) {
        for (DoorInfo& d : doors_)
            if (d.door == door) return &d;
        return nullptr;
    }

    // Reads each pool from the tube that drains it, with planoAgua giving the height and extent of
    // the water. A tube without one is reported and gets no basin, so AddMechanisms makes no drain
    // mechanism for it.
    void ReadBasins() {
        for (TuboPiscina* tube : world_.FindObjectsOfType<TuboPiscina>(true)) {
            if (!tube->planoAgua) {
                Fail(tube->gameObject().Path(),
                     "TuboPiscina has no planoAgua: the pool it drains is unknown");
                continue;
            }
            const Transform& water = *tube->planoAgua;
            const Vec3 scale = water.LossyScale();
            Basin basin;
            basin.centre = water.Position();
            // The scale is taken as the full width and depth, so 8 by 4 gives halves of 4 and 2;
            // abs covers a mirrored object.
            basin.half = Vec3(std::abs(scale.x), 0, std::abs(scale.z)) * 0.5f;
            basin.tube = tube;
            basin.drainedFact = NewFact("the pool " + tube->gameObject().Path() + " drained");
            basins_.push_back(basin);
        }
    }

    bool FindBed() {
        GameManager* run = world_.FindObjectOfType<GameManager>(true);
        if (!run || !run->puntoReaparicionJugador) {
            Fail(run ? run->gameObject().Path() : std::string(),
                 "no GameManager.puntoReaparicionJugador: no bed to start the walks from");
            model_.valid = false;
            return false;
        }
        bed_ = run->puntoReaparicionJugador->Position();
        return true;
    }

    // --- places
    struct Place {
        int question = -1;  // asked of the mesh
        int ownDoor = -1;   // a lock's own door: standing at it needs no other side
        int basin = -1;     // on a pool's bottom
    };
    // Registers an object's position and returns its index in places_, to be handed to AccessOf
    // once the mesh is solved. A point in a basin is not asked of the mesh, because its way goes
    // by the ladder. Should basins overlap, the last one read counts.
    int AskPlace(const GameObject& object, const Puerta* ownDoor = nullptr) {
        Place place;
        const Vec3 p = object.transform().Position();
        for (std::size_t b = 0; b < basins_.size(); ++b)
            if (basins_[b].Holds(p)) place.basin = static_cast<int>(b);
        if (place.basin < 0) place.question = walkable_->Ask(p);
        // For a door that is no question this stores -1, and FromDoors then leaves nothing out.
        if (ownDoor)
            if (DoorInfo* d = InfoOf(ownDoor)) place.ownDoor = d->questionIndex;
        places_.push_back(place);
        return static_cast<int>(places_.size()) - 1;
    }
    // Gives each basin the ladder nearest to the centre of its water and asks the mesh about the
    // ladder's position. With no ladder in the scene b.ladder stays -1, and AccessOf then leaves
    // the bottom without a way.
    void AskLadders() {
        for (Basin& b : basins_) {
            EscaleraPiscina* ladder = nullptr;
            float best = 1e30f;
            for (EscaleraPiscina* l : world_.FindObjectsOfType<EscaleraPiscina>(true))
                if (float d = Vec3::Distance(l->transform().Position(), b.centre); d < best)
                    best = d, ladder = l;
            if (ladder)
                b.ladder = walkable_->Ask(ladder->transform().Position());
            else
                Fail(b.tube->gameObject().Path(),
                     "no EscaleraPiscina: nobody climbs down into the drained pool");
        }
    }
    // Turns a place into the alternative sets of facts that let one stand there; it may be called
    // only after Solve. An Access without ways is out of reach, whereas a way of 0 asks for
    // nothing at all.
    Access AccessOf(int placeIndex) {
        const Place& place = places_[static_cast<std::size_t>(placeIndex)];
        Access access;
        if (place.basin >= 0) {
            const Basin& b = basins_[static_cast<std::size_t>(place.basin)];
            if (b.ladder < 0) return access;
            // The way to the ladder comes first, then draining is added to each alternative: a
            // ladder behind the door of fact 2, in a pool drained by fact 5, gives 4 | 32 = 36.
            access = FromDoors(walkable_->Ways(b.ladder), -1);
            for (Facts& w : access.ways)
                w |= Bit(b.drainedFact);
            return access;
        }
        return FromDoors(walkable_->Ways(place.question), place.ownDoor);
    }
    // Rewrites question bits as fact bits, as the two are numbered apart. Take one way 0b101,
    // where doors 0 and 2 carry facts 1 and 4: with ownDoor 0 the first is left out and the result
    // is 1 << 4 = 16.
    Access FromDoors(const std::vector<DoorSet>& ways, int ownDoor) {
        Access access;
        for (DoorSet set : ways) {
            Facts w = 0;
            for (const DoorInfo& d : doors_)
                if (d.question && d.questionIndex != ownDoor && (set >> d.questionIndex) & 1u)
                    w |= Bit(d.fact);
            access.ways.push_back(w);
        }
        return access;
    }
    // A place inside furniture is behind each furniture door around it, but for what opens that door
    // (a cabinet's own lock).
    Access Inside(const GameObject& object, Access access, Facts opens = 0) {
        for (const DoorInfo& d : doors_) {
            // A furniture door without a parent has no furniture to be inside of. The opens test
            // keeps a lock or a door from waiting for the very fact it gives, which could then
            // never come true.
            if (!d.door->esMueble || !d.door->transform().Parent() || (opens & Bit(d.fact))) continue;
            const GameObject& furniture = d.door->transform().Parent()->gameObject();
            // The furniture itself (the clock that opens its own door) stands outside.
            if (&object != &furniture && IsUnder(object, furniture) && !IsUnder(object, d.door->gameObject()))
                for (Facts& w : access.ways)
                    w |= Bit(d.fact);
        }
        return access;
    }

    // Mechanisms are read in two passes: their places are asked before the mesh is solved.
    struct Pending {
        Mechanism mechanism;
        int place;
        // Read again in Finish for its path and the furniture around it, so the object must stay
        // in the world until Run ends.
        const GameObject* object;
    };
    // Queues a mechanism at the object's position. Its where and path are set by Finish, once the
    // mesh has answered.
    void Add(Mechanism m, const GameObject& object, const Puerta* ownDoor = nullptr) {
        pending_.push_back({std::move(m), AskPlace(object, ownDoor), &object});
    }

    // --- what opens each door that matters: the hand, the keypad, the clock, an object used on the spot
    void AddDoorOpeners() {
        // A door can get several openers, each a mechanism of its own, and any one of them is
        // enough to set its fact.
        for (const DoorInfo& d : doors_) {
            if (d.fact < 0) continue;
            Puerta& door = *d.door;
            const GameObject& object = door.gameObject();
            // Opening by hand asks for each active lock to be gone and, where the door takes a
            // card, for the electronic lock to be off. The other openers below ask for neither.
            if (HandOffers(object)) {
                Mechanism m;
                m.name = "the door " + object.Path();
                for (const Ref<GameObject>& lock : door.candadosFisicos)
                    if (lock && lock->ActiveInHierarchy()) m.needs |= Bit(LockFact(*lock, door));
                if (door.requiereTarjeta) m.needs |= Bit(CardFact());
                m.gives = Bit(d.fact);
                m.escapes = door.esPuertaDeSalida;
                Add(std::move(m), object, &door);
            }
            for (TecladoMicroondas* keypad : world_.FindObjectsOfType<TecladoMicroondas>(true))
                if (keypad->puertaCajaFuerte.Get() == &door) {
                    // The keypad is used from the microwave, so the mechanism stands there and not
                    // at the keypad's own object.
                    const GameObject* at = KeypadPlace(*keypad);
                    if (!at) {
                        Fail(keypad->gameObject().Path(),
                             "no microwave (microondas3D) to open this keypad from");
                        continue;
                    }
                    // The code is something known, not carried: the keypad needs CodeFact and
                    // takes nothing from the backpack.
                    Add({"the keypad at " + at->Path(), {}, Bit(CodeFact()), "", false, Bit(d.fact)}, *at);
                }
            // The clock uses its item up, so the search treats it as a move to be chosen and not
            // as a free step.
            for (RelojPuzzle* clock : world_.FindObjectsOfType<RelojPuzzle>(true))
                if (clock->puertaReloj.Get() == &door)
                    Add({"the clock " + clock->gameObject().Path(),
                         {},
                         0,
                         clock->idRequerido,
                         true,
                         Bit(d.fact)},
                        clock->gameObject());
            // Objects kept in the backpack are items, not mechanisms, and are passed over. One
            // that needs no special item leaves the id empty, which Settle reads as nothing to
            // carry.
            for (Interactuable* used : world_.FindObjectsOfType<Interactuable>(true))
                if (!used->seGuardaEnMochila && Presses(*used, door))
                    Add({"the " + used->idDelObjeto + " at " + used->gameObject().Path(),
                         {},
                         0,
                         used->necesitaItemEspecial ? used->idItemNecesario : std::string(),
                         false,
                         Bit(d.fact)},
                        used->gameObject());
        }
    }
    // A binding counts only if it targets this very door and calls one of the three operations
    // named here.
    static bool Presses(const Interactuable& used, const Puerta& door) {
        return std::any_of(used.accionEspecial.begin(), used.accionEspecial.end(),
                           [&](const OperationBinding& b) {
                               return b.target.Get() == &door &&
                                      (b.operation == "Interactuar" || b.operation == "AbrirSiCerrada" ||
                                       b.operation == "ForzarAperturaPorMonstruo");
                           });
    }
    // The keypad's own link wins; otherwise the first InteraccionMicroondas whose panel is this
    // keypad's object is taken. Null means neither exists, which the caller reports.
    const GameObject* KeypadPlace(const TecladoMicroondas& keypad) const {
        if (keypad.microondas3D) return keypad.microondas3D.Get();
        for (InteraccionMicroondas* m : world_.FindObjectsOfType<InteraccionMicroondas>(true))
            if (m->panelUI_Teclado.Get() == &keypad.gameObject()) return &m->gameObject();
        return nullptr;
    }

    // --- the objects that hold doors shut
    int LockFact(const GameObject& lock, const Puerta& door) {
        // One fact for each lock object, however many doors name it, so taking it away once frees
        // them all. locks_ records the first door that named it as the lock's own.
        if (auto it = lockFacts_.find(&lock); it != lockFacts_.end()) return it->second;
        const int fact = NewFact("the lock " + lock.Path() + " gone");
        lockFacts_.emplace(&lock, fact);
        locks_.push_back({&lock, &door, fact});
        return fact;
    }
    // Gives each lock the mechanism that takes it away, trying padlock, barricade and object used
    // on the spot in that order. A lock with none of these is reported and its fact stays out of
    // reach, so a door it holds cannot be opened by hand.
    void AddLocks() {
        for (const auto& [lock, door, fact] : locks_) {
            Mechanism m{"", {}, 0, "", false, Bit(fact)};
            if (const Candado* padlock = lock->GetComponent<Candado>()) {
                m.name = "the padlock " + lock->Path();
                m.item = padlock->idLlaveNecesaria;
                // Only the padlock uses its key up; what a barricade or a used object asks for
                // stays in the backpack.
                m.consumes = true;
            } else if (const Barricada* boards = lock->GetComponent<Barricada>()) {
                m.name = "the barricade " + lock->Path();
                m.item = boards->idRequerido;
            } else if (const Interactuable* used = lock->GetComponent<Interactuable>();
                       used && !used->seGuardaEnMochila) {
                m.name = "the " + used->idDelObjeto + " at " + lock->Path();
                if (used->necesitaItemEspecial) m.item = used->idItemNecesario;
            } else {
                Fail(lock->Path(), "holds the door " + door->gameObject().Path() +
                                       " shut, and nothing takes it away (no Candado, Barricada or object "
                                       "used on the spot)");
                continue;
            }
            // Passing the door drops that doorway from the lock's ways. Otherwise a lock could
            // wait for the door it holds shut.
            Add(std::move(m), *lock, door);
        }
    }

    // --- the power, the card, the pool, the book and the television
    int CardFact() {
        // One fact serves all the readers and card doors: any reader that works turns the lock off
        // for every door with requiereTarjeta.
        if (cardFact_ < 0) cardFact_ = NewFact("the electronic lock off");
        return cardFact_;
    }
    int PowerFact() {
        // Made on the first call and kept, so fuse boxes, card readers and drain tubes share one
        // bit.
        if (powerFact_ < 0) powerFact_ = NewFact("the power on");
        return powerFact_;
    }
    int CodeFact() {
        // A keypad may ask for this fact before AddMechanisms gives it, so it can exist without a
        // television to set it.
        if (codeFact_ < 0) codeFact_ = NewFact("the safe's code read off the television");
        return codeFact_;
    }
    void AddMechanisms() {
        for (CajaFusibles* box : world_.FindObjectsOfType<CajaFusibles>(true)) {
            // Forced power is reported and also set from the start. The fuse box is still added,
            // but Usable refuses it because it gives nothing new.
            if (box->forzarElectricidadPrueba) {
                Fail(box->gameObject().Path(),
                     "forzarElectricidadPrueba is on: the house has power from the start");
                model_.initial |= Bit(PowerFact());
            }
            Add({"the fuse box " + box->gameObject().Path(), {}, 0, box->idRequerido, true, Bit(PowerFact())},
                box->gameObject());
        }
        // Called even when no fuse box was found: the fact then exists with nothing to give it,
        // and readers and tubes stay dead instead of working without power.
        const Facts power = Bit(PowerFact());
        // A reader is taken to belong to the nearest card door, whose doorway is dropped from its
        // ways, so a reader beside its door does not wait for that door.
        for (LectorTarjeta* reader : world_.FindObjectsOfType<LectorTarjeta>(true))
            Add({"the card reader " + reader->gameObject().Path(),
                 {},
                 power,
                 reader->idTarjetaNecesaria,
                 true,
                 Bit(CardFact())},
                reader->gameObject(), NearestCardDoor(reader->transform().Position()));
        for (Basin& b : basins_)
            Add({"the drain tube " + b.tube->gameObject().Path(),
                 {},
                 power,
                 b.tube->idRequerido,
                 true,
                 Bit(b.drainedFact)},
                b.tube->gameObject());
        TvSecuencia* television = world_.FindObjectOfType<TvSecuencia>(true);
        for (PuzleLibro* shelf : world_.FindObjectsOfType<PuzleLibro>(true)) {
            // Without a television a shelf has nothing to switch on and gets no mechanism. With
            // several shelves, any one of them gives the shared fact.
            if (!television) continue;
            if (tvFact_ < 0) tvFact_ = NewFact("the television on");
            Add({"the book shelf " + shelf->gameObject().Path(),
                 {},
                 0,
                 shelf->idRequerido,
                 true,
                 Bit(tvFact_)},
                shelf->gameObject());
        }
        // Closes the chain from shelf to television to code to keypad. It takes both a shelf that
        // made tvFact_ and a textoCodigo to read.
        if (television && tvFact_ >= 0 && television->textoCodigo)
            Add({"the television " + television->gameObject().Path(),
                 {},
                 Bit(tvFact_),
                 "",
                 false,
                 Bit(CodeFact())},
                television->gameObject());
    }
    // On equal distances the first door stays. Null when no door takes a card, and the reader's
    // place then has no own door.
    const Puerta* NearestCardDoor(Vec3 p) const {
        const Puerta* best = nullptr;
        float distance = 1e30f;
        for (const DoorInfo& d : doors_)
            if (d.door->requiereTarjeta)
                if (float dd = Vec3::Distance(d.door->transform().Position(), p); dd < distance)
                    distance = dd, best = d.door;
        return best;
    }

    // --- where items lie: the spawn points, and items the scene itself put down
    void AskSpots() {
        // Kept by path, because Placement looks a spot up by the path of its spawn point.
        for (PuntoAparicion* point : world_.FindObjectsOfType<PuntoAparicion>(true))
            spotPlaces_.emplace_back(point->gameObject().Path(), AskPlace(point->gameObject()));
        // An item that belongs to a spawn point is left out here; Placement adds it from the world
        // it is given.
        for (Interactuable* item : world_.FindObjectsOfType<Interactuable>(true))
            if (item->seGuardaEnMochila && !SpawnPointOf(*item))
                sceneItemPlaces_.emplace_back(item, AskPlace(item->gameObject()));
    }

    // Runs after Solve, when AccessOf has answers, and moves what was queued into the model.
    void Finish() {
        for (Pending& p : pending_) {
            p.mechanism.where = Inside(*p.object, AccessOf(p.place), p.mechanism.gives);
            p.mechanism.path = p.object->Path();
            model_.mechanisms.push_back(std::move(p.mechanism));
        }
        for (const auto& [path, place] : spotPlaces_) {
            const GameObject* object = world_.Find(path);
            // A point not found again by its path gets an Access without ways, so an item there
            // counts as out of reach and not as free to take.
            model_.spots[path] = {path, object ? Inside(*object, AccessOf(place)) : Access{}};
        }
        model_.sceneItemSpots.reserve(sceneItemPlaces_.size());
        for (const auto& [item, place] : sceneItemPlaces_)
            model_.sceneItemSpots.push_back(
                {item->gameObject().Path(), Inside(item->gameObject(), AccessOf(place))});
        // Pointers are taken in a second loop, once the vector is full, because growth could move
        // its elements. sceneItemSpots must not change after this; entry i belongs to
        // sceneItemPlaces_[i].
        for (std::size_t i = 0; i < sceneItemPlaces_.size(); ++i)
            model_.sceneItems.push_back({sceneItemPlaces_[i].first->idDelObjeto, &model_.sceneItemSpots[i]});
        // Needed is asked before each push, so an id stands once in the list even when several
        // mechanisms take it.
        for (const Mechanism& m : model_.mechanisms)
            if (!m.item.empty() && !model_.Needed(m.item)) model_.neededItems.push_back(m.item);
        // Reported only; the model stays valid, and Why then answers that there is no way out.
        if (std::none_of(model_.mechanisms.begin(), model_.mechanisms.end(),
                         [](const Mechanism& m) { return m.escapes; }))
            Fail({}, "no way out: no door with esPuertaDeSalida that the hand can open");
    }

    World& world_;
    const SceneSources& sources_;
    Findings& findings_;
    EscapeModel& model_;
    float reach_ = kDefaultReach;
    // One bit a layer. While it is zero HandOffers refuses every object.
    std::uint32_t handLayers_ = 0;
    LayerMask sightBlockers_{1u};  // what stops the hand's ray: the walls
    // Its order fixes the bits of the questions, so nothing is added or moved after ReadDoors.
    std::vector<DoorInfo> doors_;
    std::size_t questionCount_ = 0;
    std::vector<Basin> basins_;
    Vec3 bed_;
    std::unique_ptr<Walkable> walkable_;
    // AskPlace hands out indexes into this vector, so entries are appended and never removed.
    std::vector<Place> places_;
    std::vector<Pending> pending_;
    struct LockInfo {
        const GameObject* lock;
        const Puerta* door;
        int fact;
    };
    // Finds a lock's fact by its address, while locks_ keeps the order in which the doors named
    // them, and so the order of their mechanisms.
    std::map<const GameObject*, int> lockFacts_;
    std::vector<LockInfo> locks_;
    // Each is -1 until its first use makes the fact.
    int cardFact_ = -1, powerFact_ = -1, codeFact_ = -1, tvFact_ = -1;
    std::vector<std::pair<std::string, int>> spotPlaces_;
    std::vector<std::pair<Interactuable*, int>> sceneItemPlaces_;
};

}  // namespace

// Looks for a PuntoAparicion through the item's parents first, then for an occupied point within
// 0.001 of the item. Null means the scene itself put the item down. AskSpots and Placement share
// this test, so that an item is listed by one of them and not by both.
const PuntoAparicion* SpawnPointOf(const Interactuable& item) {
    if (const PuntoAparicion* under = item.gameObject().GetComponentInParent<PuntoAparicion>()) return under;
    for (const PuntoAparicion* p : item.gameObject().world().FindObjectsOfType<PuntoAparicion>(true))
        if (p->estaOcupado && Vec3::Distance(p->transform().Position(), item.transform().Position()) < 1e-3f)
            return p;
    return nullptr;
}

// Starts from the model's scene items and adds each needed item that lies at a spawn point. Scene
// items that nothing needs are still in the list; the EscapePlanner drops them.
std::vector<PlacedItem> Placement(World& world, const EscapeModel& model) {
    std::vector<PlacedItem> items = model.sceneItems;
    for (const Interactuable* item : world.FindObjectsOfType<Interactuable>(true)) {
        if (!item->seGuardaEnMochila || !model.Needed(item->idDelObjeto)) continue;
        const PuntoAparicion* point = SpawnPointOf(*item);
        if (!point) continue;  // one of the scene's own, listed already
        auto spot = model.spots.find(point->gameObject().Path());
        if (spot != model.spots.end()) items.push_back({item->idDelObjeto, &spot->second});
    }
    // Sorted by id and then path, so the planner's order does not depend on the order in which the
    // world returns its objects.
    std::sort(items.begin(), items.end(), [](const PlacedItem& a, const PlacedItem& b) {
        return std::tie(a.id, a.spot->path) < std::tie(b.id, b.spot->path);
    });
    return items;
}

EscapeModel::EscapeModel(World& world, const SceneSources& sources, Findings& findings) {
    Builder(world, sources, findings, *this).Run();
}

bool EscapeModel::Needed(const std::string& id) const {
    return std::find(neededItems.begin(), neededItems.end(), id) != neededItems.end();
}

// Lists the set bits from the lowest up, with commas between. The loop ends at the last named
// fact, so kEscaped never shows.
std::string EscapeModel::FactsText(Facts facts) const {
    std::string text;
    for (std::size_t f = 0; f < factNames.size(); ++f)
        if ((facts >> f) & 1u) text += (text.empty() ? "" : ", ") + factNames[f];
    return text;
}

// ---------------------------------------------------------------- the search

namespace {

// Where each item is: lying where it was put, in the backpack, dropped where the player could walk
// (doors only ever open, so it stays within reach), or used up.
enum Status : std::uint64_t { kLying = 0, kCarried = 1, kDropped = 2, kUsed = 3 };

// The last bit of the facts, kept for the escape itself (a model has at most 63 facts).
constexpr Facts kEscaped = Facts{1} << 63;

// One node of the search. Facts are only added along the way, while an item can go from carried to
// dropped and back, so it takes both to tell two states apart.
struct State {
    Facts facts;
    std::uint64_t items;  // two bits an item
    bool operator==(const State&) const = default;
};
// A plain xor would give 0 for every state whose facts and items are the same number; the
// multiplication spreads the facts first.
struct StateHash {
    std::size_t operator()(const State& s) const {
        return std::hash<std::uint64_t>()(s.facts * 0x9E3779B97F4A7C15ull ^ s.items);
    }
};

// Item 3 sits in bits 6 and 7: a shift by 6 and the mask 3 leave its status.
Status StatusOf(const State& s, std::size_t i) {
    return static_cast<Status>((s.items >> (2 * i)) & 3u);
}
// The old bits are cleared first, since or-ing alone would turn kCarried (1) into kUsed (3) when
// setting kDropped (2).
void SetStatus(State& s, std::size_t i, Status status) {
    s.items = (s.items & ~(std::uint64_t{3} << (2 * i))) | (std::uint64_t{status} << (2 * i));
}

}  // namespace

// Keeps only items that some mechanism needs and whose id is not at hand already, which holds the
// number of states down. The kept items still point to the caller's spots.
EscapePlanner::EscapePlanner(const EscapeModel& model, std::vector<PlacedItem> items, int capacity,
                             std::vector<std::string> atHand)
    : model_(model), capacity_(capacity), atHand_(std::move(atHand)) {
    for (PlacedItem& item : items)
        if (model.Needed(item.id) && std::find(atHand_.begin(), atHand_.end(), item.id) == atHand_.end())
            items_.push_back(item);
}

namespace {

// The moves out of each state of one placement: take, drop, use. What costs nothing is done at once
// (facts only ever help), and the steps it took come along with the state they lead to.
class Search {
  public:
    Search(const EscapeModel& model, const std::vector<PlacedItem>& items, int capacity,
           const std::vector<std::string>& atHand)
        : model_(model), items_(items), capacity_(capacity), atHand_(atHand) {
        // Two bits an item fill the 64-bit word at 32 items.
        if (items_.size() > 32) throw std::runtime_error("more than 32 items the escape needs");
    }

    // With items at 0 everything is kLying. Settle then takes the free steps and records them, so
    // the very first state may already be an escape.
    State Start(std::vector<EscapeStep>& steps) const {
        State start{model_.initial, 0};
        Settle(start, steps);
        return start;
    }

    // Calls visit(next, steps) for each state one move away from `s`.
    template <class Visit>
    void Expand(const State& s, Visit visit) const {
        // Settles a state before it is visited, so the steps handed on are the move itself
        // followed by whatever it made free.
        auto move = [&](State next, EscapeStep step) {
            std::vector<EscapeStep> steps{std::move(step)};
            Settle(next, steps);
            visit(next, std::move(steps));
        };
        // Counted from the status bits each time: dropped and used items no longer take up room.
        int load = 0;
        for (std::size_t i = 0; i < items_.size(); ++i)
            load += StatusOf(s, i) == kCarried;
        for (std::size_t i = 0; i < items_.size(); ++i) {
            const Status status = StatusOf(s, i);
            State next = s;
            if (status == kCarried) {
                // Dropping is a move of its own because a full backpack may have to make room.
                // Taking the item back later asks for room but for no access.
                SetStatus(next, i, kDropped);
                move(next, {EscapeStep::Kind::Drop, items_[i].id});
            } else if (load < capacity_ && (status == kDropped ||
                                            (status == kLying && items_[i].spot->where.OpenWith(s.facts)))) {
                SetStatus(next, i, kCarried);
                // The spot goes along only on the first taking; on a later one it is null, and
                // Needed then has no access to account for.
                move(next,
                     {EscapeStep::Kind::Take, items_[i].id, status == kLying ? items_[i].spot : nullptr});
            }
        }
        for (const Mechanism& m : model_.mechanisms) {
            // Mechanisms that leave the item whole were done by Settle already; only those that
            // use it up are a choice.
            if (!m.consumes || !Usable(s, m)) continue;
            const int i = Carried(s, m.item);
            if (i < 0) continue;
            State next = s;
            next.facts |= m.gives | (m.escapes ? kEscaped : 0);
            // An index equal to items_.size() stands for an id at hand, which has no status to
            // change and is not used up.
            if (static_cast<std::size_t>(i) < items_.size())
                SetStatus(next, static_cast<std::size_t>(i), kUsed);
            move(next, {EscapeStep::Kind::Use, m.item, nullptr, &m});
        }
    }

  private:
    // Returns the index of a carried item, items_.size() for an id at hand, or -1 for neither.
    // Items with the same id are interchangeable, so the first one carried is taken.
    int Carried(const State& s, const std::string& id) const {
        if (std::find(atHand_.begin(), atHand_.end(), id) != atHand_.end())
            return static_cast<int>(items_.size());
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (StatusOf(s, i) == kCarried && items_[i].id == id) return static_cast<int>(i);
        return -1;
    }
    // A mechanism that gives nothing new is refused, which lets Settle come to an end and saves
    // items from being used up for nothing. The item itself is left for the caller to check.
    bool Usable(const State& s, const Mechanism& m) const {
        return (s.facts & m.gives) != m.gives && (s.facts & m.needs) == m.needs && m.where.OpenWith(s.facts);
    }
    // Passes over the mechanisms until one pass changes nothing, since a fact gained late in the
    // list can open a mechanism earlier in it. It ends because each step adds at least one fact
    // and none is taken away.
    void Settle(State& s, std::vector<EscapeStep>& steps) const {
        for (bool changed = true; changed;) {
            changed = false;
            for (const Mechanism& m : model_.mechanisms)
                if (!m.consumes && Usable(s, m) && (m.item.empty() || Carried(s, m.item) >= 0)) {
                    s.facts |= m.gives | (m.escapes ? kEscaped : 0);
                    steps.push_back({EscapeStep::Kind::Use, m.item, nullptr, &m});
                    changed = true;
                }
        }
    }

    const EscapeModel& model_;
    const std::vector<PlacedItem>& items_;
    int capacity_;
    const std::vector<std::string>& atHand_;
};

}  // namespace

// Depth first, as only yes or no is asked and the number of moves does not matter. A state joins
// the frontier once, when seen first accepts it, so dropping and taking back cannot go round for
// ever.
bool EscapePlanner::Solvable() {
    const Search search(model_, items_, capacity_, atHand_);
    std::vector<EscapeStep> unused;
    const State start = search.Start(unused);
    std::unordered_set<State, StateHash> seen{start};
    std::vector<State> frontier{start};
    while (!frontier.empty()) {
        const State s = frontier.back();
        frontier.pop_back();
        if (s.facts & kEscaped) return true;
        search.Expand(s, [&](const State& next, const std::vector<EscapeStep>&) {
            if (seen.insert(next).second) frontier.push_back(next);
        });
    }
    return false;
}

namespace {

// The steps that lead out: what costs nothing was done as soon as it could be (every door in the
// house opened), and a player leaves out what gives nothing a later step needs.
std::vector<EscapeStep> Needed(const std::vector<EscapeStep>& steps) {
    // Joins the facts of all the ways, not just of the one used, so a step that only another way
    // needs may be kept, but none that the walk relied on is lost.
    auto anyWay = [](const Access& access) {
        Facts all = 0;
        for (Facts w : access.ways)
            all |= w;
        return all;
    };
    Facts needed = 0;
    std::vector<EscapeStep> kept;
    // Goes backwards because a step is judged by what later ones need: if the exit needs a lock
    // gone, the step that removes it is kept, and then whatever opened the way to that lock.
    for (auto it = steps.rbegin(); it != steps.rend(); ++it) {
        if (const Mechanism* m = it->mechanism) {
            // Steps that use an item up stay in regardless, and so do takes and drops, which have
            // no mechanism.
            if (!m->consumes && !m->escapes && (m->gives & needed) == 0) continue;
            needed |= m->needs | anyWay(m->where);
        } else if (it->spot) {
            needed |= anyWay(it->spot->where);
        }
        kept.push_back(*it);
    }
    // The kept steps were gathered last to first and are turned round here.
    return {kept.rbegin(), kept.rend()};
}

}  // namespace

// Breadth first, so the escape takes the fewest moves; each state remembers the one it came from.
std::vector<EscapeStep> EscapePlanner::Steps() const {
    const Search search(model_, items_, capacity_, atHand_);
    // How a state was first reached: the state before it, and the steps of that one move with its
    // free ones.
    struct Came {
        State from;
        std::vector<EscapeStep> steps;
    };
    std::vector<EscapeStep> first;
    const State start = search.Start(first);
    // The start is entered as its own predecessor, so the walk back has to stop by comparing with
    // it.
    std::unordered_map<State, Came, StateHash> came{{start, {start, first}}};
    std::deque<State> frontier{start};
    while (!frontier.empty()) {
        const State s = frontier.front();
        frontier.pop_front();
        if (s.facts & kEscaped) {
            std::vector<std::vector<EscapeStep>> backwards;
            // Gathers the moves from the last to the first; the steps within a move already run
            // forwards, so only the order of the moves is reversed below.
            for (State at = s;; at = came.at(at).from) {
                backwards.push_back(came.at(at).steps);
                if (at == start) break;
            }
            std::vector<EscapeStep> steps;
            for (auto it = backwards.rbegin(); it != backwards.rend(); ++it)
                steps.insert(steps.end(), it->begin(), it->end());
            return Needed(steps);
        }
        search.Expand(s, [&](const State& next, std::vector<EscapeStep> steps) {
            // A state already known is refused, so the first road to it, which is a shortest one,
            // stays.
            if (came.emplace(next, Came{s, std::move(steps)}).second) frontier.push_back(next);
        });
    }
    // Empty when the frontier runs out without an escape.
    return {};
}

// Everything that can be had with an endless backpack and no item ever used up.
Facts EscapePlanner::Relaxed(std::vector<bool>* obtainable) const {
    // Grows the facts until a pass adds nothing. The result is an upper bound: what is missing
    // here cannot be had under the search's stricter rules either, so an explanation may rightly
    // blame it.
    Facts facts = model_.initial;
    std::vector<bool> got(items_.size(), false);
    auto have = [&](const std::string& id) {
        // An empty id asks for no item.
        if (id.empty() || std::find(atHand_.begin(), atHand_.end(), id) != atHand_.end()) return true;
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (got[i] && items_[i].id == id) return true;
        return false;
    };
    for (bool changed = true; changed;) {
        changed = false;
        // Once got, an item stays got, so a single one serves every mechanism that takes its id.
        for (std::size_t i = 0; i < items_.size(); ++i)
            if (!got[i] && items_[i].spot->where.OpenWith(facts)) got[i] = changed = true;
        for (const Mechanism& m : model_.mechanisms)
            if ((facts & m.gives) != m.gives && (facts & m.needs) == m.needs && m.where.OpenWith(facts) &&
                have(m.item)) {
                facts |= m.gives;
                changed = true;
            }
    }
    if (obtainable) *obtainable = got;
    return facts;
}

// Describes a closed place by the facts its easiest way still lacks. The text would be empty for
// an open place, so callers first check that it is shut.
std::string EscapePlanner::ExplainAccess(const Access& access, Facts held,
                                         const std::vector<bool>& obtainable, int depth,
                                         std::vector<bool>& seen) const {
    if (access.ways.empty()) return "which no walk from the bed reaches";
    // The way that lacks fewest facts.
    Facts best = access.ways.front();
    // With held 0b001, the way 0b011 lacks one fact and 0b111 lacks two, so the first is
    // explained. On a tie the earlier way stays.
    for (Facts w : access.ways)
        if (std::popcount(w & ~held) < std::popcount(best & ~held)) best = w;
    std::string text;
    for (std::size_t f = 0; f < model_.factNames.size(); ++f)
        if (((best & ~held) >> f) & 1u)
            text += (text.empty() ? "behind " : "; and behind ") +
                    ExplainFact(static_cast<int>(f), held, obtainable, depth, seen);
    return text;
}

std::string EscapePlanner::ExplainItem(const std::string& id, Facts held, const std::vector<bool>& obtainable,
                                       int depth, std::vector<bool>& seen) const {
    std::string text;
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id) {
            // One copy within reach is enough, so the text gathered about other copies is dropped.
            if (obtainable[i]) return id + " (at " + items_[i].spot->path + ")";
            if (!text.empty()) text += "; or ";
            text += id + " at " + items_[i].spot->path + ", " +
                    ExplainAccess(items_[i].spot->where, held, obtainable, depth + 1, seen);
        }
    return text.empty() ? "no " + id + " anywhere in the house" : text;
}

// Follows a missing fact back to its causes, naming each mechanism that gives it and what that one
// lacks; ExplainAccess and ExplainItem call back into it.
std::string EscapePlanner::ExplainFact(int fact, Facts held, const std::vector<bool>& obtainable, int depth,
                                       std::vector<bool>& seen) const {
    std::string text = model_.factNames[static_cast<std::size_t>(fact)];
    // The seen list is shared by the whole explanation: a fact is explained once and after that
    // only named, which stops circles such as a key behind the door it opens. Chains are also cut
    // short past depth 12.
    if (seen[static_cast<std::size_t>(fact)] || depth > 12) return text;
    seen[static_cast<std::size_t>(fact)] = true;
    std::vector<std::string> openers;
    for (const Mechanism& m : model_.mechanisms) {
        if (!((m.gives >> fact) & 1u)) continue;
        std::string why = m.name;
        if (!m.where.OpenWith(held))
            why += ", which stands " + ExplainAccess(m.where, held, obtainable, depth + 1, seen);
        // Only the needs missing from held are explained, but the item is named even when it can
        // be had, along with where it lies.
        std::vector<std::string> lacks;
        for (std::size_t f = 0; f < model_.factNames.size(); ++f)
            if (((m.needs & ~held) >> f) & 1u)
                lacks.push_back(ExplainFact(static_cast<int>(f), held, obtainable, depth + 1, seen));
        if (!m.item.empty()) lacks.push_back(ExplainItem(m.item, held, obtainable, depth + 1, seen));
        for (std::size_t l = 0; l < lacks.size(); ++l)
            why += (l == 0 ? ", which needs " : ", and needs ") + lacks[l];
        openers.push_back(why);
    }
    if (openers.empty()) return text + " (nothing in the scene gives it)";
    text += ": ";
    for (std::size_t o = 0; o < openers.size(); ++o)
        text += (o == 0 ? "" : "; or ") + openers[o];
    return text;
}

// Meant for a search that has failed. If Relaxed cannot open an exit either, the missing facts are
// explained; if it can, what remains is backpack room or items used up, the two rules Relaxed
// leaves out.
std::string EscapePlanner::Why() const {
    std::vector<bool> obtainable;
    const Facts held = Relaxed(&obtainable);
    // One list for all the exits, so a cause they share is written out in full only once.
    std::vector<bool> seen(model_.factNames.size(), false);
    for (const Mechanism& m : model_.mechanisms)
        if (m.escapes && (held & m.gives) == m.gives)
            return "every step can be taken, but not in any order a backpack of " +
                   std::to_string(capacity_) + (capacity_ == 1 ? " place" : " places") +
                   " allows (an item needed twice and used up once?)";
    std::string text;
    for (const Mechanism& m : model_.mechanisms)
        if (m.escapes)
            for (std::size_t f = 0; f < model_.factNames.size(); ++f)
                if ((m.gives >> f) & 1u)
                    text += (text.empty() ? "cannot get out: " : "; ") +
                            ExplainFact(static_cast<int>(f), held, obtainable, 0, seen);
    return text.empty() ? "there is no way out" : text;
}

// Returns an empty string when at least one copy of the item can be had by Relaxed's rules,
// otherwise what keeps it away. The backpack's size plays no part.
std::string EscapePlanner::Unreachable(const std::string& id) const {
    std::vector<bool> obtainable;
    const Facts held = Relaxed(&obtainable);
    for (std::size_t i = 0; i < items_.size(); ++i)
        if (items_[i].id == id && obtainable[i]) return {};
    std::vector<bool> seen(model_.factNames.size(), false);
    return ExplainItem(id, held, obtainable, 0, seen);
}

// Puts the item at this spot with all the other needed items at hand, so whatever still bars the
// way waits for the item itself, as with a key behind its own door. An empty result means it can
// be fetched. The id must be one of the model's neededItems: the planner drops any other and would
// answer that there is none in the house.
std::string ReachableWithoutItself(const EscapeModel& model, const std::string& id, const Spot& spot) {
    std::vector<std::string> others;
    for (const std::string& needed : model.neededItems)
        if (needed != id) others.push_back(needed);
    return EscapePlanner(model, {{id, &spot}}, 1, others).Unreachable(id);
}

}  // namespace nivel
