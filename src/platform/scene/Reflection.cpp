/*
 * Walks the lists that components and records declare in Reflect, and builds lookup, listing and
 * copying on those walks. Each walk hands a small Reflector to Reflect, which calls back once per
 * field or operation. When operations are wanted, the walker's target must be set first, because
 * the bound calls capture it. CopyFieldValue recurses through lists and records and sends
 * references through the caller's remap.
 */
#include "platform/scene/Reflection.h"

#include <algorithm>

#include "platform/scene/Component.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/OperationBinding.h"

namespace platform {

const char* EnumInfo::NameOf(int value) const {
    // If two names share a value, the first listed is returned. The pointer refers to the stored
    // string, so it is valid only while that entry stays unchanged.
    for (const auto& [name, v] : values)
        if (v == value) return name.c_str();
    return nullptr;
}

bool EnumInfo::ValueOf(std::string_view name, int& value) const {
    for (const auto& [n, v] : values)
        if (n == name) {
            value = v;
            return true;
        }
    return false;
}

Component* FindComponentMatching(GameObject& object, std::string_view name, int index,
                                 bool (*matches)(const Component*)) {
    for (const auto& c : object.Components()) {
        if (!c->Alive() || !matches(c.get())) continue;
        // The index counts down only on living matches: index 1 passes the first and returns the
        // second. When a name is given, the index is ignored.
        if (name.empty() ? index-- == 0 : c->Name() == name) return c.get();
    }
    return nullptr;
}

Component* FindComponentByTypeName(GameObject& object, std::string_view typeName, std::string_view name,
                                   int index) {
    for (const auto& c : object.Components()) {
        if (!c->Alive() || c->TypeName() != typeName) continue;
        if (name.empty() ? index-- == 0 : c->Name() == name) return c.get();
    }
    return nullptr;
}

namespace {

// Walks a component's list and hands each field to a callback.
class FieldWalker final : public Reflector {
  public:
    explicit FieldWalker(const std::function<bool(std::string_view, FieldRef, FieldRole)>& use) : use_(use) {}

  protected:
    // The result goes back to Reflector::property, which runs the setter only on true.
    bool Visit(std::string_view name, FieldRef ref, FieldRole role) override { return use_(name, ref, role); }

  private:
    const std::function<bool(std::string_view, FieldRef, FieldRole)>& use_;
};

class OperationFinder final : public Reflector {
  public:
    explicit OperationFinder(std::string_view wanted) : wanted_(wanted) {}
    bool found = false;
    OperationRef result;
    std::vector<std::string> names;

  protected:
    // Returning false keeps property setters from running while operations are collected.
    bool Visit(std::string_view, FieldRef, FieldRole) override { return false; }
    void VisitOperation(std::string_view name, const OperationRef& op) override {
        names.emplace_back(name);
        // The first operation of a given name wins; `names` still records duplicates.
        if (!found && name == wanted_) {
            found = true;
            result = op;
        }
    }
    bool WantsOperations() const override { return true; }

  private:
    std::string_view wanted_;
};

}  // namespace

void ForEachField(Component& component,
                  const std::function<bool(std::string_view, FieldRef, FieldRole)>& use) {
    FieldWalker walker(use);
    walker.target = &component;
    component.Reflect(walker);
}

void ForEachField(const Component& component,
                  const std::function<void(std::string_view, ConstFieldRef, FieldRole)>& read) {
    // Reflect binds the walker to the fields for writing too; this walk never writes (it reports no
    // write, so not even a computed property's setter runs), which is what makes the cast sound.
    ForEachField(const_cast<Component&>(component), [&](std::string_view name, FieldRef ref, FieldRole role) {
        read(name, ref, role);
        return false;
    });
}

bool WithField(Component& component, std::string_view name,
               const std::function<bool(FieldRef, FieldRole)>& use) {
    bool found = false;
    ForEachField(component, [&](std::string_view n, FieldRef ref, FieldRole role) {
        // Reflect cannot be stopped midway, so after the first match the remaining fields are just
        // answered with false.
        if (found || n != name) return false;
        found = true;
        return use(ref, role);
    });
    // Tells whether the field exists, not whether `use` wrote to it.
    return found;
}

bool FindOperation(Component& component, std::string_view name, OperationRef& out) {
    OperationFinder finder(name);
    finder.target = &component;
    component.Reflect(finder);
    // `out` is left alone on failure. On success it holds a raw pointer to the component, so it
    // must not be invoked after the component is gone.
    if (finder.found) out = finder.result;
    return finder.found;
}

std::vector<std::string> OperationNames(Component& component) {
    // The wanted name does not matter here, since the finder records names whether or not they
    // match.
    OperationFinder finder({});
    finder.target = &component;
    component.Reflect(finder);
    return finder.names;
}

void ForEachRecordField(FieldRef record, const std::function<void(std::string_view, FieldRef, FieldRole)>& use) {
    // Held here: the walker keeps only a reference to it.
    const std::function<bool(std::string_view, FieldRef, FieldRole)> each = [&use](std::string_view name,
                                                                                     FieldRef ref, FieldRole role) {
        use(name, ref, role);
        return false;
    };
    // No target is set: this walker wants no operations, so operation() returns before using it.
    FieldWalker walker(each);
    record.type->reflectRecord(record.value, walker);
}

void CopyFieldValue(FieldRef destination, ConstFieldRef source,
                    const std::function<Object*(Object*)>& remap) {
    const FieldType& type = *destination.type;
    switch (type.kind) {
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef:
            // A null from remap clears the reference; only an object of the wrong type makes it
            // fall back to the source's own target.
            if (!type.setRef(destination.value, remap(type.getRef(source.value))))
                type.setRef(destination.value, type.getRef(source.value));
            return;
        case FieldKind::Binding: {
            auto& to = *static_cast<OperationBinding*>(destination.value);
            const auto& from = *static_cast<const OperationBinding*>(source.value);
            to.operation = from.operation;
            to.argument = from.argument;
            // There is no fallback here: a remapped object that is not a component leaves the
            // target empty. An absent target is never passed to remap.
            to.target = dynamic_cast<Component*>(from.target ? remap(from.target.Get()) : nullptr);
            return;
        }
        case FieldKind::List: {
            // Resized first so that every index below exists in the destination; copying 2
            // elements over 5 drops the last 3.
            std::size_t n = type.size(source.value);
            type.resize(destination.value, n);
            for (std::size_t i = 0; i < n; ++i)
                CopyFieldValue({type.element, type.at(destination.value, i)},
                               {type.element, type.constAt(source.value, i)}, remap);
            return;
        }
        case FieldKind::Record: {
            // Field by field, so that references inside follow a clone too.
            std::vector<FieldRef> to, from;
            ForEachRecordField(destination, [&](std::string_view, FieldRef ref, FieldRole) { to.push_back(ref); });
            ForEachRecordField({&type, const_cast<void*>(source.value)},
                               [&](std::string_view, FieldRef ref, FieldRole) { from.push_back(ref); });
            for (std::size_t i = 0; i < to.size() && i < from.size(); ++i)
                CopyFieldValue(to[i], from[i], remap);
            return;
        }
        // The other kinds, Named included, are copied whole by assignment and never reach remap.
        default:
            type.copy(destination.value, source.value);
    }
}

}  // namespace platform
