// The feature selection dialog with a host of 20,000 features: how long it takes from Invoke
// until the dialog is on the screen with every feature listed, against a plain QTreeWidget in
// a plain dialog that is filled with the same entries (text, type name, icon, tag) and shown the
// same way. Both are measured in the same run; the ratio dialog / plain list is printed last.
//
//     select_list_bench
#include <benchmark/benchmark.h>

#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPushButton>
#include <QTimer>
#include <QTreeWidget>
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <vector>

#include "automation/MemberTable.h"
#include "automation/VariantArray.h"
#include "forms/FormAdaptor.h"
#include "select/FeatureIcons.h"
#include "select/FormSelectFeature.h"
#include "select/modFeatureTypes.h"
#include "services/modStringRes.h"

namespace {

using namespace quorbel;

constexpr int FeatureCount = 20000;

// Every type code of the catalogue and a few it does not know, so that every kind of entry
// (picture, unknown type, type name) is part of the fill.
std::shared_ptr<VariantArray> hostFeatures() {
    std::vector<std::pair<std::string, int16_t>> features;
    for (int i = 0; i < FeatureCount; ++i)
        features.emplace_back("F" + std::to_string(FeatureCount - i), static_cast<int16_t>(i % 32));
    return VariantArray::featureTable(features);
}

class Agent : public Dispatch {
  public:
    Variant invokeMember(std::string_view, InvokeKind, std::span<Variant>) override {
        return Variant(std::string());  // CADPathCommandFile: not offline
    }
};

// The construction dialog as the selection dialog reaches it: members by name over a feature
// table, as the real frame answers them.
class Parent : public Dispatch {
  public:
    explicit Parent(std::shared_ptr<VariantArray> table) : table_(std::move(table)) {}

    Variant invokeMember(std::string_view member, InvokeKind kind,
                         std::span<Variant> args) override {
        static const MemberTable<Parent> members{
            {"FeatureCount", InvokeKind::PropertyGet,
             [](Parent& p, std::span<Variant>) {
                 return Variant::i2(static_cast<int16_t>(p.table_->upperBound(2) + 1));
             }},
            {"Feature", InvokeKind::PropertyGet,
             [](Parent& p, std::span<Variant> a) {
                 return p.table_->at({argAt(a, 0).toInt16(), argAt(a, 1).toInt32()});
             }},
            {"Agent", InvokeKind::PropertyGet,
             [](Parent& p, std::span<Variant>) { return Variant(p.agent_); }},
        };
        return members.invoke(*this, member, kind, args);
    }

  private:
    std::shared_ptr<VariantArray> table_;
    DispatchPtr agent_ = std::make_shared<Agent>();
};

void settle() {
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

void BM_SelectionDialog(benchmark::State& state) {
    auto parent = std::make_shared<Parent>(hostFeatures());
    for (auto _ : state) {
        state.PauseTiming();
        auto adaptor = MakeAutomatedForm<FormSelectFeature>();
        FormSelectFeature* dialog = adaptor->form();
        dialog->Initialize(false);
        state.ResumeTiming();
        // Closed by the first event of its modal loop, once it is on the screen.
        QTimer::singleShot(0, dialog, [d = dialog] {
            d->Control<QPushButton>(QStringLiteral("cmdCancel"))->click();
        });
        dialog->Invoke(1, parent, "Tressik.Measure", Variant::missing(), nullptr);
        state.PauseTiming();
        if (dialog->Control<QTreeWidget>(QStringLiteral("lvFeatures"))->topLevelItemCount() !=
            FeatureCount)
            state.SkipWithError("the dialog did not list every feature");
        adaptor.reset();
        settle();
        state.ResumeTiming();
    }
}

// The same entries straight into a QTreeWidget configured as the dialog's list.
void BM_PlainTreeWidget(benchmark::State& state) {
    auto table = hostFeatures();
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = new QDialog;
        auto* list = new QTreeWidget(dialog);
        list->setGeometry(10, 10, 300, 270);
        list->setColumnCount(2);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        dialog->resize(520, 380);
        state.ResumeTiming();
        std::vector<std::string> names;
        LoadFeatureTypeNames(names);
        QHash<QString, QIcon> icons;
        QList<QTreeWidgetItem*> entries;
        entries.reserve(FeatureCount);
        for (int32_t i = 0; i <= table->upperBound(2); ++i) {
            const int16_t code = table->at({1, i}).toInt16();
            const QString key = QString::fromStdString(ListImageKey(code));
            auto icon = icons.find(key);
            if (icon == icons.end())
                icon = icons.insert(key, FeatureIcon(key.toStdString()));
            auto* item = new QTreeWidgetItem(
                QStringList{QString::fromStdString(table->at({0, i}).toString()),
                            QString::fromStdString(names[ListTypeNameIndex(code)])});
            item->setIcon(0, *icon);
            item->setData(0, Qt::UserRole, key);
            entries.append(item);
        }
        list->addTopLevelItems(entries);
        QTimer::singleShot(0, dialog, &QDialog::reject);
        dialog->exec();
        state.PauseTiming();
        delete dialog;
        settle();
        state.ResumeTiming();
    }
}

// The two alternate round by round, so that a busy moment of the machine weighs on both.
constexpr int Rounds = 5;
constexpr int IterationsPerRound = 10;

// Keeps the mean time of each round of each benchmark to print the ratio of the medians.
class RatioReporter : public benchmark::ConsoleReporter {
  public:
    void ReportRuns(const std::vector<Run>& runs) override {
        ConsoleReporter::ReportRuns(runs);
        for (const Run& run : runs) {
            if (run.error_occurred || run.run_type == Run::RT_Aggregate)
                continue;
            times[run.run_name.function_name].push_back(run.GetAdjustedRealTime());
        }
    }

    double median(const std::string& name) {
        std::vector<double>& t = times[name];
        if (t.empty())
            return 0;
        std::sort(t.begin(), t.end());
        return t[t.size() / 2];
    }

    std::map<std::string, std::vector<double>> times;
};

}  // namespace

int main(int argc, char** argv) {
    if (!std::getenv("QT_QPA_PLATFORM"))
        setenv("QT_QPA_PLATFORM", "offscreen", 1);
    QApplication app(argc, argv);
    SetProgramDirectory("");
    EnableStrings();
    int32_t lcid = 1033;
    SelectStringLanguage(lcid);

    for (int round = 0; round < Rounds; ++round) {
        for (auto [name, function] : {std::pair{"BM_SelectionDialog", &BM_SelectionDialog},
                                      std::pair{"BM_PlainTreeWidget", &BM_PlainTreeWidget}})
            benchmark::RegisterBenchmark(name, function)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(IterationsPerRound);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dialog = reporter.median("BM_SelectionDialog");
    const double plain = reporter.median("BM_PlainTreeWidget");
    if (dialog > 0 && plain > 0)
        std::printf(
            "Selection dialog / plain QTreeWidget, %d features, median of %d rounds: "
            "%.1f ms / %.1f ms = %.2f (target 1.5 or less)\n",
            FeatureCount, Rounds, dialog, plain, dialog / plain);
    benchmark::Shutdown();
    ReleaseStrings();
    return 0;
}
