#pragma once
// Mouse events of a widget turned into plain calls, so that labels, panels and the status bar can
// carry click handlers without a class of their own.

#include <QObject>
#include <functional>

class QWidget;

namespace velto {

struct MouseHandlers {
  std::function<void(Qt::MouseButton button)> down = {};  // a button pressed over the widget
  std::function<void(Qt::MouseButton button)> up = {};    // a button released
  std::function<void()> click = {};                       // the left button released over the widget
};

// The widget gets the handlers for its lifetime. The events that a handler takes go no further,
// so a click on a picture inside a clickable panel is the picture's alone.
void HookMouse(QWidget* widget, MouseHandlers handlers);

}  // namespace velto
