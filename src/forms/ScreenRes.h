#pragma once

#include <cstdint>

class QAbstractButton;
class QWidget;

namespace quorbel {

// Control and font sizes for the screen resolution and the enlarged (touch-screen or
// large-format) mode. Each dialog owns one, initialised once when it starts.
//
// Lengths are twips, font sizes points. Screen widths use 32 bits so that wide screens fit.
class ScreenRes {
  public:
    // From the screen width in twips and the twips per pixel: the scale factor and the enlarged
    // font sizes by the width in pixels (640, 800, anything else). At any other width the
    // host's context server "Brennoch.Application" is asked whether a light-edition context
    // ("Lumbrel\Online", else "Lumbrel\Offline") exists, which keeps title and label fonts
    // smaller; its errors (an unregistered server: 429) reach the caller. Resets both aspects
    // to 1 and TouchScreen to true.
    void Initialize(int32_t screenWidthTwips, int16_t twipsPerPixel);

    int32_t ScreenWidthPix() const { return screenWidthPix_; }
    bool TouchScreen() const { return touchScreen_; }
    void SetTouchScreen(bool on) { touchScreen_ = on; }
    float XAspect() const { return xAspect_; }
    float YAspect() const { return yAspect_; }
    // A factor of 0 or less is stored as 1.
    void SetXAspect(float aspect);
    void SetYAspect(float aspect);
    float SCALEFACTOR() const { return scaleFactor_; }

    // Enlarged sizes in enlarged mode, fixed standard ones otherwise.
    int16_t CmdButtonWidth() const;
    int16_t CmdButtonHeight() const;
    int16_t CmdButtonFontSize() const;
    int16_t LabelFontSize() const;
    int16_t TitleFontSize() const;
    // Picture buttons scale in both modes.
    int16_t PicButtonWidth() const;
    int16_t PicButtonHeight() const;

    // Command button: font size, width and height.
    void SetCommand(QAbstractButton* button) const;
    // A control with a font: the label font size.
    void SetLabel(QWidget* control) const;
    // Every command button on the form.
    void SetAllCommands(QWidget* form) const;
    // Every label, frame, text box, list box, combo box, check box and option button on the form.
    void SetAllLabels(QWidget* form) const;

  private:
    int32_t screenWidthPix_ = 0;
    bool touchScreen_ = false;
    float xAspect_ = 1;
    float yAspect_ = 1;
    float scaleFactor_ = 1;
    int16_t cmdButtonFontSize_ = 8;
    int16_t titleFontSize_ = 10;
    int16_t labelFontSize_ = 8;
    int16_t cmdButtonBaseHeight_ = 0;
    int16_t cmdButtonBaseWidth_ = 0;
    int16_t picButtonBaseHeight_ = 0;
    int16_t picButtonBaseWidth_ = 0;
};

}  // namespace quorbel
