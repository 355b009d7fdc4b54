/*
 * Tests the form helpers. The first group covers FilterNumericKey one key at a time in several
 * locales, then a box filtered while the operator types freely. Next come SelectAllText and
 * ApplySystemFont's per-locale raising of small fonts. After those are CenterForm,
 * PostButtonClick's deferred click and PopToTop with BringToForeground. Each locale-bound case
 * sets the process locale through test::ProcessLocale for its own scope. A refused key is set to 0
 * and beeps once, counted with BeepCount.
 */
#include <gtest/gtest.h>

#include <QFontDatabase>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QTest>

#include "ProcessLocale.h"
#include "TestGuards.h"
#include "forms/Beep.h"
#include "forms/Form.h"
#include "forms/FormUtilities.h"

namespace quorbel {
namespace {

const QLocale English(QLocale::English, QLocale::UnitedStates);
const QLocale German(QLocale::German, QLocale::Germany);

struct KeyCase {
    const char* name;
    const char* locale;
    const char* text;
    // With selLength 0, selStart is the caret position. Otherwise the characters from selStart are
    // selected.
    int selStart;
    int selLength;
    char16_t key;
    bool allowNegative;
    bool allowDecimal;
    // true: the key comes back unchanged and without a beep. false: the key becomes 0 and beeps
    // once.
    bool passes;
};

class FilterNumericKeyCases : public ::testing::TestWithParam<KeyCase> {};

TEST_P(FilterNumericKeyCases, shouldPassOrRefuseTheKey) {
    const KeyCase& c = GetParam();
    test::ProcessLocale locale(c.locale);
    QLineEdit box(QString::fromUtf8(c.text));
    if (c.selLength > 0)
        box.setSelection(c.selStart, c.selLength);
    else
        box.setCursorPosition(c.selStart);

    const int beeps = BeepCount();
    int16_t key = c.key;
    FilterNumericKey(key, &box, c.allowNegative, c.allowDecimal);

    EXPECT_EQ(key, c.passes ? c.key : 0);
    EXPECT_EQ(BeepCount() - beeps, c.passes ? 0 : 1);
}

// A separator or minus already in the text is allowed again only if the selection covers it.
// Typing "." over the selected "." of "1.5" passes, while "." with the caret at the end of "-1.5"
// is refused. The test name comes from each case's name.
INSTANTIATE_TEST_SUITE_P(
    Keys, FilterNumericKeyCases,
    ::testing::Values(
        KeyCase{"digit", "en_US", "12", 2, 0, '7', false, false, true},
        KeyCase{"backspace", "en_US", "12", 2, 0, 8, false, false, true},
        KeyCase{"letter", "en_US", "12", 2, 0, 'a', true, true, false},
        KeyCase{"blank", "en_US", "12", 2, 0, ' ', true, true, false},
        KeyCase{"separatorInEmptyBox", "en_US", "", 0, 0, '.', false, true, true},
        KeyCase{"separatorNotAllowed", "en_US", "1", 1, 0, '.', true, false, false},
        KeyCase{"secondSeparator", "en_US", "1.5", 3, 0, '.', true, true, false},
        KeyCase{"separatorReplacingSelectedOne", "en_US", "1.5", 1, 1, '.', true, true, true},
        KeyCase{"minusOverWholeSelection", "en_US", "-1.5", 0, 4, '-', true, true, true},
        KeyCase{"separatorOverWholeSelection", "en_US", "-1.5", 0, 4, '.', true, true, true},
        KeyCase{"minusWithCaretAtEnd", "en_US", "-1.5", 4, 0, '-', true, true, false},
        KeyCase{"separatorWithCaretAtEnd", "en_US", "-1.5", 4, 0, '.', true, true, false},
        KeyCase{"minusAtStart", "en_US", "5", 0, 0, '-', true, true, true},
        KeyCase{"minusBeforeMinus", "en_US", "-5", 0, 0, '-', true, true, false},
        KeyCase{"minusNotAllowed", "en_US", "", 0, 0, '-', false, true, false},
        KeyCase{"minusInsideText", "en_US", "15", 1, 0, '-', true, true, false},
        KeyCase{"germanComma", "de_DE", "1", 1, 0, ',', true, true, true},
        KeyCase{"germanPointIsOrdinary", "de_DE", "1", 1, 0, '.', true, true, false},
        KeyCase{"germanSecondComma", "de_DE", "1,5", 3, 0, ',', true, true, false},
        KeyCase{"englishComma", "en_US", "1", 1, 0, ',', true, true, false},
        // Right-to-left locales: the minus sign has a direction mark, Arabic and Persian write
        // the separator U+066B.
        KeyCase{"hebrewPoint", "he_IL", "12", 2, 0, '.', true, true, true},
        KeyCase{"hebrewSecondPoint", "he_IL", "1.5", 3, 0, '.', true, true, false},
        KeyCase{"hebrewMinus", "he_IL", "5", 0, 0, '-', true, true, true},
        KeyCase{"arabicSeparator", "ar_EG", "12", 2, 0, u'\u066B', true, true, true},
        KeyCase{"arabicPointIsOrdinary", "ar_EG", "12", 2, 0, '.', true, true, false},
        KeyCase{"persianSeparator", "fa_IR", "12", 2, 0, u'\u066B', true, true, true},
        KeyCase{"persianSecondSeparator", "fa_IR", "1\u066B5", 3, 0, u'\u066B', true, true, false}),
    [](const auto& info) { return std::string(info.param.name); });

// Types the text key by key; QTest::keyClicks knows ASCII only.
void typeText(QWidget* box, const QString& text) {
    // ASCII goes through keyClick. Other characters, such as U+066B, are sent as an unknown key
    // that carries the character as its text.
    for (QChar c : text) {
        if (c.unicode() < 128)
            QTest::keyClick(box, static_cast<char>(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, box, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

TEST(FilterNumericKey, shouldKeepOnlyANumberWhenTheOperatorTypesAnything) {
    struct Case {
        const char* locale;
        const char16_t* typed;
        const char16_t* kept;
    };
    // Every refused character is dropped. For de_DE, "-12,5,x-3." keeps "-12,53": the second
    // comma, the x, the inner minus and the point are all refused.
    for (const Case& c :
         {Case{"de_DE", u"-12,5,x-3.", u"-12,53"}, Case{"he_IL", u"-12.5.x-31", u"-12.531"},
          Case{"ar_EG", u"-12\u066B5.\u066B1", u"-12\u066B51"},
          Case{"fa_IR", u"-1\u066B15\u066B", u"-1\u066B15"}}) {
        SCOPED_TRACE(c.locale);
        test::ProcessLocale locale(c.locale);
        QLineEdit box;
        OnKeyPress(&box, [&box](int16_t& key) { FilterNumericKey(key, &box, true, true); });
        box.show();
        box.setFocus();
        typeText(&box, QString::fromUtf16(c.typed));
        EXPECT_EQ(box.text(), QString::fromUtf16(c.kept));
    }
}

TEST(SelectAllText, shouldSelectTheWholeTextOrNothingWithTheCaretAtTheStart) {
    QLineEdit box(QStringLiteral("CIR12"));
    box.setCursorPosition(3);
    // true selects the whole text from 0. false, below, clears the selection and puts the caret at
    // 0.
    SelectAllText(&box, true);
    EXPECT_EQ(box.selectionStart(), 0);
    EXPECT_EQ(box.selectedText(), QStringLiteral("CIR12"));

    SelectAllText(&box, false);
    EXPECT_FALSE(box.hasSelectedText());
    EXPECT_EQ(box.cursorPosition(), 0);
}

TEST(ApplySystemFont, shouldGiveEveryControlTheSystemFaceAndRaiseSmallSizesByLocale) {
    struct Case {
        QLocale locale;
        // The sizes the system font must end at, given labels of 7, 8.25 and 12 points.
        double small, standard, large;  // results for 7, 8.25 and 12 points
    };
    const QString face = QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
    // English and Hong Kong Chinese raise 7 points to 8. Japanese, Taiwan Chinese and Korean raise
    // both 7 and 8.25 to 9. 12 points is never changed.
    for (const Case& c :
         {Case{English, 8, 8.25, 12}, Case{QLocale(QLocale::Japanese, QLocale::Japan), 9, 9, 12},
          Case{QLocale(QLocale::Chinese, QLocale::Taiwan), 9, 9, 12},
          Case{QLocale(QLocale::Korean, QLocale::SouthKorea), 9, 9, 12},
          Case{QLocale(QLocale::Chinese, QLocale::HongKong), 8, 8.25, 12}}) {
        test::ProcessLocale locale(c.locale);
        Form form;
        auto label = [&form](const char* name, double points, bool bold) {
            auto* l = form.AddControl<QLabel>(QString::fromLatin1(name));
            // Starting from Courier makes the change to the system family visible on every label.
            QFont font(QStringLiteral("Courier"));
            font.setPointSizeF(points);
            font.setBold(bold);
            l->setFont(font);
            return l;
        };
        QLabel* small = label("lblSmall", 7, false);
        QLabel* standard = label("lblStandard", 8.25, true);
        QLabel* large = label("lblLarge", 12, false);

        ApplySystemFont(&form);

        const std::string where = c.locale.name().toStdString();
        EXPECT_EQ(form.font().family(), face) << where;
        EXPECT_DOUBLE_EQ(small->font().pointSizeF(), c.small) << where;
        EXPECT_DOUBLE_EQ(standard->font().pointSizeF(), c.standard) << where;
        EXPECT_DOUBLE_EQ(large->font().pointSizeF(), c.large) << where;
        // Only face and size change; bold is kept.
        EXPECT_TRUE(standard->font().bold()) << where;
        for (QLabel* l : {small, standard, large}) EXPECT_EQ(l->font().family(), face) << where;
    }
}

TEST(CenterForm, shouldPutTheWindowInTheMiddleOfTheScreen) {
    Form form;
    form.SetFormSizeTwips(6000, 3000);
    form.move(0, 0);
    CenterForm(&form);
    const QRect screen = form.screen()->geometry();
    // The outer size is taken from twips and includes the frame, matching what CenterForm centres.
    const QSize outer(ToPixelsX(form.FormWidthTwips()), ToPixelsY(form.FormHeightTwips()));
    // A one-pixel tolerance allows for integer halving of odd sizes.
    EXPECT_NEAR(form.x() + outer.width() / 2.0, screen.center().x(), 1.0);
    EXPECT_NEAR(form.y() + outer.height() / 2.0, screen.center().y(), 1.0);
}

TEST(PostButtonClick, shouldClickAfterTheCurrentEventEvenAHiddenButton) {
    QPushButton cmdResize;
    int clicks = 0;
    QObject::connect(&cmdResize, &QPushButton::clicked, [&] { ++clicks; });
    EXPECT_TRUE(PostButtonClick(&cmdResize));
    // The click is only queued; it runs once events are processed.
    EXPECT_EQ(clicks, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 1);

    // A null button is still reported as posted.
    EXPECT_TRUE(PostButtonClick(nullptr));
}

TEST(PostButtonClick, shouldDropTheClickOfAButtonThatIsGoneBeforeItRuns) {
    int clicks = 0;
    auto* button = new QPushButton;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicks; });
    PostButtonClick(button);
    // The button is deleted before the queued click runs, so the click is dropped and the handler
    // never runs.
    delete button;
    QCoreApplication::processEvents();
    EXPECT_EQ(clicks, 0);
}

TEST(PopToTop, shouldShowAndActivateWithoutMovingOrResizing) {
    QWidget other;
    other.show();
    QWidget window;
    window.setGeometry(120, 90, 300, 200);
    // PopToTop shows a hidden window and keeps the geometry given before it was shown.
    EXPECT_TRUE(PopToTop(&window));
    EXPECT_TRUE(window.isVisible());
    EXPECT_EQ(window.geometry(), QRect(120, 90, 300, 200));

    other.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&other));
    EXPECT_TRUE(BringToForeground(&window));
    EXPECT_TRUE(QTest::qWaitForWindowActive(&window));
    EXPECT_EQ(window.geometry(), QRect(120, 90, 300, 200));
    // BringToForeground reports false for a null window.
    EXPECT_FALSE(BringToForeground(nullptr));
}

}  // namespace
}  // namespace quorbel
