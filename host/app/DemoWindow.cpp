#include "DemoWindow.h"

#include <QFontDatabase>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "SamplePart.h"
#include "ScriptedReport.h"
#include "automation/AutomationError.h"
#include "construct/ConstructionDialogs.h"
#include "construct/SubDialogs.h"

namespace quorbel {

namespace {

constexpr int WatchMilliseconds = 100;

// How the host names the feature types it shows, and the prefix of the names it proposes.
QString typeName(int16_t type) {
    static const std::map<int16_t, const char*> names{
        {1, "Point"},     {2, "Plane"}, {3, "Line"},     {4, "Circle"}, {7, "Sphere"},
        {10, "Cylinder"}, {13, "Cone"}, {16, "Ellipse"}, {20, "Width"}};
    auto it = names.find(type);
    return it == names.end() ? QString("Type %1").arg(type) : QString(it->second);
}

std::string namePrefix(const std::string& className) {
    static const std::map<std::string, std::string> prefixes{
        {"PointAgent", "PNT"},    {"LineAgent", "LIN"},    {"PlaneAgent", "PLN"},
        {"CircleAgent", "CIR"},   {"EllipseAgent", "ELL"}, {"SphereAgent", "SPH"},
        {"CylinderAgent", "CYL"}, {"ConeAgent", "CON"},    {"WidthAgent", "WID"}};
    auto it = prefixes.find(className);
    return it == prefixes.end() ? "F" : it->second;
}

QString buttonText(const AgentClass& c) {
    QString name = QString::fromStdString(c.className);
    name.chop(5);  // "Agent"
    return name;
}

}  // namespace

DemoWindow::DemoWindow() : model_(std::make_shared<HostModel>(SamplePartConfig())) {
    setObjectName("DemoWindow");
    setWindowTitle("Quorbel reference host");
    host_ = std::make_unique<ReferenceHost>(model_);

    auto* partBox = new QGroupBox("Sample part (newest first)");
    features_ = new QTreeWidget;
    features_->setObjectName("lvFeatures");
    features_->setHeaderLabels({"Feature", "Type"});
    features_->setRootIsDecorated(false);
    features_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    (new QVBoxLayout(partBox))->addWidget(features_);

    auto* constructBox = new QGroupBox("Construct");
    auto* constructLayout = new QVBoxLayout(constructBox);
    for (const AgentClass& c : agentClasses()) {
        auto* button = new QPushButton(buttonText(c));
        button->setObjectName(QString::fromStdString("cmd" + c.className));
        connect(button, &QPushButton::clicked, this, [this, c] { construct(c); });
        constructLayout->addWidget(button);
        buttons_.push_back(button);
    }
    constructLayout->addStretch();

    auto* outputBox = new QGroupBox("Instructions of the last construction");
    output_ = new QPlainTextEdit;
    output_->setObjectName("txtInstructions");
    output_->setReadOnly(true);
    output_->setFont(QFontDatabase::systemFont(QFontDatabase::FixedFont));
    output_->setMinimumWidth(420);
    output_->setPlainText(
        "Choose a construction. Its dialog opens with the newest suitable "
        "features of the sample part; press OK to construct.");
    (new QVBoxLayout(outputBox))->addWidget(output_);

    status_ = new QLabel("Ready.");
    status_->setObjectName("lblStatus");

    auto* columns = new QHBoxLayout;
    columns->addWidget(partBox, 2);
    columns->addWidget(constructBox, 1);
    columns->addWidget(outputBox, 4);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(status_);

    watch_.setInterval(WatchMilliseconds);
    connect(&watch_, &QTimer::timeout, this, [this] { watchAgent(); });
    installReportStandInIfNeeded();
    showFeatures();
    resize(960, 480);
}

DemoWindow::~DemoWindow() {
    if (host_ && host_->agent()) {
        try {
            host_->callAgent("Terminate");
        } catch (const AutomationError&) {
        }
    }
    SetInspectionReportFactory(nullptr);
}

// Until the inspection report dialog exists, a stand-in names the new feature as the host
// would propose it, and adds no report instructions.
void DemoWindow::installReportStandInIfNeeded() {
    try {
        CreateInspectionReportDialog();
        return;
    } catch (const AutomationError&) {
    }
    reportStandIn_ = true;
    SetInspectionReportFactory([this]() -> DispatchPtr {
        ReportOutcome outcome;
        outcome.name = nextFeatureName();
        return std::make_shared<ScriptedReport>(outcome);
    });
}

std::string DemoWindow::nextFeatureName() const {
    const std::string prefix = running_ ? namePrefix(running_->className) : "F";
    for (int n = 1;; ++n) {
        std::string name = prefix + std::to_string(n);
        if (!model_->findFeature(name))
            return name;
    }
}

void DemoWindow::showFeatures() {
    features_->clear();
    for (const Feature& f : model_->features)
        new QTreeWidgetItem(features_, {QString::fromStdString(f.name),
                                        QString("%1 (%2)").arg(typeName(f.type)).arg(f.type)});
}

void DemoWindow::setButtonsEnabled(bool enabled) {
    for (QPushButton* b : buttons_) b->setEnabled(enabled);
}

void DemoWindow::construct(const AgentClass& agentClass) {
    running_ = agentClass;
    firstPosted_ = model_->posted.size();
    firstAccumulator_ = model_->accumulators.size();
    setButtonsEnabled(false);
    const QString name = buttonText(agentClass);
    status_->setText(name + ": the construction dialog is open.");
    bool started = false;
    try {
        started = host_->startAgent(agentClass.progId, "/MEASURE=Tressik.Measure");
    } catch (const AutomationError& e) {
        output_->setPlainText(QString::fromStdString(e.description()));
    }
    if (started) {
        watch_.start();
        return;
    }
    // Tell a dialog this build does not have yet from a start that failed.
    QString why = "The agent " + QString::fromStdString(agentClass.progId) + " did not start.";
    try {
        CreateConstructionDialog(agentClass.formName);
    } catch (const AutomationError& e) {
        if (e.number() == err::CannotCreateObject)
            why = QString(
                      "The %1 construction (%2) is not available in this build yet: its "
                      "dialog has not been written.")
                      .arg(name.toLower(), QString::fromStdString(agentClass.formName));
    }
    output_->setPlainText(why);
    status_->setText("Ready.");
    if (host_->agent()) {
        try {
            host_->callAgent("Terminate");
        } catch (const AutomationError&) {
        }
    }
    host_->releaseAgent();
    running_.reset();
    setButtonsEnabled(true);
}

// The host answers AgentComplete with Terminate; once the agent has let go of the host the
// construction is over.
void DemoWindow::watchAgent() {
    DispatchPtr agent = host_->agent();
    if (agent && agent->get("Context").hasObject())
        return;
    watch_.stop();
    finishConstruction();
}

void DemoWindow::finishConstruction() {
    QStringList lines;
    lines << buttonText(*running_) + " construction"
          << "";
    lines << "Instructions sent to the host (status S0 after each):";
    if (firstPosted_ == model_->posted.size())
        lines << "  none";
    for (size_t i = firstPosted_; i < model_->posted.size(); ++i) {
        const PostedInstruction& p = model_->posted[i];
        lines << QString("  %1   S0=%2").arg(QString::fromStdString(p.text)).arg(p.status);
    }
    lines << "";
    if (model_->accumulators.size() > firstAccumulator_) {
        lines << "Instruction list handed over (InstructionAccumulator):";
        const std::vector<Variant>& acc = model_->accumulators.back();
        for (size_t i = 0; i < acc.size(); ++i)
            lines << QString("  %1: %2").arg(i).arg(QString::fromStdString(acc[i].toString()));
    } else {
        lines << "Nothing was handed over (cancelled, or the host reported an error).";
    }
    if (reportStandIn_)
        lines << ""
              << "The inspection report dialog is not part of this build yet: a stand-in "
                 "named the feature and added no report instructions.";
    output_->setPlainText(lines.join('\n'));
    host_->releaseAgent();
    running_.reset();
    showFeatures();
    status_->setText("Ready.");
    setButtonsEnabled(true);
}

}  // namespace quorbel
