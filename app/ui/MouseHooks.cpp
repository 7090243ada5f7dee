/*
 * Attaches an event filter that is owned by the widget and so lives as long as it. The filter
 * passes button presses and releases to the handlers. A left release inside the widget's rectangle
 * also fires click.
 */
#include "app/ui/MouseHooks.h"

#include <QMouseEvent>
#include <QWidget>

namespace velto {

namespace {

class MouseHook : public QObject {
 public:
  MouseHook(QWidget* widget, MouseHandlers handlers)
      : QObject(widget), widget_(widget), handlers_(std::move(handlers)) {
    widget->installEventFilter(this);
  }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override {
    if (watched != widget_) return false;
    if (event->type() == QEvent::MouseButtonPress) {
      // When only click is set the press is still swallowed, so the widget never sees the press
      // that starts a click.
      if (!handlers_.down && !handlers_.click) return false;
      if (handlers_.down) handlers_.down(static_cast<QMouseEvent*>(event)->button());
      return true;
    }
    if (event->type() == QEvent::MouseButtonRelease) {
      if (!handlers_.up && !handlers_.click) return false;
      const auto* mouse = static_cast<QMouseEvent*>(event);
      if (handlers_.up) handlers_.up(mouse->button());
      // A release away from the widget ends a drag, not a click.
      if (handlers_.click && mouse->button() == Qt::LeftButton && widget_->rect().contains(mouse->position().toPoint()))
        handlers_.click();
      return true;
    }
    return false;
  }

 private:
  QWidget* widget_;
  MouseHandlers handlers_;
};

}  // namespace

void HookMouse(QWidget* widget, MouseHandlers handlers) { new MouseHook(widget, std::move(handlers)); }

}  // namespace velto
