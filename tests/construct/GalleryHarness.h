#pragma once

#include <gtest/gtest.h>

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolBar>

#include "ConstructionHarness.h"

namespace quorbel::test {

inline Feature feature(const std::string& name, int16_t type) {
    Feature f;
    f.name = name;
    f.type = type;
    return f;
}

// Newest first: two of each kind the gallery methods take.
inline std::vector<Feature> richHost() {
    return {feature("PNT2", 1),  feature("PNT1", 1), feature("LIN2", 3), feature("LIN1", 3),
            feature("PLN2", 2),  feature("PLN1", 2), feature("CIR2", 4), feature("CIR1", 4),
            feature("CYL1", 10), feature("WID1", 20)};
}

// Starts a gallery dialog's agent on the reference host, with a scripted report that names
// the new feature NEW1 and returns one report instruction.
class GalleryHarness : public ConstructionHarness {
  protected:
    GalleryHarness() : ConstructionHarness(reportNaming("NEW1", {"RP 0,1"})) {}

    QWidget* start(const char* progId, std::vector<Feature> features) {
        HostConfig config;
        config.features = std::move(features);
        return start(progId, std::move(config));
    }
    QWidget* start(const char* progId, HostConfig config) {
        // The features here carry no geometry: what counts is the instructions the dialogs send.
        config.refusesImpossibleGeometry = false;
        return ConstructionHarness::start(progId, std::move(config));
    }

    static void chooseMethod(QWidget* dialog, const QString& key) {
        auto* bar = dialog->findChild<QToolBar*>("tbGallery");
        ASSERT_NE(bar, nullptr);
        QAction* action = bar->findChild<QAction*>(key);
        ASSERT_NE(action, nullptr) << key.toStdString();
        QTest::mouseClick(bar->widgetForAction(action), Qt::LeftButton);
    }
    static QString text(QWidget* dialog, const char* label) {
        return dialog->findChild<QLabel*>(label)->text();
    }
    std::vector<std::string> queries() const {
        std::vector<std::string> lists;
        for (const HostCall* c : host->model()->callsTo("HostContext", "FeatureQuery"))
            lists.push_back(c->args.at(0));
        return lists;
    }
};

}  // namespace quorbel::test
