#pragma once
// What the window benchmarks share: counting a widget's paints, so that a run can wait for the
// first one after a change.

#include <QEvent>
#include <QObject>
#include <QWidget>

namespace velto {

class PaintCounter : public QObject {
 public:
  explicit PaintCounter(QWidget* widget) { widget->installEventFilter(this); }
  int paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++paints;
    return false;
  }
};

}  // namespace velto
