#include "automation/Variant.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "automation/AutomationError.h"
#include "automation/Dispatch.h"
#include "automation/VariantArray.h"

namespace quorbel {

namespace {

// ASCII only: the C locale comes from the environment in a Qt application, and must not
// change how the words True and False are recognised.
std::string lowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out)
        if (c >= 'A' && c <= 'Z')
            c = static_cast<char>(c - 'A' + 'a');
    return out;
}

std::string_view trimBlanks(std::string_view s) {
    auto isBlank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; };
    while (!s.empty() && isBlank(s.front())) s.remove_prefix(1);
    while (!s.empty() && isBlank(s.back())) s.remove_suffix(1);
    return s;
}

[[noreturn]] void raise(int32_t number) {
    throw AutomationError::standard(number);
}

// Text accepted where a number is expected: a number, or the words True and False. A number
// beyond the range of a Double overflows.
double textToNumber(const std::string& text) {
    double v = 0;
    if (parseAutomationNumber(text, v)) {
        // Text beyond the range of a Double parses to an infinity, which is refused here rather
        // than passed on.
        if (std::isinf(v))
            raise(err::Overflow);
        return v;
    }
    // For example, " TRUE " trims and lowers to "true" and gives -1, while "yes" reaches
    // TypeMismatch.
    std::string word = lowerAscii(trimBlanks(text));
    if (word == "true")
        return -1;
    if (word == "false")
        return 0;
    raise(err::TypeMismatch);
}

int32_t toIntegerInRange(double v, double lo, double hi) {
    // NaN compares false with both bounds, so it has to be caught before the range test.
    if (std::isnan(v))
        raise(err::Overflow);
    // Rounding comes before the range test: for Int16, 32767.4 gives 32767, but 32767.5 rounds to
    // 32768 and overflows.
    double r = roundHalfEven(v);
    if (r < lo || r > hi)
        raise(err::Overflow);
    return static_cast<int32_t>(r);
}

std::string formatDouble(double v) {
    if (std::isnan(v))
        return "NaN";
    if (std::isinf(v))
        return v > 0 ? "Infinity" : "-Infinity";
    // Up to 15 significant digits, no trailing zeros, exponent only for large or small values.
    // to_chars always writes a point, whatever the C locale, so the text parses back.
    char buf[64];
    // The output matches printf's %.15g, whose exponent has at least two digits: 1e-5 is written
    // "1e-05" and becomes "1E-5" below.
    auto written = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::general, 15);
    std::string s(buf, written.ptr);
    auto ePos = s.find('e');
    std::string mantissa = s.substr(0, ePos);
    std::string exponent = ePos == std::string::npos ? "" : s.substr(ePos);
    if (mantissa.find('.') != std::string::npos) {
        while (!mantissa.empty() && mantissa.back() == '0') mantissa.pop_back();
        if (!mantissa.empty() && mantissa.back() == '.')
            mantissa.pop_back();
    }
    if (!exponent.empty()) {
        // E+020 -> E+20
        char sign = exponent[1];
        std::string digits = exponent.substr(2);
        // At least one exponent digit always stays, so "00" would become "0" and not an empty
        // string.
        digits.erase(0, std::min(digits.find_first_not_of('0'), digits.size() - 1));
        exponent = std::string("E") + sign + digits;
    }
    return mantissa + exponent;
}

// from_chars reports overflow and underflow alike. The decimal magnitude of the text (digits
// before the point, or minus the zeros after it, plus the exponent) tells them apart: an
// out-of-range value lies far beyond 1 one way or the other.
bool outOfRangeIsOverflow(std::string_view number) {
    auto ePos = number.find_first_of("eE");
    int64_t exponent = 0;
    if (ePos != std::string_view::npos) {
        std::string_view e = number.substr(ePos + 1);
        bool negative = !e.empty() && e.front() == '-';
        if (!e.empty() && (e.front() == '-' || e.front() == '+'))
            e.remove_prefix(1);
        // Capped at a million, so a long run of exponent digits cannot overflow the int64_t.
        for (char c : e) exponent = std::min<int64_t>(exponent * 10 + (c - '0'), 1'000'000);
        if (negative)
            exponent = -exponent;
    }
    std::string_view mantissa = number.substr(0, ePos);
    size_t point = mantissa.find('.');
    std::string_view whole = mantissa.substr(0, point);
    int64_t magnitude = 0;
    // "1e400" has whole part "1" with magnitude 1, plus 400, so it overflows; a leading '-' is
    // skipped, as the search looks for the first nonzero digit.
    if (size_t first = whole.find_first_of("123456789"); first != std::string_view::npos) {
        magnitude = static_cast<int64_t>(whole.size() - first);
    } else if (point != std::string_view::npos) {
        // "0.0001e-400" has three zeros after the point, so its magnitude is -3, and -3 - 400
        // gives an underflow.
        size_t zeros = mantissa.substr(point + 1).find_first_of("123456789");
        magnitude = zeros == std::string_view::npos ? 0 : -static_cast<int64_t>(zeros);
    }
    return magnitude + exponent > 0;
}

}  // namespace

// A long that fits in 32 bits is stored as Int32, and any other long as a Double.
Variant::Variant(long v) {
    if (v >= std::numeric_limits<int32_t>::min() && v <= std::numeric_limits<int32_t>::max())
        value_ = static_cast<int32_t>(v);
    else
        value_ = static_cast<double>(v);
}

Variant Variant::null() {
    Variant v;
    v.value_ = NullValue{};
    return v;
}

Variant Variant::missing() {
    Variant v;
    v.value_ = MissingValue{};
    return v;
}

// Maps the index of the alternative that value_ holds to its VarType; any index above 8 reads as
// Array.
VarType Variant::type() const {
    switch (value_.index()) {
        case 0:
            return VarType::Empty;
        case 1:
            return VarType::Null;
        case 2:
            return VarType::Missing;
        case 3:
            return VarType::Int16;
        case 4:
            return VarType::Int32;
        case 5:
            return VarType::Double;
        case 6:
            return VarType::Bool;
        case 7:
            return VarType::String;
        case 8:
            return VarType::Object;
        default:
            return VarType::Array;
    }
}

bool Variant::isNumeric() const {
    VarType t = type();
    return t == VarType::Int16 || t == VarType::Int32 || t == VarType::Double || t == VarType::Bool;
}

bool Variant::hasObject() const {
    auto p = std::get_if<std::shared_ptr<Dispatch>>(&value_);
    return p && *p;
}

// Empty is 0 and True is -1. Missing, Object and Array fall to the default case and raise
// TypeMismatch.
double Variant::toDouble() const {
    switch (type()) {
        case VarType::Empty:
            return 0;
        case VarType::Null:
            raise(err::InvalidUseOfNull);
        case VarType::Int16:
            return std::get<int16_t>(value_);
        case VarType::Int32:
            return std::get<int32_t>(value_);
        case VarType::Double:
            return std::get<double>(value_);
        case VarType::Bool:
            return std::get<BoolValue>(value_).value ? -1 : 0;
        case VarType::String:
            return textToNumber(std::get<std::string>(value_));
        default:
            raise(err::TypeMismatch);
    }
}

bool Variant::toBool() const {
    // The text goes through textToNumber, so "True" and "-1" both give true and "0" gives false;
    // other text raises.
    if (type() == VarType::String)
        return textToNumber(std::get<std::string>(value_)) != 0;
    if (type() == VarType::Bool)
        return std::get<BoolValue>(value_).value;
    return toDouble() != 0;
}

int16_t Variant::toInt16() const {
    if (type() == VarType::Int16)
        return std::get<int16_t>(value_);
    // A Long of 70000 is converted to a Double and fails the range test, raising Overflow.
    return static_cast<int16_t>(toIntegerInRange(toDouble(), -32768.0, 32767.0));
}

int32_t Variant::toInt32() const {
    if (type() == VarType::Int32)
        return std::get<int32_t>(value_);
    return toIntegerInRange(toDouble(), -2147483648.0, 2147483647.0);
}

std::string Variant::toString() const {
    switch (type()) {
        case VarType::Empty:
            return "";
        case VarType::Null:
            raise(err::InvalidUseOfNull);
        case VarType::Int16:
            return std::to_string(std::get<int16_t>(value_));
        case VarType::Int32:
            return std::to_string(std::get<int32_t>(value_));
        case VarType::Double:
            return formatDouble(std::get<double>(value_));
        case VarType::Bool:
            return std::get<BoolValue>(value_).value ? "True" : "False";
        case VarType::String:
            return std::get<std::string>(value_);
        default:
            raise(err::TypeMismatch);
    }
}

std::shared_ptr<Dispatch> Variant::toObject() const {
    // Empty converts to a null pointer (Nothing). A stored object pointer is returned as it is,
    // even when it is null.
    if (type() == VarType::Empty)
        return nullptr;
    if (auto p = std::get_if<std::shared_ptr<Dispatch>>(&value_))
        return *p;
    raise(err::TypeMismatch);
}

std::shared_ptr<VariantArray> Variant::toArray() const {
    // Unlike toObject, a null array pointer is not accepted and raises TypeMismatch.
    if (auto p = std::get_if<std::shared_ptr<VariantArray>>(&value_); p && *p)
        return *p;
    raise(err::TypeMismatch);
}

bool Variant::operator==(const Variant& other) const {
    // Compares the alternative as well as the value, so Int16 5 and Int32 5 are unequal.
    return value_ == other.value_;
}

const char* varTypeName(VarType t) {
    switch (t) {
        case VarType::Empty:
            return "Empty";
        case VarType::Null:
            return "Null";
        case VarType::Missing:
            return "Missing";
        case VarType::Int16:
            return "Integer";
        case VarType::Int32:
            return "Long";
        case VarType::Double:
            return "Double";
        case VarType::Bool:
            return "Boolean";
        case VarType::String:
            return "String";
        case VarType::Object:
            return "Object";
        case VarType::Array:
            return "Array";
    }
    return "Unknown";
}

double roundHalfEven(double v) {
    if (!std::isfinite(v))
        return v;
    double r = std::nearbyint(v);  // default rounding mode is to nearest, ties to even
    // Ties are settled here whatever the current rounding mode: 2.5 has floor 2 (even) and gives
    // 2, 3.5 gives 4, and -2.5 has floor -3 (odd) and gives -2.
    double diff = std::fabs(v - std::trunc(v));
    if (diff == 0.5) {
        double lower = std::floor(v);
        r = std::fmod(lower, 2.0) == 0 ? lower : lower + 1;
    }
    return r;
}

bool parseAutomationNumber(std::string_view text, double& out) {
    std::string_view s = trimBlanks(text);
    // Leading and trailing blanks are allowed; an empty text, or one longer than 512 characters,
    // is not a number.
    if (s.empty() || s.size() > 512)
        return false;
    // "&H" alone is only two characters, so it falls through to the decimal check, where '&' is
    // refused.
    if (s.size() > 2 && s[0] == '&' && (s[1] == 'H' || s[1] == 'h')) {
        std::string_view hex = s.substr(2);
        if (hex.size() > 8)
            return false;
        uint32_t v = 0;
        for (char c : hex) {
            int d = std::isdigit(static_cast<unsigned char>(c))
                        ? c - '0'
                        : (std::isxdigit(static_cast<unsigned char>(c))
                               ? std::tolower(static_cast<unsigned char>(c)) - 'a' + 10
                               : -1);
            if (d < 0)
                return false;
            v = v * 16 + static_cast<uint32_t>(d);
        }
        // Up to four digits are a 16-bit value, more a 32-bit one, both two's complement.
        out = hex.size() <= 4 ? static_cast<int16_t>(v) : static_cast<int32_t>(v);
        return true;
    }
    // Only plain decimal notation: no hexadecimal floats, no "inf" or "nan" words.
    for (char c : s) {
        // Passing this filter is not enough: "1-2" is accepted here but refused below, because
        // from_chars stops at the second sign.
        if (!(std::isdigit(static_cast<unsigned char>(c)) || c == '.' || c == '+' || c == '-' ||
              c == 'e' || c == 'E'))
            return false;
    }
    // from_chars ignores the C locale, which a Qt application sets from the environment.
    // It takes no plus sign, so one is removed here; "+-1" stays refused.
    bool plus = s.front() == '+';
    if (plus)
        s.remove_prefix(1);
    if (s.empty() || (plus && s.front() == '-'))
        return false;
    double v = 0;
    auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (end != s.data() + s.size())
        return false;
    if (ec == std::errc::result_out_of_range) {
        // Too large gives an infinity, which the conversions raise as 6; too small is 0.
        bool negative = s.front() == '-';
        // "1e400" gives +HUGE_VAL and "-1e400" gives -HUGE_VAL, while "1e-400" reads as 0.
        out = !outOfRangeIsOverflow(s) ? 0.0 : (negative ? -HUGE_VAL : HUGE_VAL);
        return true;
    }
    if (ec != std::errc())
        return false;
    out = v;
    return true;
}

}  // namespace quorbel
