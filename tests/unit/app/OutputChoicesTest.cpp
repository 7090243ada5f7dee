// The output choices' pieces below the driver: the quality a file-size ceiling settles on, the
// sizes people write, and the names outputs take in another format.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "app/batch.h"
#include "app/workers/OutputWriting.h"
#include "app/workers/QualityCeiling.h"

namespace velto {
namespace {

// A stand-in encoder whose file has bytes(quality) bytes, recording the qualities asked for.
struct FakeEncoder {
  // The size, in bytes, of the file for each quality. Each case brings its own, so sizes can grow
  // in a line or in steps.
  std::function<size_t(int)> bytes;
  // Every quality the call asked for, in order. The checks below read its count and its first
  // entry.
  std::vector<int> asked;
  std::vector<uint8_t> operator()(int quality) {
    asked.push_back(quality);
    // Every byte holds the quality, so the expected bytes can be rebuilt from the quality
    // reported: quality 50 under 100*q gives 5000 bytes of value 50.
    return std::vector<uint8_t>(bytes(quality), static_cast<uint8_t>(quality));
  }
};

TEST(QualityCeiling, FindsTheHighestFittingQualityWithinEightEncodes) {
  const struct {
    const char* name;
    std::function<size_t(int)> bytes;
    uint64_t ceiling;
    int quality;
    // With 100 bytes per quality and a ceiling of 5050, quality 50 gives 5000 and 51 gives 5100,
    // so 50 is expected. In the steps case, 69 still gives 20 bytes and 70 gives 30. When nothing
    // fits, quality 1 is still reported, with fits false.
    int expectedQuality;
    bool fits;
  } cases[] = {
      {"fits as chosen", [](int q) { return size_t(100 * q); }, 9000, 89, 89, true},
      {"bound in the middle", [](int q) { return size_t(100 * q); }, 5050, 89, 50, true},
      {"bound just below", [](int q) { return size_t(100 * q); }, 8899, 89, 88, true},
      {"only the lowest fits", [](int q) { return size_t(100 * q); }, 150, 100, 1, true},
      {"nothing fits", [](int q) { return size_t(1000 + q); }, 999, 100, 1, false},
      {"steps, not a line", [](int q) { return size_t(q < 30 ? 10 : q < 70 ? 20 : 30); }, 20, 95, 69, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeEncoder encoder{c.bytes, {}};
    // std::ref makes every copy EncodeWithin takes of its encoder share this one, so asked records
    // each call.
    const FittedEncoding fitted = EncodeWithin(c.ceiling, c.quality, std::ref(encoder));
    EXPECT_EQ(fitted.quality, c.expectedQuality);
    EXPECT_EQ(fitted.fits, c.fits);
    // The bytes handed back are those of the quality reported.
    EXPECT_EQ(fitted.bytes, std::vector<uint8_t>(c.bytes(fitted.quality), static_cast<uint8_t>(fitted.quality)));
    EXPECT_LE(encoder.asked.size(), size_t(kMaxCeilingEncodes));
    EXPECT_EQ(fitted.encodes, static_cast<int>(encoder.asked.size()));
    // The first encode is always at the quality chosen.
    EXPECT_EQ(encoder.asked.front(), c.quality);
  }
}

TEST(ByteSizes, SuffixesFractionsAndRefusals) {
  // K and M mean 1024 and 1024*1024 in either case, and fractions scale them: 1.5M is 1572864. An
  // empty text, zero, less than a byte, a sign, a leading or trailing dot, a unit word or a space
  // gives nothing.
  const std::map<std::string, std::optional<uint64_t>> cases = {
      {"50000", 50000},    {"200K", 204800},         {"200k", 204800},   {"1.5M", 1572864},
      {"0.5K", 512},       {"2M", 2097152},          {"", std::nullopt}, {"K", std::nullopt},
      {"0", std::nullopt}, {"0.4", std::nullopt},    {"-5K", std::nullopt}, {"1.5.2M", std::nullopt},
      {".5M", std::nullopt}, {"5.M", std::nullopt}, {"200KB", std::nullopt}, {"12 K", std::nullopt},
  };
  // The quotes show empty or spaced text in a failure.
  for (const auto& [text, bytes] : cases) EXPECT_EQ(ParseByteSize(text), bytes) << "'" << text << "'";
  // What the warnings show reads back as the same size.
  for (const uint64_t bytes : {uint64_t{300}, uint64_t{204800}, uint64_t{1572864}, uint64_t{2097152}})
    EXPECT_EQ(ParseByteSize(ByteSizeText(bytes)), bytes) << ByteSizeText(bytes);
}

TEST(ConvertedNames, TheFormatsExtensionAndTheWholeSourceNameWhereTwoWouldMeet) {
  const struct {
    const char* name;
    const char* format;
    std::vector<std::string> selected;
    // Only selected sources that are renamed appear here. A stem shared by two sources, or one
    // that meets a selected source already in the format, takes the whole source name plus the
    // extension.
    std::map<std::string, std::string> expected;
  } cases[] = {
      {"keep", "keep", {"a.png", "b.gif"}, {}},
      {"one each", "jpeg", {"d/a.png", "b.gif", "c.jpg"}, {{"d/a.png", "d/a.jpg"}, {"b.gif", "b.jpg"}}},
      {"two meet", "jpeg", {"a.png", "a.gif", "b.bmp"}, {{"a.png", "a.png.jpg"}, {"a.gif", "a.gif.jpg"}, {"b.bmp", "b.jpg"}}},
      {"meets a source in the format", "jpeg", {"a.png", "a.jpg"}, {{"a.png", "a.png.jpg"}}},
      {"first extension of the row", "tiff", {"a.png", "b.tif"}, {{"a.png", "a.tif"}}},
      {"not a picture", "webp", {"notes.txt", "a.heic"}, {{"a.heic", "a.webp"}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    BatchControls controls;
    controls.OutputFormat1 = c.format;
    std::vector<BatchItem> items;
    for (const std::string& name : c.selected) items.push_back({name, true});
    // No case expects this item, so an unselected item never gets a name.
    items.push_back({"unselected.png", false});
    EXPECT_EQ(ConvertedNames(BatchCommand::MainResize, controls, items), c.expected);
  }
}

}  // namespace
}  // namespace velto
