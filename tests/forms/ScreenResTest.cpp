/*
 * Tests ScreenRes, which takes the screen width in twips and the twips per pixel and works out the
 * width in pixels, a scale factor and the enlarged sizes of buttons, pictures and fonts. At wider
 * screens it creates the context server through ClassRegistry and asks it for contexts, and the
 * title and label font sizes depend on which contexts exist. FakeContextServer stands in for that
 * server and records every context it is asked for. ContextServerRegistration registers it for the
 * span of one test. The test also covers the standard sizes, the aspect limits, the errors, and
 * applying sizes to the controls on a form.
 */
#include <gtest/gtest.h>

#include <QCheckBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

#include "automation/AutomationError.h"
#include "automation/ClassRegistry.h"
#include "automation/MemberTable.h"
#include "forms/ScreenRes.h"
#include "forms/Twips.h"

namespace quorbel {
namespace {

// The host's context server as far as screen scaling uses it: GetContext answers with an
// object for the contexts that exist and records what it was asked.
class FakeContextServer : public Dispatch {
  public:
    FakeContextServer(bool online, bool offline) : online_(online), offline_(offline) {}

    // Only GetContext is accepted, compared by folded name, and any other member raises
    // MemberNotSupported. The Online context is answered from online_ and any other name from
    // offline_. An existing context is a new fake object, and a missing one is Nothing.
    Variant invokeMember(std::string_view member, InvokeKind, std::span<Variant> args) override {
        if (foldMemberName(member) != foldMemberName("GetContext"))
            throw AutomationError::standard(err::MemberNotSupported, std::string(member));
        const std::string context = args[0].toString();
        asked.push_back(context);
        const bool exists = context == "Lumbrel\\Online" ? online_ : offline_;
        return exists ? Variant(std::make_shared<FakeContextServer>(false, false))
                      : Variant::nothing();
    }

    // Static, so the test can read it no matter which instance the registry created. It is cleared
    // by each registration.
    inline static std::vector<std::string> asked;

  private:
    bool online_;
    bool offline_;
};

class ContextServerRegistration {
  public:
    // Clears the record first, so each test sees only its own questions. The flags are captured by
    // value because the factory outlives the constructor.
    ContextServerRegistration(bool online, bool offline) {
        FakeContextServer::asked.clear();
        ClassRegistry::instance().registerClass("Brennoch.Application", [online, offline] {
            return std::make_shared<FakeContextServer>(online, offline);
        });
    }
    // Unregistering keeps the fake from reaching later tests.
    ~ContextServerRegistration() {
        ClassRegistry::instance().unregisterClass("Brennoch.Application");
    }
};

// The field order must match the values in the case table below, because the cases are built by
// aggregate initialisation.
struct WidthCase {
    const char* name;
    int32_t widthTwips;
    int16_t twipsPerPixel;
    bool onlineContext;
    bool offlineContext;
    int32_t widthPixels;
    float scale;
    int16_t buttonWidth, buttonHeight, buttonFont, titleFont, labelFont;
    int16_t picWidth, picHeight;
    std::vector<std::string> asked;
};

class ScreenResWidths : public ::testing::TestWithParam<WidthCase> {};

TEST_P(ScreenResWidths, shouldSizeControlsForTheScreenWidthInEnlargedMode) {
    const WidthCase& c = GetParam();
    ContextServerRegistration server(c.onlineContext, c.offlineContext);
    ScreenRes res;
    res.Initialize(c.widthTwips, c.twipsPerPixel);

    EXPECT_EQ(res.ScreenWidthPix(), c.widthPixels);
    EXPECT_TRUE(res.TouchScreen());
    EXPECT_FLOAT_EQ(res.SCALEFACTOR(), c.scale);
    EXPECT_EQ(res.CmdButtonWidth(), c.buttonWidth);
    EXPECT_EQ(res.CmdButtonHeight(), c.buttonHeight);
    EXPECT_EQ(res.CmdButtonFontSize(), c.buttonFont);
    EXPECT_EQ(res.TitleFontSize(), c.titleFont);
    EXPECT_EQ(res.LabelFontSize(), c.labelFont);
    EXPECT_EQ(res.PicButtonWidth(), c.picWidth);
    EXPECT_EQ(res.PicButtonHeight(), c.picHeight);
    EXPECT_EQ(FakeContextServer::asked, c.asked);
}

// The Online context is always asked first. Offline is asked only when Online is missing.
const std::vector<std::string> OnlineOnly{"Lumbrel\\Online"};
const std::vector<std::string> Both{"Lumbrel\\Online", "Lumbrel\\Offline"};

// Pixels are the width divided by the twips per pixel, so 9600 / 12 = 800 and 9607 / 15 = 640
// after dropping the fraction. The scale is the pixel width / 640 and stops at 1.6. At 1.25 the
// 825 x 540 button becomes 1031 x 675 and the 2400 x 840 picture becomes 3000 x 1050. At 1024
// pixels and wider, the title and label fonts are 28 and 12 only when neither context exists, and
// 22 and 10 otherwise.
INSTANTIATE_TEST_SUITE_P(
    Widths, ScreenResWidths,
    ::testing::Values(
        WidthCase{"w640", 9600, 15, true, true, 640, 1.0f, 825, 540, 8, 18, 10, 2400, 840, {}},
        WidthCase{"w800", 12000, 15, true, true, 800, 1.25f, 1031, 675, 12, 22, 10, 3000, 1050, {}},
        WidthCase{"w800At12TwipsPerPixel",
                  9600,
                  12,
                  false,
                  false,
                  800,
                  1.25f,
                  1031,
                  675,
                  12,
                  22,
                  10,
                  3000,
                  1050,
                  {}},
        WidthCase{
            "w640Rounded", 9607, 15, false, false, 640, 1.0f, 825, 540, 8, 18, 10, 2400, 840, {}},
        WidthCase{"w1024FullEdition", 15360, 15, false, false, 1024, 1.6f, 1320, 864, 14, 28, 12,
                  3840, 1344, Both},
        WidthCase{"w1024LightOnline", 15360, 15, true, false, 1024, 1.6f, 1320, 864, 14, 22, 10,
                  3840, 1344, OnlineOnly},
        WidthCase{"w1024LightOffline", 15360, 15, false, true, 1024, 1.6f, 1320, 864, 14, 22, 10,
                  3840, 1344, Both},
        WidthCase{"w2560BeyondSixteenBitTwips", 38400, 15, false, false, 2560, 1.6f, 1320, 864, 14,
                  28, 12, 3840, 1344, Both}),
    [](const auto& info) { return std::string(info.param.name); });

// With touch mode off, every width gives the same standard sizes.
TEST(ScreenRes, shouldHandOutStandardSizesOutsideEnlargedModeAtAnyWidth) {
    ContextServerRegistration server(false, false);
    for (int32_t width : {9600, 12000, 15360}) {
        ScreenRes res;
        res.Initialize(width, 15);
        res.SetTouchScreen(false);
        EXPECT_EQ(res.CmdButtonWidth(), 1200) << width;
        EXPECT_EQ(res.CmdButtonHeight(), 360) << width;
        EXPECT_EQ(res.CmdButtonFontSize(), 8) << width;
        EXPECT_EQ(res.LabelFontSize(), 8) << width;
        EXPECT_EQ(res.TitleFontSize(), 10) << width;
    }
}

// Aspects of zero or less are stored as 1. At 800 pixels, an X aspect of 1.5 and a Y aspect of 2
// give 675 x 2 = 1350, 3000 x 1.5 = 4500 and 1050 x 2 = 2100.
TEST(ScreenRes, shouldStoreOneForAspectsOfZeroOrLessAndScaleEnlargedButtonsByTheAspect) {
    ScreenRes res;
    res.Initialize(12000, 15);
    res.SetXAspect(0);
    EXPECT_FLOAT_EQ(res.XAspect(), 1);
    res.SetXAspect(-2);
    EXPECT_FLOAT_EQ(res.XAspect(), 1);
    res.SetYAspect(0);
    EXPECT_FLOAT_EQ(res.YAspect(), 1);

    res.SetXAspect(1.5f);
    res.SetYAspect(2);
    EXPECT_EQ(res.CmdButtonWidth(), 1546);  // 1031 x 1.5 = 1546.5, rounded half to even
    EXPECT_EQ(res.CmdButtonHeight(), 1350);
    EXPECT_EQ(res.PicButtonWidth(), 4500);
    EXPECT_EQ(res.PicButtonHeight(), 2100);

    res.SetTouchScreen(false);
    // Initialize puts both aspects back to 1 and turns touch mode on again.
    res.Initialize(12000, 15);
    EXPECT_FLOAT_EQ(res.XAspect(), 1);
    EXPECT_FLOAT_EQ(res.YAspect(), 1);
    EXPECT_TRUE(res.TouchScreen());
}

TEST(ScreenRes, shouldRaiseToTheDialogWhenTheContextServerIsNotRegistered) {
    // With no class registered, creating the server at 1024 pixels fails with CannotCreateObject.
    ClassRegistry::instance().unregisterClass("Brennoch.Application");
    ScreenRes res;
    try {
        res.Initialize(15360, 15);
        FAIL() << "expected error 429";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), err::CannotCreateObject);
    }
    // 640 and 800 pixels never ask the server.
    EXPECT_NO_THROW(res.Initialize(9600, 15));
    EXPECT_NO_THROW(res.Initialize(12000, 15));
}

TEST(ScreenRes, shouldRefuseZeroTwipsPerPixel) {
    ScreenRes res;
    try {
        // The test expects error number 11 for zero twips per pixel.
        res.Initialize(12000, 0);
        FAIL() << "expected error 11";
    } catch (const AutomationError& e) {
        EXPECT_EQ(e.number(), 11);
    }
}

TEST(ScreenRes, shouldApplySizesToCommandButtonsAndFontsToLabelLikeControls) {
    ScreenRes res;
    res.Initialize(12000, 15);
    QDialog form;
    // Each control gets the form as its parent, a name, and an 8.25-point font, so any font that
    // ScreenRes sets shows as a change.
    auto named = [&form](QWidget* w, const char* name) {
        w->setParent(&form);
        w->setObjectName(QString::fromLatin1(name));
        QFont font = w->font();
        font.setPointSizeF(8.25);
        w->setFont(font);
        return w;
    };
    // named returns a QWidget, so the cast gives back the QPushButton type the control was created
    // with.
    auto* cmdOK = static_cast<QPushButton*>(named(new QPushButton, "cmdOK"));
    auto* lblName = named(new QLabel, "lblName");
    auto* chkShow = named(new QCheckBox, "chkShow");
    auto* txtValue = named(new QLineEdit, "txtValue");
    auto* lstItems = named(new QListWidget, "lstItems");
    auto* tbTool = named(new QToolButton, "tbTool");
    tbTool->resize(20, 20);

    // SetAllCommands sizes the command buttons, and SetAllLabels sets the font of the label, check
    // box, line edit and list.
    res.SetAllCommands(&form);
    res.SetAllLabels(&form);

    EXPECT_EQ(cmdOK->size(), QSize(ToPixelsX(1031), ToPixelsY(675)));
    EXPECT_EQ(cmdOK->font().pointSize(), 12);
    for (QWidget* w : {lblName, chkShow, txtValue, lstItems})
        EXPECT_EQ(w->font().pointSize(), 10) << w->objectName().toStdString();
    // The tool button keeps both its size and its 8.25-point font.
    EXPECT_EQ(tbTool->size(), QSize(20, 20));
    EXPECT_DOUBLE_EQ(tbTool->font().pointSizeF(), 8.25);

    // After touch mode is turned off, SetCommand and SetLabel give a single control the standard
    // sizes.
    res.SetTouchScreen(false);
    res.SetCommand(cmdOK);
    res.SetLabel(lblName);
    EXPECT_EQ(cmdOK->size(), QSize(ToPixelsX(1200), ToPixelsY(360)));
    EXPECT_EQ(cmdOK->font().pointSize(), 8);
    EXPECT_EQ(lblName->font().pointSize(), 8);
}

}  // namespace
}  // namespace quorbel
