/*
 * Reads a GIF with giflib into the plain structs the codec's frames are compared with. Screen size
 * and global colours are copied even when slurping fails, frames only when it succeeds. The handle
 * is closed on both paths once it has been opened.
 */
#include "GiflibReader.h"

#include <gif_lib.h>

namespace velto::test {

namespace {

std::vector<GiflibColor> Colors(const ColorMapObject* map) {
  std::vector<GiflibColor> colors;
  // No table gives an empty list.
  if (!map) return colors;
  for (int i = 0; i < map->ColorCount; ++i)
    colors.push_back({map->Colors[i].Red, map->Colors[i].Green, map->Colors[i].Blue});
  return colors;
}

}  // namespace

GiflibResult ReadWithGiflib(const std::string& path) {
  GiflibResult result;
  int error = 0;
  GifFileType* gif = DGifOpenFileName(path.c_str(), &error);
  if (!gif) {
    result.error = GifErrorString(error);
    return result;
  }
  // DGifSlurp reads every frame into SavedImages, which the loop below walks.
  result.ok = DGifSlurp(gif) == GIF_OK;
  if (!result.ok) result.error = GifErrorString(gif->Error);
  result.screenWidth = gif->SWidth;
  result.screenHeight = gif->SHeight;
  result.globalColors = Colors(gif->SColorMap);
  for (int i = 0; result.ok && i < gif->ImageCount; ++i) {
    const SavedImage& saved = gif->SavedImages[i];
    GiflibFrame frame;
    frame.left = saved.ImageDesc.Left;
    frame.top = saved.ImageDesc.Top;
    frame.width = saved.ImageDesc.Width;
    frame.height = saved.ImageDesc.Height;
    frame.interlaced = saved.ImageDesc.Interlace;
    frame.localColors = Colors(saved.ImageDesc.ColorMap);
    if (saved.RasterBits)
      frame.indices.assign(saved.RasterBits, saved.RasterBits + size_t(frame.width) * frame.height);
    result.frames.push_back(std::move(frame));
  }
  DGifCloseFile(gif, &error);
  return result;
}

}  // namespace velto::test
