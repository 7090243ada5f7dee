#include "app/SizeRequest.h"

#include <algorithm>
#include <cstdint>
#include <optional>

#include "app/messages.h"
#include "platform/core/Exceptions.h"
#include "platform/core/StringUtils.h"

namespace velto {

namespace {

// No picture the program takes has a side anywhere near this; the bound keeps every product of
// two numbers of a size within 64 bits.
constexpr int kLargestNumber = 1000000;

// The text as the grammar reads it: lower case, "×" as "x", the Chinese comma as a comma, and no
// spaces (ASCII ones and the ideographic space).
std::string Normalised(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    const std::string_view rest = text.substr(i);
    if (rest.starts_with("\xC3\x97")) {  // ×
      out += 'x';
      ++i;
    } else if (rest.starts_with("\xEF\xBC\x8C")) {  // ，
      out += ',';
      i += 2;
    } else if (rest.starts_with("\xE3\x80\x80")) {  // the ideographic space
      i += 2;
    } else if (text[i] != ' ' && text[i] != '\t') {
      out += text[i] >= 'A' && text[i] <= 'Z' ? static_cast<char>(text[i] - 'A' + 'a') : text[i];
    }
  }
  return out;
}

// A whole number from 1 to kLargestNumber, all of text; nothing otherwise.
std::optional<int> Number(std::string_view text) {
  if (text.empty() || text.size() > 7) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value < 1 || value > kLargestNumber) return std::nullopt;
  return value;
}

// One size, already normalised: [W]x[H] or N, then at most one of %, ^ and !, then at most one >.
std::optional<SizeRequest> OneSize(std::string_view text) {
  SizeRequest size;
  if (text.ends_with('>')) {
    size.onlySmaller = true;
    text.remove_suffix(1);
  }
  char mark = '\0';  // '%', '^', '!' or none
  if (text.ends_with('%') || text.ends_with('^') || text.ends_with('!')) {
    mark = text.back();
    text.remove_suffix(1);
  }
  const size_t x = text.find('x');
  if (x == std::string_view::npos) {
    const std::optional<int> n = Number(text);
    if (!n || mark == '!') return std::nullopt;
    size.form = mark == '%' ? SizeForm::Percent : mark == '^' ? SizeForm::ShorterSide : SizeForm::LongerSide;
    size.length = *n;
    return size;
  }
  const std::string_view left = text.substr(0, x), right = text.substr(x + 1);
  const std::optional<int> w = Number(left), h = Number(right);
  if (mark == '%') return std::nullopt;
  if (w && h) {
    size.form = mark == '^' ? SizeForm::Fill : mark == '!' ? SizeForm::Exact : SizeForm::Box;
    size.width = *w;
    size.height = *h;
    return size;
  }
  // "800x" and "x600" take no mark: a side alone has nothing to fill or to keep exact.
  if (mark != '\0') return std::nullopt;
  if (w && right.empty()) {
    size.form = SizeForm::Width;
    size.width = *w;
    return size;
  }
  if (h && left.empty()) {
    size.form = SizeForm::Height;
    size.height = *h;
    return size;
  }
  return std::nullopt;
}

// text as StrToInt reads it, or nothing.
std::optional<int> WholeNumber(std::string_view text) {
  try {
    return StrToInt(std::string(text));
  } catch (const EConvertError&) {
    return std::nullopt;
  }
}

[[noreturn]] void Refuse(std::string_view text) {
  throw EConvertError(Format(appmsg::kSizeForms, std::string(text)));
}

// a x b <= c x d for whole numbers of a size and a picture's sides.
bool ProductAtMost(int64_t a, int64_t b, int64_t c, int64_t d) { return a * b <= c * d; }

}  // namespace

namespace {

// A size written out, its form's mark spelled by marks (indexed by SizeForm) and the trailing
// ">" by onlySmaller.
std::string Written(const SizeRequest& size, const char* const (&marks)[8], const char* onlySmaller) {
  const std::string n = std::to_string(size.length), w = std::to_string(size.width), h = std::to_string(size.height);
  std::string text;
  switch (size.form) {
    case SizeForm::LongerSide:
    case SizeForm::Percent:
    case SizeForm::ShorterSide: text = n; break;
    case SizeForm::Box:
    case SizeForm::Fill:
    case SizeForm::Exact: text = w + "x" + h; break;
    case SizeForm::Width: text = w + "x"; break;
    case SizeForm::Height: text = "x" + h; break;
  }
  text += marks[static_cast<int>(size.form)];
  return size.onlySmaller ? text + onlySmaller : text;
}

// The marks of the forms in SizeForm's order, as the grammar writes them and as file names do.
constexpr const char* kMarks[8] = {"", "", "", "", "%", "^", "^", "!"};
constexpr const char* kNameWords[8] = {"", "", "", "", "pct", "short", "fill", "exact"};
constexpr const char* kOnlySmallerWord = "max";

}  // namespace

std::string SizeRequest::Text() const { return Written(*this, kMarks, ">"); }

std::string SizeRequest::NameTag() const { return Written(*this, kNameWords, kOnlySmallerWord); }

std::vector<SizeRequest> ParseSizes(std::string_view text) {
  // A whole number as the size box has always read it ("+640", "$280") keeps its meaning.
  if (const std::optional<int> length = WholeNumber(text); length && *length >= 1 && *length <= kLargestNumber)
    return {SizeRequest{.form = SizeForm::LongerSide, .length = *length}};
  const std::string normalised = Normalised(text);
  std::vector<SizeRequest> sizes;
  size_t start = 0;
  for (;;) {
    const size_t comma = normalised.find(',', start);
    const std::optional<SizeRequest> size = OneSize(std::string_view(normalised).substr(start, comma - start));
    if (!size) Refuse(text);
    if (std::find(sizes.begin(), sizes.end(), *size) == sizes.end()) sizes.push_back(*size);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return sizes;
}

SizeRequest ParseSize(std::string_view text) {
  const std::vector<SizeRequest> sizes = ParseSizes(text);
  if (sizes.size() != 1) Refuse(text);
  return sizes.front();
}

bool IsSizeNameTag(std::string_view tag) {
  // Put the marks back for the words and read it as a size: a tag is the size's own only when
  // it spells that size as NameTag does ("0640" or "640X" never came from NameTag).
  std::string text(tag);
  const bool onlySmaller = text.ends_with(kOnlySmallerWord);
  if (onlySmaller) text.resize(text.size() - std::string_view(kOnlySmallerWord).size());
  for (int form = 0; form < 8; ++form) {
    const std::string_view word = kNameWords[form];
    if (!word.empty() && text.ends_with(word)) {
      text = text.substr(0, text.size() - word.size()) + kMarks[form];
      break;
    }
  }
  if (onlySmaller) text += ">";
  const std::optional<SizeRequest> size = OneSize(text);
  return size && size->NameTag() == tag;
}

SizeGeometry GeometryOf(const SizeRequest& size, int width, int height) {
  // A picture without pixels has nothing to scale.
  if (width <= 0 || height <= 0) throw Exception(appmsg::kSourceTooSmall);
  const auto uniform = [&](double factor) {
    const ScaledDimensions scaled{ScaledSide(width, factor), ScaledSide(height, factor)};
    return SizeGeometry{scaled, scaled};
  };
  // The box forms: the side whose factor decides gets the box's length itself.
  const auto byWidth = [&](int to) {
    const ScaledDimensions scaled{to, ScaledSide(height, ScaleFactor(to, width))};
    return SizeGeometry{scaled, scaled};
  };
  const auto byHeight = [&](int to) {
    const ScaledDimensions scaled{ScaledSide(width, ScaleFactor(to, height)), to};
    return SizeGeometry{scaled, scaled};
  };
  // width / the box's width against height / the box's height, exactly.
  const bool widthDecidesFit = ProductAtMost(size.width, height, size.height, width);
  switch (size.form) {
    case SizeForm::LongerSide: {
      const ScaledDimensions scaled = ScaledSize(width, height, size.length);
      return {scaled, scaled};
    }
    case SizeForm::Box: return widthDecidesFit ? byWidth(size.width) : byHeight(size.height);
    case SizeForm::Width: return byWidth(size.width);
    case SizeForm::Height: return byHeight(size.height);
    case SizeForm::Percent: return uniform(ScaleFactor(size.length, 100));
    case SizeForm::ShorterSide: return uniform(ScaleFactor(size.length, std::min(width, height)));
    case SizeForm::Fill: {
      SizeGeometry fill = widthDecidesFit ? byHeight(size.height) : byWidth(size.width);
      // Covered to the pixel, whatever the rounding of the side that does not decide.
      fill.scaled.width = std::max(fill.scaled.width, size.width);
      fill.scaled.height = std::max(fill.scaled.height, size.height);
      fill.output = {size.width, size.height};
      fill.left = (fill.scaled.width - size.width) / 2;
      fill.top = (fill.scaled.height - size.height) / 2;
      return fill;
    }
    case SizeForm::Exact: {
      const ScaledDimensions exact{size.width, size.height};
      return {exact, exact};
    }
  }
  return {};
}

bool WithinSize(const SizeRequest& size, int width, int height) {
  if (width <= 0 || height <= 0) return false;
  switch (size.form) {
    case SizeForm::LongerSide: return std::max(width, height) <= size.length;
    case SizeForm::Box:
    case SizeForm::Exact: return width <= size.width && height <= size.height;
    case SizeForm::Width: return width <= size.width;
    case SizeForm::Height: return height <= size.height;
    case SizeForm::Percent: return size.length >= 100;
    case SizeForm::ShorterSide: return std::min(width, height) <= size.length;
    case SizeForm::Fill: return width <= size.width || height <= size.height;
  }
  return false;
}

}  // namespace velto
