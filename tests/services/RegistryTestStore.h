#pragma once

#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "services/RegistryStore.h"

namespace quorbel::test {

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

  private:
    QTemporaryDir dir_;
    std::string path_;
};

}  // namespace quorbel::test
