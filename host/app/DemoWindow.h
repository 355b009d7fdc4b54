#pragma once

#include <QSize>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "ReferenceHost.h"
#include "ReportExport.h"
#include "SamplePart.h"
#include "agent/AgentClasses.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QTreeWidget;

namespace quorbel {

// The reference host as a small construction tool: the sample part's features with their
// geometry, probing of the part's elements, the nine constructions, the touch-screen and
// large-format switches the agents read, the part program (every instruction list handed
// over, in order) and the host's instruction log with each status and reason. One
// construction runs at a time. The window keeps its size in the settings file it is given
// (the user's quorbel-host settings when none is).
class DemoWindow : public QWidget {
  public:
    // The host reports programInformationFile as its program information file, where the
    // report records sequence numbers and used names.
    explicit DemoWindow(const QString& settingsFile = {}, std::string programInformationFile = {});
    ~DemoWindow() override;

    std::shared_ptr<HostModel> model() const { return model_; }
    // The points the last probing added, oldest first.
    const std::vector<std::string>& lastProbed() const { return lastProbed_; }

  protected:
    void closeEvent(QCloseEvent* event) override;

  private:
    QWidget* buildPartPanel();
    QWidget* buildConstructPanel();
    QWidget* buildOutputPanel();
    void buildMenu();
    void exportReport(ReportFileKind kind);
    void construct(const AgentClass& agentClass);
    void probe();
    void watchAgent();
    void finishConstruction();
    void showFeatures();
    void showProgramAndLog();
    void showLastRefusal();
    void setButtonsEnabled(bool enabled);
    void saveSize() const;
    void fitToScreen(QSize wanted);
    void growForTouch();

    QString settingsFile_;
    std::shared_ptr<SamplePart> part_;  // before the model, which starts from its measurement
    std::shared_ptr<HostModel> model_;
    std::unique_ptr<ReferenceHost> host_;
    std::vector<std::string> lastProbed_;
    QTreeWidget* features_;
    QComboBox* element_;
    QPushButton* probe_;
    QCheckBox* touchScreen_;
    QCheckBox* largeFormat_;
    QTabWidget* tabs_;
    QPlainTextEdit* output_;
    QPlainTextEdit* program_;
    QTreeWidget* log_;
    QLabel* status_;
    std::vector<QPushButton*> buttons_;
    QTimer watch_;
    QString reportFolder_;  // where the last report was written; the home folder at first

    // The construction under way.
    std::optional<AgentClass> running_;
    size_t firstPosted_ = 0;
    size_t firstAccumulator_ = 0;
    size_t postsShown_ = 0;
};

}  // namespace quorbel
