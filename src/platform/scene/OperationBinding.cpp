/*
 * Converts a value into the int, float, bool and text forms and calls the bound operation, which
 * picks the form it needs. The operation is looked up by name on each call, and a fixed argument
 * in the binding replaces the caller's value.
 */
#include "platform/scene/OperationBinding.h"

#include <exception>

#include "platform/scene/Component.h"

namespace platform {

namespace {
bool InvokeFixed(const OperationBinding& b);

bool InvokeBinding(const OperationBinding& b, int i, float f, bool flag, const std::string& text) {
    if (b.argument) return InvokeFixed(b);
    Component* c = b.target.Get();
    OperationRef op;
    // Also false when the component lists no operation of that name.
    if (!c || !FindOperation(*c, b.operation, op)) return false;
    op.invoke(i, f, flag, text);
    return true;
}

bool InvokeFixed(const OperationBinding& b) {
    Component* c = b.target.Get();
    OperationRef op;
    if (!c || !FindOperation(*c, b.operation, op)) return false;
    const std::string& text = *b.argument;
    float f = 0;
    // Text that is not a number leaves f at 0: "2" is passed as 2, 2.0, false and "2", while
    // "true" becomes 0, 0.0, true and "true".
    try {
        f = std::stof(text);
    } catch (const std::exception&) {
    }
    op.invoke(static_cast<int>(f), f, text == "true", text);
    return true;
}
}  // namespace

bool OperationBinding::Invoke() const {
    return InvokeBinding(*this, 0, 0, false, {});
}
bool OperationBinding::Invoke(float value) const {
    return InvokeBinding(*this, static_cast<int>(value), value, value != 0, std::to_string(value));
}
bool OperationBinding::Invoke(bool value) const {
    return InvokeBinding(*this, value ? 1 : 0, value ? 1.f : 0.f, value, value ? "true" : "false");
}
bool OperationBinding::Invoke(const std::string& value) const {
    float f = 0;
    try {
        f = std::stof(value);
    } catch (const std::exception&) {
    }
    return InvokeBinding(*this, static_cast<int>(f), f, value == "true", value);
}

}  // namespace platform
