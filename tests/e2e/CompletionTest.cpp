// The bash completion of velto-resize, run by bash with bash-completion's helpers on the built
// program: commands, options and listed option values come from its --help, files by the
// extensions of the command.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>

#include "support/Tools.h"
#include "unit/app/BatchFixture.h"

namespace velto {
namespace {

// What the completion offers, sorted, when the last of words is being typed in the current folder.
std::vector<std::string> Offered(const std::vector<std::string>& words) {
  std::string array = testing::ShellQuoted(VELTO_RESIZE_PROGRAM), line = VELTO_RESIZE_PROGRAM;
  for (size_t i = 0; i < words.size(); ++i) {
    array += " " + testing::ShellQuoted(words[i]);
    // bash makes "=" a word of its own; the line shows it joined to its neighbours.
    line += (words[i] == "=" || (i > 0 && words[i - 1] == "=") ? "" : " ") + words[i];
  }
  const std::string script = "source /usr/share/bash-completion/bash_completion\n"
                             "source " + testing::ShellQuoted(VELTO_BASH_COMPLETION) + "\n"
                             "COMP_WORDS=(" + array + ")\n"
                             "COMP_CWORD=" + std::to_string(words.size()) + "\n"
                             "COMP_LINE=" + testing::ShellQuoted(line) + "\n"
                             "COMP_POINT=${#COMP_LINE}\n"
                             "_velto_resize \"${COMP_WORDS[0]}\" \"${COMP_WORDS[COMP_CWORD]}\" \"${COMP_WORDS[COMP_CWORD-1]}\"\n"
                             "printf '%s\\n' \"${COMPREPLY[@]}\"\n";
  std::istringstream output(testing::RunTool("bash -c " + testing::ShellQuoted(script) + " 2>&1").output);
  std::vector<std::string> offered;
  for (std::string word; std::getline(output, word);)
    if (!word.empty()) offered.push_back(word);
  std::sort(offered.begin(), offered.end());
  return offered;
}

TEST(Completion, OffersWhatTheCommandLineTakesAtEachPlace) {
  testing::BatchFolder folder;
  for (const char* name : {"a.jpg", "B.JPG", "c.gif", "d.bmp", "e.jpeg", "F.Jpg", "g.Gif", "notes.txt"}) std::ofstream(name) << "x";
  std::filesystem::create_directory("sub");

  using Words = std::vector<std::string>;
  const struct {
    Words words;
    Words offered;    // all of these
    Words notOffered;  // none of these
    bool exactly;      // and nothing else
  } cases[] = {
      // The first word: a command, or a file for the default command, resize.
      {{""}, {"resize", "resize-jpg", "gif2jpg", "bmp2gif", "rotate", "jpeg-quality", "grayscale", "a.jpg", "B.JPG",
              "c.gif", "d.bmp", "F.Jpg", "g.Gif", "sub"}, {"e.jpeg", "notes.txt", "Commands:", "convert;"}, false},
      {{"gr"}, {"grayscale"}, {}, true},
      {{"-"}, {"-s", "--size", "-g", "--grade", "-m", "--mode", "-t", "--turn", "--keep-date", "--keep-going", "--jobs",
               "--exact", "-h", "--help", "-V", "--version"}, {"resize", "a.jpg", "N", "fast|quality"}, false},
      {{"--ke"}, {"--keep-date", "--keep-going"}, {}, false},
      // The values an option lists; nothing for a number.
      {{"--grade", ""}, {"fast", "quality"}, {}, true},
      {{"-g", "q"}, {"quality"}, {}, true},
      {{"-m", ""}, {"prefix", "subfolder", "overwrite"}, {}, true},
      {{"--mode", "=", ""}, {"prefix", "subfolder", "overwrite"}, {}, true},
      {{"rotate", "-t", ""}, {"right", "left", "180"}, {}, true},
      // The size grammar's forms for -s, from the help's Sizes section.
      {{"-s", ""}, {"640", "1920x1080", "800x", "x600", "50%", "300^", "1200x1200^", "300x100!", "1920,1280,640"}, {},
       true},
      {{"--size", "12"}, {"1200x1200^"}, {}, true},
      // Files after the command by its extensions in any case, folders always.
      {{"gif2jpg", ""}, {"c.gif", "g.Gif", "sub"}, {"a.jpg", "d.bmp", "gif2jpg"}, true},
      {{"bmp2jpg", "-k", ""}, {"d.bmp", "sub"}, {}, true},
      {{"jpeg-quality", ""}, {"a.jpg", "B.JPG", "e.jpeg", "F.Jpg", "sub"}, {}, true},
      {{"rotate", "-t", "left", ""}, {"a.jpg", "B.JPG", "c.gif", "d.bmp", "e.jpeg", "F.Jpg", "g.Gif", "sub"}, {"notes.txt"}, true},
      {{"-s", "100", "a"}, {"a.jpg"}, {}, true},
  };
  for (const auto& c : cases) {
    std::string line;
    for (const std::string& word : c.words) line += "[" + word + "] ";
    SCOPED_TRACE(line);
    const Words offered = Offered(c.words);
    std::string shown;
    for (const std::string& word : offered) shown += word + " ";
    for (const std::string& word : c.offered)
      EXPECT_TRUE(std::count(offered.begin(), offered.end(), word)) << word << " missing from " << shown;
    for (const std::string& word : c.notOffered)
      EXPECT_FALSE(std::count(offered.begin(), offered.end(), word)) << word << " in " << shown;
    if (c.exactly) {
      EXPECT_EQ(offered.size(), c.offered.size()) << shown;
    }
  }
}

}  // namespace
}  // namespace velto
