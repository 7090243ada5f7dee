/*
 * Implements the assignment fallbacks and the shared picture services: file loading and atomic
 * saving built on the subclasses' stream methods, and the change and progress notifications they
 * raise.
 */
#include "platform/graphics/Graphic.h"

#include "platform/core/AtomicFile.h"
#include "platform/core/Exceptions.h"
#include "platform/core/Messages.h"
#include "platform/core/StringUtils.h"

namespace velto {

void TPersistent::Assign(const TPersistent* source) {
  // AssignError never returns, so a null source does not reach the dereference below.
  if (!source) AssignError(nullptr);
  source->AssignTo(*this);
}

// The error is raised on dest with this as source, so the message names source class, then dest
// class.
void TPersistent::AssignTo(TPersistent& dest) const { dest.AssignError(this); }

void TPersistent::AssignError(const TPersistent* source) const {
  throw EConvertError(Format(msg::kAssignError, source ? source->ClassName() : std::string("nil"), ClassName()));
}

void TGraphic::SetTransparent(bool value) {
  // Only a real change marks the picture modified.
  if (value == transparent_) return;
  transparent_ = value;
  Changed();
}

void TGraphic::LoadFromFile(const std::string& fileName) {
  TFileStream stream(fileName, TFileMode::fmOpenRead);
  LoadFromStream(stream);
}

void TGraphic::SaveToFile(const std::string& fileName) {
  SaveFileAtomically(fileName, [this](TStream& stream) { SaveToStream(stream); });
}

void TGraphic::Changed() {
  // The flag is set before the handler runs, so the handler already sees Modified() true.
  modified_ = true;
  if (OnChange) OnChange(this);
}

void TGraphic::Progress(TPersistent* sender, TProgressStage stage, uint8_t percentDone, bool redrawNow,
                        const TRect& rect, const std::string& message) {
  // With no handler the progress report is dropped.
  if (OnProgress) OnProgress(sender, stage, percentDone, redrawNow, rect, message);
}

}  // namespace velto
