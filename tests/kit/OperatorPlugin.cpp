// An operator for tests whose dialogs live in another process: Qt loads this plug-in into that
// process (QT_PLUGIN_PATH names its folder, QT_QPA_GENERIC_PLUGINS=quorbeloperator:SCRIPT), so
// the shipped quorbel-server is driven unchanged, with real mouse clicks and key presses.
//
// SCRIPT is a JSON file: {"log": FILE, "steps": [{"dialog": NAME, "click": CONTROL} or
// {"dialog": NAME, "type": CONTROL, "text": TEXT}, ...]}. Each step waits until a visible
// window of that object name is there and then acts on it. The log gets one line per event:
// "screen WxH", "shown NAME", "did STEP", "unexpected NAME: TEXTS" (a window no step names,
// which is then closed, so the run ends rather than waits), "missing CONTROL in NAME", "done".
#include <QAbstractButton>
#include <QApplication>
#include <QFile>
#include <QGenericPlugin>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

namespace {

struct Step {
    QString dialog;
    QString control;
    QString text;  // typed into the control; a click when null
};

class Operator : public QObject {
  public:
    explicit Operator(const QString& scriptFile) {
        QFile file(scriptFile);
        file.open(QIODevice::ReadOnly);
        const QJsonObject script = QJsonDocument::fromJson(file.readAll()).object();
        log_.setFileName(script.value("log").toString());
        log_.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered);
        for (const QJsonValue& v : script.value("steps").toArray()) {
            const QJsonObject s = v.toObject();
            const bool typing = s.contains("type");
            steps_.append({s.value("dialog").toString(),
                           s.value(typing ? "type" : "click").toString(),
                           typing ? s.value("text").toString() : QString()});
            named_.insert(steps_.last().dialog);
        }
        connect(&timer_, &QTimer::timeout, this, &Operator::tick);
        timer_.start(50);
    }

  private:
    void write(const QString& line) { log_.write((line + "\n").toUtf8()); }

    void tick() {
        if (!screenNoted_ && QGuiApplication::primaryScreen()) {
            const QSize size = QGuiApplication::primaryScreen()->geometry().size();
            write(QStringLiteral("screen %1x%2").arg(size.width()).arg(size.height()));
            screenNoted_ = true;
        }
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (!w->isVisible() || seen_.contains(w))
                continue;
            seen_.append(w);
            write("shown " + w->objectName());
            if (!named_.contains(w->objectName()))
                rejectUnexpected(w);
        }
        seen_.removeIf([](const QPointer<QWidget>& w) { return !w || !w->isVisible(); });
        if (busy_ || steps_.isEmpty())
            return;
        for (QWidget* w : QApplication::topLevelWidgets()) {
            if (w->isVisible() && w->objectName() == steps_.first().dialog) {
                // Act from a call of its own: a click may run a construction with its own
                // event loops, in which this timer must go on ticking.
                busy_ = true;
                QTimer::singleShot(0, this, [this, dialog = QPointer<QWidget>(w)] { act(dialog); });
                return;
            }
        }
    }

    void act(QPointer<QWidget> dialog) {
        const Step step = steps_.takeFirst();
        QWidget* control = dialog ? dialog->findChild<QWidget*>(step.control) : nullptr;
        if (!control || !control->isVisible() || !control->isEnabled()) {
            write("missing " + step.control + " in " + step.dialog);
            busy_ = false;
            return;
        }
        const QString what =
            (step.text.isNull() ? "click " : "type into ") + step.control + " in " + step.dialog;
        write("did " + what);
        busy_ = false;
        if (steps_.isEmpty())
            write("done");
        QTest::mouseClick(control, Qt::LeftButton, Qt::NoModifier, control->rect().center());
        if (!step.text.isNull()) {
            QTest::keyClick(control, Qt::Key_A, Qt::ControlModifier);
            QTest::keyClicks(control, step.text);
        }
    }

    void rejectUnexpected(QWidget* w) {
        QStringList texts;
        for (const QLabel* label : w->findChildren<QLabel*>())
            if (label->isVisible() && !label->text().isEmpty())
                texts << label->text();
        write("unexpected " + w->objectName() + ": " + texts.join(" | "));
        QTimer::singleShot(0, w, [w] { w->close(); });
    }

    QFile log_;
    QList<Step> steps_;
    QSet<QString> named_;
    QList<QPointer<QWidget>> seen_;
    QTimer timer_;
    bool busy_ = false;
    bool screenNoted_ = false;
};

class OperatorPlugin : public QGenericPlugin {
    Q_OBJECT
    Q_PLUGIN_METADATA(IID QGenericPluginFactoryInterface_iid FILE "operator.json")

  public:
    QObject* create(const QString& key, const QString& scriptFile) override {
        return key == QLatin1String("quorbeloperator") ? new Operator(scriptFile) : nullptr;
    }
};

}  // namespace

#include "OperatorPlugin.moc"
