/*
 * Shows a modal on-screen keyboard and returns the text typed on it. InputString stores the prompt
 * and the default, then shows the form. Form_Load sizes the keys from the enlarged command-button
 * size, places them in twips and builds the cmdKey array, reusing the constructor's cmdKey(0) as
 * its first key. Every key's click goes to cmdKey_Click, which dispatches on the key's Tag: Enter
 * and Cancel set result_ and cancelled_ and unload, while the other keys edit the end of the text
 * and hand the focus back to the text box. Form_Unload releases every key but cmdKey(0), so each
 * load builds the keys anew from a keyCount_ of zero.
 */
#include "touch/FormKeyboard.h"

#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>

#include "automation/Variant.h"
#include "forms/FitCaption.h"
#include "forms/FormUtilities.h"
#include "forms/ResText.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Layout of the dialog, in twips.
constexpr double LeftMargin = 180;
constexpr double PromptTop = 150;
constexpr double PromptHeight = 255;
constexpr double TextTop = 510;
constexpr double TextHeight = 360;
constexpr double KeysGap = 360;
// Thirteen keys make the widest row and set the width of the prompt, the text box and the dialog.
// Five rows of pitch rp_ set the height of the key area.
constexpr int KeysPerRow = 13;
constexpr int Rows = 5;

// The dynamic property that holds each key's tag; cmdKey_Click reads it back to decide what the
// key does.
const char* const TagProperty = "Tag";

// The character keys, row by row as on a US typewriter: the unshifted character followed by
// the shifted one; letters have only their capital.
const char* const KeyRows[4][KeysPerRow] = {
    {"1!", "2@", "3#", "4$", "5%", "6^", "7&", "8*", "9(", "0)", "-_", "=+", "\\|"},
    {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P", "[{", "]}"},
    {"A", "S", "D", "F", "G", "H", "J", "K", "L", ";:", "'\""},
    {"Z", "X", "C", "V", "B", "N", "M", ",<", ".>", "/?"},
};

// Tags of the function keys. They are five or six characters long, so they can never equal a
// character key's tag of one or two characters.
const QString Shift = QStringLiteral("SHIFT");
const QString Enter = QStringLiteral("ENTER");
const QString Cancel = QStringLiteral("CANCEL");
const QString Space = QStringLiteral("SPACE");
const QString Delete = QStringLiteral("DELETE");

// Rounds half to even, then narrows to int16_t for the twip fields.
int16_t whole(double twips) {
    return static_cast<int16_t>(roundHalfEven(twips));
}

// A length rounded to whole pixels, in twips.
int16_t wholePixels(double twips, int16_t twipsPerPixel) {
    // Example: 700 twips at 15 twips per pixel gives 46.67 pixels, which rounds to 47 and returns
    // 705.
    return whole(roundHalfEven(twips / twipsPerPixel) * twipsPerPixel);
}

// A character key shows its shifted character above the unshifted one; "&" is doubled so that
// the button shows it rather than taking it as a mnemonic.
QString captionOf(const QString& tag) {
    // A letter tag shows itself. Example: "7&" has the shifted character "&", which becomes "&&",
    // so the caption is "&&" over "7".
    if (tag.size() == 1)
        return tag;
    QString shifted = tag.mid(1, 1);
    if (shifted == QStringLiteral("&"))
        shifted = QStringLiteral("&&");
    return shifted + u'\n' + tag.left(1);
}

}  // namespace

FormKeyboard::FormKeyboard(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("FormKeyboard"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    // The width is 0 here; Form_Load sets the real width once the key size is known.
    lblPrompt_ = AddControl<QLabel>(QStringLiteral("lblPrompt"));
    lblPrompt_->setTextFormat(Qt::PlainText);
    lblPrompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTwips(lblPrompt_, LeftMargin, PromptTop, 0, PromptHeight);

    txtValue_ = AddControl<QLineEdit>(QStringLiteral("txtValue"));
    QFont textFont = txtValue_->font();
    textFont.setPointSizeF(9.75);
    txtValue_->setFont(textFont);
    SetGeometryTwips(txtValue_, LeftMargin, TextTop, 0, TextHeight);
    // Whoever focuses the keyboard means its text box.
    setFocusProxy(txtValue_);

    // cmdKey(0) is made once, in the constructor, and outlives every unload; CreateKey turns it
    // into the first key of each load.
    cmdKey0_ = AddControl<QPushButton>(QStringLiteral("cmdKey"), 0);
    cmdKey0_->setAutoDefault(false);
    connect(cmdKey0_, &QPushButton::clicked, this, [this] { cmdKey_Click(cmdKey0_); });
}

// Resets the result and the cancel flag before every showing, so a request never sees the previous
// request's answer.
std::string FormKeyboard::InputString(const std::string& prompt, const std::string& defaultText) {
    prompt_ = fromUtf8(prompt);
    defaultText_ = fromUtf8(defaultText);
    cancelled_ = false;
    result_.clear();

    QPointer<FormKeyboard> self(this);
    ShowModal();
    // The form was destroyed during the modal loop, so its fields can no longer be read and the
    // default comes back.
    if (!self)
        return defaultText;
    return cancelled_ ? defaultText : result_.toStdString();
}

void FormKeyboard::CloseAsCancel() {
    result_.clear();
    cancelled_ = true;
    Unload();
}

void FormKeyboard::Form_Load() {
    ApplySystemFont(this);
    const auto twipsPerPixel = static_cast<int16_t>(roundHalfEven(TwipsPerPixelX()));
    // The keyboard is made for fingers: always the enlarged sizes.
    screenRes_.Initialize(static_cast<int32_t>(roundHalfEven(ScreenWidthTwips())), twipsPerPixel);
    buttonWidth_ = screenRes_.CmdButtonWidth();
    buttonHeight_ = screenRes_.CmdButtonHeight();

    // A key is 7/10 of a button wide and 9/10 of a button high, and the row pitch is a whole
    // button. Example: with a 1200 by 600 button at 15 twips per pixel, kw_ is 840, kh_ is 540 and
    // rp_ is 600.
    kw_ = wholePixels(buttonWidth_ * 7.0 / 10.0, twipsPerPixel);
    kh_ = wholePixels(buttonHeight_ * 9.0 / 10.0, twipsPerPixel);
    rp_ = wholePixels(buttonHeight_, twipsPerPixel);

    shift_ = false;
    // Zero makes CreateKey reuse cmdKey0_ for the first key of this load.
    keyCount_ = 0;
    const TwipsRect text = GeometryTwips(txtValue_);
    keysTop_ = whole(text.top + text.height + KeysGap);

    // The rows step right by a quarter, an eighth and another quarter of a button, as on a
    // typewriter, and row 5 aligns with row 4. Example: a 1200-twip button gives starts of 180,
    // 480, 630, 930 and 930.
    rowStart_[1] = whole(LeftMargin);
    rowStart_[2] = whole(rowStart_[1] + buttonWidth_ / 4.0);
    rowStart_[3] = whole(rowStart_[2] + buttonWidth_ / 8.0);
    rowStart_[4] = whole(rowStart_[3] + buttonWidth_ / 4.0);
    rowStart_[5] = rowStart_[4];

    const double rowWidth = KeysPerRow * kw_;
    SetGeometryTwips(lblPrompt_, LeftMargin, PromptTop, rowWidth, PromptHeight);
    lblPrompt_->setText(prompt_);
    SetGeometryTwips(txtValue_, LeftMargin, TextTop, rowWidth, TextHeight);
    txtValue_->setText(defaultText_);

    setWindowTitle(resText(110039));

    // The character keys come first, so cmdKey(0) becomes the "1!" key. The function keys record
    // the Shift indices that ShowShift needs, so ShowShift must run after both.
    CreateCharacterKeys();
    CreateFunctionKeys();
    ShowShift();

    SetFormSizeTwips(NonClientWidthTwips() + 2 * LeftMargin + rowWidth,
                     NonClientHeightTwips() + keysTop_ + Rows * rp_);
    CenterForm(this);

    // Puts the cursor after the default text, where the keys type.
    txtValue_->setCursorPosition(static_cast<int>(txtValue_->text().size()));
}

void FormKeyboard::CreateCharacterKeys() {
    for (int row = 1; row <= 4; ++row) {
        for (int column = 1; column <= KeysPerRow; ++column) {
            const char* tag = KeyRows[row - 1][column - 1];
            // Rows shorter than thirteen keys leave their remaining entries null, so a null entry
            // ends the row.
            if (!tag)
                break;
            const QString keyTag = QString::fromLatin1(tag);
            CreateKey(keyTag, captionOf(keyTag), rowStart_[row] + (column - 1) * kw_,
                      keysTop_ + (row - 1) * buttonHeight_, kw_);
        }
    }
}

void FormKeyboard::CreateFunctionKeys() {
    // The right edge of the full thirteen-key row; the keys that end rows 3 and 4 stretch to it.
    const double row1Right = rowStart_[1] + KeysPerRow * kw_;
    const double row3Top = keysTop_ + 2 * buttonHeight_;
    const double row4Top = keysTop_ + 3 * buttonHeight_;
    const double row5Top = keysTop_ + 4 * buttonHeight_;
    const QString shiftCaption = resText(110040);

    leftShiftIndex_ = keyCount_;
    // The left Shift spans from row 1's start to row 4's indent. The right Shift starts after row
    // 4's ten keys.
    CreateKey(Shift, shiftCaption, rowStart_[1], row4Top, rowStart_[4] - rowStart_[1]);
    rightShiftIndex_ = keyCount_;
    const double afterColumn10 = rowStart_[4] + 10 * kw_;
    CreateKey(Shift, shiftCaption, afterColumn10, row4Top, row1Right - afterColumn10);

    // Cancel, Space and Delete are 2, 6 and 2 keys wide, so the bottom row lines up under the ten
    // keys of row 4.
    QPushButton* cancel = CreateKey(Cancel, resText(110005), rowStart_[5], row5Top, 2 * kw_);
    SetCancelButton(cancel);
    CreateKey(Space, QStringLiteral(" "), rowStart_[5] + 2 * kw_, row5Top, 6 * kw_);
    CreateKey(Delete, resText(110041), rowStart_[5] + 8 * kw_, row5Top, 2 * kw_);

    // Enter fills row 3 after its eleven keys, out to the right edge.
    const double afterColumn11 = rowStart_[3] + 11 * kw_;
    QPushButton* enter =
        CreateKey(Enter, resText(110036), afterColumn11, row3Top, row1Right - afterColumn11);
    SetDefaultButton(enter);
}

// The first key is cmdKey(0); every further key is a new element of the array, dressed like
// the first.
QPushButton* FormKeyboard::CreateKey(const QString& tag, const QString& caption, double left,
                                     double top, double width) {
    QPushButton* key = cmdKey0_;
    if (keyCount_ > 0) {
        key = AddControl<QPushButton>(QStringLiteral("cmdKey"), keyCount_);
        // A created key copies cmdKey(0)'s font. With autoDefault off, Return reaches the Enter
        // key, which is the default button, rather than whichever key has the focus.
        key->setFont(cmdKey0_->font());
        key->setAutoDefault(false);
        connect(key, &QPushButton::clicked, this, [this, key] { cmdKey_Click(key); });
    }
    key->setProperty(TagProperty, tag);
    key->setText(caption);
    SetGeometryTwips(key, left, top, width, kh_);
    // Shift keys turn bold while Shift is set.
    FitCaption(key, tag == Shift);
    key->setVisible(true);
    ++keyCount_;
    return key;
}

void FormKeyboard::ShowShift() {
    // Looks the Shift keys up by their recorded indices. Before CreateFunctionKeys those indices
    // are -1, and any lookup that finds no key is skipped.
    for (int16_t index : {leftShiftIndex_, rightShiftIndex_}) {
        if (auto* key = Control<QPushButton>(QStringLiteral("cmdKey"), index)) {
            QFont font = key->font();
            font.setBold(shift_);
            key->setFont(font);
        }
    }
}

void FormKeyboard::ReturnToText() {
    // The cursor goes to the end and the focus returns to the box, so a physical keyboard keeps
    // typing where the keys type.
    txtValue_->setCursorPosition(static_cast<int>(txtValue_->text().size()));
    txtValue_->setFocus(Qt::OtherFocusReason);
}

void FormKeyboard::cmdKey_Click(QPushButton* key) {
    const QString tag = key->property(TagProperty).toString();
    if (tag == Cancel) {
        result_.clear();
        cancelled_ = true;
        Unload();
        return;
    }
    if (tag == Enter) {
        result_ = txtValue_->text();
        cancelled_ = false;
        Unload();
        return;
    }

    if (tag == Shift) {
        // Shift stays set until it is pressed again; TypeCharacter does not release it.
        shift_ = !shift_;
        ShowShift();
    } else if (tag == Space) {
        txtValue_->setText(txtValue_->text() + u' ');
    } else if (tag == Delete) {
        QString text = txtValue_->text();
        if (!text.isEmpty()) {
            text.chop(1);
            txtValue_->setText(text);
        }
    } else {
        TypeCharacter(tag);
    }
    ReturnToText();
}

// Example: without Shift, "A" types "a" and "2@" types "2". With Shift, "A" types "A" and "2@"
// types "@".
void FormKeyboard::TypeCharacter(const QString& tag) {
    QString character;
    if (!shift_)
        character = tag.left(1).toLower();
    else if (tag.size() == 1)
        character = tag.toUpper();
    else
        character = tag.mid(1, 1);
    txtValue_->setText(txtValue_->text() + character);
}

void FormKeyboard::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // Closing the window is a Cancel: the caller's text must not be replaced by nothing.
    if (mode == UnloadMode::ControlMenu) {
        result_.clear();
        cancelled_ = true;
    }
}

void FormKeyboard::Form_Unload() {
    // The keys created at load go with the dialog; the next load creates them anew. A key's own
    // click may have led here, so each is released once its handler is done.
    for (QPushButton* key : ControlArray<QPushButton>(QStringLiteral("cmdKey"))) {
        // cmdKey(0) belongs to the constructor and is kept for the next load.
        if (key == cmdKey0_)
            continue;
        key->setObjectName(QString());
        key->hide();
        // deleteLater waits for the event loop, after the click handler that may have called
        // Unload has returned. Meanwhile the key is hidden, and its cleared name keeps name
        // lookups from finding it.
        key->deleteLater();
    }
    // The Cancel key is being released, so the dialog must stop referring to it.
    SetCancelButton(nullptr);
}

}  // namespace quorbel
