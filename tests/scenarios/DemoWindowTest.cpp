#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QSettings>
#include <QTemporaryDir>
#include <QTest>
#include <QTreeWidget>
#include <algorithm>
#include <cmath>
#include <numbers>

#include "AgentTestEnvironment.h"
#include "DemoSettings.h"
#include "DemoTour.h"
#include "DemoWindow.h"
#include "InstructionExecutor.h"
#include "OperatorScript.h"
#include "RecordingHelpEngine.h"
#include "ReferenceHost.h"
#include "RegistrySnapshot.h"
#include "ReportFiles.h"
#include "ReportNumberText.h"
#include "SamplePart.h"
#include "ScenarioEnvironment.h"
#include "TestWindows.h"
#include "agent/AgentClasses.h"
#include "agent/QuorbelClasses.h"
#include "forms/modMessageBox.h"
#include "services/HelpEngine.h"
#include "services/HelpService.h"

using namespace quorbel;

namespace {

Vector3 vectorOf(const QJsonValue& value) {
    const QJsonArray a = value.toArray();
    return {a[0].toDouble(), a[1].toDouble(), a[2].toDouble()};
}

double distance(const Vector3& a, const Vector3& b) {
    return std::hypot(a[0] - b[0], a[1] - b[1], a[2] - b[2]);
}

// How far a point lies from the line through `on` along the unit vector `axis`.
double distanceFromAxis(const Vector3& point, const Vector3& on, const Vector3& axis) {
    const Vector3 d{point[0] - on[0], point[1] - on[1], point[2] - on[2]};
    const double along = d[0] * axis[0] + d[1] * axis[1] + d[2] * axis[2];
    return std::sqrt(std::max(0.0, d[0] * d[0] + d[1] * d[1] + d[2] * d[2] - along * along));
}

// In degrees, whichever way either axis points.
double angleBetweenAxes(const Vector3& a, const Vector3& b) {
    const double c = std::abs(a[0] * b[0] + a[1] * b[1] + a[2] * b[2]);
    return std::acos(std::min(1.0, c)) * 180 / std::numbers::pi;
}

// What the demo's installation holds besides the agent's own settings: the report defaults
// and a program information file.
struct DemoInstallation {
    DemoInstallation() {
        ImportRegFile(GetProgramDirectory() + "/report-defaults.reg");
        QFile(QString::fromStdString(programFile())).open(QIODevice::WriteOnly);
    }
    std::string programFile() const { return folder.filePath("program.ini").toStdString(); }

    test::AgentTestEnvironment environment;
    QTemporaryDir folder;
};

class DemoTest : public ::testing::Test {
  protected:
    void SetUp() override {
        RegisterQuorbelClasses();
        window.show();
    }
    QString output() const {
        return window.findChild<QPlainTextEdit*>("txtInstructions")->toPlainText();
    }
    QString status() const { return window.findChild<QLabel*>("lblStatus")->text(); }
    void construct(const std::string& className) {
        auto* button = window.findChild<QPushButton*>(QString::fromStdString("cmd" + className));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }
    void probe(const char* element) {
        auto* combo = window.findChild<QComboBox*>("cboElement");
        combo->setCurrentIndex(combo->findText(element));
        QTest::mouseClick(window.findChild<QPushButton*>("cmdProbe"), Qt::LeftButton);
    }
    // Opens the File menu with the mouse and clicks one of its entries.
    void chooseFromFileMenu(const char* action) {
        auto* bar = window.findChild<QMenuBar*>();
        auto* menu = window.findChild<QMenu*>("mnuFile");
        ASSERT_TRUE(bar && menu);
        QTest::mouseClick(bar, Qt::LeftButton, Qt::NoModifier,
                          bar->actionGeometry(menu->menuAction()).center());
        ASSERT_TRUE(QTest::qWaitFor([&] { return menu->isVisible(); }));
        auto* entry = menu->findChild<QAction*>(action);
        ASSERT_NE(entry, nullptr);
        QTest::mouseClick(menu, Qt::LeftButton, Qt::NoModifier,
                          menu->actionGeometry(entry).center());
    }
    QWidget* waitForDialog(const char* name) {
        QWidget* dialog = nullptr;
        if (!QTest::qWaitFor([&] { return (dialog = test::VisibleTopLevel(name)) != nullptr; }))
            return nullptr;
        return dialog;
    }

    DemoInstallation installation;
    test::AgentTestEnvironment& environment = installation.environment;
    QTemporaryDir settings;
    DemoWindow window{settings.filePath("demo.ini"), installation.programFile()};
};

}  // namespace

TEST_F(DemoTest, sphereOnTheNewestDomePointsJoinsTheListWithItsGeometry) {
    const std::vector<std::string> newest = {window.model()->features[0].name,
                                             window.model()->features[3].name};
    construct("SphereAgent");
    QWidget* dialog = waitForDialog("FormConstructSphere");
    ASSERT_NE(dialog, nullptr);
    // The report proposes the next default name; the operator names the sphere instead.
    OperatorScript script;
    script.expect("FormInspectionRpt")
        .run([](QWidget* report) {
            EXPECT_EQ(report->findChild<QLineEdit*>("txtFeatureName")->text(), "_SPHR1");
        })
        .setText("txtFeatureName", "SPH2")
        .click("cmdOK");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    script.finish();
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("handed over"); }))
        << output().toStdString();

    const QString text = output();
    for (const std::string& line : std::vector<std::string>{
             "CB INTERNAL   S0=0", "BS INTERNAL   S0=0", "SF SPH2", "1: ConstructSPH2",
             "BM INTERNAL," + newest[0], "BM INTERNAL," + newest[1]})
        EXPECT_TRUE(text.contains(QString::fromStdString(line))) << line << "\n"
                                                                 << text.toStdString();
    // The new sphere heads the list with the dome's geometry. Four points of a cap, exactly as
    // many as a sphere needs, pass their 2 um of noise on magnified about thirty times.
    auto* features = window.findChild<QTreeWidget*>("lvFeatures");
    QTreeWidgetItem* top = features->topLevelItem(0);
    EXPECT_EQ(top->text(0), "SPH2");  // the part has SPH1
    EXPECT_FALSE(top->icon(0).isNull());
    const PartElement& dome = *SamplePart::element("Dome");
    const Feature& sphere = window.model()->features.front();
    for (int i = 0; i < 3; ++i)
        EXPECT_NEAR(sphere.geometry.position[i], dome.truth.position[i], 0.1);
    EXPECT_NEAR(sphere.geometry.diameter, dome.truth.diameter, 0.1);
    EXPECT_NEAR(top->text(2).toDouble(), sphere.geometry.position[0], 1e-4);
    // The part program holds the list handed over; the log every instruction with its status.
    const QString program = window.findChild<QPlainTextEdit*>("txtProgram")->toPlainText();
    // Beside each instruction, what the host did in words.
    EXPECT_TRUE(QRegularExpression("BS INTERNAL +; constructed a sphere \\(outer\\), waiting "
                                   "to be stored\nSF SPH2 +; stored the new sphere \\(outer\\) "
                                   "as SPH2\n")
                    .match(program)
                    .hasMatch())
        << program.toStdString();
    auto* log = window.findChild<QTreeWidget*>("lvLog");
    ASSERT_EQ(log->topLevelItemCount(), int(window.model()->posted.size()));
    EXPECT_EQ(log->topLevelItem(0)->text(1), "CB INTERNAL");
    EXPECT_EQ(log->topLevelItem(0)->text(2), "0");
    EXPECT_EQ(log->topLevelItem(0)->text(3), "emptied the construction buffer");
    EXPECT_TRUE(status().contains("Constructed SPH2")) << status().toStdString();
    EXPECT_TRUE(window.findChild<QPushButton*>("cmdConeAgent")->isEnabled());
}

TEST_F(DemoTest, refusedConstructionShowsTheHostsReasonWhileTheDialogIsBack) {
    probe("Front edge");  // points of one line
    construct("SphereAgent");
    QWidget* dialog = waitForDialog("FormConstructSphere");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdOK"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return status().contains("refused"); }))
        << status().toStdString();
    EXPECT_TRUE(status().contains("BS INTERNAL")) << status().toStdString();
    EXPECT_TRUE(status().contains("lie in one plane")) << status().toStdString();
    auto* log = window.findChild<QTreeWidget*>("lvLog");
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return test::VisibleTopLevel("FormConstructSphere") != nullptr; }));
    QTreeWidgetItem* last = log->topLevelItem(log->topLevelItemCount() - 1);
    EXPECT_EQ(last->text(1), "BS INTERNAL");
    EXPECT_EQ(last->text(2), "8");
    QTest::mouseClick(
        test::VisibleTopLevel("FormConstructSphere")->findChild<QPushButton*>("cmdCancel"),
        Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }));
    EXPECT_EQ(window.model()->features.front().type, 1) << "no sphere joined the list";
}

// The File menu writes the report where the operator says; a place it cannot write says why
// and asks again, and the report is written to the next place chosen.
TEST_F(DemoTest, fileMenuExportsTheReportAndAsksAgainWhereItCannotWrite) {
    OperatorScript nothingYet;
    nothingYet.expect("QMessageBox")
        .run([](QWidget* box) {
            EXPECT_TRUE(static_cast<QMessageBox*>(box)->text().contains("No feature has a report"));
        })
        .pressKey(Qt::Key_Return);
    chooseFromFileMenu("actExportPdf");
    nothingYet.finish();

    // A stored feature with its report instructions, as a construction leaves it.
    const std::vector<Feature>& features = window.model()->features;
    InstructionExecutor host(*window.model());
    for (const std::string& i : {"PT " + features[0].name + "," + features[1].name,
                                 std::string("SF MID1"), std::string("RP %?#ANPMD:X,Y,Z")})
        ASSERT_EQ(host.run(i, 0), hoststatus::Ok) << i;
    QTemporaryDir dir;
    QFile(dir.filePath("blocker")).open(QIODevice::WriteOnly);  // a file, not a folder
    const QString blocked = dir.filePath("blocker/report.csv");
    const QString chosen = dir.filePath("report.csv");
    OperatorScript script;
    script.expect("dlgExportReport")
        .setText("fileNameEdit", blocked)
        .pressKey("fileNameEdit", Qt::Key_Return);
    script.expect("QMessageBox")
        .run([&](QWidget* box) {
            const QString text = static_cast<QMessageBox*>(box)->text();
            EXPECT_TRUE(text.contains("not written") && text.contains(blocked))
                << text.toStdString();
        })
        .pressKey(Qt::Key_Return);
    script.expect("dlgExportReport")
        .setText("fileNameEdit", chosen)
        .pressKey("fileNameEdit", Qt::Key_Return);
    chooseFromFileMenu("actExportCsv");
    script.finish();
    QFile csv(chosen);
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const auto lines = test::ParseCsv(csv.readAll().toStdString());
    ASSERT_EQ(lines.size(), 4u);  // the heading and X, Y, Z
    EXPECT_EQ(lines[1][0], "MID1");
    EXPECT_EQ(lines[1][4], "X");
    EXPECT_TRUE(status().contains(chosen)) << status().toStdString();
}

// "Measure a new feature" in the feature selection dialog probes the part: a sphere measured
// with the probe on the dome has the dome's geometry and is an outer sphere.
TEST_F(DemoTest, measuringANewFeatureProbesTheElementTheProbeIsAimedAt) {
    probe("Dome");
    const size_t before = window.model()->features.size();
    construct("SphereAgent");
    QWidget* dialog = waitForDialog("FormConstructSphere");
    ASSERT_NE(dialog, nullptr);
    OperatorScript script;
    script.expect("FormSelectFeature").click("tbMeasure(4)").click("cmdCancel");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdFeature(0)"), Qt::LeftButton);
    script.finish();
    ASSERT_EQ(window.model()->features.size(), before + 1);
    const Feature& sphere = window.model()->features.front();
    const Geometry& dome = SamplePart::element("Dome")->truth;
    EXPECT_EQ(sphere.type, 9) << "the dome is convex";
    for (int i = 0; i < 3; ++i) EXPECT_NEAR(sphere.geometry.position[i], dome.position[i], 0.02);
    EXPECT_NEAR(sphere.geometry.diameter, dome.diameter, 0.02);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }));
}

TEST_F(DemoTest, cancelledConstructionHandsNothingOver) {
    construct("ConeAgent");
    QWidget* dialog = waitForDialog("FormConstructCone");
    ASSERT_NE(dialog, nullptr);
    EXPECT_FALSE(window.findChild<QPushButton*>("cmdSphereAgent")->isEnabled());
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }))
        << output().toStdString();
    EXPECT_TRUE(output().contains("none"));
}

TEST_F(DemoTest, switchesReachTheAgentAsSessionProperties) {
    window.findChild<QCheckBox*>("chkTouchScreen")->setChecked(true);
    construct("SphereAgent");
    QWidget* dialog = waitForDialog("FormConstructSphere");
    ASSERT_NE(dialog, nullptr);
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }));
    std::vector<std::string> answers;
    for (const HostCall* c : window.model()->callsTo("HostContext", "SessionProperty"))
        answers.push_back(c->describe() + " -> " + c->result);
    EXPECT_NE(std::find(answers.begin(), answers.end(),
                        "HostContext.SessionProperty(\"TOUCHSCREEN\") -> True"),
              answers.end())
        << ::testing::PrintToString(answers);
    EXPECT_NE(std::find(answers.begin(), answers.end(),
                        "HostContext.SessionProperty(\"LARGEFORMAT\") -> False"),
              answers.end());
    // A touch-screen session switches the process's message layout; the next agent sets it
    // again from its own session, the test ends with it as it found it.
    SetMessageTouchMode(false);
}

TEST_F(DemoTest, findsTheHelpFilesTheBuildPlacesBesideTheProgram) {
    // Nothing in the host's folders: the help the build compiled is found all the same, so no
    // message about a missing help file interrupts the start (the script fails on any dialog).
    environment.removeHelpFile("ENUHV.chm");
    OperatorScript script;
    construct("CylinderAgent");
    QWidget* dialog = nullptr;
    ASSERT_TRUE(
        QTest::qWaitFor([&] { return (dialog = test::VisibleTopLevel("FormConstructCylinder")); }));
    EXPECT_EQ(GetAppHelpFile(),
              QCoreApplication::applicationDirPath().toStdString() + "/ENUHV.chm");
    QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return output().contains("Nothing was handed over"); }));
    script.finish();
}

// The demo's installation has its help like any other: a construction starts without the
// message about a missing help file (the script fails on any dialog), and F1 opens the topic.
TEST(DemoWindow, constructionsHaveTheirHelpAndF1OpensIt) {
    ScenarioEnvironment environment(DemoSettings());
    auto help = std::make_shared<test::RecordingHelpEngine>();
    auto helpStandIn = test::standInHelp(help);
    RegisterQuorbelClasses();
    QTemporaryDir settings;
    DemoWindow window(settings.filePath("demo.ini"), environment.programInformationFile());
    window.show();
    {
        OperatorScript script;
        QTest::mouseClick(window.findChild<QPushButton*>("cmdCylinderAgent"), Qt::LeftButton);
        QWidget* dialog = nullptr;
        ASSERT_TRUE(QTest::qWaitFor(
            [&] { return (dialog = test::VisibleTopLevel("FormConstructCylinder")); }));
        QTest::keyClick(dialog, Qt::Key_F1);
        ASSERT_EQ(help->calls.size(), 1u);
        EXPECT_TRUE(QString::fromStdString(help->calls[0].file).endsWith("ENUHV.chm"))
            << help->calls[0].file;
        EXPECT_NE(help->calls[0].contextId, 0);
        QTest::mouseClick(dialog->findChild<QPushButton*>("cmdCancel"), Qt::LeftButton);
        ASSERT_TRUE(QTest::qWaitFor([&] {
            return window.findChild<QPlainTextEdit*>("txtInstructions")
                ->toPlainText()
                .contains("Nothing was handed over");
        }));
        script.finish();
    }
}

// The window stays within the screen's free area, whatever size it had; in touch-screen mode
// every control an operator touches is a finger high, check boxes and the element list too.
TEST(DemoWindow, fitsTheScreenAndTouchModeGrowsEveryControl) {
    QTemporaryDir dir;
    const QString file = dir.filePath("demo.ini");
    QSettings(file, QSettings::IniFormat).setValue("DemoWindow/size", QSize(5000, 3000));
    DemoWindow window(file);
    window.show();
    const QSize screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    EXPECT_LE(window.frameGeometry().width(), screen.width());
    EXPECT_LE(window.frameGeometry().height(), screen.height());

    QTest::mouseClick(window.findChild<QCheckBox*>("chkTouchScreen"), Qt::LeftButton);
    QApplication::processEvents();
    QStringList small;
    for (QWidget* w : window.findChildren<QWidget*>())
        if ((qobject_cast<QAbstractButton*>(w) || qobject_cast<QComboBox*>(w)) && w->isVisible() &&
            w->height() < 40)
            small << w->objectName() + " " + QString::number(w->height());
    EXPECT_TRUE(small.isEmpty()) << small.join(", ").toStdString();
}

TEST(DemoWindow, remembersItsSize) {
    QTemporaryDir dir;
    const QString file = dir.filePath("demo.ini");
    {
        DemoWindow first(file);
        first.resize(700, 450);  // within the offscreen screen's 800 x 600
    }
    DemoWindow second(file);
    EXPECT_EQ(second.size(), QSize(700, 450));
}

TEST(SamplePart, sameSeedMeasuresTheSamePartAndTheMeasurementFitsTheTruth) {
    auto names = [](const HostConfig& c) {
        std::vector<Vector3> positions;
        for (const Feature& f : c.features) positions.push_back(f.geometry.position);
        return positions;
    };
    EXPECT_EQ(names(SamplePart(1).config()), names(SamplePart(1).config()));
    EXPECT_NE(names(SamplePart(1).config()), names(SamplePart(2).config()));

    HostModel m(SamplePartConfig());
    // The dome is probed on a cap only, so its fit is the least certain: 20 um against 10 um
    // (with the same seed the two compilers' floating point lands a few um apart).
    const struct {
        const char* feature;
        const char* element;
        double tolerance;
    } measured[] = {{"CYL1", "Boss", 0.01},
                    {"SPH1", "Dome", 0.02},
                    {"CIR1", "Bore 1", 0.01},
                    {"ELL1", "Pocket", 0.01}};
    for (const auto& c : measured) {
        SCOPED_TRACE(c.feature);
        const Geometry g = m.findFeature(c.feature)->geometry;
        const Geometry& truth = SamplePart::element(c.element)->truth;
        EXPECT_NEAR(g.diameter, truth.diameter, c.tolerance);
        EXPECT_NEAR(g.position[0], truth.position[0], c.tolerance);
        EXPECT_NEAR(g.position[1], truth.position[1], c.tolerance);
        EXPECT_GT(g.formError, 0) << "the probe noise shows as form error";
    }
    EXPECT_NEAR(m.findFeature("CON1")->geometry.coneAngle, 90, 0.1);
    EXPECT_NEAR(m.findFeature("WID1")->geometry.width, 10, 0.01);
}

// The host's measuring probes the sample part: the element the probe is aimed at when it is
// of the kind asked for, else the part's element of that kind; each new feature has the
// element's geometry within the noise and the code of its side. A kind the part has no
// element for is not measured.
TEST(SamplePart, measuringProbesThePartAndCodesFeaturesByTheElementsSide) {
    auto part = std::make_shared<SamplePart>();
    auto model = std::make_shared<HostModel>(part->config());
    model->part = part;
    ReferenceHost host(model);
    part->aim(*SamplePart::element("Boss"));
    const struct {
        const char* kind;
        const char* element;
        int16_t type;
    } cases[] = {{"Cylinder", "Boss", 12},  {"Sphere", "Dome", 9},     {"Circle", "Bore 1", 4},
                 {"Cone", "Cone seat", 13}, {"Ellipse", "Pocket", 16}, {"Plane", "Top face", 2}};
    int post = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        ASSERT_EQ(
            InstructionExecutor(*model).run(std::string("AG Tressik.Measure ") + c.kind, post++),
            hoststatus::Ok);
        const Feature& f = model->features.front();
        const Geometry& truth = SamplePart::element(c.element)->truth;
        EXPECT_EQ(f.type, c.type);
        EXPECT_EQ(model->s4, c.type);
        // A cone's diameter depends on where it is taken, a sphere has no direction.
        if (truth.diameter > 0) {
            EXPECT_NEAR(f.geometry.diameter, truth.diameter, 0.02);
        }
        EXPECT_NEAR(f.geometry.coneAngle, truth.coneAngle, 0.1);
        if (c.type != 9) {
            EXPECT_NEAR(std::abs(f.geometry.direction[2]), 1, 1e-4);
        }
        if (c.type != 2) {
            EXPECT_NEAR(f.geometry.position[0], truth.position[0], 0.02);
            EXPECT_NEAR(f.geometry.position[1], truth.position[1], 0.02);
        }
    }
    const size_t count = model->features.size();
    EXPECT_EQ(InstructionExecutor(*model).run("AG Tressik.Measure Width", post++),
              hoststatus::MeasureFailed);
    EXPECT_EQ(model->features.size(), count);
}

// A constructed feature takes the code of the element it lies on: the circle at radius 10 on
// the fitted dome is an outer circle on the dome's axis, 11.18 mm above its centre.
TEST(SamplePart, constructedFeaturesTakeTheCodeOfTheirElement) {
    auto part = std::make_shared<SamplePart>();
    HostModel model(part->config());
    model.part = part;
    EXPECT_EQ(model.findFeature("SPH1")->type, 9);
    EXPECT_EQ(model.findFeature("CYL1")->type, 12);
    EXPECT_EQ(model.findFeature("CIR1")->type, 4);
    ASSERT_EQ(InstructionExecutor(model).run("KK R,10,SPH1", 0), hoststatus::Ok)
        << model.statusReason;
    EXPECT_EQ(model.s4, 6);
    const Geometry& g = model.pending->geometry;
    const Geometry& dome = SamplePart::element("Dome")->truth;
    EXPECT_NEAR(g.position[0], dome.position[0], 0.02);
    EXPECT_NEAR(g.position[1], dome.position[1], 0.02);
    EXPECT_NEAR(g.position[2], dome.position[2] + std::sqrt(15.0 * 15 - 10 * 10), 0.02);
    EXPECT_NEAR(g.diameter, 20, 1e-9);
}

TEST(DemoTour, constructsEveryFitWithinTheNoiseAndPicturesEveryDialog) {
    DemoInstallation installation;
    RegisterQuorbelClasses();
    QTemporaryDir dir;
    ASSERT_EQ(RunDemoTour(dir.path(), installation.programFile()), 0);
    QFile file(dir.filePath("transcript.json"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QJsonObject transcript = QJsonDocument::fromJson(file.readAll()).object();
    const QJsonArray constructions = transcript["constructions"].toArray();
    ASSERT_EQ(constructions.size(), 5);  // four fits and the circle on the fitted cone
    // Each built feature against the part's true geometry. Tolerances in mm and degrees, for
    // 2 um of probe noise: a cap of the dome and the cone's short band magnify it most.
    const Geometry& cone = SamplePart::element("Cone seat")->truth;
    Geometry circle;  // where the cone seat is 6 mm in radius: 6 mm above its apex
    circle.position = {cone.position[0], cone.position[1], cone.position[2] + 6};
    circle.diameter = 12;
    const struct {
        const char* construction;
        Geometry truth;
        double position;  // across the axis only for the cylinder
        double size;      // the diameters, or a cone's angle
        double tilt;      // none for the sphere, which has no direction
    } expected[] = {{"SphereAgent", SamplePart::element("Dome")->truth, 0.025, 0.025, 0},
                    {"CylinderAgent", SamplePart::element("Boss")->truth, 0.006, 0.006, 0.05},
                    {"EllipseAgent", SamplePart::element("Pocket")->truth, 0.006, 0.006, 0.05},
                    {"ConeAgent", cone, 0.016, 0.05, 0.05},
                    {"CircleAgent", circle, 0.016, 0.016, 0.05}};
    for (int i = 0; i < 5; ++i) {
        const auto& e = expected[i];
        const QJsonObject built = constructions[i].toObject();
        SCOPED_TRACE(QJsonDocument(built).toJson().toStdString());
        ASSERT_EQ(built["construction"].toString(), e.construction);
        const QJsonObject g = built["geometry"].toObject();
        const Vector3 position = vectorOf(g["position"]);
        const Vector3 direction = vectorOf(g["direction"]);
        const bool isCylinder = i == 1, isCone = i == 3;
        EXPECT_LT(isCylinder ? distanceFromAxis(e.truth.position, position, direction)
                             : distance(position, e.truth.position),
                  e.position);
        if (isCone) {
            EXPECT_NEAR(g["coneAngle"].toDouble(), e.truth.coneAngle, e.size);
        } else {
            EXPECT_NEAR(g["diameter"].toDouble(), e.truth.diameter, e.size);
            EXPECT_NEAR(g["diameter2"].toDouble(), e.truth.diameter2, e.size);
        }
        if (e.tilt > 0) {
            EXPECT_LT(angleBetweenAxes(direction, e.truth.direction), e.tilt);
        }
    }
    bool refusalLogged = false;
    for (const QJsonValue& v : transcript["instructionLog"].toArray())
        refusalLogged |= v.toObject()["reason"].toString().contains("lie in one plane");
    EXPECT_TRUE(refusalLogged);
    const QJsonArray program = transcript["partProgram"].toArray();
    ASSERT_EQ(program.size(), 5);
    EXPECT_TRUE(QRegularExpression("^KK R,6,_?CONE\\d+$")
                    .match(program[4].toArray()[2].toString())
                    .hasMatch())
        << QJsonDocument(program[4].toArray()).toJson().toStdString();
    const QStringList pictures = QDir(dir.path()).entryList({"*.png"});
    for (const char* name : {"FormConstructCone", "FormConstructCircle", "FormSelectFeature",
                             "FormInspectionRpt", "DemoWindow"})
        EXPECT_FALSE(pictures.filter(name).isEmpty()) << name;

    // The report of the five constructions, as a table and printed, a page each; every row of
    // the table is printed on its feature's page with the same values.
    QFile csv(dir.filePath("inspection-report.csv"));
    ASSERT_TRUE(csv.open(QIODevice::ReadOnly));
    const auto lines = test::ParseCsv(csv.readAll().toStdString());
    ASSERT_GT(lines.size(), 5u);
    ASSERT_TRUE(QFile::exists(dir.filePath("inspection-report.pdf")));
    if (!test::HavePdfToText())
        GTEST_SKIP() << "pdftotext is missing: run scripts/bootstrap";
    const QStringList pages = test::PdfPages(dir.filePath("inspection-report.pdf"));
    ASSERT_EQ(pages.size(), 5);
    std::vector<std::string> features;
    for (size_t i = 1; i < lines.size(); ++i) {
        const std::vector<std::string>& line = lines[i];
        ASSERT_EQ(line.size(), 11u);
        if (features.empty() || features.back() != line[0])
            features.push_back(line[0]);
        ASSERT_LE(features.size(), 5u);
        const QString& page = pages[int(features.size()) - 1];
        EXPECT_TRUE(page.contains(QString::fromStdString(line[0])));
        const bool angular =
            line[4] == "A" || line[4] == "A'" || line[4] == "AN" || line[4] == "AN'";
        QString row = "\\n\\s*" + QRegularExpression::escape(QString::fromStdString(line[4]));
        for (size_t c = 5; c < line.size(); ++c)
            if (!line[c].empty())
                row += "\\s+" + QRegularExpression::escape(ReportNumberText(
                                    QString::fromStdString(line[c]).toDouble(), angular ? 2 : 4));
        EXPECT_TRUE(QRegularExpression(row).match(page).hasMatch()) << row.toStdString() << "\n"
                                                                    << page.toStdString();
    }
    EXPECT_EQ(features.size(), 5u);
}
