/*
 * Implements a modal message box whose buttons, default button and icon come from one style value,
 * and whose size follows the message. Initialize loads the form, builds the buttons from a hidden
 * template and picks the default button and the icon. It then sizes the window and label to the
 * wrapped text, lines the buttons up at the lower right, centres the box and runs the modal show.
 * Each button keeps its answer code in its Tag. A click, or CloseAsCancel, stores a code in
 * returnCode_ and unloads, and Initialize returns that code.
 */
#include "forms/frmMessageBox.h"

#include <QCoreApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPushButton>
#include <QTimer>

#include "automation/Variant.h"
#include "forms/FitCaption.h"
#include "forms/FormUtilities.h"
#include "forms/MessageIcons.h"
#include "forms/ResText.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

// Layout of the dialog, in twips.
constexpr double LayoutWidth = 5430;
constexpr double LayoutHeight = 1830;
constexpr double ButtonGap = 150;
constexpr double MinimumRowWidth = 3700;
constexpr double MinimumHeight = 1080;
constexpr double ScreenMargin = 3000;
constexpr int IconPixels = 32;
constexpr int TimerMilliseconds = 250;

// Every length of the sizing is a whole number of twips.
double whole(double twips) {
    return roundHalfEven(twips);
}

struct ButtonSpec {
    int16_t code;
    int32_t captionId;
};

constexpr ButtonSpec Ok{1, 110004};
constexpr ButtonSpec Cancel{2, 110005};
constexpr ButtonSpec Abort{3, 110090};
constexpr ButtonSpec Retry{4, 110091};
constexpr ButtonSpec Ignore{5, 110092};
constexpr ButtonSpec Yes{6, 110006};
constexpr ButtonSpec No{7, 110007};

// The buttons of a style's button value, left to right. Values 6 to 15 are not defined; they
// get one OK button, so that the box can always be answered.
std::vector<ButtonSpec> buttonsOf(int buttonValue) {
    switch (buttonValue) {
        case 1:
            return {Ok, Cancel};
        case 2:
            return {Abort, Retry, Ignore};
        case 3:
            return {Yes, No, Cancel};
        case 4:
            return {Yes, No};
        case 5:
            return {Retry, Cancel};
        default:
            return {Ok};
    }
}

// Values other than 16, 32, 48 and 64 give an empty key, which hides the icon.
QString iconKeyOf(int iconValue) {
    switch (iconValue) {
        case 16:
            return QStringLiteral("Critical");
        case 32:
            return QStringLiteral("Question");
        case 48:
            return QStringLiteral("Exclamation");
        case 64:
            return QStringLiteral("Information");
        default:
            return {};
    }
}

void setPointSize(QWidget* widget, double points) {
    QFont font = widget->font();
    font.setPointSizeF(points);
    widget->setFont(font);
}

}  // namespace

frmMessageBox::frmMessageBox(QWidget* parent) : Form(parent) {
    setObjectName(QStringLiteral("frmMessageBox"));
    // A fixed dialog without minimise, maximise or close box that stays above every window.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    SetFormSizeTwips(LayoutWidth, LayoutHeight);

    lblMsg_ = AddControl<QLabel>(QStringLiteral("lblMsg"));
    lblMsg_->setTextFormat(Qt::PlainText);
    lblMsg_->setWordWrap(true);
    lblMsg_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    MoveTwips(lblMsg_, 1020, 120);

    picIcon_ = AddControl<QLabel>(QStringLiteral("picIcon"));
    picIcon_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTwips(picIcon_, 180, 360, 510, 510);

    for (const QString& key : {QStringLiteral("Critical"), QStringLiteral("Exclamation"),
                               QStringLiteral("Information"), QStringLiteral("Question")})
        imlIcons_.insert(key, DrawMessageIcon(key, IconPixels));

    // Index 0 of the cmdButton array is a hidden template whose geometry and font every real
    // button copies. Real buttons start at index 1.
    cmdTemplate_ = AddControl<QPushButton>(QStringLiteral("cmdButton"), 0);
    SetGeometryTwips(cmdTemplate_, 4050, 1425, 1275, 345);
    cmdTemplate_->setVisible(false);
    cmdTemplate_->setDefault(true);

    Timer1_ = new QTimer(this);
    Timer1_->setObjectName(QStringLiteral("Timer1"));
    Timer1_->setInterval(TimerMilliseconds);
    // Lets pending events and incoming calls run even while a handler of this box waits.
    connect(Timer1_, &QTimer::timeout, this, [] { QCoreApplication::processEvents(); });
}

void frmMessageBox::Form_Load() {
    ApplySystemFont(this);
    Timer1_->start();
}

int16_t frmMessageBox::Initialize(std::string_view text, int16_t style, std::string_view title,
                                  bool touch) {
    // Example: a 1920 pixel screen at 96 dpi gives 28800 twips and 15 twips per pixel, so
    // ScreenRes takes its branch for widths other than 640 and 800.
    screenRes_.Initialize(static_cast<int32_t>(whole(ScreenWidthTwips())),
                          static_cast<int16_t>(whole(TwipsPerPixelX())));
    // Enlarged mode is forced on, but its sizes reach the buttons and the text only when touch is
    // true.
    screenRes_.SetTouchScreen(true);

    touch_ = touch;
    buttonCount_ = 0;
    iconShown_ = false;

    Load();
    setWindowTitle(QString::fromUtf8(title.data(), static_cast<qsizetype>(title.size())));
    const QString message = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));

    // The button count and the icon must be known before sizing, and ArrangeButtons and
    // CenterOnScreen need the final form size. Example: style 36 gives buttons 4 (Yes, No), icon
    // 32 (Question) and default 0 (first button).
    CreateButtons(style & 0x0F);
    ChooseDefaultButton(style & 0x300);
    ShowStyleIcon(style & 0xF0);
    const QString shown = SizeToMessage(message);
    ArrangeButtons();
    CenterOnScreen();
    lblMsg_->setText(shown);

    // If the form is destroyed during the modal show, 0 is returned instead of reading a freed
    // object.
    QPointer<frmMessageBox> self(this);
    ShowModal();
    return self ? returnCode_ : 0;
}

void frmMessageBox::AddButton(const QString& caption, int16_t code) {
    ++buttonCount_;
    auto* button = AddControl<QPushButton>(QStringLiteral("cmdButton"), buttonCount_);
    button->setGeometry(cmdTemplate_->geometry());
    button->setFont(cmdTemplate_->font());
    button->setText(caption);
    // The code is stored as text and parsed back with toInt in cmdButton_Click and CloseAsCancel.
    button->setProperty("Tag", QString::number(code));
    button->setVisible(true);
    // Only the Cancel code marks a cancel button. Sets without Cancel, such as Yes and No, have
    // none, and Form_QueryUnload then refuses desktop close requests.
    if (code == Cancel.code)
        SetCancelButton(button);
    connect(button, &QPushButton::clicked, this, [this, button] { cmdButton_Click(button); });
}

void frmMessageBox::CreateButtons(int buttonValue) {
    for (const ButtonSpec& button : buttonsOf(buttonValue))
        AddButton(resText(button.captionId), button.code);
    const QList<QPushButton*> buttons = ControlArray<QPushButton>(QStringLiteral("cmdButton"));
    if (touch_) {
        for (QPushButton* button : buttons) screenRes_.SetCommand(button);
    }
    // Longer captions of some languages do not fit the fixed widths, above all with the
    // enlarged font.
    WidenToWidestCaption(buttons, cmdTemplate_->width());
}

void frmMessageBox::ChooseDefaultButton(int defaultValue) {
    // Example: default value 512 with only Yes and No keeps button 1, so the index never passes
    // buttonCount_.
    defaultButton_ = 1;
    if (defaultValue == 256 && buttonCount_ > 1)
        defaultButton_ = 2;
    else if (defaultValue == 512 && buttonCount_ > 2)
        defaultButton_ = 3;
}

void frmMessageBox::ShowStyleIcon(int iconValue) {
    const QString key = iconKeyOf(iconValue);
    // iconShown_ stays false, so SizeToMessage starts the text at the left margin.
    if (key.isEmpty()) {
        picIcon_->setVisible(false);
        return;
    }
    picIcon_->setPixmap(imlIcons_.value(key));
    picIcon_->setVisible(true);
    iconShown_ = true;
}

QString frmMessageBox::SizeToMessage(const QString& message) {
    const double twipsX = TwipsPerPixelX();
    const double twipsY = TwipsPerPixelY();
    const double maxWidth = whole(ScreenWidthTwips() - ScreenMargin);
    const double top = whole(GeometryTwips(lblMsg_).top);
    const TwipsRect button = GeometryTwips(cmdTemplate_);
    // One gap before each button plus one after the last, but at least 3700. Two 1275 twip buttons
    // need 3000, so 3700 is used; three need 4425.
    const double rowWidth =
        std::max(whole(buttonCount_ * (button.width + ButtonGap) + ButtonGap), MinimumRowWidth);

    // Measure in the label's font, as the label will draw the text.
    if (touch_) {
        // Measuring needs the font the label will draw with. In touch mode both get the ScreenRes
        // label size; otherwise the form takes the label's own size.
        setPointSize(this, screenRes_.LabelFontSize());
        setPointSize(lblMsg_, screenRes_.LabelFontSize());
    } else {
        setPointSize(this, lblMsg_->font().pointSizeF());
    }
    const QFontMetrics metrics(font());

    // The measured width plus four pixels' worth, in twips. For example, 200 pixels at 15 gives
    // 3000 + 60 = 3060.
    double textWidth = whole(metrics.size(0, message).width() * twipsX + 4 * twipsX);
    double left = ButtonGap;
    if (iconShown_) {
        const TwipsRect icon = GeometryTwips(picIcon_);
        left = whole(icon.left + icon.width + ButtonGap);
    }
    // A short text is widened to fill the button row. With no icon (left 150) and 2000 twips of
    // text, 2300 is under 3700, so the text width becomes 3400 and the form ends up 3700 wide.
    if (left + textWidth + ButtonGap < rowWidth)
        textWidth = rowWidth - 2 * ButtonGap;
    const double chrome = whole(NonClientHeightTwips() + top);
    double labelWidth = textWidth;
    if (left + textWidth + ButtonGap > maxWidth)
        labelWidth = maxWidth - left - ButtonGap;

    // The label is wrapped at its final pixel width with the same metrics, and the wrapped height
    // sets the label height and the form height.
    const int linePixels = ToPixelsX(labelWidth);
    const QString text = BreakableText(message, metrics, linePixels);
    const QRect wrapped = metrics.boundingRect(
        QRect(0, 0, linePixels, 1 << 20), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, text);
    const double labelHeight = whole(wrapped.height() * twipsY) + chrome;
    double band = button.height + 2 * ButtonGap;
    if (labelHeight + band < MinimumHeight)
        band = MinimumHeight;

    // Form width is the icon column (left less one gap), the label, and one gap on each side.
    SetFormSizeTwips((left - ButtonGap) + labelWidth + 2 * ButtonGap, labelHeight + band);
    SetGeometryTwips(lblMsg_, left, top, labelWidth, labelHeight);
    if (iconShown_) {
        const TwipsRect icon = GeometryTwips(picIcon_);
        // The icon is centred on the label but never placed above the label's top. With a label
        // height of 1500 and a 510 twip icon, (1500 - 510) / 2 - 120 gives 375.
        const double iconTop = std::max(whole((labelHeight - icon.height) / 2 - top), top);
        MoveTwips(picIcon_, icon.left, iconTop);
    }
    return text;
}

void frmMessageBox::ArrangeButtons() {
    QPushButton* first = Button(1);
    const TwipsRect size = GeometryTwips(first);
    const double step = size.width + ButtonGap;
    // The last button's right edge sits one gap from the form's edge, and each earlier button is
    // one width plus gap further left. With three 1275 twip buttons, the buttons sit at x - 2850,
    // x - 1425 and x.
    const double x = FormWidthTwips() - size.width - ButtonGap;
    const double y = FormHeightTwips() - size.height - 3 * ButtonGap;
    MoveTwips(first, x, y);
    if (buttonCount_ > 1) {
        for (int i = 1; i <= buttonCount_; ++i)
            MoveTwips(Button(i), x - (buttonCount_ - i) * step, y);
    }
}

void frmMessageBox::CenterOnScreen() {
    MoveFormTwips((ScreenWidthTwips() - FormWidthTwips()) / 2,
                  (ScreenHeightTwips() - FormHeightTwips()) / 2);
}

void frmMessageBox::Form_Activate() {
    if (QPushButton* button = Button(defaultButton_)) {
        button->setDefault(true);
        button->setFocus(Qt::ActiveWindowFocusReason);
    }
    // The window flags keep the box above every other window already.
}

void frmMessageBox::Form_QueryUnload(bool& cancel, UnloadMode mode) {
    // The box has no close box; a close request from the desktop (Alt+F4) answers Cancel where
    // the box has one and is refused otherwise, so that no answer is made up.
    if (mode == UnloadMode::Code)
        return;
    // A desktop close is always refused itself. If a Cancel button exists, its click gives the
    // answer instead, through cmdButton_Click.
    cancel = true;
    if (QAbstractButton* cancelButton = CancelButton())
        cancelButton->click();
}

void frmMessageBox::Form_Unload() {
    Timer1_->stop();
}

void frmMessageBox::CloseAsCancel() {
    QList<int16_t> codes;
    for (QPushButton* button : ControlArray<QPushButton>(QStringLiteral("cmdButton")))
        if (button != cmdTemplate_)
            codes.append(static_cast<int16_t>(button->property("Tag").toString().toInt()));
    returnCode_ = Ok.code;
    // The first of Cancel, No and Abort that the box shows is chosen, else OK. Example: Yes and No
    // give 7, Abort, Retry and Ignore give 3, and OK alone gives 1.
    for (const ButtonSpec& least : {Cancel, No, Abort})
        if (codes.contains(least.code)) {
            returnCode_ = least.code;
            break;
        }
    Unload();
}

void frmMessageBox::cmdButton_Click(QPushButton* button) {
    // The answer is the code AddButton put in the Tag; Initialize returns it once the modal show
    // ends.
    returnCode_ = static_cast<int16_t>(button->property("Tag").toString().toInt());
    Unload();
}

QPushButton* frmMessageBox::Button(int index) const {
    return Control<QPushButton>(QStringLiteral("cmdButton"), index);
}

}  // namespace quorbel
