#pragma once

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <cstdlib>
#include <string>

#include "services/RegEntry.h"
#include "services/RegistryStore.h"
#include "services/modStringRes.h"

namespace quorbel::test {

// A private registry and install folder for tests that start agents: the language defaults to
// English and the host's bin folder holds an English help file, so an agent starts without
// the missing-help message unless a test removes it.
class AgentTestEnvironment {
  public:
    AgentTestEnvironment() {
        registryPath_ = dir_.filePath("registry.sqlite").toStdString();
        setenv("QUORBEL_REGISTRY", registryPath_.c_str(), 1);
        RegistryStore::reset();
        QDir(dir_.path()).mkpath("Bin");
        RegEntry settings;
        settings.CreateKey("Halvane\\Settings");
        settings.SetString("InstallDirectory", dir_.path().toStdString());
        RegEntry common;
        common.CreateKey("Common");
        common.SetString("DefaultLanguage", "1033");
        common.SetString("InstallDirectory", dir_.path().toStdString());
        addHelpFile("ENUHV.chm");
    }
    ~AgentTestEnvironment() {
        SetProgramDirectory("");
        RegistryStore::reset();
        unsetenv("QUORBEL_REGISTRY");
    }

    // Runs the agent from a program folder of its own that holds the string tables but none
    // of the help files the build places beside the tests.
    void useProgramFolderWithoutHelp() {
        const QDir built(QString::fromStdString(GetProgramDirectory()));
        QDir(dir_.path()).mkpath("program");
        for (const QString& table : built.entryList({"*.str"}, QDir::Files))
            QFile::copy(built.filePath(table), dir_.filePath("program/" + table));
        SetProgramDirectory(dir_.filePath("program").toStdString());
    }

    void addHelpFile(const char* name) {
        QFile f(dir_.filePath(QString("Bin/") + name));
        f.open(QIODevice::WriteOnly);
    }
    void removeHelpFile(const char* name) { QFile::remove(dir_.filePath(QString("Bin/") + name)); }
    std::string filePath(const char* name) const { return dir_.filePath(name).toStdString(); }

  private:
    QTemporaryDir dir_;
    std::string registryPath_;
};

}  // namespace quorbel::test
