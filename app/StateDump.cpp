/*
 * Turns the live scene into JSON for the state dump. WorldDump puts the clock, the scene name and
 * the preferences beside the object list; ObjectRecords starts at each live root and walks down
 * its children, adding a record for each object that passes the watch list. Component values are
 * read through field reflection, so a record needs no code for particular component types. Text is
 * repaired once per finished object record.
 */
#include "StateDump.h"

#include "platform/core/Preferences.h"
#include "platform/core/Text.h"
#include "platform/scene/FieldJson.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/World.h"

namespace desvelo::app {

using nlohmann::json;
using namespace platform;

namespace {
// Scene files may name objects with any bytes, and the JSON writer throws on text that is not UTF-8:
// a byte that starts no valid sequence is shown as U+FFFD.
std::string ValidUtf8(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // The top bits of the lead byte give the sequence length. A continuation byte (0x80 to
        // 0xBF) or anything from 0xF8 up gives 0 and is replaced.
        const std::size_t length = lead < 0x80             ? 1
                                   : (lead & 0xE0) == 0xC0 ? 2
                                   : (lead & 0xF0) == 0xE0 ? 3
                                   : (lead & 0xF8) == 0xF0 ? 4
                                                           : 0;
        // i is below the size here, so the subtraction cannot wrap. A sequence cut off by the end
        // of the text fails this test: in "A" followed by 0xC3, the A is copied and the lone 0xC3
        // becomes U+FFFD.
        if (length != 0 && length <= text.size() - i && platform::Text::IsValidUtf8(text.substr(i, length))) {
            out += text.substr(i, length);
            i += length;
        } else {
            out += "\xEF\xBF\xBD";
            // Skips one byte, not the length the lead promised, so a good character right after a
            // bad byte survives: 0xE2 then "A" gives U+FFFD and "A".
            ++i;
        }
    }
    return out;
}

// Repairs string values in place, going down through arrays and objects to any depth.
void RepairText(json& value) {
    if (value.is_string()) {
        auto& text = value.get_ref<std::string&>();
        if (!platform::Text::IsValidUtf8(text)) text = ValidUtf8(text);
    } else if (value.is_structured()) {
        for (json& item : value)
            RepairText(item);
    }
}
}  // namespace

json ObjectRecord(GameObject& object) {
    json record = json::object();
    record["path"] = object.Path();
    record["active"] = object.ActiveSelf();
    record["activeInHierarchy"] = object.ActiveInHierarchy();
    if (object.Tag() != "Untagged") record["tag"] = object.Tag();
    Vec3 p = object.transform().Position();
    Quat r = object.transform().Rotation();
    record["position"] = ToJson({&FieldTypeOf<Vec3>(), &p});
    record["rotation"] = ToJson({&FieldTypeOf<Quat>(), &r});
    json components = json::array();
    for (const auto& c : object.Components()) {
        // The transform is left out because its pose is already in the record as position and
        // rotation.
        if (!c->Alive() || c.get() == &object.transform()) continue;
        json fields = json::object();
        ForEachField(std::as_const(*c), [&](std::string_view name, ConstFieldRef ref, FieldRole) {
            fields[std::string(name)] = ToJson(ref);
        });
        json component = {
            {"type", std::string(c->TypeName())}, {"enabled", c->Enabled()}, {"fields", fields}};
        if (!c->Name().empty()) component["name"] = c->Name();
        components.push_back(std::move(component));
    }
    record["components"] = components;
    // Must come after the components are added, so that their names and string fields are repaired
    // along with the path and tag.
    RepairText(record);
    return record;
}

namespace {
// An empty list lets everything through. The character after the prefix must be a slash, so "Casa"
// takes "Casa/Puerta" but not "Casas"; the size test before it keeps that index in range.
bool Watched(const std::string& path, const std::vector<std::string>& watch) {
    if (watch.empty()) return true;
    for (const std::string& w : watch)
        if (path == w ||
            (path.size() > w.size() && path.compare(0, w.size(), w) == 0 && path[w.size()] == '/'))
            return true;
    return false;
}

void Collect(GameObject& object, const std::vector<std::string>& watch, json& out) {
    if (Watched(object.Path(), watch)) out.push_back(ObjectRecord(object));
    // Goes down even when this object was not recorded, since a watched path may lie deeper.
    for (Transform* child : object.transform().Children())
        Collect(child->gameObject(), watch, out);
}
}  // namespace

json ObjectRecords(World& world, const std::vector<std::string>& watch) {
    json objects = json::array();
    for (GameObject* root : world.LiveRoots())
        Collect(*root, watch, objects);
    return objects;
}

json WorldDump(World& world, long long frames) {
    json prefs = json::object();
    for (const auto& e : Preferences::Global().Entries())
        prefs[e.key] = e.isFloat ? FloatJson(e.floatValue) : json(e.intValue);
    json dump = json::object();
    dump["frame"] = frames;
    dump["time"] = world.Clock().time;
    dump["scene"] = world.ActiveSceneName();
    dump["prefs"] = prefs;
    dump["objects"] = ObjectRecords(world);
    return dump;
}

}  // namespace desvelo::app
