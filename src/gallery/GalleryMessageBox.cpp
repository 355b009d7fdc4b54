// The message box in every button set and with every icon, plus a long message that wraps.
#include "forms/modMessageBox.h"
#include "gallery/Gallery.h"
#include "services/modStringRes.h"

namespace {

// String table identifiers, read through GetResString, so each shot shows the language being
// rendered.
constexpr int32_t TitleId = 121049;
constexpr int32_t ShortMessageId = 117069;  // the help file is missing
constexpr int32_t LongMessageId = 121048;   // the feature name is reserved

struct Named {
    int16_t style;
    const char* name;
};

// Button set codes fill the low four bits and icon codes the bits above, so OR-ing a pair gives a
// distinct style: YesNo 4 with Question 32 makes 36.
constexpr Named ButtonSets[] = {{quorbel::mb::OKOnly, "OK"},
                                {quorbel::mb::OKCancel, "OKCancel"},
                                {quorbel::mb::AbortRetryIgnore, "AbortRetryIgnore"},
                                {quorbel::mb::YesNoCancel, "YesNoCancel"},
                                {quorbel::mb::YesNo, "YesNo"},
                                {quorbel::mb::RetryCancel, "RetryCancel"}};

constexpr Named Icons[] = {{0, "NoIcon"},
                           {quorbel::mb::Critical, "Critical"},
                           {quorbel::mb::Question, "Question"},
                           {quorbel::mb::Exclamation, "Exclamation"},
                           {quorbel::mb::Information, "Information"}};

}  // namespace

QUORBEL_GALLERY_SHOTS(frmMessageBox) {
    const std::string title = quorbel::GetResString(TitleId);
    const std::string message = quorbel::GetResString(ShortMessageId);
    // Six button sets times five icons give 30 shots, each named like
    // frmMessageBox-YesNo-Question.
    for (const Named& buttons : ButtonSets) {
        for (const Named& icon : Icons) {
            const QString name = QStringLiteral("frmMessageBox-%1-%2").arg(buttons.name, icon.name);
            shots.captureModal(name, [&] {
                // ShowMessage blocks until the box closes; captureModal saves and unloads the box
                // from within it, so the loop goes on to the next shot.
                quorbel::ShowMessage(message, static_cast<int16_t>(buttons.style | icon.style),
                                     title);
            });
        }
    }
    // One shot with a long message, to see it wrap.
    shots.captureModal(QStringLiteral("frmMessageBox-LongText-Exclamation"), [&] {
        quorbel::ShowMessage(quorbel::GetResString(LongMessageId),
                             quorbel::mb::YesNo | quorbel::mb::Exclamation, title);
    });
}
