#pragma once
// Making GIF files known to TPicture, which then creates a TGIFImage for the extension "gif".

namespace velto {

void RegisterGIFImage();
void UnregisterGIFImage();

}  // namespace velto
