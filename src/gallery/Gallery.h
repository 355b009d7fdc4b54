#pragma once

#include <QDir>
#include <QString>
#include <QWidget>
#include <functional>

namespace quorbel::gallery {

// What a dialog's shots get: the language and mode being rendered and the ways to save.
//
// A dialog joins the gallery with one file, src/gallery/Gallery<Dialog>.cpp:
//
//     #include "Gallery.h"
//     QUORBEL_GALLERY_SHOTS(FormKeypad) {
//         shots.captureModal("FormKeypad", [&] { /* open the dialog modally */ });
//     }
//
// The body runs once per language and mode with the string service already set to the
// language; `shots.large` says whether the dialog should be in its enlarged mode.
class Shots {
  public:
    Shots(QDir folder, QString language, bool large);

    const QString language;  // "ENU", "DEU" or "PIG"
    const bool large;        // enlarged (touch-screen / large-format) mode

    // Saves a shown window as "<name>-<language>[-large].png" and checks it.
    void save(QWidget* window, const QString& name);

    // Runs `open`, which shows a modal dialog and returns when it closes: the dialog is saved
    // as `name` as soon as it is active, then unloaded (or closed).
    void captureModal(const QString& name, const std::function<void()>& open);

    // Reports a problem with a shot (counted, and printed on stderr).
    void problem(const QString& file, const QString& what);

    int files() const { return files_; }
    int problems() const { return problems_; }

  private:
    void check(QWidget* window, const QString& file);
    void checkCaptions(QWidget* window, const QString& file);
    void checkFit(QWidget* window, const QString& file);

    QDir folder_;
    int files_ = 0;
    int problems_ = 0;
};

using ShotFunction = void (*)(Shots&);

struct ShotRegistration {
    ShotRegistration(const char* dialog, ShotFunction shots);
};

struct RegisteredShots {
    const char* dialog;
    ShotFunction shots;
};
const std::vector<RegisteredShots>& AllShots();

// The shown top-level window with that object name, or null.
QWidget* VisibleTopLevel(const QString& name);

}  // namespace quorbel::gallery

#define QUORBEL_GALLERY_SHOTS(dialog)                                               \
    static void galleryShots_##dialog(::quorbel::gallery::Shots& shots);            \
    static const ::quorbel::gallery::ShotRegistration galleryRegistration_##dialog( \
        #dialog, &galleryShots_##dialog);                                           \
    static void galleryShots_##dialog(::quorbel::gallery::Shots& shots)
