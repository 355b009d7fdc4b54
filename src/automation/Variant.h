#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <variant>

#include "automation/QuorbelExport.h"

namespace quorbel {

class Dispatch;
class VariantArray;

enum class VarType { Empty, Null, Missing, Int16, Int32, Double, Bool, String, Object, Array };

// Automation Booleans are 16-bit: True is -1, False is 0.
constexpr int16_t VariantTrue = -1;
constexpr int16_t VariantFalse = 0;

// One automation value. Conversions follow the automation rules: integers round half to even,
// out-of-range values raise 6, unconvertible ones 13, Null used as a value 94. Texts of numbers
// use "." whatever the locale; locale formats belong to the services that show them.
//
// A Variant holding an array shares it: copies of the Variant see the same elements (so a
// callee fills the caller's array). VariantArray::clone() makes an independent copy.
class QUORBEL_EXPORT Variant {
  public:
    Variant() = default;
    Variant(int16_t v) : value_(v) {}
    Variant(int v) : value_(static_cast<int32_t>(v)) {}
    Variant(long v);
    Variant(double v) : value_(v) {}
    Variant(bool v) : value_(BoolValue{v}) {}
    Variant(std::string v) : value_(std::move(v)) {}
    Variant(std::string_view v) : value_(std::string(v)) {}
    Variant(const char* v) : value_(std::string(v ? v : "")) {}
    Variant(std::shared_ptr<Dispatch> v) : value_(std::move(v)) {}
    Variant(std::shared_ptr<VariantArray> v) : value_(std::move(v)) {}

    static Variant null();
    static Variant missing();
    static Variant i2(int16_t v) { return Variant(v); }
    static Variant i4(int32_t v) { return Variant(static_cast<int>(v)); }
    // "Nothing": an object reference that refers to no object.
    static Variant nothing() { return Variant(std::shared_ptr<Dispatch>()); }

    VarType type() const;
    bool isEmpty() const { return type() == VarType::Empty; }
    bool isNull() const { return type() == VarType::Null; }
    bool isMissing() const { return type() == VarType::Missing; }
    bool isNumeric() const;
    bool isString() const { return type() == VarType::String; }
    bool isObject() const { return type() == VarType::Object; }
    bool isArray() const { return type() == VarType::Array; }
    // True for an object reference that is set (not Nothing).
    bool hasObject() const;

    bool toBool() const;                         // CBool
    int16_t toInt16() const;                     // CInt
    int32_t toInt32() const;                     // CLng
    double toDouble() const;                     // CDbl
    std::string toString() const;                // CStr
    std::shared_ptr<Dispatch> toObject() const;  // Nothing gives a null pointer
    std::shared_ptr<VariantArray> toArray() const;

    // The automation Boolean of a C++ bool (-1 or 0) as a 16-bit value.
    static Variant vbool(bool b) { return Variant(b); }

    bool operator==(const Variant& other) const;

  private:
    struct NullValue {
        bool operator==(const NullValue&) const = default;
    };
    struct MissingValue {
        bool operator==(const MissingValue&) const = default;
    };
    struct BoolValue {
        bool value;
        bool operator==(const BoolValue&) const = default;
    };
    std::variant<std::monostate, NullValue, MissingValue, int16_t, int32_t, double, BoolValue,
                 std::string, std::shared_ptr<Dispatch>, std::shared_ptr<VariantArray>>
        value_;
};

QUORBEL_EXPORT const char* varTypeName(VarType t);

// Round half to even, as the automation integer conversions do.
QUORBEL_EXPORT double roundHalfEven(double v);

// Parses a number the way automation text conversion does (surrounding blanks allowed,
// "&H" hexadecimal, no trailing garbage, always "." as the decimal point). Returns false when
// the text is not a number. A number too large for a Double gives an infinity, one too small 0.
QUORBEL_EXPORT bool parseAutomationNumber(std::string_view text, double& out);

}  // namespace quorbel
