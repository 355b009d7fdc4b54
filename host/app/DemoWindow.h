#pragma once

#include <QTimer>
#include <QWidget>
#include <memory>
#include <optional>

#include "ReferenceHost.h"
#include "agent/AgentClasses.h"

class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTreeWidget;

namespace quorbel {

// The reference host as a small program: it offers the nine constructions on a sample part,
// starts the agent the operator picks, and shows the instructions the agent sent and the
// instruction list it handed over. One construction runs at a time.
class DemoWindow : public QWidget {
  public:
    DemoWindow();
    ~DemoWindow() override;

  private:
    void construct(const AgentClass& agentClass);
    void watchAgent();
    void finishConstruction();
    void showFeatures();
    void setButtonsEnabled(bool enabled);
    void installReportStandInIfNeeded();
    std::string nextFeatureName() const;

    std::shared_ptr<HostModel> model_;
    std::unique_ptr<ReferenceHost> host_;
    QTreeWidget* features_;
    QPlainTextEdit* output_;
    QLabel* status_;
    std::vector<QPushButton*> buttons_;
    QTimer watch_;

    // The construction under way.
    std::optional<AgentClass> running_;
    size_t firstPosted_ = 0;
    size_t firstAccumulator_ = 0;
    bool reportStandIn_ = false;
};

}  // namespace quorbel
