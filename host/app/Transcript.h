#pragma once

#include <QJsonArray>
#include <QJsonObject>
#include <QString>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "HostModel.h"
#include "RegistrySnapshot.h"

namespace quorbel {

// What a scenario run prints: everything that was seen, in the order it was seen. Each event
// notes "atCall", the number of host calls recorded before it, which places it among the
// calls. Paths below the run's temporary folder are written "{temp}/...", so a transcript is
// the same on every machine and every run.
class Transcript {
  public:
    Transcript(std::shared_ptr<HostModel> model, std::function<std::string(std::string)> scrub);

    int atCall() const { return static_cast<int>(model_->calls.size()); }

    void setInitialize(bool result) { initialize_ = result; }
    void addDialog(QJsonObject dialog);
    // Returns the message's index, for the answer that comes later.
    size_t addMessage(QJsonObject message);
    void updateMessage(size_t index, const QJsonObject& fields);
    void addAction(int index, const QString& description);
    void addInspection(QJsonObject inspection);
    void addReport(QJsonObject report);
    // A help topic the program opened: the help file's name and the context ID.
    void addHelp(const std::string& fileName, int32_t contextId);
    void setCadPathFile(std::string path) { cadPathFile_ = std::move(path); }
    void setProgramInformationFile(std::string path) { programInformationFile_ = std::move(path); }
    void setAgentTerminated(bool terminated) { agentTerminated_ = terminated; }
    void setOpenAtEnd(const QStringList& dialogs) {
        openAtEnd_ = QJsonArray::fromStringList(dialogs);
    }
    void setError(const QString& error) { error_ = error; }
    // The host's side of a run records the host's state at the end: the registry values the
    // run changed against this reading (taken before the agent starts) and the host's report
    // data table.
    void recordHostState(RegistryValues registryBefore) {
        registryBefore_ = std::move(registryBefore);
    }

    // The whole transcript as indented JSON.
    QByteArray render() const;

  private:
    QJsonArray calls() const;
    QJsonArray posted() const;  // "text  S0=status", one a line
    QJsonArray accumulators() const;
    QJsonValue registryChanges() const;
    QJsonObject reportTable() const;
    static QJsonValue fileLines(const std::string& path);
    QJsonValue scrubbed(const QJsonValue& value) const;

    std::shared_ptr<HostModel> model_;
    std::function<std::string(std::string)> scrub_;
    std::optional<bool> initialize_;
    QJsonArray dialogs_;
    std::vector<QJsonObject> messages_;
    QJsonArray actions_;
    QJsonArray inspections_;
    QJsonArray reports_;
    QJsonArray help_;
    std::string cadPathFile_;
    std::string programInformationFile_;
    std::optional<bool> agentTerminated_;
    std::optional<QJsonArray> openAtEnd_;
    QString error_;
    std::optional<RegistryValues> registryBefore_;
};

// An automation value as JSON: numbers and Booleans as such, texts as texts, anything else as
// its text rendering.
QJsonValue toJson(const Variant& value);

}  // namespace quorbel
