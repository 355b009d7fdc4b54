#pragma once

#include <QObject>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "StringIdLookup.h"
#include "Transcript.h"

namespace quorbel {

// Watches every dialog of the process: records each one shown (and each message with its
// string IDs, style and answer) in the transcript, and knows which are open, in the order they
// were last shown, so that actions can find a dialog by name.
class DialogMonitor : public QObject {
  public:
    explicit DialogMonitor(Transcript& transcript);
    ~DialogMonitor() override;

    // The visible dialog of that name (object name or class name) shown last, or nullptr.
    QWidget* find(const QString& name) const;
    // The modal dialog shown last that is still open, or nullptr.
    QWidget* topModal() const;
    // The names of the visible dialogs, in the order they were shown.
    QStringList openDialogs() const;
    // The visible modal dialogs, as "name 'title'".
    QStringList openModals() const;

    // Notes the message box's default button now, while it is still unanswered (a click moves
    // the default to the clicked button).
    void noteDefaultButton(QWidget* messageBox);

    static QString nameOf(const QWidget* dialog);
    static bool matches(const QWidget* dialog, const QString& name);

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void shown(QWidget* dialog);
    void hidden(QWidget* dialog);
    QJsonObject describeMessage(QWidget* box);
    QJsonValue idOf(const QString& text);

    Transcript& transcript_;
    StringIdLookup lookup_;
    std::vector<QPointer<QWidget>> shown_;  // open dialogs, last shown last
    std::map<const QWidget*, size_t> openMessages_;
    std::map<const QWidget*, int> defaultButtons_;
};

}  // namespace quorbel
