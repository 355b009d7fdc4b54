// Arbitrary bytes as a .reg file imported into a store that already holds settings. A refused
// file leaves the store exactly as it was; an accepted one exports to a file that, imported
// into an empty store, exports to the same bytes again.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "services/RegistryStore.h"
#include "tools/RegFile.h"

namespace {

using quorbel::RegistryStore;

// A failed check names itself before the fuzzer saves the input.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// The vendor root of a store, or nothing when it does not exist.
std::string exported(RegistryStore& store) {
    auto root = store.openKey(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell");
    return root ? quorbel::RegFile::write(store, *root) : std::string();
}

// Each input gets fresh stores, in memory-backed storage when there is some (every write
// syncs to disk), so that nothing is shared between runs.
std::string scratchStore(const char* name) {
    static const std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
    std::string path =
        dir + "/quorbel-fuzz-reg-" + std::to_string(getpid()) + "-" + name + ".sqlite";
    unlink(path.c_str());
    unlink((path + "-journal").c_str());
    return path;
}

void fill(RegistryStore& store) {
    auto common = store.createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Common");
    store.setValue(common, "DefaultLanguage", "1031");
    store.setValue(common, "", "unnamed");
    auto data = store.createPath(common, "ISData");
    store.setValue(data, "Lines", "first\r\nsecond");
    store.createPath(RegistryStore::HiveRoot, "SOFTWARE\\Zandrell\\Halvane\\Settings");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view text(reinterpret_cast<const char*>(data), size);
    RegistryStore store(scratchStore("a"));
    fill(store);
    const std::string before = exported(store);
    try {
        quorbel::RegFile::parse(text).apply(store);
    } catch (const quorbel::RegFileError&) {
        check(exported(store) == before, "a refused file changed the store");
        return 0;
    } catch (const quorbel::RegistryStoreError&) {
        check(exported(store) == before, "a refused file changed the store");
        return 0;
    }
    // The vendor root itself can never be deleted by a file.
    const std::string after = exported(store);
    check(!after.empty(), "the vendor root is gone");
    RegistryStore copy(scratchStore("b"));
    quorbel::RegFile::parse(after).apply(copy);
    check(exported(copy) == after, "export, import, export differs");
    return 0;
}
