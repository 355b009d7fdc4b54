#pragma once

#include <QDir>
#include <QFile>
#include <string>

#include "TestGuards.h"
#include "services/RegEntry.h"
#include "services/modStringRes.h"

namespace quorbel::test {

// A private registry and install folder for tests that start agents: the language defaults to
// English and the host's bin folder holds an English help file, so an agent starts without
// the missing-help message unless a test removes it.
class AgentTestEnvironment {
  public:
    AgentTestEnvironment() {
        const QString folder = registry_.folder();
        QDir(folder).mkpath("Bin");
        RegEntry settings;
        settings.CreateKey("Halvane\\Settings");
        settings.SetString("InstallDirectory", folder.toStdString());
        RegEntry common;
        common.CreateKey("Common");
        common.SetString("DefaultLanguage", "1033");
        common.SetString("InstallDirectory", folder.toStdString());
        addHelpFile("ENUHV.chm");
    }
    ~AgentTestEnvironment() { SetProgramDirectory(""); }

    // Runs the agent from a program folder of its own that holds the string tables but none
    // of the help files the build places beside the tests.
    void useProgramFolderWithoutHelp() {
        const QDir built(QString::fromStdString(GetProgramDirectory()));
        QDir(registry_.folder()).mkpath("program");
        for (const QString& table : built.entryList({"*.str"}, QDir::Files))
            QFile::copy(built.filePath(table), registry_.folder() + "/program/" + table);
        SetProgramDirectory((registry_.folder() + "/program").toStdString());
    }

    void addHelpFile(const char* name) {
        QFile f(registry_.folder() + "/Bin/" + name);
        f.open(QIODevice::WriteOnly);
    }
    void removeHelpFile(const char* name) { QFile::remove(registry_.folder() + "/Bin/" + name); }
    std::string filePath(const char* name) const { return registry_.filePath(name); }

  private:
    TemporaryRegistry registry_;
};

}  // namespace quorbel::test
