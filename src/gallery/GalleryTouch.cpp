// The numeric keypad and the on-screen keyboard. Both are always enlarged, so they are shown in
// the enlarged runs only.
#include "gallery/Gallery.h"
#include "services/modStringRes.h"
#include "touch/FormKeyboard.h"
#include "touch/FormKeypad.h"

namespace {

constexpr int32_t BasicRadiusId = 117028;
constexpr int32_t FeatureNameId = 121002;

}  // namespace

QUORBEL_GALLERY_SHOTS(FormKeypad) {
    if (!shots.large)
        return;
    const std::string prompt = quorbel::GetResString(BasicRadiusId);
    shots.captureModal(QStringLiteral("FormKeypad"), [&] {
        quorbel::MakeForm<quorbel::FormKeypad>()->GetDouble(prompt, quorbel::Variant(-12.5));
    });
    shots.captureModal(QStringLiteral("FormKeypad-GetUnsignedLong"), [&] {
        quorbel::MakeForm<quorbel::FormKeypad>()->GetUnsignedLong(prompt, quorbel::Variant(4));
    });
}

QUORBEL_GALLERY_SHOTS(FormKeyboard) {
    if (!shots.large)
        return;
    const std::string prompt = quorbel::GetResString(FeatureNameId);
    shots.captureModal(QStringLiteral("FormKeyboard"), [&] {
        quorbel::MakeForm<quorbel::FormKeyboard>()->InputString(prompt, "CIR12");
    });
}
