// Arbitrary bytes as text to convert, and as a double to format. Conversions may raise
// AutomationError and nothing else; a number formatted as text must read back as that number.
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <string>

#include "automation/AutomationError.h"
#include "automation/Variant.h"

namespace {

using quorbel::AutomationError;
using quorbel::Variant;

void check(bool condition) {
    if (!condition)
        std::abort();
}

template <typename Convert>
void tryConvert(Convert convert) {
    try {
        convert();
    } catch (const AutomationError&) {
    }
}

// Fifteen significant digits come back within a few units of the fifteenth.
void checkReadsBack(double x) {
    std::string text = Variant(x).toString();
    if (!std::isfinite(x))
        return;
    double back = 0;
    check(quorbel::parseAutomationNumber(text, back));
    // The largest doubles round up past the range at fifteen digits; that text overflows.
    if (std::isinf(back))
        return;
    check(std::fabs(back - x) <= 1e-14 * std::fabs(x) + 1e-323);
    check(Variant(text).toDouble() == back);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string text(reinterpret_cast<const char*>(data), size);
    const Variant v(text);
    tryConvert([&] { v.toBool(); });
    tryConvert([&] { v.toInt16(); });
    tryConvert([&] { v.toInt32(); });
    tryConvert([&] { v.toDouble(); });
    check(v.toString() == text);

    double parsed = 0;
    if (quorbel::parseAutomationNumber(text, parsed))
        checkReadsBack(parsed);
    if (size >= sizeof(double)) {
        double raw = 0;
        std::memcpy(&raw, data, sizeof raw);
        checkReadsBack(raw);
    }
    return 0;
}
