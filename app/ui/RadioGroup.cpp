/*
 * Builds a captioned column of radio buttons whose button-group ids are their positions in items,
 * so ItemIndex, SetItemIndex, ItemText and SetItemText all address a button by that same index,
 * and an index with no button is ignored or gives an empty text.
 */
#include "app/ui/RadioGroup.h"

#include <QAbstractButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace velto {

TRadioGroup::TRadioGroup(const QString& caption, const QStringList& items, QWidget* parent)
    : QGroupBox(caption, parent), buttons_(new QButtonGroup(this)) {
  auto* layout = new QVBoxLayout(this);
  for (int i = 0; i < items.size(); ++i) {
    auto* button = new QRadioButton(items[i], this);
    buttons_->addButton(button, i);
    layout->addWidget(button);
  }
  layout->addStretch();
}

void TRadioGroup::SetItemIndex(int index) {
  if (QAbstractButton* button = buttons_->button(index)) {
    button->setChecked(true);
  } else if (QAbstractButton* checked = buttons_->checkedButton()) {
    // An index with no button clears the choice instead. An exclusive group will not uncheck its
    // checked button, so exclusivity is lifted around the uncheck and restored, which leaves
    // ItemIndex at -1.
    buttons_->setExclusive(false);
    checked->setChecked(false);
    buttons_->setExclusive(true);
  }
}

QString TRadioGroup::ItemText(int index) const {
  const QAbstractButton* button = buttons_->button(index);
  return button ? button->text() : QString();
}

void TRadioGroup::SetItemText(int index, const QString& text) {
  if (QAbstractButton* button = buttons_->button(index)) button->setText(text);
}

}  // namespace velto
