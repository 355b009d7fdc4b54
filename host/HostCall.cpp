/*
 * Renders automation values and recorded calls as text for the call log: renderVariant turns each
 * value into a short, stable string, renderArguments applies it to a call's arguments, and
 * HostCall::describe joins object, member and those rendered arguments into one line.
 */
#include "HostCall.h"

#include "automation/AutomationError.h"
#include "automation/VariantArray.h"

namespace quorbel {

namespace {

// Example: {"1", "2"} gives "[1, 2]"; an empty list gives "[]".
std::string renderList(const std::vector<std::string>& items) {
    std::string out = "[";
    for (size_t i = 0; i < items.size(); ++i) out += (i ? ", " : "") + items[i];
    return out + "]";
}

std::string renderArray(const VariantArray& a) {
    if (a.dimensions() == 1) {
        std::vector<std::string> items;
        // Bounds are inclusive and need not start at 0, so a one-based array renders all its
        // elements.
        for (int32_t i = a.lowerBound(1); i <= a.upperBound(1); ++i)
            items.push_back(renderVariant(a(i)));
        return renderList(items);
    }
    // A two-dimensional array renders as a list of rows over the first index, each row over the
    // second.
    if (a.dimensions() == 2) {
        std::vector<std::string> rows;
        for (int32_t i = a.lowerBound(1); i <= a.upperBound(1); ++i) {
            std::vector<std::string> items;
            for (int32_t j = a.lowerBound(2); j <= a.upperBound(2); ++j)
                items.push_back(renderVariant(a(i, j)));
            rows.push_back(renderList(items));
        }
        return renderList(rows);
    }
    // Three or more dimensions are summarised by their count only.
    return "Array(" + std::to_string(a.dimensions()) + " dimensions)";
}

}  // namespace

std::string_view toString(InvokeKind kind) {
    switch (kind) {
        case InvokeKind::Method:
            return "method";
        case InvokeKind::PropertyGet:
            return "get";
        case InvokeKind::PropertyPut:
            return "put";
    }
    // Reached only for a value outside the three listed kinds.
    return "method";
}

std::string renderVariant(const Variant& value) {
    switch (value.type()) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::Missing:
            return "Missing";
        case VarType::String:
            return '"' + value.toString() + '"';
        case VarType::Object:
            // An object variant that holds no object renders as Nothing.
            return value.hasObject() ? "Object" : "Nothing";
        case VarType::Array:
            try {
                return renderArray(*value.toArray());
            } catch (const AutomationError&) {
                return "Array()";  // an array reference that holds no array
            }
        default:
            return value.toString();
    }
}

std::vector<std::string> renderArguments(std::span<const Variant> args) {
    std::vector<std::string> out;
    out.reserve(args.size());
    for (const Variant& v : args) out.push_back(renderVariant(v));
    return out;
}

std::string HostCall::describe() const {
    std::string out = object + "." + member;
    if (kind == InvokeKind::PropertyPut) {
        // s(1, 2) = 3.5
        std::string indices;
        // For a put, all arguments but the last are indices and the last is the assigned value:
        // {"1", "2", "3.5"} on member s gives "s(1, 2) = 3.5", and a single argument gives "M = x"
        // with no parentheses.
        for (size_t i = 0; i + 1 < args.size(); ++i) indices += (i ? ", " : "") + args[i];
        out += indices.empty() ? "" : "(" + indices + ")";
        return out + " = " + (args.empty() ? "" : args.back());
    }
    // A method always shows parentheses, even empty; a get shows them only when it has index
    // arguments, so a plain property read is just "Object.Member".
    if (kind == InvokeKind::Method || !args.empty()) {
        std::string list;
        for (size_t i = 0; i < args.size(); ++i) list += (i ? ", " : "") + args[i];
        out += "(" + list + ")";
    }
    return out;
}

}  // namespace quorbel
