/*
 * Computes a dialog's control and font sizes from the screen width and applies them to its
 * widgets. Initialize must run first: it sets the scale factor, the font sizes and the base sizes.
 * The size getters multiply the base sizes by the current aspects and round them to whole twips,
 * or return fixed sizes in standard mode, except for picture buttons. SetCommand, SetLabel and the
 * SetAll methods write those results into widget fonts and twip geometry.
 */
#include "forms/ScreenRes.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTextEdit>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/HostProgIds.h"
#include "automation/Variant.h"
#include "forms/Twips.h"

namespace quorbel {

namespace {

constexpr int32_t DivisionByZero = 11;

// Rounds base times factor to a whole number. A result outside the 16-bit range raises the
// standard Overflow error instead of wrapping, for example 30000 with an aspect of 2.
int16_t roundedProduct(double base, double factor) {
    const double value = roundHalfEven(base * factor);
    if (value < INT16_MIN || value > INT16_MAX)
        throw AutomationError::standard(err::Overflow);
    return static_cast<int16_t>(value);
}

void setFontSize(QWidget* control, int16_t points) {
    QFont font = control->font();
    font.setPointSize(points);
    control->setFont(font);
}

// A light-edition host answers for one of its contexts.
bool hostHasLightEditionContext() {
    // Nothing here catches a failure. Initialize then stops before the base sizes and the
    // touch-screen flag are set.
    DispatchPtr server = createObject(progid::ContextServer);
    if (server->call("GetContext", "Lumbrel\\Online").hasObject())
        return true;
    return server->call("GetContext", "Lumbrel\\Offline").hasObject();
}

bool isOwnControl(const QWidget* widget) {
    // Children whose object name starts with qt_, the prefix Qt gives to parts it builds inside
    // its own widgets, are left alone.
    return !widget->objectName().startsWith(u"qt_");
}

bool takesLabelFont(const QWidget* w) {
    // Push buttons are not in this list; they get the command font through SetCommand instead.
    return qobject_cast<const QLabel*>(w) || qobject_cast<const QGroupBox*>(w) ||
           qobject_cast<const QLineEdit*>(w) || qobject_cast<const QTextEdit*>(w) ||
           qobject_cast<const QPlainTextEdit*>(w) || qobject_cast<const QListWidget*>(w) ||
           qobject_cast<const QComboBox*>(w) || qobject_cast<const QCheckBox*>(w) ||
           qobject_cast<const QRadioButton*>(w);
}

}  // namespace

void ScreenRes::Initialize(int32_t screenWidthTwips, int16_t twipsPerPixel) {
    if (twipsPerPixel == 0)
        throw AutomationError(DivisionByZero, "Quorbel", "Division by zero");
    // Example: 19200 twips at 15 twips per pixel gives 1280 pixels, which takes the last branch.
    screenWidthPix_ =
        static_cast<int32_t>(roundHalfEven(static_cast<double>(screenWidthTwips) / twipsPerPixel));
    xAspect_ = 1;
    yAspect_ = 1;

    if (screenWidthPix_ == 640) {
        scaleFactor_ = 1.0f;
        cmdButtonFontSize_ = 8;
        titleFontSize_ = 18;
        labelFontSize_ = 10;
    } else if (screenWidthPix_ == 800) {
        scaleFactor_ = 1.25f;
        cmdButtonFontSize_ = 12;
        titleFontSize_ = 22;
        labelFontSize_ = 10;
    } else {
        scaleFactor_ = 1.6f;
        cmdButtonFontSize_ = 14;
        titleFontSize_ = 28;
        labelFontSize_ = 12;
        if (hostHasLightEditionContext()) {
            titleFontSize_ = 22;
            labelFontSize_ = 10;
        }
    }

    // At scale 1.25 the command base is 1031 by 675 twips and the picture base is 3000 by 1050. At
    // 1.6 they are 1320 by 864 and 3840 by 1344.
    cmdButtonBaseHeight_ = roundedProduct(540, scaleFactor_);
    cmdButtonBaseWidth_ = roundedProduct(825, scaleFactor_);
    picButtonBaseHeight_ = roundedProduct(840, scaleFactor_);
    picButtonBaseWidth_ = roundedProduct(2400, scaleFactor_);
    // Enlarged mode is on after every Initialize. A caller who wants the standard sizes must call
    // SetTouchScreen(false) afterwards.
    touchScreen_ = true;
}

void ScreenRes::SetXAspect(float aspect) {
    xAspect_ = aspect <= 0 ? 1.0f : aspect;
}

void ScreenRes::SetYAspect(float aspect) {
    yAspect_ = aspect <= 0 ? 1.0f : aspect;
}

int16_t ScreenRes::CmdButtonWidth() const {
    // Example: with xAspect 2 after a 1.6 Initialize, 1320 times 2 gives 2640 twips.
    return touchScreen_ ? roundedProduct(cmdButtonBaseWidth_, xAspect_) : 1200;
}

int16_t ScreenRes::CmdButtonHeight() const {
    return touchScreen_ ? roundedProduct(cmdButtonBaseHeight_, yAspect_) : 360;
}

int16_t ScreenRes::CmdButtonFontSize() const {
    return touchScreen_ ? cmdButtonFontSize_ : 8;
}

int16_t ScreenRes::LabelFontSize() const {
    return touchScreen_ ? labelFontSize_ : 8;
}

int16_t ScreenRes::TitleFontSize() const {
    return touchScreen_ ? titleFontSize_ : 10;
}

int16_t ScreenRes::PicButtonWidth() const {
    return roundedProduct(picButtonBaseWidth_, xAspect_);
}

int16_t ScreenRes::PicButtonHeight() const {
    return roundedProduct(picButtonBaseHeight_, yAspect_);
}

void ScreenRes::SetCommand(QAbstractButton* button) const {
    setFontSize(button, CmdButtonFontSize());
    // Width and height are twips and go through ResizeTwips, so the pixel size depends on the
    // primary screen's resolution.
    ResizeTwips(button, CmdButtonWidth(), CmdButtonHeight());
}

void ScreenRes::SetLabel(QWidget* control) const {
    setFontSize(control, LabelFontSize());
}

void ScreenRes::SetAllCommands(QWidget* form) const {
    // findChildren searches the whole tree, so buttons inside frames are included too.
    for (QPushButton* button : form->findChildren<QPushButton*>()) {
        if (isOwnControl(button))
            SetCommand(button);
    }
}

void ScreenRes::SetAllLabels(QWidget* form) const {
    for (QWidget* control : form->findChildren<QWidget*>()) {
        if (isOwnControl(control) && takesLabelFont(control))
            SetLabel(control);
    }
}

}  // namespace quorbel
