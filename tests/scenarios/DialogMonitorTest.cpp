/*
 * Checks that a DialogMonitor attached to a Transcript records each message box shown through
 * ShowMessage: its text, style, the button pressed and, where the text or title came from the
 * string resources, their ids. Because the box is modal, each test queues an automatic answer with
 * answerNextMessage before calling ShowMessage. The fixture builds a HostModel, a Transcript over
 * it and the monitor. Results are read back from the transcript's rendered JSON.
 */
#include <gtest/gtest.h>

#include <QApplication>
#include <QJsonDocument>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include "AgentTestEnvironment.h"
#include "DialogMonitor.h"
#include "TestGuards.h"
#include "forms/modMessageBox.h"
#include "services/modStringRes.h"

using namespace quorbel;

namespace {

// Answers the next message box with its button `index` (1 = leftmost) once it is active.
void answerNextMessage(int index) {
    // A zero-delay timer only fires once an event loop runs, which happens while the box is open,
    // so it must be queued before ShowMessage.
    QTimer::singleShot(0, [index] {
        QWidget* box = nullptr;
        (void)QTest::qWaitFor([&] {
            box = QApplication::activeModalWidget();
            return box && box->isActiveWindow();
        });
        // Inside this void lambda, a failed ASSERT returns only from the lambda and still marks
        // the test failed.
        ASSERT_NE(box, nullptr);
        // Buttons are found by object name, so "cmdButton(2)" is the second from the left.
        QTest::mouseClick(box->findChild<QPushButton*>(QString("cmdButton(%1)").arg(index)),
                          Qt::LeftButton);
    });
}

class DialogMonitorTest : public ::testing::Test {
  protected:
    StringLanguage english_;

    QJsonObject transcriptJson() const {
        return QJsonDocument::fromJson(transcript.render()).object();
    }

    test::AgentTestEnvironment environment;
    std::shared_ptr<HostModel> model = std::make_shared<HostModel>();
    // Members are built in declaration order, so model must come before transcript and transcript
    // before monitor.
    Transcript transcript{model, [](std::string s) { return s; }};
    DialogMonitor monitor{transcript};
};

}  // namespace

TEST_F(DialogMonitorTest, messageStyleAndAnswerAreReadBackFromTheBox) {
    struct Case {
        int16_t style;
        int button;
        const char* answer;
    };
    // Each button number selects an answer from the style, e.g. YesNo with button 2 gives "No".
    const Case cases[] = {
        {mb::YesNo | mb::Question | mb::DefaultButton2, 2, "No"},
        {mb::YesNoCancel | mb::Exclamation | mb::DefaultButton3, 1, "Yes"},
        {mb::OKCancel | mb::Critical, 2, "Cancel"},
        {mb::RetryCancel | mb::Information, 1, "Retry"},
        {mb::AbortRetryIgnore, 3, "Ignore"},
    };
    for (const Case& c : cases) {
        answerNextMessage(c.button);
        ShowMessage("Go on?", c.style, "Title");
    }
    const QJsonArray messages = transcriptJson()["messages"].toArray();
    ASSERT_EQ(messages.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i) {
        SCOPED_TRACE(cases[i].style);
        const QJsonObject m = messages[int(i)].toObject();
        EXPECT_EQ(m["style"].toInt(), cases[i].style);
        EXPECT_EQ(m["answer"].toString(), cases[i].answer);
        EXPECT_EQ(m["text"].toString(), "Go on?");
        // Literal text matches no resource string, so no id is recorded.
        EXPECT_TRUE(m["id"].isNull());
    }
}

TEST_F(DialogMonitorTest, messageTextsAreTracedToTheirStringIds) {
    answerNextMessage(1);
    ShowMessage(GetResString(121068), mb::OKOnly, GetResString(121049));
    answerNextMessage(1);
    // A text filled in from a template is found by its template.
    ShowMessage(GetResStringFormatted(117066, {Variant::i2(3)}), mb::OKOnly, "Not ours");

    const QJsonArray messages = transcriptJson()["messages"].toArray();
    ASSERT_EQ(messages.size(), 2);
    EXPECT_EQ(messages[0].toObject()["id"].toInt(), 121068);
    EXPECT_EQ(messages[0].toObject()["titleId"].toInt(), 121049);
    EXPECT_EQ(messages[1].toObject()["id"].toInt(), 117066);
    // A literal title leaves titleId null even when the text has an id.
    EXPECT_TRUE(messages[1].toObject()["titleId"].isNull());
}
