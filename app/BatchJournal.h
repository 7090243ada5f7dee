#pragma once
// The journal of the last batch that wrote files, kept so that the batch can be undone, even
// after the program was closed and started again: $XDG_STATE_HOME/velto-image-resizer/last-batch.
// Each output is recorded as soon as it is written, with what identifies it as the batch left it
// (file, size, modification time and a hash of its bytes), and, where it replaced its source,
// where the source lies in the Trash.

#include <optional>
#include <string>
#include <vector>

#include "platform/trash/Trash.h"

namespace velto {

std::string BatchJournalPath();

// The journal one batch writes. The last batch's journal is replaced only when this one records
// its first output: a batch that writes nothing leaves the last one to undo.
class BatchJournal {
 public:
  // Records output as it stands now. A journal that cannot be written loses the undo, never
  // the output: failures are passed over.
  void Add(const std::string& output, const std::optional<TrashedFile>& original);

 private:
  bool started_ = false;
};

// Whether there is a last batch to undo.
bool CanUndoLastBatch();

struct UndoOutcome {
  int removed = 0;                    // outputs removed
  int restored = 0;                   // originals put back from the Trash
  std::vector<std::string> changed;   // outputs changed since the batch wrote them: left as they are
  std::vector<std::string> failures;  // what could not be undone, and why
};

// Removes the last batch's outputs that are still as it wrote them and puts back, from the Trash,
// the originals they replaced; an output that changed since is left with its original in the
// Trash. The journal is used up either way.
UndoOutcome UndoLastBatch();

}  // namespace velto
