#pragma once

#include <QTemporaryDir>
#include <optional>
#include <string>

#include "RegistrySnapshot.h"
#include "Scenario.h"

namespace quorbel {

// The private world of one scenario run, in a temporary folder: a registry store (unless the
// scenario names one) prepared as an installation leaves it (the default language, the
// install folder, the default report settings of report-defaults.reg from the program's
// folder), a program folder with the string tables, an install folder whose Bin holds the
// scenario's help files (the compiled ones the build made, where they exist), and the host's
// program information file. The user's own registry store is never touched unless
// the scenario asks for it. Everything is removed at the end.
class ScenarioEnvironment {
  public:
    // Throws ScenarioError when the folder or the registry cannot be set up.
    explicit ScenarioEnvironment(const Scenario& scenario);
    ~ScenarioEnvironment();
    ScenarioEnvironment(const ScenarioEnvironment&) = delete;
    ScenarioEnvironment& operator=(const ScenarioEnvironment&) = delete;

    // The agent's command line with "{temp}" replaced by the temporary folder, written as a
    // quoted command-line value needs it: every slash doubled.
    std::string commandLine(const std::string& line) const;
    // The program information file's path, empty when the scenario has none.
    const std::string& programInformationFile() const { return programInformationFile_; }
    // The text with the temporary folder (either way of writing it) replaced by "{temp}".
    std::string scrub(std::string text) const;
    // Every value below the vendor root now. Throws ScenarioSetupError.
    RegistryValues registryValues() const;
    // Removes the folder at once (for an exit that skips destructors).
    void removeNow();
    // Imports the report defaults a fresh installation ships for the reference host's operator
    // when the store has none for that operator, so that a store of the user's own lets
    // constructions end in the report. Returns whether it imported. Throws ScenarioSetupError.
    bool provideReportDefaults();

  private:
    void setUpProgramFolder(const Scenario& scenario);
    void setUpRegistry(const Scenario& scenario);
    void writeFile(const QString& path, const std::string& text);

    QTemporaryDir dir_;
    std::string path_;
    std::optional<std::string> previousRegistry_;
    std::string programInformationFile_;
    std::string installedProgramFolder_;  // where the program's own resources are
};

}  // namespace quorbel
