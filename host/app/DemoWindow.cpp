/*
 * The demo host window: the left panel lists the sample part's features beside a 3D view and
 * probes fresh points on a chosen element, the middle panel holds one button per offered agent
 * class plus the touch and large-format switches, and the right tabs show the last construction,
 * the part program and the instruction log. A construction runs across three methods: construct()
 * marks where model_->posted and model_->accumulators stood, sets the session properties and
 * starts the agent. It then starts a timer whose watchAgent() ticks refresh the log until the
 * agent lets go of its Context, and finishConstruction() then summarises only what came after
 * those marks. The window size is kept in QSettings between runs.
 */
#include "DemoWindow.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFontDatabase>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QSplitter>
#include <QTabWidget>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <map>

#include "InspectionReport.h"
#include "PartView.h"
#include "SamplePartSolid.h"
#include "automation/AutomationError.h"
#include "select/FeatureIcons.h"
#include "select/FeatureTypeCodes.h"
#include "select/modFeatureTypes.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Polling period of watch_. Each tick checks for newly posted instructions and whether the agent
// still holds its Context, so the log lags an instruction by at most this long.
constexpr int WatchMilliseconds = 100;
constexpr int TouchHeight = 44;  // px: a fingertip
constexpr int TouchFontPoints = 14;

// The constructions in the order an operator thinks of them: the basic elements, then the
// round ones, then the width; each with the catalogue's type code for its icon.
struct Offer {
    // Compared with AgentClass::className. Only agent classes named here get a button, and a name
    // with no matching agent class in the build is skipped.
    const char* className;
    const char* label;
    // Catalogue type code. It forms the icon key "G" + code, so Circle uses "G4", and matches the
    // keys of typeName's fallback table.
    int16_t type;
};
// The order of this array, not that of agentClasses(), decides the order of the construct buttons.
const Offer Offers[] = {
    {"PointAgent", "Point", 1},        {"LineAgent", "Line", 3},
    {"PlaneAgent", "Plane", 2},        {"CircleAgent", "Circle", 4},
    {"EllipseAgent", "Ellipse", 16},   {"SphereAgent", "Sphere", 7},
    {"CylinderAgent", "Cylinder", 10}, {"ConeAgent", "Cone", 13},
    {"WidthAgent", "Width", 20},
};

// Linear search. Returns nullptr for a class that is not offered, which buttonText turns into the
// raw class name.
const Offer* offerFor(const std::string& className) {
    for (const Offer& o : Offers)
        if (className == o.className)
            return &o;
    return nullptr;
}

// The catalogue's name of a type in the current language, or an English one before the
// string tables are loaded.
QString typeName(int16_t type) {
    // The resource lookup may throw AutomationError or give an empty string. Either way the
    // English table below is used instead.
    try {
        std::string name = GetResString(FeatureTypeNameId(type));
        if (!name.empty())
            return QString::fromStdString(name);
    } catch (const AutomationError&) {
    }
    // Built once, on the first call that reaches it.
    static const std::map<int16_t, const char*> names{
        {1, "Point"},     {2, "Plane"}, {3, "Line"},     {4, "Circle"}, {7, "Sphere"},
        {10, "Cylinder"}, {13, "Cone"}, {16, "Ellipse"}, {20, "Width"}};
    auto it = names.find(type);
    // A code missing from the table, such as 5, reads "Type 5".
    return it == names.end() ? QString("Type %1").arg(type) : QString(it->second);
}

// A value as the operator reads numbers: the locale's separator, no grouping.
QString number(double v, int decimals = 4) {
    // The application's default locale, so 12.5 becomes "12.5000" or "12,5000". Grouping is
    // switched off so that 12345.6 never shows as "12,345.6000".
    QLocale locale;
    locale.setNumberOptions(QLocale::OmitGroupSeparator);
    return locale.toString(v, 'f', decimals);
}

// The size that matters for the feature's kind: diameter, cone angle, width or axes.
QString sizeText(const Feature& f) {
    // Kinds with no size, such as a point or a plane, fall through to an empty string, which
    // leaves the Size column blank.
    const Geometry& g = f.geometry;
    using namespace ftype;
    if (isCone(f.type))
        return number(g.coneAngle, 3) + "\u00b0";
    if (isEllipse(f.type))
        return "\u2300 " + number(g.diameter) + " \u00d7 " + number(g.diameter2);
    if (isWidth(f.type))
        return "W " + number(g.width);
    if (isCircle(f.type) || isSphere(f.type) || isCylinder(f.type))
        return "\u2300 " + number(g.diameter);
    return {};
}

// An instruction with what it did beside it, as the log tabs show it.
QString withWords(const std::string& text, const std::string& did) {
    // leftJustified pads to 30 characters without cutting, so a longer instruction pushes its ";
    // did" note to the right. With a fixed font, shorter ones line up.
    const QString instruction = QString::fromStdString(text);
    return did.empty() ? instruction
                       : instruction.leftJustified(30) + "  ; " + QString::fromStdString(did);
}

QString buttonText(const AgentClass& c) {
    const Offer* o = offerFor(c.className);
    return o ? QString(o->label) : QString::fromStdString(c.className);
}

}  // namespace

namespace {
// Takes the config by value, so the sample part's own config stays unchanged and only the copy
// gets the program information file.
HostConfig withProgramFile(HostConfig config, std::string programInformationFile) {
    config.programInformationFile = std::move(programInformationFile);
    return config;
}
}  // namespace

// The model_ initialiser reads part_->config(), so part_ must be declared, and therefore
// initialised, before model_.
DemoWindow::DemoWindow(const QString& settingsFile, std::string programInformationFile)
    : settingsFile_(settingsFile),
      part_(std::make_shared<SamplePart>()),
      model_(std::make_shared<HostModel>(
          withProgramFile(part_->config(), std::move(programInformationFile)))) {
    // "Measure a new feature" probes the part where the operator aims the probe.
    model_->part = part_;
    setObjectName("DemoWindow");
    setWindowTitle("Quorbel reference host");
    // Created after model_ is complete, since the host works on that model.
    host_ = std::make_unique<ReferenceHost>(model_);

    // Stretch factors 6:1:3 give the part panel most of any extra width and the construct buttons
    // the least.
    auto* columns = new QHBoxLayout;
    columns->addWidget(buildPartPanel(), 6);
    columns->addWidget(buildConstructPanel(), 1);
    columns->addWidget(buildOutputPanel(), 3);
    status_ = new QLabel("Ready.");
    status_->setObjectName("lblStatus");
    status_->setWordWrap(true);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(columns);
    layout->addWidget(status_);
    buildMenu();

    // Only configured here. construct() starts the timer and watchAgent() stops it.
    watch_.setInterval(WatchMilliseconds);
    connect(&watch_, &QTimer::timeout, this, [this] { watchAgent(); });
    // Must come after buildPartPanel(), which creates features_.
    showFeatures();
    // The same choice as saveSize(): with no settings file, the native per-user store, otherwise
    // an INI file at that path.
    const QSettings settings = settingsFile_.isEmpty()
                                   ? QSettings("Quorbel", "quorbel-host")
                                   : QSettings(settingsFile_, QSettings::IniFormat);
    fitToScreen(settings.value("DemoWindow/size", QSize(1600, 780)).toSize());
    // Connected after both check boxes exist. Either one toggling restyles the whole window.
    for (QCheckBox* c : {touchScreen_, largeFormat_})
        connect(c, &QCheckBox::toggled, this, [this] { growForTouch(); });
}

// The operator's size, or the default, within the screen's free area: a smaller screen does
// not cut off the right panel.
void DemoWindow::fitToScreen(QSize wanted) {
    // primaryScreen() is null when no screen is known, and then the wanted size is used unbounded.
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (screen) {
        // Before the window is shown its frame is unknown: room for a title bar and borders.
        QSize frame = frameGeometry().size() - geometry().size();
        // QSize::isEmpty is true when either side is zero or less, which is the case before the
        // first show.
        if (frame.isEmpty())
            frame = QSize(16, 48);
        // For example, an available area of 1366×728 minus the 16×48 frame bounds 1600×780 to
        // 1350×680. A smaller wanted size passes unchanged.
        wanted = wanted.boundedTo(screen->availableGeometry().size() - frame);
    }
    resize(wanted);
}

// In touch-screen or large-format mode every control an operator touches grows to a finger's
// size: buttons, check boxes (their boxes too), the element list and the tabs.
void DemoWindow::growForTouch() {
    // Either switch turns the large controls on. Only clearing both removes them.
    const bool touch = touchScreen_->isChecked() || largeFormat_->isChecked();
    // A style sheet on the window cascades to every child widget, and the empty string restores
    // the default look. The indicator side is 44 * 2 / 3 = 29 px in integer arithmetic.
    setStyleSheet(touch ? QString("QPushButton, QComboBox, QCheckBox, QTabBar::tab "
                                  "{ min-height: %1px; font-size: %2pt; }"
                                  "QCheckBox::indicator { width: %3px; height: %3px; }")
                              .arg(TouchHeight)
                              .arg(TouchFontPoints)
                              .arg(TouchHeight * 2 / 3)
                        : QString());
}

// Saves the size and, if an agent is still running, asks it to Terminate. Errors are swallowed so
// that the destructor never throws.
DemoWindow::~DemoWindow() {
    saveSize();
    if (host_ && host_->agent()) {
        try {
            host_->callAgent("Terminate");
        } catch (const AutomationError&) {
        }
    }
}

// The size is saved both here and in the destructor, so it is kept whether the window is closed or
// only destroyed.
void DemoWindow::closeEvent(QCloseEvent* event) {
    saveSize();
    QWidget::closeEvent(event);
}

void DemoWindow::saveSize() const {
    QSettings settings = settingsFile_.isEmpty() ? QSettings("Quorbel", "quorbel-host")
                                                 : QSettings(settingsFile_, QSettings::IniFormat);
    settings.setValue("DemoWindow/size", size());
}

QWidget* DemoWindow::buildPartPanel() {
    auto* box = new QGroupBox("Sample part (newest first)");
    // Filled by showFeatures() in model order. finishConstruction() treats features.front() as the
    // newly constructed feature, matching the "newest first" title.
    features_ = new QTreeWidget;
    features_->setObjectName("lvFeatures");
    features_->setHeaderLabels({"Feature", "Type", "X", "Y", "Z", "Size", "I", "J", "K", "Form"});
    features_->setRootIsDecorated(false);
    features_->setAlternatingRowColors(true);
    features_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);

    element_ = new QComboBox;
    element_->setObjectName("cboElement");
    for (const PartElement& e : SamplePart::elements())
        element_->addItem(QString::fromStdString(e.name));
    // The first addItem already made the first element current before the signal below was
    // connected. Without this call, the part would not aim at the element the combo shows.
    part_->aim(SamplePart::elements().front());
    connect(element_, &QComboBox::currentTextChanged, this, [this](const QString& name) {
        // A name that SamplePart does not know leaves the aim unchanged.
        if (const PartElement* e = SamplePart::element(name.toStdString()))
            part_->aim(*e);
    });
    probe_ = new QPushButton("Probe points");
    probe_->setObjectName("cmdProbe");
    probe_->setToolTip("Measures new points on the chosen element of the part, with probe noise");
    connect(probe_, &QPushButton::clicked, this, [this] { probe(); });
    auto* probeRow = new QHBoxLayout;
    probeRow->addWidget(new QLabel("Probe:"));
    probeRow->addWidget(element_, 1);
    probeRow->addWidget(probe_);

    // The part in 3D beside the list, the two selecting together.
    auto* view = new PartView(model_, SamplePartSolid());
    view->follow(features_);
    auto* split = new QSplitter;
    split->setChildrenCollapsible(false);
    split->addWidget(features_);
    split->addWidget(view);
    // Initial widths only. The splitter keeps both sides from collapsing to zero.
    split->setSizes({550, 450});

    auto* layout = new QVBoxLayout(box);
    layout->addWidget(split);
    layout->addLayout(probeRow);
    return box;
}

QWidget* DemoWindow::buildConstructPanel() {
    auto* box = new QGroupBox("Construct");
    auto* layout = new QVBoxLayout(box);
    // Outer loop over Offers, inner over agentClasses(). Each offered class present in the build
    // yields one button in Offers order.
    for (const Offer& o : Offers) {
        for (const AgentClass& c : agentClasses()) {
            if (c.className != o.className)
                continue;
            auto* button = new QPushButton(FeatureIcon("G" + std::to_string(o.type)), o.label);
            button->setObjectName(QString::fromStdString("cmd" + c.className));
            button->setIconSize(QSize(24, 24));
            button->setStyleSheet("text-align: left; padding: 4px 8px;");
            // The AgentClass is captured by value, so the lambda keeps its own copy after the loop
            // variable is gone.
            connect(button, &QPushButton::clicked, this, [this, c] { construct(c); });
            layout->addWidget(button);
            buttons_.push_back(button);
        }
    }
    layout->addSpacing(12);
    touchScreen_ = new QCheckBox("Touch screen");
    touchScreen_->setObjectName("chkTouchScreen");
    largeFormat_ = new QCheckBox("Large format");
    largeFormat_->setObjectName("chkLargeFormat");
    // construct() reads the switches into the session properties, so toggling one while a dialog
    // is open affects only the next construction.
    for (QCheckBox* c : {touchScreen_, largeFormat_}) {
        c->setToolTip("What the host's session property tells the next construction");
        layout->addWidget(c);
    }
    layout->addStretch();
    return box;
}

QWidget* DemoWindow::buildOutputPanel() {
    tabs_ = new QTabWidget;
    tabs_->setObjectName("tabOutput");
    // A fixed-pitch font keeps the 30-character padding from withWords aligned in the text tabs.
    const QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    output_ = new QPlainTextEdit;
    output_->setObjectName("txtInstructions");
    output_->setReadOnly(true);
    output_->setFont(fixed);
    output_->setPlainText(
        "Choose a construction. Its dialog opens with the newest suitable features of the "
        "sample part; press OK to construct. Probe an element first to have fresh points on "
        "it, and choose them all in the feature selection for an accurate fit.");
    program_ = new QPlainTextEdit;
    program_->setObjectName("txtProgram");
    program_->setReadOnly(true);
    program_->setFont(fixed);
    log_ = new QTreeWidget;
    log_->setObjectName("lvLog");
    // S0 is the status the host returned for the instruction. Non-zero rows are drawn in dark red.
    log_->setHeaderLabels({"#", "Instruction", "S0", "What the host did"});
    log_->setRootIsDecorated(false);
    log_->header()->setSectionResizeMode(QHeaderView::ResizeToContents);
    tabs_->addTab(output_, "Last construction");
    tabs_->addTab(program_, "Part program");
    tabs_->addTab(log_, "Instruction log");
    return tabs_;
}

void DemoWindow::buildMenu() {
    auto* bar = new QMenuBar(this);
    QMenu* file = bar->addMenu("&File");
    file->setObjectName("mnuFile");
    QAction* pdf = file->addAction("Export report as &PDF...");
    pdf->setObjectName("actExportPdf");
    connect(pdf, &QAction::triggered, this, [this] { exportReport(ReportFileKind::Pdf); });
    QAction* csv = file->addAction("Export report as &CSV...");
    csv->setObjectName("actExportCsv");
    connect(csv, &QAction::triggered, this, [this] { exportReport(ReportFileKind::Csv); });
    // layout() is the QVBoxLayout made in the constructor, so buildMenu() must run after it
    // exists.
    layout()->setMenuBar(bar);
}

// Asks where to write the report; a place it cannot be written says why and asks again, so
// the operator can choose another before giving up.
void DemoWindow::exportReport(ReportFileKind kind) {
    // Builds the whole report only to see whether any page exists. With none, no file dialog
    // opens.
    if (buildInspectionReport(*model_).pages.empty()) {
        QMessageBox::information(this, "Export report",
                                 "No feature has a report yet: construct a feature and accept "
                                 "its report first.");
        return;
    }
    const bool pdf = kind == ReportFileKind::Pdf;
    // Starts in the folder of the last successful export, or in the home folder the first time.
    QString path = QDir(reportFolder_.isEmpty() ? QDir::homePath() : reportFolder_)
                       .filePath(pdf ? "inspection-report.pdf" : "inspection-report.csv");
    while (true) {
        QFileDialog dialog(this, pdf ? "Export report as PDF" : "Export report as CSV");
        dialog.setObjectName("dlgExportReport");
        dialog.setAcceptMode(QFileDialog::AcceptSave);
        dialog.setNameFilter(pdf ? "PDF documents (*.pdf)" : "Comma-separated values (*.csv)");
        dialog.setDefaultSuffix(pdf ? "pdf" : "csv");
        dialog.selectFile(path);
        // Cancelling, or confirming with no file, ends the loop without writing.
        if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
            return;
        path = dialog.selectedFiles().first();
        // An empty result means the file was written. Otherwise it holds the reason shown to the
        // operator.
        const QString error = ExportInspectionReport(*model_, kind, path);
        if (error.isEmpty()) {
            reportFolder_ = QFileInfo(path).absolutePath();
            status_->setText("The inspection report was written to " + path + ".");
            return;
        }
        // After the warning, the loop reopens the dialog at the path that failed, so the operator
        // can change only what is wrong.
        status_->setText("The inspection report was not written. " + error);
        QMessageBox::warning(this, "Export report",
                             "The inspection report was not written.\n\n" + error);
    }
}

void DemoWindow::showFeatures() {
    features_->clear();
    for (const Feature& f : model_->features) {
        const Geometry& g = f.geometry;
        // A point has no direction or form error, so those columns stay empty for it.
        const bool hasDirection = f.type != ftype::Point;
        auto* item = new QTreeWidgetItem(
            features_, {QString::fromStdString(f.name), typeName(f.type), number(g.position[0]),
                        number(g.position[1]), number(g.position[2]), sizeText(f),
                        hasDirection ? number(g.direction[0]) : QString(),
                        hasDirection ? number(g.direction[1]) : QString(),
                        hasDirection ? number(g.direction[2]) : QString(),
                        f.type != ftype::Point ? number(g.formError) : QString()});
        item->setIcon(0, FeatureIcon(ListImageKey(f.type)));
        // Columns 0 and 1 (name and type) stay left-aligned, and every numeric column from X
        // onward is right-aligned.
        for (int c = 2; c < features_->columnCount(); ++c)
            item->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
    }
}

void DemoWindow::showProgramAndLog() {
    // The words of the latest run of each instruction text, which the list handed over holds.
    std::map<std::string, std::string> did;
    // Later posts overwrite earlier ones with the same text, so each instruction shows the words
    // of its latest run.
    for (const PostedInstruction& p : model_->posted) did[p.text] = p.did;
    QStringList program;
    for (size_t a = 0; a < model_->accumulators.size(); ++a) {
        const std::vector<Variant>& list = model_->accumulators[a];
        program << QString("; instruction list %1").arg(a + 1);
        // Entries 0 and 1 of each list are not written as program lines. finishConstruction()
        // still lists every entry with its index.
        for (size_t i = 2; i < list.size(); ++i) {
            const std::string text = list[i].toString();
            // operator[] inserts an empty note for text never posted, and withWords then returns
            // the bare instruction.
            program << withWords(text, did[text]);
        }
    }
    program_->setPlainText(program.isEmpty() ? "No instruction list has been handed over yet."
                                             : program.join('\n'));
    // Only posts beyond postsShown_ are appended, so the log grows without being rebuilt on every
    // timer tick.
    for (size_t i = postsShown_; i < model_->posted.size(); ++i) {
        const PostedInstruction& p = model_->posted[i];
        auto* item =
            new QTreeWidgetItem(log_, {QString::number(p.index + 1), QString::fromStdString(p.text),
                                       QString::number(p.status), QString::fromStdString(p.did)});
        if (p.status != 0)
            for (int c = 0; c < log_->columnCount(); ++c) item->setForeground(c, Qt::darkRed);
        log_->scrollToItem(item);
    }
    postsShown_ = model_->posted.size();
}

// A refusal shows while the construction dialog is open again, so that the operator knows
// what to change.
void DemoWindow::showLastRefusal() {
    // Walks back from the newest post down to firstPosted_, so it reports the latest refusal of
    // the current construction only. Without a refusal, the status text is left unchanged.
    for (size_t i = model_->posted.size(); i > firstPosted_; --i) {
        const PostedInstruction& p = model_->posted[i - 1];
        if (p.status != 0) {
            status_->setText(QString("The host refused \"%1\" (S0 = %2): %3")
                                 .arg(QString::fromStdString(p.text))
                                 .arg(p.status)
                                 .arg(QString::fromStdString(p.reason)));
            return;
        }
    }
}

void DemoWindow::setButtonsEnabled(bool enabled) {
    for (QPushButton* b : buttons_) b->setEnabled(enabled);
    probe_->setEnabled(enabled);
}

void DemoWindow::probe() {
    // An element name that SamplePart does not know probes nothing.
    const PartElement* e = SamplePart::element(element_->currentText().toStdString());
    if (!e)
        return;
    std::vector<Feature> points = part_->probe(
        *e, [this](const std::string& name) { return model_->findFeature(name).has_value(); });
    lastProbed_.clear();
    for (Feature& f : points) {
        // The names are kept before the features are moved into the model, for the status line
        // below.
        lastProbed_.push_back(f.name);
        model_->addFeature(std::move(f));
    }
    showFeatures();
    status_->setText(QString("Probed %1 points on the %2: %3 to %4.")
                         .arg(lastProbed_.size())
                         .arg(QString::fromStdString(e->name).toLower())
                         .arg(QString::fromStdString(lastProbed_.front()))
                         .arg(QString::fromStdString(lastProbed_.back())));
}

void DemoWindow::construct(const AgentClass& agentClass) {
    running_ = agentClass;
    // Marks where this construction's posts and instruction lists begin. showLastRefusal() and
    // finishConstruction() look only past these marks.
    firstPosted_ = model_->posted.size();
    firstAccumulator_ = model_->accumulators.size();
    // Set before startAgent, so the agent that starts reads the current state of both switches.
    model_->config.sessionProperties["TOUCHSCREEN"] = touchScreen_->isChecked();
    model_->config.sessionProperties["LARGEFORMAT"] = largeFormat_->isChecked();
    // The buttons stay disabled until finishConstruction() or the failure path below, so only one
    // construction runs at a time.
    setButtonsEnabled(false);
    const QString name = buttonText(agentClass);
    status_->setText(name + ": the construction dialog is open.");
    bool started = false;
    QString why;
    try {
        // Failure may come as false or as an AutomationError. Both reach the same cleanup, with
        // the error's description appended when there is one.
        started = host_->startAgent(agentClass.progId, "/MEASURE=Tressik.Measure");
    } catch (const AutomationError& e) {
        why = " " + QString::fromStdString(e.description());
    }
    if (started) {
        watch_.start();
        return;
    }
    output_->setPlainText("The agent " + QString::fromStdString(agentClass.progId) +
                          " did not start." + why);
    tabs_->setCurrentWidget(output_);
    status_->setText("Ready.");
    // A partly started agent is still told to Terminate and then released, so the next
    // construction starts clean.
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
// construction is over. Meanwhile the log follows the instructions as they arrive.
void DemoWindow::watchAgent() {
    // Redraws only when something new was posted, so idle ticks cost one size comparison.
    if (model_->posted.size() != postsShown_) {
        showProgramAndLog();
        showLastRefusal();
    }
    DispatchPtr agent = host_->agent();
    // Keeps waiting while the agent exists and its Context still holds an object. A released agent
    // or an empty Context ends the construction.
    if (agent && agent->get("Context").hasObject())
        return;
    // Stopped before finishing, so no further tick can run finishConstruction() a second time.
    watch_.stop();
    finishConstruction();
}

void DemoWindow::finishConstruction() {
    QStringList lines;
    lines << buttonText(*running_) + " construction"
          << "";
    lines << "Instructions sent to the host (status S0 after each):";
    // If firstPosted_ equals the current count, the agent posted nothing during this construction.
    if (firstPosted_ == model_->posted.size())
        lines << "  none";
    for (size_t i = firstPosted_; i < model_->posted.size(); ++i) {
        const PostedInstruction& p = model_->posted[i];
        lines << "  " + withWords(QString("%1   S0=%2")
                                      .arg(QString::fromStdString(p.text))
                                      .arg(p.status)
                                      .toStdString(),
                                  p.did);
    }
    lines << "";
    // A list counts as handed over only if the model gained an accumulator after construct().
    // back() is then this construction's list.
    const bool handedOver = model_->accumulators.size() > firstAccumulator_;
    if (handedOver) {
        lines << "Instruction list handed over (InstructionAccumulator):";
        const std::vector<Variant>& acc = model_->accumulators.back();
        for (size_t i = 0; i < acc.size(); ++i)
            lines << QString("  %1: %2").arg(i).arg(QString::fromStdString(acc[i].toString()));
    } else {
        lines << "Nothing was handed over (cancelled, or the host reported an error).";
    }
    output_->setPlainText(lines.join('\n'));
    tabs_->setCurrentWidget(output_);
    // Released before the lists are redrawn, so the host holds no agent once the buttons come
    // back.
    host_->releaseAgent();
    running_.reset();
    showFeatures();
    showProgramAndLog();
    // features.front() is the newest feature, the one just constructed when a list was handed
    // over.
    if (handedOver && !model_->features.empty()) {
        const Feature& f = model_->features.front();
        status_->setText(QString("Constructed %1: %2 at (%3, %4, %5) %6.")
                             .arg(QString::fromStdString(f.name), typeName(f.type).toLower(),
                                  number(f.geometry.position[0]), number(f.geometry.position[1]),
                                  number(f.geometry.position[2]), sizeText(f)));
    } else {
        // "Ready." is written first, so that a refusal found by showLastRefusal() replaces it and
        // stays visible.
        status_->setText("Ready.");
        showLastRefusal();
    }
    setButtonsEnabled(true);
}

}  // namespace quorbel
