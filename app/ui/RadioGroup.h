#pragma once
// TRadioGroup: a captioned group of radio buttons, one of which is chosen (ItemIndex).

#include <QButtonGroup>
#include <QGroupBox>
#include <QStringList>

namespace velto {

class TRadioGroup : public QGroupBox {
 public:
  TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent);

  // The chosen item, -1 when none is.
  int ItemIndex() const { return buttons_->checkedId(); }
  void SetItemIndex(int index);

  int ItemCount() const { return static_cast<int>(buttons_->buttons().size()); }
  QString ItemText(int index) const;
  void SetItemText(int index, const QString& text);

 private:
  QButtonGroup* buttons_;
};

}  // namespace velto
