#pragma once
// The maker's addresses, in one place, and the way the program opens the
// addresses: with the desktop's default program (xdg-open), without looking at the outcome.

#include <QString>

namespace velto {

inline constexpr const char* kMakerSite = "https://www.example.org/velto/";
inline constexpr const char* kMakerForum = "https://forum.example.org/velto/";
inline constexpr const char* kMakerOnlineHelp = "https://www.example.org/velto/help/";
inline constexpr const char* kMakerSiteForDisplay = "www.example.org/velto";
inline constexpr const char* kMakerForumForDisplay = "forum.example.org/velto";

// A web address, or a local file by its path.
void OpenAddress(const QString& address);
void OpenLocalFile(const QString& path);

}  // namespace velto
