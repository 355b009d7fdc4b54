#pragma once

// What the report benchmarks share: a private registry with the report defaults, a host whose
// sphere is constructed, and a watch that times each report from its creation to its first
// paint and then cancels it.
#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QPointer>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>
#include <cstdio>
#include <cstdlib>

#include "BenchSupport.h"
#include "HostConfig.h"
#include "automation/ClassRegistry.h"
#include "construct/ConstructionDialogs.h"
#include "forms/FormAdaptor.h"
#include "report/FormInspectionRpt.h"
#include "tools/RegFile.h"

namespace quorbel::bench {

// A private registry with the shipped report defaults and an install folder holding a help
// file, so the agent starts without the missing-help message and the user's store stays as it is.
inline void privateRegistry(const QTemporaryDir& dir) {
    UsePrivateRegistry(dir);
    QFile defaults(QStringLiteral(QUORBEL_SOURCE_DIR "/resources/settings/report-defaults.reg"));
    if (!defaults.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "cannot read %s\n", qPrintable(defaults.fileName()));
        std::exit(2);
    }
    RegFile::parse(defaults.readAll().toStdString()).apply(*RegistryStore::current());
}

inline HostConfig constructedSphere(const QTemporaryDir& dir) {
    HostConfig config;
    for (int i = 6; i >= 1; --i) {
        Feature point;
        point.name = "PNT" + std::to_string(i);
        config.features.push_back(point);
    }
    config.refusesImpossibleGeometry = false;
    config.constructedActuals = {{2, 10.0213}, {3, -4.9987}, {4, 25.0049}, {5, 24.9968}};
    config.programInformationFile = dir.filePath("program.ini").toStdString();
    return config;
}

inline QWidget* visibleWindow(const QString& name) {
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

// Times each report from its creation to its first paint, then cancels it.
class ReportWatch : public QObject {
  public:
    ReportWatch()
        : standIn_(ClassRegistry::instance().replaceClass(
              InspectionReportClass, [this]() -> DispatchPtr {
                  clock_.start();
                  painted_ = false;
                  shownMs_ = -1;
                  auto adaptor = MakeAutomatedForm<FormInspectionRpt>();
                  createdMs_ = elapsedMs();
                  report_ = adaptor->form();
                  report_->installEventFilter(this);
                  return adaptor;
              })) {}

    double lastMs = -1;
    // The phases of the last report: widgets created; loaded, prepared (the host traffic) and
    // shown; first paint done.
    double createdMs = 0, preparedMs = 0, paintedMs = 0;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Show && watched == report_.data() && shownMs_ < 0)
            shownMs_ = elapsedMs();
        if (event->type() == QEvent::Paint && watched == report_.data() && !painted_) {
            painted_ = true;
            // The whole window is painted and flushed once this paint returns: stop then.
            QTimer::singleShot(0, this, [this] {
                lastMs = elapsedMs();
                createdMs = createdMs_;
                preparedMs = shownMs_ - createdMs_;
                paintedMs = lastMs - shownMs_;
                if (report_)
                    if (auto* cancel = report_->findChild<QPushButton*>("cmdCancel"))
                        cancel->click();
            });
        }
        return false;
    }

  private:
    double elapsedMs() const { return static_cast<double>(clock_.nsecsElapsed()) / 1e6; }

    QElapsedTimer clock_;
    double createdMs_ = 0, shownMs_ = -1;
    QPointer<FormInspectionRpt> report_;
    bool painted_ = false;
    ClassRegistry::Replacement standIn_;
};

// Presses the sphere dialog's OK; the report opens and is cancelled, the dialog comes back.
inline double reportOpen(ReportWatch& watch, QWidget* sphere) {
    watch.lastMs = -1;
    sphere->findChild<QPushButton*>("cmdOK")->click();
    if (watch.lastMs < 0) {
        std::fprintf(stderr, "the report did not open\n");
        std::exit(2);
    }
    QCoreApplication::processEvents();
    return watch.lastMs;
}

}  // namespace quorbel::bench
