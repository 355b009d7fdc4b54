#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "AgentTestEnvironment.h"
#include "RecordingHelpEngine.h"
#include "ReferenceHost.h"
#include "TestWindows.h"
#include "agent/ConstructionAgent.h"
#include "automation/ClassRegistry.h"
#include "automation/VariantArray.h"
#include "construct/FormConstructFrame.h"
#include "forms/FormAdaptor.h"
#include "forms/Twips.h"
#include "services/HelpEngine.h"
#include "services/HelpService.h"

namespace quorbel::test {

// Stands between the selection dialog and its parent construction dialog: passes every call on
// and keeps the member names and arguments, so a test sees what the dialog asked of its parent.
class RecordingParent : public Dispatch {
  public:
    explicit RecordingParent(DispatchPtr target) : target_(std::move(target)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        std::string call(member);
        for (const Variant& a : args)
            call += "|" + (a.isArray() || a.isObject() ? "?" : a.toString());
        calls.push_back(call);
        return target_->invoke(member, kind, args);
    }

    // Calls whose member is `member`, as "member|arg|arg".
    std::vector<std::string> callsTo(const std::string& member) const {
        std::vector<std::string> out;
        for (const std::string& c : calls)
            if (c == member || c.rfind(member + "|", 0) == 0)
                out.push_back(c);
        return out;
    }

    std::vector<std::string> calls;

  private:
    DispatchPtr target_;
};

// What a probe construction dialog asks of its feature selection step.
struct ProbeSetup {
    std::vector<int16_t> allowedTypes{0,  1,  2,  3,  4,  5,  6,  7,  8,  9,  10,
                                      11, 12, 13, 14, 15, 16, 17, 18, 19, 20, 21,
                                      22, 23, 24, 25, 26, 27, 28, 29, 30};
    Variant multiSelect = Variant::missing();
    // Passed as the feature table when set.
    std::shared_ptr<VariantArray> table;
    // Restricts the selection dialog before it opens (SetDatumFeature, SetMeasure, ...).
    std::function<void(Dispatch&)> configure;
};

// A construction dialog on the real frame with one feature slot whose button runs the frame's
// feature selection step as the setup says; single selection unless the setup gives a count.
class ProbeDialog : public FormConstructFrame {
  public:
    explicit ProbeDialog(ProbeSetup setup)
        : FormConstructFrame(QStringLiteral("ProbeDialog"), 7006, 1), setup_(std::move(setup)) {
        frame_ = AddControl<QWidget>(QStringLiteral("fraData"));
        SetGeometryTwips(frame_, 120, 120, 4800, 1200);
        auto* feature = AddControl<QPushButton>(QStringLiteral("cmdFeature"), 0, frame_);
        SetGeometryTwips(feature, 120, 120, 2400, 480);
        connect(feature, &QPushButton::clicked, this, [this] { cmdFeature_Click(); });
        CreateStandardButtons();
        for (QWidget* button : StandardButtons()) MoveTwips(button, 0, 1440);
    }

    // What the last selection step returned.
    int16_t lastResult = -1;
    Variant lastTable;
    std::shared_ptr<RecordingParent> parent;
    std::vector<std::string> shownInSlot;

  protected:
    void LoadCaptions() override { setWindowTitle(QStringLiteral("Probe")); }
    void RegisterWithScreenRes() override {}
    QWidget* DataFrame() const override { return frame_; }
    void SetUpFeatureSlots() override { SetAllowedTypes(setup_.allowedTypes); }
    std::vector<std::string> ConstructionInstructions() const override { return {"PT A,B"}; }
    void ShowFeatureInSlot(int, const std::string& name) override { shownInSlot.push_back(name); }

  private:
    void cmdFeature_Click() {
        RunHandler([&] {
            RunFeatureSelection(
                0,
                [&](Dispatch& select) {
                    SetAllowedTypes(setup_.allowedTypes);
                    if (setup_.configure)
                        setup_.configure(select);
                },
                [&](Dispatch& select) {
                    parent = std::make_shared<RecordingParent>(AutomationObject());
                    std::vector<Variant> args{Variant::i2(1), Variant(DispatchPtr(parent)),
                                              Variant(MeasuringAgent()), setup_.multiSelect};
                    if (setup_.table)
                        args.push_back(Variant(setup_.table));
                    lastResult = select.invoke("Invoke", InvokeKind::Method, args).toInt16();
                    lastTable = args.size() > 4 ? args[4] : Variant();
                    return lastResult;
                },
                [](int16_t) {});
        });
    }

    ProbeSetup setup_;
    QWidget* frame_;
};

// A feature table from (name, type) pairs.
inline std::shared_ptr<VariantArray> featureTable(
    const std::vector<std::pair<std::string, int16_t>>& features) {
    return VariantArray::featureTable(features);
}

// The (name, type) columns of a feature table.
inline std::vector<std::pair<std::string, int16_t>> columnsOf(const Variant& table) {
    std::vector<std::pair<std::string, int16_t>> out;
    auto a = table.toArray();
    for (int32_t j = a->lowerBound(2); j <= a->upperBound(2); ++j)
        out.emplace_back(a->at({0, j}).toString(), a->at({1, j}).toInt16());
    return out;
}

// The feature list of a selection dialog.
inline QTreeView* featureList(QWidget* dialog) {
    return dialog->findChild<QTreeView*>(QStringLiteral("lvFeatures"));
}

// Entry `row` of the feature list, column 0 (name, icon and tag) or 1 (type name).
inline QModelIndex listEntry(QWidget* dialog, int row, int column = 0) {
    return featureList(dialog)->model()->index(row, column);
}

// Rows of the selected entries of the feature list.
inline std::vector<int> selectedRows(QWidget* dialog) {
    std::vector<int> rows;
    for (const QModelIndex& index : featureList(dialog)->selectionModel()->selectedRows())
        rows.push_back(index.row());
    return rows;
}

// Entries of the feature list as "name|type name|tag", in list order.
inline std::vector<std::string> listEntries(QWidget* dialog) {
    std::vector<std::string> out;
    for (int i = 0; i < featureList(dialog)->model()->rowCount(); ++i) {
        const QModelIndex name = listEntry(dialog, i);
        out.push_back((name.data().toString() + u'|' + listEntry(dialog, i, 1).data().toString() +
                       u'|' + name.data(Qt::UserRole).toString())
                          .toStdString());
    }
    return out;
}

// The probe agent's keyboard and messages: none (it types nothing and shows nothing).
class NoAgentWindows : public AgentWindows {
  public:
    std::string inputString(const std::string&, const std::string& text,
                            const std::function<void(std::function<void()>)>&) override {
        return text;
    }
    void showMessage(const std::string&, const std::string&) override {}
    void enableLargeMessages() override {}
};

// Starts agents on the reference host: the probe dialog under "Test.ProbeAgent", the
// system's own classes under their ProgIDs. Every agent is terminated at the end.
class SelectionTest : public ::testing::Test {
  protected:
    static constexpr const char* ProbeProgId = "Test.ProbeAgent";

    SelectionTest() { SetAppHelpFile("help.chm"); }
    ~SelectionTest() override {
        for (auto& host : hosts_)
            if (host->agent())
                host->callAgent("Terminate");
        hosts_.clear();
        probeDialog_.reset();
        probeWindows_.reset();
        ClassRegistry::instance().unregisterClass(ProbeProgId);
    }

    // Starts a probe agent on a host with that configuration; returns its dialog.
    ProbeDialog* startProbe(HostConfig config, ProbeSetup setup, const std::string& cmdLine = "") {
        ClassRegistry& registry = ClassRegistry::instance();
        probeDialog_.reset();
        probeDialog_.emplace(registry.replaceClass("ProbeDialog", [this, setup]() -> DispatchPtr {
            auto dialog = MakeAutomatedForm<ProbeDialog>(setup);
            probe_ = dialog->form();
            return dialog;
        }));
        if (!probeWindows_)
            probeWindows_.emplace(registry.replacePart<AgentWindows>(
                AgentWindows::PartName, std::make_shared<NoAgentWindows>()));
        registry.registerClass(ProbeProgId, [] {
            return std::make_shared<ConstructionAgent>(ProbeProgId, "ProbeDialog");
        });
        startHost(std::move(config), ProbeProgId, cmdLine);
        return probe_;
    }

    ReferenceHost& startHost(HostConfig config, const char* progId,
                             const std::string& cmdLine = "") {
        hosts_.push_back(
            std::make_unique<ReferenceHost>(std::make_shared<HostModel>(std::move(config))));
        EXPECT_TRUE(hosts_.back()->startAgent(progId, cmdLine));
        return *hosts_.back();
    }

    ReferenceHost& host() { return *hosts_.back(); }

    // The operator presses the dialog's feature button; returns when the selection has ended.
    static void pressFeatureButton(QWidget* dialog) {
        auto* button = dialog->findChild<QPushButton*>(QStringLiteral("cmdFeature(0)"));
        ASSERT_NE(button, nullptr);
        QTest::mouseClick(button, Qt::LeftButton);
    }

    AgentTestEnvironment environment;
    std::shared_ptr<RecordingHelpEngine> help = std::make_shared<RecordingHelpEngine>();

  private:
    ClassRegistry::Replacement helpStandIn_ = standInHelp(help);
    std::optional<ClassRegistry::Replacement> probeDialog_;
    std::optional<ClassRegistry::Replacement> probeWindows_;
    std::vector<std::unique_ptr<ReferenceHost>> hosts_;
    ProbeDialog* probe_ = nullptr;
};

}  // namespace quorbel::test
