#pragma once

#include <QString>
#include <cstdint>
#include <string>

#include "forms/Form.h"
#include "forms/ScreenRes.h"

class QLabel;
class QLineEdit;
class QPushButton;

namespace quorbel {

// The on-screen text keyboard for touch-screen operation: a key grid laid out like a US
// typewriter keyboard, two Shift keys, Space, Delete, Cancel and Enter, with the typed text in
// a box above the keys. The agent creates one per request of a text box's text.
//
// Keys always type at the end of the text or delete from its end. The operator may also type
// into the box with a physical keyboard; Enter and Escape act as the Enter and Cancel keys.
// Giving the dialog the focus (activateWindow(), setFocus()) puts it into the text box.
//
// Controls: lblPrompt, txtValue, the control array cmdKey (each key's tag in its "Tag"
// property: the unshifted character followed by the shifted one, or "SHIFT", "ENTER",
// "CANCEL", "SPACE", "DELETE"). cmdKey(0) is the first key; the others are created at load.
class FormKeyboard : public Form {
    Q_OBJECT

  public:
    explicit FormKeyboard(QWidget* parent = nullptr);

    // Shows the keyboard modally with the prompt and the default as the text. Returns the
    // typed text after Enter (empty included), the default after Cancel or the close box.
    std::string InputString(const std::string& prompt, const std::string& defaultText);

    // The language (LCID) of the request; stored only, every language has the same keys.
    int32_t Language() const { return language_; }
    void SetLanguage(int32_t lcid) { language_ = lcid; }

    // As the Cancel key: the default comes back.
    void CloseAsCancel() override;

  protected:
    void Form_Load() override;
    void Form_QueryUnload(bool& cancel, UnloadMode mode) override;
    void Form_Unload() override;

  private:
    void CreateCharacterKeys();
    void CreateFunctionKeys();
    QPushButton* CreateKey(const QString& tag, const QString& caption, double left, double top,
                           double width);
    void ShowShift();
    void ReturnToText();

    void cmdKey_Click(QPushButton* key);
    void TypeCharacter(const QString& tag);

    QLabel* lblPrompt_;
    QLineEdit* txtValue_;
    QPushButton* cmdKey0_;

    ScreenRes screenRes_;
    int32_t language_ = 0;
    QString prompt_;
    QString defaultText_;
    QString result_;
    bool cancelled_ = false;
    bool shift_ = false;
    int16_t leftShiftIndex_ = -1;
    int16_t rightShiftIndex_ = -1;
    int16_t keyCount_ = 0;
    // Key width and height, row pitch, top of the key area, in twips.
    int16_t kw_ = 0;
    int16_t kh_ = 0;
    int16_t rp_ = 0;
    int16_t keysTop_ = 0;
    // Row starts, rows 1 to 5 (index 0 unused).
    int16_t rowStart_[6] = {};
    // The enlarged command button size the keys derive from.
    int16_t buttonWidth_ = 0;
    int16_t buttonHeight_ = 0;
};

}  // namespace quorbel
