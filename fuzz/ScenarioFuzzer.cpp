// Arbitrary bytes as a scenario file. The reader either accepts the file or refuses it with its
// own error, naming the place; nothing else may escape it.
#include <QByteArray>
#include <QString>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>

#include "Scenario.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    QByteArray json(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    try {
        quorbel::ParseScenario(json, "fuzz", "/nonexistent");
    } catch (const quorbel::ScenarioError&) {
        // the reader's own refusal
    } catch (const std::exception& e) {
        std::fprintf(stderr, "escaped the scenario reader: %s\n", e.what());
        std::abort();
    }
    return 0;
}
