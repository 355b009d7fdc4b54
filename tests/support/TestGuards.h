#pragma once

#include <QTemporaryDir>
#include <cstdint>
#include <cstdlib>
#include <string>

#include "ProcessLocale.h"
#include "services/RegistryStore.h"
#include "services/modStringRes.h"

// Guards that set a piece of program-wide state for the life of a test and restore it, so that
// no test leaves it behind for the next (the test main checks after every test).
namespace quorbel {

// The string service set to a language for the life of a test.
class StringLanguage {
  public:
    explicit StringLanguage(int32_t lcid = 1033) {
        EnableStrings();
        SelectStringLanguage(lcid);
    }
    ~StringLanguage() { ReleaseStrings(); }
};

namespace test {

// Points the registry at a fresh database in a temporary folder for the life of the object.
class TemporaryRegistry {
  public:
    TemporaryRegistry() : path_(dir_.filePath("registry.sqlite").toStdString()) {
        setenv("QUORBEL_REGISTRY", path_.c_str(), 1);
        RegistryStore::reset();
    }
    ~TemporaryRegistry() {
        RegistryStore::reset();
        unsetenv("QUORBEL_REGISTRY");
    }
    const std::string& path() const { return path_; }
    std::string filePath(const char* name) const { return dir_.filePath(name).toStdString(); }
    // The temporary folder, which also suits an installation beside the registry.
    QString folder() const { return dir_.path(); }

  private:
    QTemporaryDir dir_;
    std::string path_;
};

}  // namespace test

}  // namespace quorbel
