#include "app/SizeRequest.h"

#include <gtest/gtest.h>

#include "app/ResizePlan.h"
#include "platform/core/Exceptions.h"

namespace velto {
namespace {

struct Size2 {
  int width, height;
  bool operator==(const Size2&) const = default;
};
std::ostream& operator<<(std::ostream& out, const Size2& size) { return out << size.width << " x " << size.height; }

// Every form on a landscape 4000 x 3000 and a portrait 1000 x 1500 picture: the output's size,
// whether it is cut from a larger resize, and whether a never-enlarge run passes it over.
TEST(SizeGrammar, EveryFormOnALandscapeAndAPortraitPicture) {
  const struct {
    const char* text;
    Size2 landscape, portrait;  // 4000 x 3000, 1000 x 1500
  } cases[] = {
      {"640", {640, 480}, {427, 640}},
      {"1920x1080", {1440, 1080}, {720, 1080}},
      {"800x", {800, 600}, {800, 1200}},
      {"x600", {800, 600}, {400, 600}},
      {"50%", {2000, 1500}, {500, 750}},
      {"300^", {400, 300}, {300, 450}},
      {"1200x1200^", {1200, 1200}, {1200, 1200}},
      {"1200x400^", {1200, 400}, {1200, 400}},
      {"300x100!", {300, 100}, {300, 100}},
      {"640>", {640, 480}, {427, 640}},
      {"1920X1080", {1440, 1080}, {720, 1080}},
      {"1920×1080", {1440, 1080}, {720, 1080}},
      {" 1920 x 1080 ", {1440, 1080}, {720, 1080}},
      {"1200 X 1200 ^ >", {1200, 1200}, {1200, 1200}},
      {"2000x", {2000, 1500}, {2000, 3000}},  // enlarges without ">"
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    const SizeRequest size = ParseSize(c.text);
    const SizeGeometry landscape = GeometryOf(size, 4000, 3000), portrait = GeometryOf(size, 1000, 1500);
    EXPECT_EQ((Size2{landscape.output.width, landscape.output.height}), c.landscape);
    EXPECT_EQ((Size2{portrait.output.width, portrait.output.height}), c.portrait);
  }
}

TEST(SizeGrammar, FillCoversTheBoxAndKeepsItsMiddle) {
  // 4000 x 3000 to cover 1200 x 1200: 1600 x 1200, 200 cut from each side.
  const SizeGeometry wide = GeometryOf(ParseSize("1200x1200^"), 4000, 3000);
  EXPECT_EQ((Size2{wide.scaled.width, wide.scaled.height}), (Size2{1600, 1200}));
  EXPECT_EQ(wide.left, 200);
  EXPECT_EQ(wide.top, 0);
  EXPECT_TRUE(wide.Crops());
  // 1000 x 1500 to cover 1200 x 400: width decides, 1200 x 1800, the middle 400 rows.
  const SizeGeometry tall = GeometryOf(ParseSize("1200x400^"), 1000, 1500);
  EXPECT_EQ((Size2{tall.scaled.width, tall.scaled.height}), (Size2{1200, 1800}));
  EXPECT_EQ(tall.left, 0);
  EXPECT_EQ(tall.top, 700);
  // An odd pixel left over goes to the right: 55 x 13 to cover 20 x 13 is 55 wide, 35 cut.
  const SizeGeometry odd = GeometryOf(ParseSize("20x13^"), 55, 13);
  EXPECT_EQ(odd.scaled.width, 55);
  EXPECT_EQ(odd.left, 17);
  // Exactly the box's proportions: nothing cut.
  EXPECT_FALSE(GeometryOf(ParseSize("400x300^"), 4000, 3000).Crops());
}

// Every form keeps the scale rule: halves round to even, no side below 1 pixel. 100 x 45 and
// 100 x 47 halved are 50 x 22 and 50 x 24 whatever form asks for the half.
TEST(SizeGrammar, RoundsHalvesToEvenAndNeverBelowOnePixel) {
  const struct {
    const char* text;
    int width, height;
    Size2 expected;
  } cases[] = {
      {"50", 100, 45, {50, 22}},    {"50", 100, 47, {50, 24}},   {"50%", 100, 45, {50, 22}},
      {"50x", 100, 47, {50, 24}},   {"x22", 100, 45, {49, 22}},  {"50x100", 100, 45, {50, 22}},
      {"45^", 100, 90, {50, 45}},   {"10", 1000, 1, {10, 1}},    {"1%", 50, 50, {1, 1}},
      {"x1", 1000, 3, {333, 1}},    {"10x10", 1000, 1, {10, 1}}, {"3x3^", 1, 1000, {3, 3}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " on " << c.width << " x " << c.height);
    const SizeGeometry geometry = GeometryOf(ParseSize(c.text), c.width, c.height);
    EXPECT_EQ((Size2{geometry.output.width, geometry.output.height}), c.expected);
  }
  // The plain number is the scale rule itself.
  for (const Size2 picture : {Size2{4000, 3000}, Size2{3000, 4000}, Size2{333, 777}, Size2{1, 9999}}) {
    const ScaledDimensions rule = ScaledSize(picture.width, picture.height, 641);
    const SizeGeometry geometry = GeometryOf(ParseSize("641"), picture.width, picture.height);
    EXPECT_EQ((Size2{geometry.output.width, geometry.output.height}), (Size2{rule.width, rule.height})) << picture;
  }
  EXPECT_THROW(GeometryOf(ParseSize("640"), 0, 0), Exception);
  // A whole number the size box has always taken keeps its meaning: signs, hexadecimal.
  for (const char* text : {"+640", "$280", "0x280", " 640"}) {
    SCOPED_TRACE(text);
    const SizeRequest size = ParseSize(text);
    EXPECT_EQ(size.form, SizeForm::LongerSide);
    EXPECT_EQ(size.length, 640);
  }
}

TEST(SizeGrammar, RefusesTextItDoesNotKnowShowingTheForms) {
  for (const char* text : {"", " ", "abc", "0", "-3", "+0", "6.5", "640px", "x", "800xx", "x600^", "800x!",
                           "50x50%", "640!", "640>>", ">640", "640^%", "1920,", ",640", "640,,320", "1e3",
                           "$0", "1000001", "$F4241", "99999999999"}) {
    SCOPED_TRACE(text);
    try {
      ParseSizes(text);
      ADD_FAILURE() << "taken";
    } catch (const EConvertError& e) {
      EXPECT_NE(e.Message().find(std::string("'") + text + "'"), std::string::npos) << e.Message();
      EXPECT_NE(e.Message().find("1200x1200^"), std::string::npos) << e.Message();
    }
  }
  // A worker takes one size at a time.
  EXPECT_THROW(ParseSize("640,320"), EConvertError);
}

TEST(SizeGrammar, SeveralSizesInOrderEachOnce) {
  const std::vector<SizeRequest> sizes = ParseSizes("1920, 1280，640,1920x1080>,1280");
  std::vector<std::string> texts;
  for (const SizeRequest& size : sizes) texts.push_back(size.Text());
  EXPECT_EQ(texts, (std::vector<std::string>{"1920", "1280", "640", "1920x1080>"}));
}

// Name tags say the size, differ for every two sizes, hold nothing a shell treats specially, and
// are read back as tags only in their own spelling.
TEST(SizeGrammar, NameTagsSayTheSizeAndAreKnownAgain) {
  const struct {
    const char* text;
    const char* tag;
  } cases[] = {
      {"640", "640"},           {"1920x1080", "1920x1080"},       {"800x", "800x"},
      {"x600", "x600"},         {"50%", "50pct"},                 {"300^", "300short"},
      {"1200x1200^", "1200x1200fill"}, {"300x100!", "300x100exact"}, {"640>", "640max"},
      {"1200x1200^>", "1200x1200fillmax"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(ParseSize(c.text).NameTag(), c.tag);
    EXPECT_EQ(ParseSize(ParseSize(c.text).Text()), ParseSize(c.text));
    EXPECT_TRUE(IsSizeNameTag(c.tag));
  }
  for (const char* other : {"", "0640", "640X", "photo", "50%", "640>", "max", "pct", "x", "640-"})
    EXPECT_FALSE(IsSizeNameTag(other)) << other;
}

// What a trailing ">" and never-enlarge pass over: a picture the size would make no smaller.
TEST(SizeGrammar, OnlySmallerPassesOverPicturesAlreadyWithin) {
  const struct {
    const char* text;
    int width, height;
    bool within;
  } cases[] = {
      {"640", 640, 480, true},         {"640", 641, 480, false},       {"640", 480, 640, true},
      {"1920x1080", 1920, 1080, true}, {"1920x1080", 1080, 1920, false}, {"800x", 800, 5000, true},
      {"800x", 801, 10, false},        {"x600", 5000, 600, true},      {"x600", 10, 601, false},
      {"100%", 5000, 5000, true},      {"99%", 1, 1, false},           {"300^", 300, 5000, true},
      {"300^", 301, 5000, false},      {"1200x1200^", 1200, 4000, true}, {"1200x1200^", 1300, 1201, false},
      {"300x100!", 300, 100, true},    {"300x100!", 301, 50, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(::testing::Message() << c.text << " on " << c.width << " x " << c.height);
    EXPECT_EQ(WithinSize(ParseSize(c.text), c.width, c.height), c.within);
    const std::string onlySmaller = std::string(c.text) + ">";
    const ResizePlan plan = PlanResize({c.width, c.height}, ParseSize(onlySmaller), false);
    EXPECT_EQ(plan.passedOver, c.within);
    if (c.within) {
      EXPECT_EQ((Size2{plan.output.width, plan.output.height}), (Size2{c.width, c.height}));
    }
    // Without ">" only never-enlarge passes over.
    EXPECT_FALSE(PlanResize({c.width, c.height}, ParseSize(c.text), false).passedOver);
    EXPECT_EQ(PlanResize({c.width, c.height}, ParseSize(c.text), true).passedOver, c.within);
  }
  EXPECT_FALSE(WithinSize(ParseSize("640"), 0, 0));
}

}  // namespace
}  // namespace velto
