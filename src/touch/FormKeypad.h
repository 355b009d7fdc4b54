#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "automation/Variant.h"
#include "forms/Form.h"
#include "forms/ScreenRes.h"

class QFrame;
class QLabel;
class QPushButton;

namespace quorbel {

// The on-screen numeric keypad for touch-screen operation. A dialog that owns a numeric text
// box creates one keypad per request, asks it for a number with a prompt and the box's text as
// default, and writes the answer back into the box.
//
// The number is built as text (the value text) with large buttons; the period button types
// the locale's decimal separator. Enter closes with the value text, Cancel with the default.
// The request then reads the text with the locale's number rules; any failure (a text that is
// not a number, a value out of range) gives 0.
//
// Controls: lblPrompt, picNumber holding lblNumber (the display), cmdZero to cmdNine,
// cmdPeriod, cmdSign, cmdDel, cmdClear, cmdEnter, cmdCancel (Escape presses it).
class FormKeypad : public Form {
    Q_OBJECT

  public:
    explicit FormKeypad(QWidget* parent = nullptr);

    // Request operations: each shows the keypad modally and returns after Enter or Cancel. The
    // default may be missing (Cancel then gives 0); a number default is written the locale's
    // way. The integer requests round halves to even.
    double GetDouble(const std::string& prompt, const Variant& defaultValue = Variant::missing());
    double GetUnsignedDouble(const std::string& prompt,
                             const Variant& defaultValue = Variant::missing());
    int32_t GetLong(const std::string& prompt, const Variant& defaultValue = Variant::missing());
    int32_t GetUnsignedLong(const std::string& prompt,
                            const Variant& defaultValue = Variant::missing());

    // Whether the last request ended with Cancel (or was ended from outside): the number it
    // returned is then only the default, and a caller that must change nothing can tell.
    bool Cancelled() const { return cancelled_; }

    // True shows one "*" per typed character instead of the number.
    bool Secure() const { return secure_; }
    void SetSecure(bool secure);

    // Resets Secure, both flags and both texts. Always true.
    bool Initialize();
    // Unloads the dialog; errors are ignored.
    void Terminate();
    // As Cancel: the default comes back and Cancelled() is true.
    void CloseAsCancel() override { cmdCancel_Click(); }

  protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;

  private:
    double RequestNumber(const std::string& prompt, const Variant& defaultValue, bool integerOnly,
                         bool unsignedOnly);
    void LayoutButtons();
    void ShowValue();
    QPushButton* AddButton(const char* name, const QString& caption);

    void cmdDigit_Click(int digit);
    void cmdPeriod_Click();
    void cmdSign_Click();
    void cmdDel_Click();
    void cmdClear_Click();
    void cmdEnter_Click();
    void cmdCancel_Click();

    QLabel* lblPrompt_;
    QFrame* picNumber_;
    QLabel* lblNumber_;
    QPushButton* cmdDigit_[10];
    QPushButton* cmdPeriod_;
    QPushButton* cmdSign_;
    QPushButton* cmdDel_;
    QPushButton* cmdClear_;
    QPushButton* cmdEnter_;
    QPushButton* cmdCancel_;

    ScreenRes screenRes_;
    QString valueText_;
    QString defaultText_;
    bool integerOnly_ = false;
    bool unsigned_ = false;
    bool secure_ = false;
    bool cancelled_ = false;
};

}  // namespace quorbel
