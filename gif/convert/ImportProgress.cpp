/*
 * Passes a frame's import progress to the progress event of its parent image, with the converting
 * message.
 */
#include "gif/convert/ImportProgress.h"

#include "gif/GIFImage.h"
#include "gif/coding/GIFErrors.h"

namespace velto {

void ReportImportProgress(TGIFSubImage& frame, TProgressStage stage, uint8_t percent) {
  TGIFImage* image = frame.ParentImage();
  if (!image) return;
  const bool redraw = stage == TProgressStage::psEnding && image->PaletteModified();
  image->Progress(image, stage, percent, redraw, TRect{}, gifmsg::kConverting);
}

void ReportImportRow(TGIFSubImage& frame, int32_t row, int32_t height) {
  // For a height of 200, rows 0, 32 and 64 report 0, 16 and 32 percent.
  if ((row & 31) == 0)
    ReportImportProgress(frame, TProgressStage::psRunning, static_cast<uint8_t>(MulDiv(row, 100, height)));
}

}  // namespace velto
