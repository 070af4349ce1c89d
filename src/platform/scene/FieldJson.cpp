/*
 * Turns reflected fields into JSON and back, and reads text into JSON values. ParseRelaxedValue
 * takes the loose scene notation and ParseJsonText real JSON; AssignFromJson writes such a value
 * into a field by the field's kind, recursing into lists and records, and ToJson goes the other
 * way. References and bindings are strings that a resolver passed in turns into objects;
 * ResolveInWorld and ResolveOnObject offer such lookups, with ParseComponentSelector reading the
 * part after ':'. Failures come back as false or null with a message, which gains a prefix for
 * each list item or record field around it.
 */
#include "platform/scene/FieldJson.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>

#include "platform/core/Text.h"
#include "platform/scene/GameObject.h"
#include "platform/scene/OperationBinding.h"
#include "platform/scene/World.h"

namespace platform {

using nlohmann::json;

// Goes through the shortest decimal text that reads back as the same float and parses that as a
// double: 0.1f comes out as 0.1, where plain widening would give 0.10000000149011612. JSON has no
// NaN or infinity, so those become words, which a Float field does not read back.
json FloatJson(float value) {
    if (std::isnan(value)) return "nan";
    if (std::isinf(value)) return value > 0 ? "inf" : "-inf";
    char buffer[32];
    // to_chars writes no terminator and strtod needs one; the shortest text of a float leaves
    // plenty of room for it in 32 characters.
    auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    *result.ptr = '\0';
    return std::strtod(buffer, nullptr);
}

namespace {

// Halfway between the largest float and the next power of two: a number below it rounds to a float.
constexpr double kFloatRoundsBelow = 0x1.ffffffp127;

// The shortest text of the largest float, 3.4028235e38, is as a double slightly above that float.
// Values from there up to the halfway point are therefore clamped to it, so that what FloatJson
// writes can be read again. 3.5e38 is refused, and `out` is then left alone.
bool FloatFromDouble(double value, float& out) {
    if (!(std::abs(value) < kFloatRoundsBelow)) return false;  // NaN fails here too
    constexpr double kMax = std::numeric_limits<float>::max();
    out =
        std::abs(value) <= kMax ? static_cast<float>(value) : static_cast<float>(std::copysign(kMax, value));
    return true;
}

// How a number reads in a message; JSON has no words for the ones that are not finite.
std::string ShownNumber(const json& value) {
    // Only floating-point values can be NaN or infinite, and dump would print null for those.
    if (value.is_number_float()) {
        const double d = value.get<double>();
        if (std::isnan(d)) return "nan";
        if (std::isinf(d)) return d > 0 ? "inf" : "-inf";
    }
    return value.dump();
}

const char* const kFloatRange = "finite and within float range (about 3.4e38 either way)";

// Shape and Range are told apart so that a caller can replace the message about the form, as Quat
// does, and keep the one about the number.
enum class ReadResult { Ok, Shape, Range };

// `out` must have room for maxCount numbers. Entries past the list's end keep what the caller put
// there, which is how a colour of three numbers keeps its alpha of 1. `count` is set only on Ok;
// after a failure `out` may be partly written, so callers use it only on Ok.
ReadResult ReadFloats(const json& value, float* out, std::size_t minCount, std::size_t maxCount,
                      std::size_t& count, std::string& error) {
    if (!value.is_array() || value.size() < minCount || value.size() > maxCount) {
        error = minCount == maxCount ? "expected a list of " + std::to_string(minCount) + " numbers"
                                     : "expected a list of " + std::to_string(minCount) + " to " +
                                           std::to_string(maxCount) + " numbers";
        return ReadResult::Shape;
    }
    for (std::size_t i = 0; i < value.size(); ++i) {
        if (!value[i].is_number()) {
            error = "expected numbers, got " + value[i].dump();
            return ReadResult::Shape;
        }
        if (!FloatFromJson(value[i], out[i])) {
            error = std::string("numbers must be ") + kFloatRange + ", got " + ShownNumber(value[i]);
            return ReadResult::Range;
        }
    }
    count = value.size();
    return ReadResult::Ok;
}

// Gives 0 to 15, or -1 for a character that is no hex digit.
int HexDigit(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

}  // namespace

bool FloatFromJson(const json& value, float& out) {
    return value.is_number() && FloatFromDouble(value.get<double>(), out);
}

// The library keeps whole numbers from 0 up as unsigned 64-bit, so that case is compared unsigned:
// 18446744073709551615 read as signed would become -1 and pass. A number written with a fraction
// is refused even when whole, such as 3.0. `out` changes only on success.
bool IntFromJson(const json& value, int& out) {
    if (value.is_number_unsigned()) {
        if (value.get<std::uint64_t>() > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
            return false;
    } else if (!value.is_number_integer() || value.get<std::int64_t>() < std::numeric_limits<int>::min() ||
               value.get<std::int64_t>() > std::numeric_limits<int>::max()) {
        return false;
    }
    out = static_cast<int>(value.get<std::int64_t>());
    return true;
}

// The number must fill the whole text: "1.5" passes, "1.5x" and " 1.5" do not. from_chars also
// reads words such as "inf" and "nan"; FloatFromDouble turns those away.
bool FloatFromText(std::string_view text, float& out) {
    double d = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), d);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size() && FloatFromDouble(d, out);
}

// Parses straight into `out`, so "12x" leaves 12 there and still returns false: use `out` only
// after true.
bool IntFromText(std::string_view text, int& out) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), out);
    return !text.empty() && ec == std::errc() && end == text.data() + text.size();
}

// Numbers, texts, vectors and colours keep their old value on failure. Lists and records are
// filled in place, so a failure inside one leaves the parts before it already changed. `resolve`
// has to set `error` when it returns null, since its message is passed on as it is.
bool AssignFromJson(FieldRef ref, const json& value, const RefResolver& resolve, std::string& error) {
    const FieldType& type = *ref.type;
    switch (type.kind) {
        case FieldKind::Bool:
            if (!value.is_boolean()) {
                error = "expected true or false, got " + value.dump();
                return false;
            }
            *static_cast<bool*>(ref.value) = value.get<bool>();
            return true;
        case FieldKind::Int: {
            if (!IntFromJson(value, *static_cast<int*>(ref.value))) {
                error = "expected a whole number, got " + value.dump();
                return false;
            }
            return true;
        }
        case FieldKind::Float:
            if (!value.is_number()) {
                error = "expected a number, got " + value.dump();
                return false;
            }
            if (!FloatFromJson(value, *static_cast<float*>(ref.value))) {
                error = std::string("a number must be ") + kFloatRange + ", got " + ShownNumber(value);
                return false;
            }
            return true;
        // Numbers and booleans are taken as their JSON text, 42 as "42", because ParseRelaxedValue
        // gives a bare 42 as a number without knowing the field. Null, lists and records are
        // refused.
        case FieldKind::String:
            if (value.is_string())
                *static_cast<std::string*>(ref.value) = value.get<std::string>();
            else if (value.is_number() || value.is_boolean())
                *static_cast<std::string*>(ref.value) = value.dump();
            else {
                error = "expected a text, got " + value.dump();
                return false;
            }
            return true;
        case FieldKind::Vec2: {
            float v[2];
            std::size_t n;
            if (ReadFloats(value, v, 2, 2, n, error) != ReadResult::Ok) return false;
            *static_cast<Vec2*>(ref.value) = Vec2(v[0], v[1]);
            return true;
        }
        case FieldKind::Vec3: {
            float v[3];
            std::size_t n;
            if (ReadFloats(value, v, 3, 3, n, error) != ReadResult::Ok) return false;
            *static_cast<Vec3*>(ref.value) = Vec3(v[0], v[1], v[2]);
            return true;
        }
        case FieldKind::Quat: {
            float v[3];
            std::size_t n;
            const ReadResult read = ReadFloats(value, v, 3, 3, n, error);
            // A wrong form gets a message about angles; an out-of-range number keeps the one from
            // ReadFloats.
            if (read == ReadResult::Shape) error = "expected Euler angles in degrees [pitch, yaw, roll]";
            if (read != ReadResult::Ok) return false;
            *static_cast<Quat*>(ref.value) = Quat::Euler(v[0], v[1], v[2]);
            return true;
        }
        case FieldKind::Color: {
            if (value.is_string()) {
                std::string s = value.get<std::string>();
                // Seven characters are #RRGGBB and nine #RRGGBBAA; the shorter form leaves alpha
                // at its preset 1. In the loop i is a pair's place not counting the '#': in
                // #FF8000, i = 2 reads '8' and '0', giving 8 * 16 + 0 = 128 and a green of 128 /
                // 255, about 0.502.
                if ((s.size() == 7 || s.size() == 9) && s[0] == '#') {
                    float c[4] = {0, 0, 0, 1};
                    bool ok = true;
                    for (std::size_t i = 0; i + 1 < s.size(); i += 2) {
                        int hi = HexDigit(s[i + 1]), lo = HexDigit(s[i + 2]);
                        if (hi < 0 || lo < 0) ok = false;
                        c[i / 2] = static_cast<float>(hi * 16 + lo) / 255.f;
                    }
                    if (ok) {
                        *static_cast<Color*>(ref.value) = Color(c[0], c[1], c[2], c[3]);
                        return true;
                    }
                }
                error = "expected a colour as #RRGGBB, #RRGGBBAA or [r, g, b, a], got " + value.dump();
                return false;
            }
            float c[4] = {0, 0, 0, 1};
            std::size_t n;
            if (ReadFloats(value, c, 3, 4, n, error) != ReadResult::Ok) return false;
            *static_cast<Color*>(ref.value) = Color(c[0], c[1], c[2], c[3]);
            return true;
        }
        case FieldKind::Enum: {
            int v = 0;
            if (value.is_string() && type.enumInfo->ValueOf(value.get<std::string>(), v)) {
                type.setEnum(ref.value, v);
                return true;
            }
            // A number is taken only when some entry has that value, so a field cannot be given a
            // value without a name.
            if (IntFromJson(value, v) && type.enumInfo->NameOf(v)) {
                type.setEnum(ref.value, v);
                return true;
            }
            error = "expected one of";
            for (const auto& [name, n] : type.enumInfo->values)
                error += " " + name;
            error += ", got " + value.dump();
            return false;
        }
        // Null clears the reference. The resolver is given the field's type so that it can pick a
        // fitting component, and setRef has the last word on whether the target is of the right
        // type.
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            if (value.is_null()) {
                type.setRef(ref.value, nullptr);
                return true;
            }
            if (!value.is_string()) {
                error = "expected an object path, got " + value.dump();
                return false;
            }
            Object* target = resolve(value.get<std::string>(), type, error);
            if (!target) return false;
            if (!type.setRef(ref.value, target)) {
                error = "'" + value.get<std::string>() + "' is not of the right type";
                return false;
            }
            return true;
        }
        case FieldKind::List: {
            if (!value.is_array()) {
                error = "expected a list [...], got " + value.dump();
                return false;
            }
            // The list takes its new size before the items are assigned in place; after a failure
            // it keeps that size and the items read so far.
            type.resize(ref.value, value.size());
            for (std::size_t i = 0; i < value.size(); ++i) {
                std::string inner;
                if (!AssignFromJson({type.element, type.at(ref.value, i)}, value[i], resolve, inner)) {
                    // Places count from 0 and add up through nested lists: a bad third number in
                    // the second list reads "item 1: item 2: expected a number, got ...".
                    error = "item " + std::to_string(i) + ": " + inner;
                    return false;
                }
            }
            return true;
        }
        // Traced on Lamp:Light.Flash(0.5): the argument 0.5 is cut off first, which leaves
        // Lamp:Light.Flash with its colon at 4 and last dot at 10; Lamp:Light is then resolved and
        // Flash looked up on it. The field is written only once every check has passed, so a
        // refused text leaves the old binding.
        case FieldKind::Binding: {
            auto& binding = *static_cast<OperationBinding*>(ref.value);
            if (value.is_null()) {
                binding = {};
                return true;
            }
            // A value that is no string becomes an empty text, which has no colon and so ends in
            // the error about the form.
            std::string text = value.is_string() ? value.get<std::string>() : "";
            std::optional<std::string> argument;
            if (std::size_t open = text.find('('); open != std::string::npos) {
                if (text.back() != ')') {
                    error =
                        "an argument closes with ')': \"Path:Component.Operation(1)\", got " + value.dump();
                    return false;
                }
                std::string inner = text.substr(open + 1, text.size() - open - 2);
                // One pair of single quotes around the argument is dropped: ('hola') passes hola.
                // Empty parentheses still count as an argument, an empty one, which an operation
                // that takes none refuses.
                if (inner.size() >= 2 && inner.front() == '\'' && inner.back() == '\'')
                    inner = inner.substr(1, inner.size() - 2);
                argument = std::move(inner);
                text.erase(open);
            }
            // The last dot splits off the operation, which is why the argument had to go first:
            // the dot in 0.5 would be taken for it. A dot before the colon belongs to the path, so
            // a.b:Light names no operation.
            std::size_t colon = text.find(':'), dot = text.rfind('.');
            if (colon == std::string::npos || dot == std::string::npos || dot < colon) {
                error = "expected \"Path:Component.Operation\", got " + value.dump();
                return false;
            }
            static const FieldType anyComponent = FieldTypeOf<Ref<Component>>();
            auto* target = dynamic_cast<Component*>(resolve(text.substr(0, dot), anyComponent, error));
            if (!target) return false;
            OperationRef op;
            std::string name = text.substr(dot + 1);
            if (!FindOperation(*target, name, op)) {
                error = std::string(target->TypeName()) + " has no operation '" + name + "'";
                return false;
            }
            if (argument && op.arg == ArgKind::None) {
                error = std::string(target->TypeName()) + "." + name + " takes no argument";
                return false;
            }
            // The argument reaches the operation as a number when it takes one: it must be one.
            int whole = 0;
            // Both numbers serve only to check the text; the binding keeps the argument as text.
            float number = 0;
            if (argument && op.arg == ArgKind::Int && !IntFromText(*argument, whole)) {
                error = std::string(target->TypeName()) + "." + name + " takes a whole number, got '" +
                        *argument + "'";
                return false;
            }
            if (argument && op.arg == ArgKind::Float && !FloatFromText(*argument, number)) {
                error = std::string(target->TypeName()) + "." + name + " takes a number, " + kFloatRange +
                        ", got '" + *argument + "'";
                return false;
            }
            binding.target = target;
            binding.operation = name;
            binding.argument = std::move(argument);
            return true;
        }
        case FieldKind::Named:
            // Null goes on as the empty name, and its meaning is up to the type; a texture field
            // is cleared by it.
            if (value.is_null()) return type.fromName(ref.value, "", error);
            if (value.is_array()) {  // a list of names, as layer masks take them
                std::string joined;
                // ["a", "b", 3] reaches fromName as a,b,3 and an empty list as the empty name.
                for (const json& item : value) {
                    if (!item.is_string() && !item.is_number_integer()) {
                        error = "expected names, got " + item.dump();
                        return false;
                    }
                    joined += (joined.empty() ? "" : ",") +
                              (item.is_string() ? item.get<std::string>() : item.dump());
                }
                return type.fromName(ref.value, joined, error);
            }
            if (!value.is_string()) {
                error = "expected a name, got " + value.dump();
                return false;
            }
            return type.fromName(ref.value, value.get<std::string>(), error);
        case FieldKind::Record: {
            if (!value.is_object()) {
                error = "expected a record {name: value, ...}, got " + value.dump();
                return false;
            }
            // Fields the value leaves out keep what they hold.
            for (auto it = value.begin(); it != value.end(); ++it) {
                bool found = false, ok = true;
                std::string inner;
                // Walks the record's fields once for each key given. The visitor cannot end the
                // walk, so `found` makes it pass over the fields after a match.
                ForEachRecordField(ref, [&](std::string_view name, FieldRef field, FieldRole role) {
                    if (found || name != it.key()) return;
                    found = true;
                    // State fields are matched like the others, so the message says why they are
                    // refused instead of denying that they exist.
                    if (role == FieldRole::State) {
                        inner = "run-time state cannot be set";
                        ok = false;
                    } else {
                        ok = AssignFromJson(field, it.value(), resolve, inner);
                    }
                });
                if (!found) {
                    error = "the record has no field '" + it.key() + "'";
                    return false;
                }
                if (!ok) {
                    error = it.key() + ": " + inner;
                    return false;
                }
            }
            return true;
        }
    }
    // Reached only by a kind without a case above, since every case returns.
    error = "unsupported field type";
    return false;
}

// Follows AssignFromJson kind by kind and uses its notation: angles for a Quat, a path for a
// reference, Path:Component.Operation for a binding. A reference or binding without a target gives
// null, which clears the field when assigned.
json ToJson(ConstFieldRef ref) {
    const FieldType& type = *ref.type;
    switch (type.kind) {
        case FieldKind::Bool:
            return *static_cast<const bool*>(ref.value);
        case FieldKind::Int:
            return *static_cast<const int*>(ref.value);
        case FieldKind::Float:
            return FloatJson(*static_cast<const float*>(ref.value));
        case FieldKind::String:
            return *static_cast<const std::string*>(ref.value);
        case FieldKind::Vec2: {
            auto v = *static_cast<const Vec2*>(ref.value);
            return json::array({FloatJson(v.x), FloatJson(v.y)});
        }
        case FieldKind::Vec3: {
            auto v = *static_cast<const Vec3*>(ref.value);
            return json::array({FloatJson(v.x), FloatJson(v.y), FloatJson(v.z)});
        }
        case FieldKind::Quat: {
            // Worked out from the quaternion, so the angles may differ from those assigned and
            // still stand for the same rotation.
            Vec3 e = static_cast<const Quat*>(ref.value)->EulerAngles();
            return json::array({FloatJson(e.x), FloatJson(e.y), FloatJson(e.z)});
        }
        case FieldKind::Color: {
            auto c = *static_cast<const Color*>(ref.value);
            return json::array({FloatJson(c.r), FloatJson(c.g), FloatJson(c.b), FloatJson(c.a)});
        }
        case FieldKind::Enum: {
            int v = type.getEnum(ref.value);
            if (const char* name = type.enumInfo->NameOf(v)) return name;
            return v;
        }
        case FieldKind::ObjectRef:
        case FieldKind::ComponentRef: {
            Object* target = type.getRef(ref.value);
            if (!target) return nullptr;
            // A component, like an object, is written as the object's path alone, without its type
            // or name.
            if (auto* g = dynamic_cast<GameObject*>(target)) return g->Path();
            if (auto* c = dynamic_cast<Component*>(target)) return c->gameObject().Path();
            return nullptr;
        }
        case FieldKind::List: {
            json list = json::array();
            std::size_t n = type.size(ref.value);
            for (std::size_t i = 0; i < n; ++i)
                list.push_back(ToJson({type.element, type.constAt(ref.value, i)}));
            return list;
        }
        case FieldKind::Named:
            return type.toName(ref.value);
        case FieldKind::Binding: {
            const auto& binding = *static_cast<const OperationBinding*>(ref.value);
            Component* target = binding.target.Get();
            if (!target) return nullptr;
            // The argument goes back into its parentheses without the quotes it may have been
            // written with.
            return ComponentAddress(*target) + "." + binding.operation +
                   (binding.argument ? "(" + *binding.argument + ")" : "");
        }
        case FieldKind::Record: {
            json record = json::object();
            // ForEachRecordField takes a mutable reference; the const is cast away here only to
            // read. Run-time state is written as well, though AssignFromJson refuses to set it.
            ForEachRecordField({&type, const_cast<void*>(ref.value)},
                               [&](std::string_view name, FieldRef field, FieldRole) {
                                   record[std::string(name)] = ToJson(field);
                               });
            return record;
        }
    }
    return nullptr;
}

// ---------------------------------------------------------------- relaxed values

namespace {

// Lists inside lists are read by recursion: deeper than this is not scene data.
constexpr int kMaxListDepth = 64;

// A recursive reader of one text: Value and Record start at `pos` and on success leave it just
// past what they read. `depth` counts the lists and records open around the current value, so 64
// nested brackets are read and the 65th is refused.
struct RelaxedParser {
    std::string_view text;
    std::size_t pos = 0;
    std::string error;
    int depth = 0;

    void SkipSpace() {
        while (pos < text.size() &&
               (text[pos] == ' ' || text[pos] == '\t' || text[pos] == '\n' || text[pos] == '\r'))
            ++pos;
    }

    // Each reading must use up the whole token, and what fits none is text: 12 is an integer, 1.5
    // a double, 12px a text. A whole number too large for 64 bits falls through to double, while
    // 1e400, too large for a double, stays text.
    static json Scalar(std::string_view token) {
        if (token == "true") return true;
        if (token == "false") return false;
        if (token == "null") return nullptr;
        std::int64_t i;
        auto [iend, iec] = std::from_chars(token.data(), token.data() + token.size(), i);
        if (iec == std::errc() && iend == token.data() + token.size()) return i;
        double d;
        auto [dend, dec] = std::from_chars(token.data(), token.data() + token.size(), d);
        if (dec == std::errc() && dend == token.data() + token.size()) return d;
        return std::string(token);
    }

    // A bare word up to `stop`, trailing blanks dropped.
    std::string_view Bare(std::string_view stop) {
        // Stays on the stop character so that the caller can see which one it was. Blanks inside
        // the word are kept, and an empty `stop` lets it run to the end of the text.
        std::size_t start = pos;
        while (pos < text.size() && stop.find(text[pos]) == std::string_view::npos)
            ++pos;
        std::string_view token = text.substr(start, pos - start);
        while (!token.empty() && (token.back() == ' ' || token.back() == '\t'))
            token.remove_suffix(1);
        return token;
    }

    // {name: value, ...}: a record's fields by name.
    bool Record(json& out) {
        if (depth == kMaxListDepth) {
            error = "lists nest more than " + std::to_string(kMaxListDepth) + " deep";
            return false;
        }
        ++pos;
        out = json::object();
        SkipSpace();
        if (pos < text.size() && text[pos] == '}') {
            ++pos;
            return true;
        }
        // Each turn reads one field and then a ',' or the closing '}'. After a comma another name
        // must follow, so {a: 1,} is refused.
        while (true) {
            SkipSpace();
            // A quote ends the word at once, so a quoted name comes out empty and is refused.
            const std::string key(Bare(":,{}[]\""));
            if (key.empty() || pos >= text.size() || text[pos] != ':') {
                error = "a record's field is written name: value";
                return false;
            }
            // Without this the second value would silently replace the first.
            if (out.contains(key)) {
                error = "the record names '" + key + "' twice";
                return false;
            }
            ++pos;
            json item;
            ++depth;
            bool read = Value(item, '}');
            --depth;
            if (!read) return false;
            out[key] = std::move(item);
            SkipSpace();
            if (pos < text.size() && text[pos] == ',') {
                ++pos;
                continue;
            }
            if (pos < text.size() && text[pos] == '}') {
                ++pos;
                return true;
            }
            error = "a record must close with '}'";
            return false;
        }
    }

    // `closer`: the bracket the value stands in (0 at the top, where a bare text runs to the end).
    bool Value(json& out, char closer) {
        // The first character decides: a brace starts a record, a square bracket a list, a quote a
        // quoted text, and anything else a bare word for Scalar. [1, two words, "3"] gives the
        // number 1 and the texts two words and 3.
        SkipSpace();
        if (pos >= text.size()) {
            error = "missing value";
            return false;
        }
        char c = text[pos];
        if (c == '{') {
            // At the top a text may start with a brace: a value that is no record reads as text.
            const std::size_t at = pos;
            if (Record(out)) return true;
            if (closer != 0) return false;
            pos = at;
            error.clear();
        }
        if (c == '[') {
            if (depth == kMaxListDepth) {
                error = "lists nest more than " + std::to_string(kMaxListDepth) + " deep";
                return false;
            }
            ++pos;
            out = json::array();
            SkipSpace();
            if (pos < text.size() && text[pos] == ']') {
                ++pos;
                return true;
            }
            // Only after a value may the list close here, so [1,] is refused: past the comma Value
            // meets ']' and reports a missing value.
            while (true) {
                json item;
                ++depth;
                bool read = Value(item, ']');
                --depth;
                if (!read) return false;
                out.push_back(std::move(item));
                SkipSpace();
                if (pos < text.size() && text[pos] == ',') {
                    ++pos;
                    continue;
                }
                if (pos < text.size() && text[pos] == ']') {
                    ++pos;
                    return true;
                }
                error = "a list must close with ']'";
                return false;
            }
        }
        if (c == '"') {
            // A backslash takes the next character with it, so an escaped quote does not end the
            // text. If it is the very last character, `end` passes the size, and the test below
            // counts that as unclosed.
            std::size_t end = pos + 1;
            while (end < text.size() && text[end] != '"')
                end += text[end] == '\\' ? 2 : 1;
            if (end >= text.size()) {
                error = "unclosed quotes";
                return false;
            }
            // The slice keeps both quotes, so the library decodes the escapes as in any JSON
            // string. Exceptions are off here: bad text comes back as a discarded value.
            json parsed = json::parse(text.substr(pos, end - pos + 1), nullptr, false);
            if (parsed.is_discarded()) {
                error = "bad quoted text (a bad escape, or a control character inside the quotes)";
                return false;
            }
            out = std::move(parsed);
            pos = end + 1;
            return true;
        }
        // What ends a bare word depends on the bracket around it: inside a list or record commas
        // and square brackets do, and in a record '}' as well. At the top nothing does, so a text
        // with commas needs no quotes there.
        std::string_view token;
        if (closer == ']')
            token = Bare(",][");
        else if (closer == '}')
            token = Bare(",}[]");
        else
            token = Bare({});
        if (token.empty()) {
            error = "missing value";
            return false;
        }
        out = Scalar(token);
        return true;
    }
};

}  // namespace

// The value must use up the whole text: [1] 2 is refused for the 2 left over. A bare word at the
// top takes all the rest, so leftovers come only after a list, a record or a quoted text. `out`
// may be partly filled after a failure.
bool ParseRelaxedValue(std::string_view text, json& out, std::string& error) {
    // Checked first: the JSON library throws when it meets such text in a message or a dump.
    if (!Text::IsValidUtf8(text)) {
        error = "the value is not UTF-8 text";
        return false;
    }
    RelaxedParser parser;
    parser.text = text;
    if (!parser.Value(out, 0)) {
        error = parser.error;
        return false;
    }
    parser.SkipSpace();
    if (parser.pos < text.size()) {
        error = "unexpected text after the value: '" + std::string(text.substr(parser.pos)) + "'";
        return false;
    }
    return true;
}


namespace {

// Calls `visit(i)` at each character of JSON text outside its strings and comments, until it returns
// false: then the offset it stopped at, else npos. Strings and comments are read as the JSON library
// reads them, so that what the library parses is what the visits saw.
template <class Visit>
std::size_t WalkJsonText(std::string_view text, bool comments, Visit visit) {
    // Each skipped stretch leaves `i` on the character that ends it, and the loop's own step moves
    // past that.
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '"') {
            for (++i; i < text.size() && text[i] != '"'; ++i)
                if (text[i] == '\\') ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '/') {
            // A line comment ends at either line break or a NUL.
            while (i < text.size() && text[i] != '\n' && text[i] != '\r' && text[i] != '\0')
                ++i;
        } else if (comments && c == '/' && i + 1 < text.size() && text[i + 1] == '*') {
            std::size_t end = text.find("*/", i + 2);
            // An unclosed block comment hides the rest of the text from the visits, and the parser
            // is left to report it.
            if (end == std::string_view::npos) return end;
            i = end + 1;
        } else if (!visit(i)) {
            return i;
        }
    }
    return std::string_view::npos;
}

// Where the brackets first open deeper than `limit`; npos when they never do.
std::size_t WhereDeeperThan(std::string_view text, int limit, bool comments) {
    // With a limit of 2, [[1],[[2]]] stops at offset 6, the third bracket open at once. Surplus
    // closing brackets do not take the depth below 0, and the kinds are not matched up; the parser
    // reports such mistakes.
    int depth = 0;
    return WalkJsonText(text, comments, [&](std::size_t i) {
        if (text[i] == '[' || text[i] == '{') return ++depth <= limit;
        if ((text[i] == ']' || text[i] == '}') && depth > 0) --depth;
        return true;
    });
}

// Where the number `token` is written; npos when it is not.
std::size_t WhereNumber(std::string_view text, std::string_view token, bool comments) {
    // A match must be a whole number: looking for 1e4 in [21e4, 1e4], the one at offset 2 has a
    // digit before it and is passed over, and the one at 7 is found.
    auto numeric = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) ||
               std::string_view("+-.eE").find(c) != std::string_view::npos;
    };
    return WalkJsonText(text, comments, [&](std::size_t i) {
        const std::size_t end = i + token.size();
        return !(text.substr(i, token.size()) == token && (i == 0 || !numeric(text[i - 1])) &&
                 (end == text.size() || !numeric(text[end])));
    });
}

// " at line 3" for text of several lines (the library's own messages say where already).
std::string AtLine(std::string_view text, std::size_t offset) {
    if (offset == std::string_view::npos || text.find('\n') == std::string_view::npos) return "";
    const auto line = 1 + std::count(text.begin(), text.begin() + static_cast<std::ptrdiff_t>(offset), '\n');
    return " at line " + std::to_string(line);
}

}  // namespace

// The nesting is measured on the raw text, so text that goes too deep is refused before a value is
// built from it. Both passes must get the same `comments`, or brackets inside comments would be
// counted wrongly. `out` is written only on success.
bool ParseJsonText(std::string_view text, json& out, std::string& error, bool comments) {
    if (std::size_t deep = WhereDeeperThan(text, kMaxJsonDepth, comments); deep != std::string_view::npos) {
        error = "nested more than " + std::to_string(kMaxJsonDepth) + " deep" + AtLine(text, deep);
        return false;
    }
    try {
        // Exceptions stay on, unlike for quoted text in RelaxedParser, because they carry the
        // message that says what is wrong and where.
        out = json::parse(text, nullptr, true, comments);
        return true;
    } catch (const json::exception& e) {
        // Parse errors, and numbers past the range of a double. The library prefixes its messages
        // with "[json.exception.parse_error.101] ".
        std::string_view what = e.what();
        if (std::size_t bracket = what.find("] "); bracket != std::string_view::npos)
            what.remove_prefix(bracket + 2);
        // `what` looks into the exception's own text and is good only inside this handler, so the
        // error takes a copy.
        error = std::string(what);
        // An overflowing number is the one message without a place: "number overflow parsing '1e400'".
        if (std::size_t open = what.find('\''), close = what.rfind('\'');
            e.id == 406 && open != std::string_view::npos && close > open)
            error += AtLine(text, WhereNumber(text, what.substr(open + 1, close - open - 1), comments));
        return false;
    }
}

namespace {
bool IsBlank(char c) {
    return c == ' ' || c == '\t';
}
}  // namespace

// Reads Type, Type#index or Type name. The '#' is looked for first, so an index and a name cannot
// be combined: AudioSource voz#1 leaves AudioSource voz as the type, which is refused for its
// blank.
bool ParseComponentSelector(std::string_view text, ComponentSelector& out, std::string& error) {
    out = {};
    std::string_view type = text;
    if (std::size_t hash = text.find('#'); hash != std::string_view::npos) {
        type = text.substr(0, hash);
        std::string_view number = text.substr(hash + 1);
        auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), out.index);
        // The index counts from 0 and must fill everything after the '#': a lone #, #1x and #-1
        // are all refused.
        if (number.empty() || ec != std::errc() || end != number.data() + number.size() || out.index < 0) {
            error = "bad component index in '" + std::string(text) + "' (Type#1 is the second of the type)";
            return false;
        }
    } else if (std::size_t blank = text.find_first_of(" \t"); blank != std::string_view::npos) {
        type = text.substr(0, blank);
        std::string_view name = text.substr(blank);
        // Blanks before the name are skipped; one after it stays and makes the name invalid.
        while (!name.empty() && IsBlank(name.front()))
            name.remove_prefix(1);
        if (!IsValidComponentName(name)) {
            error = "a component's name is one word of letters, digits and '_': '" + std::string(text) + "'";
            return false;
        }
        out.name = name;
    }
    if (!IsValidComponentName(type)) {
        error = "expected a component type after ':', got '" + std::string(text) + "'";
        return false;
    }
    out.type = type;
    return true;
}

// Gives Monstruo:AudioSource voz for a component with a name and Monstruo:AudioSource for one
// without, a form that ResolveInWorld can read.
std::string ComponentAddress(const Component& component) {
    std::string address = component.gameObject().Path() + ":" + std::string(component.TypeName());
    if (!component.Name().empty()) address += " " + component.Name();
    return address;
}

Object* ResolveInWorld(World& world, std::string_view text, const FieldType& type, std::string& error) {
    // Without a colon find gives npos, and the whole text is the path.
    std::string_view path = text.substr(0, text.find(':'));
    GameObject* object = world.Find(path);
    if (!object) {
        error = "no object '" + std::string(path) + "'";
        return nullptr;
    }
    return ResolveOnObject(*object, text, type, error);
}

// The object is already chosen, so the path in `text` serves only the message. An object field
// takes the object itself; for a component field the type picks one by the selector, which stays
// at its defaults when no ':Type' is given.
Object* ResolveOnObject(GameObject& object, std::string_view text, const FieldType& type,
                        std::string& error) {
    std::size_t colon = text.find(':');
    std::string_view path = text.substr(0, colon);
    if (type.kind == FieldKind::ObjectRef) {
        if (colon != std::string_view::npos) {
            error = "an object reference takes a path without ':Type'";
            return nullptr;
        }
        return &object;
    }
    ComponentSelector selector;
    if (colon != std::string_view::npos && !ParseComponentSelector(text.substr(colon + 1), selector, error))
        return nullptr;
    Component* found = type.findComponent(object, selector.type, selector.name, selector.index);
    if (!found) {
        error = "object '" + std::string(path) + "' has no " +
                (colon == std::string_view::npos ? std::string("component of the right type")
                                                 : "'" + std::string(text.substr(colon + 1)) + "'");
        return nullptr;
    }
    return found;
}

}  // namespace platform
