#include "forms/HelpKey.h"

#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include "help/HelpEngineChm.h"
#include "services/HelpService.h"

namespace quorbel {

namespace {

// Sees F1 when no control of the window used it: a key that a control leaves unhandled travels
// up to its window, through this filter.
class HelpKeyFilter : public QObject {
  public:
    HelpKeyFilter(QWidget* window, std::function<int32_t()> contextId)
        : QObject(window), window_(window), contextId_(std::move(contextId)) {}

    bool eventFilter(QObject*, QEvent* event) override {
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() != Qt::Key_F1 || key->modifiers() != Qt::NoModifier)
            return false;
        const int32_t id = contextId_();
        if (id == 0)
            return false;
        ShowHelpContext(static_cast<void*>(window_), id);
        return true;
    }

  private:
    QWidget* window_;
    std::function<int32_t()> contextId_;
};

}  // namespace

void InstallHelpKey(QWidget* window, std::function<int32_t()> contextId) {
    UseChmHelpEngine();
    window->installEventFilter(new HelpKeyFilter(window, std::move(contextId)));
}

}  // namespace quorbel
