/*
 * Builds the private world of one run and takes it down again. The constructor checks the
 * temporary folder, remembers the registry variable's earlier value, fills the program and install
 * folders, writes the program information file and then prepares the registry store. That order
 * matters, because the registry setup imports report defaults from installedProgramFolder_, which
 * only setUpProgramFolder fills in. The destructor undoes the process-wide changes: the program
 * directory, the open store and the registry variable. The folder itself goes when dir_ is
 * destroyed after the destructor body. commandLine and scrub convert between the folder's real
 * path and "{temp}".
 */
#include "ScenarioEnvironment.h"

#include <QDir>
#include <QFile>
#include <cstdlib>

#include "HostConfig.h"
#include "RegistrySnapshot.h"
#include "services/RegEntry.h"
#include "services/RegistryStore.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {

// The environment variable setUpRegistry points at the run's store; the destructor puts the
// earlier value back, or removes the variable when there was none.
constexpr const char* RegistryVariable = "QUORBEL_REGISTRY";
constexpr const char* Placeholder = "{temp}";
// The default report settings of an installation, beside the string tables.
constexpr const char* ReportDefaultsFile = "report-defaults.reg";

// Writes a path the way commandLine needs it, for example "/tmp/q1" as "//tmp//q1"; scrub uses the
// same form to map it back.
std::string doubledSlashes(const std::string& path) {
    return ReplaceText(path, "/", "//");
}

}  // namespace

ScenarioEnvironment::ScenarioEnvironment(const Scenario& scenario) {
    if (!dir_.isValid())
        throw ScenarioSetupError(QString(),
                                 "cannot create a temporary folder: " + dir_.errorString());
    // This is the plain form of the path that replaces "{temp}" in files and registry values; only
    // the command line gets the doubled form.
    path_ = dir_.path().toStdString();
    // The value is read before setUpRegistry overwrites the variable, so the destructor can
    // restore it.
    if (const char* previous = std::getenv(RegistryVariable))
        previousRegistry_ = previous;

    setUpProgramFolder(scenario);
    if (scenario.programInformationFile) {
        programInformationFile_ = dir_.filePath("program.ini").toStdString();
        writeFile(QString::fromStdString(programInformationFile_),
                  ReplaceText(*scenario.programInformationFile, Placeholder, path_));
    }
    setUpRegistry(scenario);
}

ScenarioEnvironment::~ScenarioEnvironment() {
    SetProgramDirectory("");
    RegistryStore::reset();
    if (previousRegistry_)
        setenv(RegistryVariable, previousRegistry_->c_str(), 1);
    else
        unsetenv(RegistryVariable);
}

// GetProgramDirectory still names the built program folder here; the last step points it at the
// run's "program" folder. A failed copy throws ScenarioError rather than ScenarioSetupError.
void ScenarioEnvironment::setUpProgramFolder(const Scenario& scenario) {
    // The agent looks for help in its program folder first. The run's own program folder
    // holds only the string tables, so that the help files are exactly the scenario's.
    const QDir built(QString::fromStdString(GetProgramDirectory()));
    installedProgramFolder_ = built.absolutePath().toStdString();
    QDir(dir_.path()).mkpath("program");
    QDir(dir_.path()).mkpath("install/Bin");
    for (const QString& table : built.entryList({"*.str"}, QDir::Files))
        if (!QFile::copy(built.filePath(table), dir_.filePath("program/" + table)))
            throw ScenarioError(QString(), "cannot copy the string table " + table);
    for (const std::string& help : scenario.helpFiles) {
        const QString name = QString::fromStdString(help);
        const QString target = dir_.filePath("install/Bin/" + name);
        if (built.exists(name)) {
            if (!QFile::copy(built.filePath(name), target))
                throw ScenarioError("helpFiles", "cannot copy the help file " + name);
        } else {
            // A help file the build did not make still exists under its name, as an empty file.
            writeFile(target, "");
        }
    }
    // From here on, GetProgramDirectory names the run's folder; installedProgramFolder_ keeps the
    // built one for report-defaults.reg.
    SetProgramDirectory(dir_.filePath("program").toStdString());
}

void ScenarioEnvironment::writeFile(const QString& path, const std::string& text) {
    QFile f(path);
    // Opening with WriteOnly truncates any existing file. A failed open or a failed write both end
    // in ScenarioSetupError.
    if (!f.open(QIODevice::WriteOnly) || f.write(text.data(), qint64(text.size())) < 0)
        throw ScenarioSetupError(QString(), "cannot write " + path + ": " + f.errorString());
}

void ScenarioEnvironment::setUpRegistry(const Scenario& scenario) {
    // A store named by the scenario is used as it is, with no installation defaults. The
    // scenario's own values are written into either kind of store.
    const bool temporary = !scenario.registryStore;
    const std::string store =
        temporary ? dir_.filePath("registry.sqlite").toStdString() : *scenario.registryStore;
    setenv(RegistryVariable, store.c_str(), 1);
    // The store is reset after the variable changes, so that later registry calls work on the new
    // file.
    RegistryStore::reset();
    try {
        if (temporary) {
            // What an installation provides: the install folder (whose Bin holds the help
            // files) and English as the default language.
            const std::string install = path_ + "/install";
            RegEntry settings;
            settings.CreateKey("Halvane\\Settings");
            settings.SetString("InstallDirectory", install);
            RegEntry common;
            common.CreateKey("Common");
            common.SetString("InstallDirectory", install);
            common.SetString("DefaultLanguage", "1033");
            // The report's defaults for the reference host's operator, without which the
            // report does not open.
            ImportRegFile(installedProgramFolder_ + "/" + ReportDefaultsFile);
        }
        for (const ScenarioRegistryValue& v : scenario.registry) {
            RegEntry key;
            key.CreateKey(v.key);
            key.SetString(v.name, ReplaceText(v.value, Placeholder, path_));
        }
    } catch (const std::exception& e) {
        throw ScenarioSetupError("registry", QString("cannot set up the registry store %1: %2")
                                                 .arg(QString::fromStdString(store), e.what()));
    }
}

bool ScenarioEnvironment::provideReportDefaults() {
    try {
        RegEntry probe;
        // The probe uses a default HostConfig, so it checks the reference host's operator key,
        // whatever host the scenario configures.
        if (probe.TestKey(HostConfig().userKey + "\\InspectionDefaults"))
            return false;  // the user's own defaults stay as they are
        ImportRegFile(installedProgramFolder_ + "/" + ReportDefaultsFile);
        return true;
    } catch (const std::exception& e) {
        throw ScenarioSetupError("registry",
                                 QString("cannot import the report defaults: %1").arg(e.what()));
    }
}

RegistryValues ScenarioEnvironment::registryValues() const {
    try {
        return ReadVendorValues();
    } catch (const std::exception& e) {
        throw ScenarioSetupError("registry",
                                 QString("cannot read the registry store: %1").arg(e.what()));
    }
}

std::string ScenarioEnvironment::commandLine(const std::string& line) const {
    return ReplaceText(line, Placeholder, doubledSlashes(path_));
}

std::string ScenarioEnvironment::scrub(std::string text) const {
    // The escaped form first: it contains the plain one's characters in another order.
    text = ReplaceText(text, doubledSlashes(path_), Placeholder);
    // After the first pass, a command line made by commandLine comes back as "{temp}"; the second
    // pass handles paths in the plain form.
    return ReplaceText(text, path_, Placeholder);
}

// The process-wide state is released before the folder is deleted. The registry variable is not
// restored here, since the process ends right after.
void ScenarioEnvironment::removeNow() {
    SetProgramDirectory("");
    RegistryStore::reset();
    dir_.remove();
}

}  // namespace quorbel
