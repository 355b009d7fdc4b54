#include "select/FormSelectSWP.h"

#include <QGroupBox>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QRadioButton>
#include <algorithm>

#include "automation/AutomationError.h"
#include "forms/ButtonRow.h"
#include "forms/FitCaption.h"
#include "forms/FormAdaptor.h"
#include "forms/FormUtilities.h"
#include "forms/ResText.h"
#include "forms/Twips.h"
#include "forms/modMessageBox.h"
#include "services/CommonStringIds.h"
#include "services/HelpService.h"
#include "services/modStringRes.h"

namespace quorbel {

namespace {

constexpr int32_t IdCaption = 121018;
constexpr int32_t IdInstruct = 121019;
constexpr int32_t IdOK = 121020;
constexpr int32_t IdCancel = 121021;

// Layout in twips, as designed.
constexpr double Gap = 120;
constexpr double InstructLeft = 150;
constexpr double InstructTop = 120;
constexpr double InstructWidth = 4935;
constexpr double FrameLeft = 150;
constexpr double FrameTop = 930;
constexpr double FrameWidth = 4935;
constexpr double FrameHeight = 3645;
constexpr double PictureLeft = 390;
constexpr double PictureTop = 540;
constexpr double PictureWidth = 3675;
constexpr double PictureHeight = 2415;
constexpr double ButtonTop = FrameTop + FrameHeight + Gap;
constexpr double ButtonWidth = 1200;
constexpr double ButtonHeight = 360;

struct AxisOption {
    const char* caption;
    double left;
    double top;
    double width;
};

constexpr double OptionHeight = 600;
constexpr AxisOption AxisOptions[FormSelectSWP::AxisCount] = {
    {"+X", 3870, 1500, 800}, {"-X", 480, 1440, 705}, {"+Y", 3210, 720, 800},
    {"-Y", 1350, 2640, 800}, {"+Z", 2430, 210, 800}, {"-Z", 2430, 2910, 800}};

// Where a half axis drawn towards its option ends: short of the option, so that the option's
// button never hides the arrowhead. Twips inside the picture.
QPointF endBeforeOption(const QPointF& origin, const QPointF& end, const AxisOption& option) {
    constexpr double Margin = 60;
    constexpr double Step = 15;
    const QRectF keepOut =
        QRectF(option.left - PictureLeft, option.top - PictureTop, option.width, OptionHeight)
            .adjusted(-Margin, -Margin, Margin, Margin);
    QLineF axis(origin, end);
    while (keepOut.contains(axis.p2()) && axis.length() > Step)
        axis.setLength(axis.length() - Step);
    return axis.p2();
}

// The axes as seen from the front: Z up, X to the right, Y going back to the upper right, the
// positive half of each axis drawn solid with an arrow towards its option, the negative dashed.
// Coordinates are twips inside the picture.
QPixmap axesPicture() {
    const QPointF origin(2100, 1300);
    struct Axis {
        QPointF plus;
        QPointF minus;
    };
    const Axis axes[] = {
        {{3600, 1300}, {450, 1300}}, {{2900, 450}, {1300, 2150}}, {{2100, 150}, {2100, 2350}}};
    QPixmap pixmap(ToPixelsX(PictureWidth), ToPixelsY(PictureHeight));
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.scale(1 / TwipsPerPixelX(), 1 / TwipsPerPixelY());
    const QColor ink(30, 80, 160);

    // The working plane under the axes.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(150, 185, 235, 70));
    p.drawPolygon(QPolygonF(
        {QPointF(900, 1750), QPointF(2900, 1750), QPointF(3400, 850), QPointF(1400, 850)}));

    const double pixel = TwipsPerPixelX();
    for (int k = 0; k < 3; ++k) {
        // Options 2k and 2k + 1 are the positive and the negative half of axis k.
        const QPointF plus = endBeforeOption(origin, axes[k].plus, AxisOptions[2 * k]);
        const QPointF minus = endBeforeOption(origin, axes[k].minus, AxisOptions[2 * k + 1]);
        p.setPen(QPen(ink, 1.6 * pixel, Qt::DashLine, Qt::RoundCap));
        p.drawLine(origin, minus);
        p.setPen(QPen(ink, 1.6 * pixel, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(origin, plus);
        // Arrow head at the positive end.
        const QLineF shaft(plus, origin);
        QLineF left = shaft;
        left.setLength(8 * pixel);
        left.setAngle(shaft.angle() + 25);
        QLineF right = shaft;
        right.setLength(8 * pixel);
        right.setAngle(shaft.angle() - 25);
        p.setBrush(ink);
        p.drawPolygon(QPolygonF({plus, left.p2(), right.p2()}));
    }
    p.setBrush(ink);
    p.setPen(Qt::NoPen);
    p.drawEllipse(origin, 3 * pixel, 3 * pixel);
    return pixmap;
}

}  // namespace

FormSelectSWP::FormSelectSWP() {
    setObjectName(QStringLiteral("FormSelectSWP"));
    // A fixed dialog with a close box and nothing else in its caption.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    lblInstruct_ = AddControl<QLabel>(QStringLiteral("lblInstruct"));
    lblInstruct_->setWordWrap(true);
    lblInstruct_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    SetGeometryTwips(lblInstruct_, InstructLeft, InstructTop, InstructWidth,
                     FrameTop - InstructTop);

    fraMain_ = AddControl<QGroupBox>(QStringLiteral("fraMain"));
    SetGeometryTwips(fraMain_, FrameLeft, FrameTop, FrameWidth, FrameHeight);
    picWorkingPlane_ = AddControl<QLabel>(QStringLiteral("picWorkingPlane"), fraMain_);
    SetGeometryTwips(picWorkingPlane_, PictureLeft, PictureTop, PictureWidth, PictureHeight);
    picWorkingPlane_->setPixmap(axesPicture());
    for (int i = 0; i < AxisCount; ++i) {
        const AxisOption& o = AxisOptions[i];
        optAxis_[i] = AddControl<QRadioButton>(QStringLiteral("optAxis"), i, fraMain_);
        optAxis_[i]->setText(QString::fromLatin1(o.caption));
        SetGeometryTwips(optAxis_[i], o.left, o.top, o.width, OptionHeight);
    }
    optAxis_[0]->setChecked(true);

    cmdOK_ = AddControl<QPushButton>(QStringLiteral("cmdOK"));
    cmdCancel_ = AddControl<QPushButton>(QStringLiteral("cmdCancel"));
    cmdHelp_ = AddControl<QPushButton>(QStringLiteral("cmdHelp"));
    for (QPushButton* b : {cmdOK_, cmdCancel_, cmdHelp_})
        SetGeometryTwips(b, 0, ButtonTop, ButtonWidth, ButtonHeight);
    SetDefaultButton(cmdOK_);
    SetCancelButton(cmdCancel_);
    connect(cmdOK_, &QPushButton::clicked, this, &FormSelectSWP::cmdOK_Click);
    connect(cmdCancel_, &QPushButton::clicked, this, &FormSelectSWP::cmdCancel_Click);
    connect(cmdHelp_, &QPushButton::clicked, this, &FormSelectSWP::cmdHelp_Click);

    SetFormSizeTwips(2 * FrameLeft + FrameWidth + NonClientWidthTwips(),
                     ButtonTop + ButtonHeight + Gap + NonClientHeightTwips());
}

const MemberTable<FormSelectSWP>& FormSelectSWP::members() {
    using F = FormSelectSWP;
    using Args = std::span<Variant>;
    // The axis is a string the caller passes by reference and gets back.
    static const MemberTable<F> table{
        {"Invoke", InvokeKind::Method,
         [](F& f, Args a) {
             Variant& swp = refArg(a, 0);
             std::string axis = swp.toString();
             const int16_t result = f.Invoke(axis, argAt(a, 1).toBool(), argAt(a, 2).toBool());
             swp = axis;
             return Variant::i2(result);
         }},
    };
    return table;
}

DispatchPtr FormSelectSWP::CreateAutomationObject() {
    return MakeBorrowedAdaptor(this);
}

int16_t FormSelectSWP::Invoke(std::string& sSWP, bool bTouchScreen, bool bLargeFont) {
    chosenAxis_ = sSWP;
    touchScreen_ = bTouchScreen;
    largeFont_ = bLargeFont;
    screenRes_.Initialize(static_cast<int32_t>(ScreenWidthTwips()),
                          static_cast<int16_t>(TwipsPerPixelX() + 0.5));
    // The enlarged sizes follow the large-format mode, as in the construction dialogs.
    screenRes_.SetTouchScreen(bLargeFont);
    Load();
    for (QRadioButton* option : optAxis_) {
        if (option->text().toStdString() == chosenAxis_) {
            option->setChecked(true);
            break;
        }
    }
    ShowModal();
    sSWP = chosenAxis_;
    return result_;
}

void FormSelectSWP::Form_Load() {
    ApplySystemFont(this);
    screenRes_.SetAllLabels(this);
    screenRes_.SetAllCommands(this);
    ArrangeButtons();
    CenterForm(this);
    LoadCaptions();
    FitLongTexts();
    SetHelpContextID(HelpContextId);
}

void FormSelectSWP::ArrangeButtons() {
    const TwipsRect frame = GeometryTwips(fraMain_);
    ArrangeButtonRow(cmdOK_, cmdCancel_, cmdHelp_, frame.left, frame.left + frame.width);
    const TwipsRect h = GeometryTwips(cmdHelp_);
    const double chrome = FormHeightTwips() - ScaleHeightTwips();
    SetFormSizeTwips(FormWidthTwips(), h.top + h.height + Gap + chrome);
}

void FormSelectSWP::LoadCaptions() {
    setWindowTitle(resText(IdCaption));
    lblInstruct_->setText(resText(IdInstruct));
    cmdOK_->setText(resText(IdOK));
    cmdCancel_->setText(resText(IdCancel));
    cmdHelp_->setText(resText(ids::Help));
}

void FormSelectSWP::FitLongTexts() {
    // The instruction sizes itself to its text; when the enlarged font makes it taller than
    // designed, the frame and the buttons move down instead of being written over.
    const TwipsRect label = GeometryTwips(lblInstruct_);
    lblInstruct_->setText(
        BreakableText(lblInstruct_->text(), lblInstruct_->fontMetrics(), ToPixelsX(label.width)));
    const double height = ToTwipsY(lblInstruct_->heightForWidth(ToPixelsX(label.width)));
    ResizeTwips(lblInstruct_, label.width, height);
    const double shift = std::max(0.0, label.top + height + Gap / 2 - FrameTop);
    if (shift > 0) {
        for (QWidget* w : std::initializer_list<QWidget*>{fraMain_, cmdOK_, cmdCancel_, cmdHelp_}) {
            const TwipsRect r = GeometryTwips(w);
            MoveTwips(w, r.left, r.top + shift);
        }
    }
    // A long translation widens the button row instead of being cut.
    ArrangeButtons();
    CenterForm(this);
}

void FormSelectSWP::cmdOK_Click() {
    for (QRadioButton* option : optAxis_) {
        if (option->isChecked()) {
            chosenAxis_ = option->text().toStdString();
            break;
        }
    }
    result_ = ResultOK;
    Unload();
}

void FormSelectSWP::cmdCancel_Click() {
    result_ = ResultCancel;
    Unload();
}

void FormSelectSWP::cmdHelp_Click() {
    RunHandler([&] { ShowHelpContext(this, HelpContextId); });
}

}  // namespace quorbel
