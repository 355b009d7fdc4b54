#pragma once

#include <QKeyCombination>
#include <QString>
#include <QStringList>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "HostConfig.h"
#include "ScriptedReport.h"

namespace quorbel {

// A scenario file that cannot be run: the message names the place in the file (a JSON path
// such as "actions[3].control") and what is wrong there.
class ScenarioError : public std::runtime_error {
  public:
    ScenarioError(const QString& path, const QString& what);
    const QString& path() const { return path_; }

  private:
    QString path_;
};

// The run's surroundings cannot be set up (temporary folder, files, registry store): the file
// itself may be fine.
class ScenarioSetupError : public ScenarioError {
  public:
    using ScenarioError::ScenarioError;
};

// One thing the operator (or the host, for "host") does, in file order.
struct ScenarioAction {
    enum class Kind {
        Click,     // a mouse click on a control
        TypeKeys,  // key by key into a control (or the focused one)
        PressKey,  // one key, with modifiers
        SetText,   // replaces a text directly
        Choose,    // a combo box entry, a list row or a toolbar button
        CloseBox,  // the window's close box
        Answer,    // a message box button by its result
        Inspect,   // records controls' captions, texts and states
        Host,      // the host calls a member of its agent now
        Wait,      // lets the event loop run for a while
    };

    Kind kind = Kind::Click;
    QString path;             // "actions[3]", for messages
    QString dialog;           // empty: the action needs no dialog (Host, Wait)
    QString control;          // Click, TypeKeys, PressKey, SetText, Choose
    QString text;             // TypeKeys, SetText, Choose (by text)
    bool focusByTab = false;  // TypeKeys: Tab moves the focus to the control, not a click
    int row = -1;             // Choose by position
    QKeyCombination key;
    int16_t answer = 0;    // Answer: the result code of the button
    QStringList controls;  // Inspect
    std::string member;    // Host
    int waitMs = 0;        // Wait

    QString describe() const;
};

// The inspection report's outcome while the real report dialog does not exist.
struct ScenarioReport {
    ReportOutcome outcome;  // without whileOpen
    std::string whileOpen;  // a host call made to the agent while the report is open
};

// A registry value to write before the run.
struct ScenarioRegistryValue {
    std::string key;  // below the vendor root, "Common"
    std::string name;
    std::string value;
};

// Everything a scenario file describes, checked and converted.
struct Scenario {
    std::string name;  // the file's base name
    HostConfig host;
    std::string progId;
    std::string commandLine;  // "{temp}" still in it
    std::vector<ScenarioRegistryValue> registry;
    std::optional<std::string> registryStore;  // a store of the user's choice
    std::vector<std::string> helpFiles{"ENUHV.chm", "DEUHV.chm"};
    std::optional<std::string> programInformationFile;  // the INI text
    std::optional<ScenarioReport> report;
    std::vector<ScenarioAction> actions;
    int timeoutMs = 20000;
    int settleMs = 200;
    std::optional<std::string> locale;  // the operator's number format, "de_DE"
};

// Makes the scenario's locale the one the dialogs type and read numbers in, Qt's and the C
// library's as on an operator's machine; Qt's en_US when the scenario names none, so that a run
// gives the same transcript under any process locale.
void UseScenarioLocale(const Scenario& scenario);

// Reads and checks a scenario file. Relative paths in it are taken from the file's folder.
Scenario LoadScenario(const QString& file);
Scenario ParseScenario(const QByteArray& json, const QString& name, const QString& baseDir);

}  // namespace quorbel
