#pragma once

#include <optional>
#include <string>

#include "platform/scene/Object.h"
#include "platform/scene/Reflection.h"

namespace platform {

// An operation bound in scene data as "Path:Type.Operation": what a button, toggle or slider calls.
// "Path:Type.Operation(2)" fixes the argument: a row of language buttons binds one operation, each
// with its own index, and that argument is passed whatever the widget would send.
struct OperationBinding {
    Ref<Component> target;
    std::string operation;
    std::optional<std::string> argument{};
    explicit operator bool() const { return static_cast<bool>(target); }
    // Calls the operation; its argument, when it takes one, is `value` converted to its kind.
    // False when the target is gone.
    bool Invoke() const;
    bool Invoke(float value) const;
    bool Invoke(bool value) const;
    bool Invoke(const std::string& value) const;
};

template <>
struct FieldTraits<OperationBinding> {
    static inline const FieldType type =
        detail::Scalar<OperationBinding>(FieldKind::Binding, "operation binding");
};

}  // namespace platform
