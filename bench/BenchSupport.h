#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "services/RegEntry.h"
#include "services/RegistryStore.h"

// What the benchmarks share: the median of a series of timings and a private registry store.
namespace quorbel::bench {

inline double Median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

// A private registry store whose install folder holds a help file, so an agent starts without
// the missing-help message and the user's own store stays untouched.
inline void UsePrivateRegistry(const QTemporaryDir& dir) {
    setenv("QUORBEL_REGISTRY", dir.filePath("registry.sqlite").toLocal8Bit().constData(), 1);
    RegistryStore::reset();
    QDir(dir.path()).mkpath("Bin");
    QFile help(dir.filePath("Bin/ENUHV.chm"));
    help.open(QIODevice::WriteOnly);
    RegEntry settings;
    settings.CreateKey("Halvane\\Settings");
    settings.SetString("InstallDirectory", dir.path().toStdString());
}

}  // namespace quorbel::bench
