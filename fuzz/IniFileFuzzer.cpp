// Arbitrary bytes as an INI file, read and written with the profile functions. Reading never
// fails; a write either reads back as written or reports failure and leaves the file as it was.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>

#include "services/modUtilities.h"

namespace {

// A failed check names itself before the fuzzer saves the input.
void check(bool condition, const char* what) {
    if (!condition) {
        std::fprintf(stderr, "check failed: %s\n", what);
        std::abort();
    }
}

// A file of this process in memory-backed storage when there is some: writes sync to disk.
const std::string& scratchFile() {
    static const std::string path = [] {
        std::string dir = access("/dev/shm", W_OK) == 0 ? "/dev/shm" : "/tmp";
        return dir + "/quorbel-fuzz-ini-" + std::to_string(getpid()) + ".ini";
    }();
    return path;
}

std::string readAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// A short name from the input's bytes, kept to letters so that it is a valid name.
std::string nameFrom(std::string_view bytes, size_t at, const char* fallback) {
    std::string name;
    for (size_t i = at; i < bytes.size() && name.size() < 4; ++i) {
        unsigned char c = static_cast<unsigned char>(bytes[i]);
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'z')
            name += static_cast<char>(c);
    }
    return name.empty() ? fallback : name;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const std::string& path = scratchFile();
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }
    const std::string section = nameFrom(bytes, 0, "Section");
    const std::string key = nameFrom(bytes, 8, "Key");
    (void)quorbel::ReadIniString(path, section, key);
    (void)quorbel::ReadIniString(path, std::string(bytes.substr(0, 16)), "x");

    const std::string value = "v" + std::to_string(size);
    const std::string before = readAll(path);
    if (quorbel::WriteIniString(path, section, key, value) != 0)
        check(quorbel::ReadIniString(path, section, key) == value, "a written value reads back");
    else
        check(readAll(path) == before, "a refused write changed the file");
    unlink(path.c_str());
    return 0;
}
