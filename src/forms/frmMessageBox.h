#pragma once

#include <QMap>
#include <QPixmap>
#include <cstdint>
#include <string_view>

#include "forms/Form.h"
#include "forms/ScreenRes.h"

class QLabel;
class QPushButton;
class QTimer;

namespace quorbel {

// The system's own message box: the standard style codes and result codes, captions from the
// string tables, sized to the message, top-most, enlarged in touch mode. Used through
// ShowMessage (modMessageBox.h); one object serves one message.
//
// Controls: lblMsg (the message), picIcon (the icon), cmdButton(0) (the invisible template),
// cmdButton(1) to cmdButton(n) (the buttons, left to right, each with its result code in the
// "Tag" property), Timer1.
class frmMessageBox : public Form {
    Q_OBJECT

  public:
    explicit frmMessageBox(QWidget* parent = nullptr);

    // Builds the box for the style, shows it modally and returns the code of the button
    // pressed. touch gives enlarged buttons and fonts.
    int16_t Initialize(std::string_view text, int16_t style, std::string_view title, bool touch);

    int16_t ReturnCode() const { return returnCode_; }
    void SetReturnCode(int16_t code) { returnCode_ = code; }

    // Answers with the button that does least: Cancel, else No, else Abort, else OK.
    void CloseAsCancel() override;

  protected:
    void Form_Load() override;
    void Form_Activate() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload() override;

  private:
    void AddButton(const QString& caption, int16_t code);
    void CreateButtons(int buttonValue);
    void ChooseDefaultButton(int defaultValue);
    void ShowStyleIcon(int iconValue);
    // Sizes the box for the text and returns the text as the label shows it.
    QString SizeToMessage(const QString& text);
    void ArrangeButtons();
    void CenterOnScreen();
    void cmdButton_Click(QPushButton* button);
    QPushButton* Button(int index) const;

    QLabel* lblMsg_;
    QLabel* picIcon_;
    QPushButton* cmdTemplate_;
    QTimer* Timer1_;
    QMap<QString, QPixmap> imlIcons_;

    ScreenRes screenRes_;
    bool touch_ = false;
    int16_t buttonCount_ = 0;
    int16_t defaultButton_ = 1;
    bool iconShown_ = false;
    int16_t returnCode_ = 0;
};

}  // namespace quorbel
