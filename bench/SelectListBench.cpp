// The feature selection dialog with a host of 20,000 features: how long it takes from Invoke
// until the dialog is on the screen with every feature listed, against a minimal table model
// with the same rows (name with icon, type name, tag) shown in a QTreeView in a plain dialog the
// same way. Both are measured in the same run; the ratio dialog / plain list is printed last,
// and the exit status is the verdict: 0 within the target, 1 over it, 2 when a run failed.
//
//     select_list_bench
#include <benchmark/benchmark.h>

#include <QAbstractTableModel>
#include <QApplication>
#include <QDialog>
#include <QHash>
#include <QPushButton>
#include <QTimer>
#include <QTreeView>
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
        if (dialog->Control<QTreeView>(QStringLiteral("lvFeatures"))->model()->rowCount() !=
            FeatureCount)
            state.SkipWithError("the dialog did not list every feature");
        adaptor.reset();
        settle();
        state.ResumeTiming();
    }
}

// The least a table model needs for the same rows: each row's texts, icon and tag kept as the
// view reads them.
class PlainModel : public QAbstractTableModel {
  public:
    struct Row {
        QString name;
        QString typeName;
        QString key;
        QIcon icon;
    };

    void fill(std::vector<Row> rows) {
        beginResetModel();
        rows_ = std::move(rows);
        endResetModel();
    }
    int rowCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : static_cast<int>(rows_.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override {
        return parent.isValid() ? 0 : 2;
    }
    QVariant data(const QModelIndex& index, int role) const override {
        const Row& row = rows_[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return index.column() == 0 ? row.name : row.typeName;
        if (index.column() == 0 && role == Qt::DecorationRole)
            return row.icon;
        if (index.column() == 0 && role == Qt::UserRole)
            return row.key;
        return {};
    }

  private:
    std::vector<Row> rows_;
};

// The same rows straight from the table into the plain model, shown in a QTreeView configured
// as the dialog's list.
void BM_PlainTableModel(benchmark::State& state) {
    auto table = hostFeatures();
    for (auto _ : state) {
        state.PauseTiming();
        auto* dialog = new QDialog;
        auto* model = new PlainModel;
        model->setParent(dialog);
        auto* list = new QTreeView(dialog);
        list->setModel(model);
        list->setGeometry(10, 10, 300, 270);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        dialog->resize(520, 380);
        state.ResumeTiming();
        std::vector<std::string> names;
        LoadFeatureTypeNames(names);
        QHash<QString, QIcon> icons;
        std::vector<PlainModel::Row> rows;
        rows.reserve(FeatureCount);
        for (int32_t i = 0; i <= table->upperBound(2); ++i) {
            const int16_t code = table->at({1, i}).toInt16();
            const QString key = QString::fromStdString(ListImageKey(code));
            auto icon = icons.find(key);
            if (icon == icons.end())
                icon = icons.insert(key, FeatureIcon(key.toStdString()));
            rows.push_back({QString::fromStdString(table->at({0, i}).toString()),
                            QString::fromStdString(names[ListTypeNameIndex(code)]), key, *icon});
        }
        model->fill(std::move(rows));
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
            if (run.error_occurred)
                ++failedRuns;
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
    int failedRuns = 0;
};

// The dialog may take at most this many times as long as the plain list.
constexpr double TargetRatio = 1.5;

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
                                      std::pair{"BM_PlainTableModel", &BM_PlainTableModel}})
            benchmark::RegisterBenchmark(name, function)
                ->Unit(benchmark::kMillisecond)
                ->Iterations(IterationsPerRound);
    }
    benchmark::Initialize(&argc, argv);
    RatioReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    const double dialog = reporter.median("BM_SelectionDialog");
    const double plain = reporter.median("BM_PlainTableModel");
    int status = 2;
    if (reporter.failedRuns > 0) {
        std::printf("%d run(s) failed: no verdict\n", reporter.failedRuns);
    } else if (dialog > 0 && plain > 0) {
        const double ratio = dialog / plain;
        std::printf(
            "Selection dialog / plain table model in a QTreeView, %d features, median of %d "
            "rounds: %.1f ms / %.1f ms = %.2f (target %.1f or less): %s\n",
            FeatureCount, Rounds, dialog, plain, ratio, TargetRatio,
            ratio <= TargetRatio ? "PASS" : "FAIL");
        status = ratio <= TargetRatio ? 0 : 1;
    } else {
        std::printf("no timings measured: no verdict\n");
    }
    benchmark::Shutdown();
    ReleaseStrings();
    return status;
}
