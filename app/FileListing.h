#pragma once
// The files the window's file list shows for a folder, and the order of the
// browser's lists. The command line reads a folder argument through the same
// rule, so that a folder names exactly the pictures the window would list in
// it.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

// Alphabetical without regard to case (Unicode lower case of UTF-8 names);
// names that differ only in case keep a fixed order among themselves.
bool NameLessIgnoringCase(std::string_view a, std::string_view b);

// Whether name matches one of the mask's patterns, separated by ";". A pattern
// holds "*" (any run of bytes) and "?" (one byte); ASCII letters match without
// regard to case.
bool MatchesMask(std::string_view name, std::string_view mask);

// The names of the ordinary files of folder that match mask and are not hidden
// (names beginning with "."), in NameLessIgnoringCase order. A link counts as
// the file it points at: links to ordinary files are listed, broken links,
// devices, pipes and sockets are not. Nothing when the folder cannot be read,
// or when it can be listed but not entered, so that its files cannot be
// looked at.
std::optional<std::vector<std::string>> ListFolderFiles(const std::string& folder, std::string_view mask);

}  // namespace velto
