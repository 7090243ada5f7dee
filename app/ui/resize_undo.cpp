// 文件 → 撤销上次调整: the last batch's outputs removed and the originals it replaced brought
// back from the Trash, from the journal the batch left (app/BatchJournal.h), so that it works
// after a restart too.

#include <QAction>
#include <QMessageBox>
#include <QStatusBar>

#include "app/BatchJournal.h"
#include "app/ui/WindowTexts.h"
#include "app/ui/resize.h"

namespace velto {

void TForm1::UpdateUndoItem() { Undo1->setEnabled(!BatchRunning() && CanUndoLastBatch()); }

void TForm1::Undo1Click() {
  if (BatchRunning() || !CanUndoLastBatch()) return;
  const UndoOutcome outcome = UndoLastBatch();
  Osvezi();
  UpdateUndoItem();
  StatusBar1->showMessage(Text(text::kUndone).arg(outcome.removed).arg(outcome.restored), kReportShownMs);
  QStringList report;
  if (!outcome.changed.empty()) {
    report << Text(text::kUndoLeft);
    for (const std::string& file : outcome.changed) report << QString::fromStdString(file);
  }
  if (!outcome.failures.empty()) {
    report << Text(text::kUndoFailed);
    for (const std::string& failure : outcome.failures) report << QString::fromStdString(failure);
  }
  if (!report.isEmpty()) ShowError(report.join('\n'));
}

}  // namespace velto
