#pragma once

#include <gtest/gtest.h>

#include <QFile>
#include <cstdlib>
#include <string>

#include "services/RegistryStore.h"
#include "tools/RegFile.h"

namespace quorbel::test {

// The report defaults the installation ships (resources/settings/report-defaults.reg), as text.
inline std::string ShippedReportDefaults() {
    QFile file(QString::fromUtf8(std::getenv("QUORBEL_SOURCE_DIR")) +
               "/resources/settings/report-defaults.reg");
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    return file.readAll().toStdString();
}

// Loads them into the current registry, as an integrator does once per installation.
inline void ImportShippedReportDefaults() {
    RegFile::parse(ShippedReportDefaults()).apply(*RegistryStore::current());
}

}  // namespace quorbel::test
