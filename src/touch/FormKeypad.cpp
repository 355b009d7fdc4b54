/*
 * Shows a modal numeric keypad and turns what is typed on it into a number. A request stores the
 * default as text, loads the form, enables the period and sign buttons by the kind of request, and
 * shows the form modally. Each button edits valueText_ and redraws the display through ShowValue.
 * Enter and Cancel leave the final text in valueText_ and unload, after which RequestNumber reads
 * it with the locale's number rules. The public Get operations catch any exception and return 0,
 * and the integer ones convert the result through Variant.
 */
#include "touch/FormKeypad.h"

#include <QFrame>
#include <QLabel>
#include <QLocale>
#include <QPointer>
#include <QPushButton>
#include <exception>

#include "automation/AutomationError.h"
#include "forms/Beep.h"
#include "forms/FitCaption.h"
#include "forms/FormUtilities.h"
#include "forms/ResText.h"
#include "forms/TypedNumber.h"
#include "services/modStringRes.h"
#include "services/modUtilities.h"

namespace quorbel {

namespace {

// Layout of the dialog, in twips.
constexpr double Margin = 120;
constexpr double PromptTop = 60;
constexpr double PromptHeight = 570;
constexpr double DisplayTop = 660;
constexpr double DisplayHeight = 600;
constexpr double DisplayInset = 60;
constexpr double DisplayRightInset = 200;
// The top of the first button row; each further row is one button height plus Margin lower.
constexpr double FirstRowTop = 1380;
constexpr double EnterExtraHeight = 135;
constexpr double CancelRowOffset = 1980;

// Indexed by digit, so DigitNames[d] names the button that types d.
constexpr const char* DigitNames[10] = {"cmdZero", "cmdOne", "cmdTwo",   "cmdThree", "cmdFour",
                                        "cmdFive", "cmdSix", "cmdSeven", "cmdEight", "cmdNine"};

void setDesignFont(QWidget* widget, double points, bool bold) {
    QFont font = widget->font();
    font.setPointSizeF(points);
    font.setBold(bold);
    widget->setFont(font);
}

// The default as the operator would type it: a number in the locale's way (with its decimal
// separator, no grouping, no exponent), any other value as its text. Null raises, as
// converting it does.
QString defaultAsText(const Variant& value) {
    // A missing default gives an empty text, which Cancel later turns into "0".
    if (value.isMissing())
        return {};
    if (value.isNumeric())
        return TypedNumber(value.toDouble());
    return fromUtf8(value.toString());
}

// The value text read with the locale's number rules; false when it is not a number.
bool localeNumber(const QString& text, double& value) {
    bool ok = false;
    // Uses the default QLocale. Example: where the decimal separator is a comma, "3,5" reads as
    // 3.5 and "3.5" fails.
    value = QLocale().toDouble(text, &ok);
    // A typed "-0" is zero, not a negative zero that would print as "-0".
    value += 0.0;
    return ok;
}

}  // namespace

FormKeypad::FormKeypad(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("FormKeypad"));
    // A fixed dialog without minimise, maximise or close box.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);

    lblPrompt_ = AddControl<QLabel>(QStringLiteral("lblPrompt"));
    lblPrompt_->setTextFormat(Qt::PlainText);
    lblPrompt_->setWordWrap(true);
    lblPrompt_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    setDesignFont(lblPrompt_, 12, true);
    SetGeometryTwips(lblPrompt_, Margin, PromptTop, 0, PromptHeight);

    picNumber_ = AddControl<QFrame>(QStringLiteral("picNumber"));
    picNumber_->setFrameStyle(QFrame::Panel | QFrame::Sunken);
    picNumber_->setLineWidth(2);
    picNumber_->setAutoFillBackground(true);
    SetGeometryTwips(picNumber_, Margin, DisplayTop, 0, DisplayHeight);

    lblNumber_ = AddControl<QLabel>(QStringLiteral("lblNumber"), picNumber_);
    lblNumber_->setTextFormat(Qt::PlainText);
    lblNumber_->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setDesignFont(lblNumber_, 20.25, true);

    for (int digit = 0; digit < 10; ++digit) {
        cmdDigit_[digit] = AddButton(DigitNames[digit], QString::number(digit));
        // Each lambda captures its own digit, so the ten buttons share one handler.
        connect(cmdDigit_[digit], &QPushButton::clicked, this,
                [this, digit] { cmdDigit_Click(digit); });
    }
    cmdPeriod_ = AddButton("cmdPeriod", QStringLiteral("."));
    cmdSign_ = AddButton("cmdSign", QStringLiteral("+/-"));
    cmdDel_ = AddButton("cmdDel", QStringLiteral("[Del]"));
    cmdClear_ = AddButton("cmdClear", QStringLiteral("[Clear]"));
    cmdEnter_ = AddButton("cmdEnter", QStringLiteral("[Enter]"));
    cmdCancel_ = AddButton("cmdCancel", QStringLiteral("[Cancel]"));
    // Escape presses Cancel.
    SetCancelButton(cmdCancel_);

    connect(cmdPeriod_, &QPushButton::clicked, this, &FormKeypad::cmdPeriod_Click);
    connect(cmdSign_, &QPushButton::clicked, this, &FormKeypad::cmdSign_Click);
    connect(cmdDel_, &QPushButton::clicked, this, &FormKeypad::cmdDel_Click);
    connect(cmdClear_, &QPushButton::clicked, this, &FormKeypad::cmdClear_Click);
    connect(cmdEnter_, &QPushButton::clicked, this, &FormKeypad::cmdEnter_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &FormKeypad::cmdCancel_Click);
}

QPushButton* FormKeypad::AddButton(const char* name, const QString& caption) {
    auto* button = AddControl<QPushButton>(QString::fromLatin1(name));
    button->setText(caption);
    return button;
}

double FormKeypad::GetDouble(const std::string& prompt, const Variant& defaultValue) {
    try {
        return RequestNumber(prompt, defaultValue, false, false);
    } catch (const std::exception&) {
        return 0;
    }
}

double FormKeypad::GetUnsignedDouble(const std::string& prompt, const Variant& defaultValue) {
    try {
        return RequestNumber(prompt, defaultValue, false, true);
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t FormKeypad::GetLong(const std::string& prompt, const Variant& defaultValue) {
    try {
        // The double goes through Variant's integer conversion: 2.5 becomes 2, and a value out of
        // range throws, which the catch turns into 0.
        return Variant(RequestNumber(prompt, defaultValue, true, false)).toInt32();
    } catch (const std::exception&) {
        return 0;
    }
}

int32_t FormKeypad::GetUnsignedLong(const std::string& prompt, const Variant& defaultValue) {
    try {
        return Variant(RequestNumber(prompt, defaultValue, true, true)).toInt32();
    } catch (const std::exception&) {
        return 0;
    }
}

double FormKeypad::RequestNumber(const std::string& prompt, const Variant& defaultValue,
                                 bool integerOnly, bool unsignedOnly) {
    cancelled_ = false;
    // Both texts are set before Load, so Cancel can restore the default.
    valueText_ = defaultAsText(defaultValue);
    defaultText_ = valueText_;

    Load();
    lblPrompt_->setText(fromUtf8(prompt));

    integerOnly_ = integerOnly;
    unsigned_ = unsignedOnly;
    // Integer and unsigned requests are enforced only by disabling the buttons that type a
    // separator or a minus.
    cmdPeriod_->setEnabled(!integerOnly_);
    cmdSign_->setEnabled(!unsigned_);

    // Form_Load cleared the display, so the default is drawn only now.
    ShowValue();
    QPointer<FormKeypad> self(this);
    ShowModal();
    if (!self)
        return 0;

    double value = 0;
    // Enter on an empty text gives "0", and Cancel gives the default. A text that does not parse
    // gives 0.
    return localeNumber(valueText_, value) ? value : 0;
}

void FormKeypad::SetSecure(bool secure) {
    secure_ = secure;
    // Only a loaded form has a display to redraw; the next request draws with the new setting
    // anyway.
    if (IsLoaded())
        ShowValue();
}

bool FormKeypad::Initialize() {
    secure_ = false;
    integerOnly_ = false;
    unsigned_ = false;
    cancelled_ = false;
    valueText_.clear();
    defaultText_.clear();
    return true;
}

void FormKeypad::Terminate() {
    try {
        Unload();
    } catch (const std::exception&) {
    }
}

void FormKeypad::Form_Load() {
    ApplySystemFont(this);
    setWindowTitle(resText(110035));
    cmdEnter_->setText(resText(110036));
    cmdClear_->setText(resText(110037));
    cmdDel_->setText(resText(110038));
    cmdCancel_->setText(resText(110005));
    // The period button shows the locale's separator, the same one cmdPeriod_Click types.
    cmdPeriod_->setText(LocaleDecimalSeparator());

    // The keypad is made for fingers: always the enlarged sizes.
    screenRes_.Initialize(static_cast<int32_t>(roundHalfEven(ScreenWidthTwips())),
                          static_cast<int16_t>(roundHalfEven(TwipsPerPixelX())));
    LayoutButtons();

    lblNumber_->clear();
    lblPrompt_->show();
}

void FormKeypad::LayoutButtons() {
    const double borderWidth = NonClientWidthTwips();
    const double borderHeight = NonClientHeightTwips();
    const double w = screenRes_.CmdButtonWidth();
    const double h = screenRes_.CmdButtonHeight();

    // Every button is passed to screenRes_ before placement, for the enlarged sizes.
    for (QPushButton* button : findChildren<QPushButton*>()) screenRes_.SetCommand(button);

    // Example with w = 1200 and h = 600: columns fall at 120, 1440, 2760 and 4080, and rows at
    // 1380, 2100, 2820 and 3540.
    const double column[4] = {Margin, w + 2 * Margin, 2 * w + 3 * Margin, 3 * w + 4 * Margin};
    double row[4];
    for (int i = 0; i < 4; ++i) row[i] = FirstRowTop + i * (h + Margin);

    // The slot under Enter stays empty because Enter reaches down over it.
    QPushButton* const grid[4][4] = {
        {cmdDigit_[7], cmdDigit_[8], cmdDigit_[9], cmdClear_},
        {cmdDigit_[4], cmdDigit_[5], cmdDigit_[6], cmdDel_},
        {cmdDigit_[1], cmdDigit_[2], cmdDigit_[3], cmdEnter_},
        {cmdDigit_[0], cmdPeriod_, cmdSign_, nullptr},
    };
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c) {
            if (grid[r][c])
                MoveTwips(grid[r][c], column[c], row[r]);
        }
    }
    // Enter reaches down over the fourth row.
    ResizeTwips(cmdEnter_, w, 2 * h + EnterExtraHeight);

    // Example with h = 600: 4380, which is below the fourth row's bottom edge of 4140.
    const double cancelTop = 4 * h + CancelRowOffset;
    ResizeTwips(cmdCancel_, 3 * w, h);

    // The width of the four button columns and the three gaps between them. Example: 4 × 1200 +
    // 360 = 5160.
    const double m = 4 * w + 3 * Margin;
    ResizeTwips(lblPrompt_, m, PromptHeight);
    ResizeTwips(picNumber_, m, DisplayHeight);
    // Inside the display's sunken border.
    const QRect inner = picNumber_->contentsRect();
    lblNumber_->setGeometry(inner.left() + ToPixelsX(DisplayInset), inner.top(),
                            ToPixelsX(m - DisplayRightInset), inner.height());

    SetFormSizeTwips(m + borderWidth + 2 * Margin, cancelTop + h + Margin + borderHeight);
    CenterForm(this);
    // Centring uses the client width, so this must follow SetFormSizeTwips.
    MoveTwips(cmdCancel_, (ScaleWidthTwips() - 3 * w) / 2, cancelTop);

    // Captions are fitted last, to the buttons' final sizes.
    for (QPushButton* button : findChildren<QPushButton*>()) FitCaption(button);
}

void FormKeypad::ShowValue() {
    // Secure mode shows one asterisk per character, so the length is still visible.
    lblNumber_->setText(secure_ ? QString(valueText_.size(), u'*') : valueText_);
}

void FormKeypad::cmdDigit_Click(int digit) {
    // Example: "0" typed first is dropped, and the following "5" leaves "5". After "-" or a
    // separator, a zero is kept.
    valueText_ += QChar(u'0' + digit);
    // A lone leading zero is not kept.
    if (valueText_ == QStringLiteral("0"))
        valueText_.clear();
    ShowValue();
}

void FormKeypad::cmdPeriod_Click() {
    const QString separator = LocaleDecimalSeparator();
    // A second separator beeps and is not typed.
    if (valueText_.contains(separator))
        Beep();
    else
        valueText_ += separator;
    ShowValue();
}

void FormKeypad::cmdSign_Click() {
    // The minus always sits at the front, so removing the first character removes it. Example:
    // "12" becomes "-12" and then "12" again.
    if (valueText_.contains(u'-'))
        valueText_.remove(0, 1);
    else
        valueText_.prepend(u'-');
    ShowValue();
}

void FormKeypad::cmdDel_Click() {
    if (!valueText_.isEmpty())
        valueText_.chop(1);
    ShowValue();
}

void FormKeypad::cmdClear_Click() {
    valueText_.clear();
    ShowValue();
}

void FormKeypad::cmdEnter_Click() {
    if (valueText_.isEmpty())
        valueText_ = QStringLiteral("0");
    ShowValue();
    Unload();
}

void FormKeypad::cmdCancel_Click() {
    cancelled_ = true;
    // A missing default returns as 0.
    if (defaultText_.isEmpty())
        defaultText_ = QStringLiteral("0");
    valueText_ = defaultText_;
    ShowValue();
    Unload();
}

void FormKeypad::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // The keypad has no close box; a close request from the desktop counts as Cancel, so that
    // the caller gets its default back rather than a half-typed number.
    if (mode == UnloadMode::Code)
        return;
    cancel = true;
    // The close is vetoed; the Cancel click restores the default and unloads with mode Code, so
    // this handler does not recurse.
    cmdCancel_->click();
}

}  // namespace quorbel
