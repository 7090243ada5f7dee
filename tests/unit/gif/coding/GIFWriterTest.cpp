// The sub-block writer: 255-byte sub-blocks behind their length byte, the rest on destruction,
// and an adapter that refuses everything else.

#include <gtest/gtest.h>

#include <functional>
#include <vector>

#include "gif/coding/GIFErrors.h"
#include "gif/coding/GIFWriter.h"
#include "platform/core/Exceptions.h"

namespace velto::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Splits written bytes back into sub-blocks, checking each length byte.
std::vector<Bytes> SubBlocks(const Bytes& out) {
  std::vector<Bytes> blocks;
  for (size_t pos = 0; pos < out.size(); pos += 1 + out[pos]) {
    EXPECT_LE(pos + 1 + out[pos], out.size());
    blocks.emplace_back(out.begin() + static_cast<long>(pos) + 1, out.begin() + static_cast<long>(pos + 1 + out[pos]));
  }
  return blocks;
}

TEST(GIFWriter, CutsBytesIntoSubBlocksOf255AndFlushesTheRestOnDestruction) {
  Bytes input(600);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 13 + 1);
  TMemoryStream target;
  {
    TGIFWriter writer(target);
    size_t pos = 0;
    for (size_t piece : {1, 254, 7, 300, 38}) {
      EXPECT_EQ(writer.Write(input.data() + pos, static_cast<int64_t>(piece)), static_cast<int64_t>(piece));
      pos += piece;
    }
    EXPECT_EQ(target.Size(), 2 * 256);  // two full sub-blocks so far
  }
  const std::vector<Bytes> blocks = SubBlocks(target.Bytes());
  ASSERT_EQ(blocks.size(), 3u);
  EXPECT_EQ(blocks[0].size(), 255u);
  EXPECT_EQ(blocks[1].size(), 255u);
  EXPECT_EQ(blocks[2].size(), 90u);
  Bytes joined;
  for (const Bytes& b : blocks) joined.insert(joined.end(), b.begin(), b.end());
  EXPECT_EQ(joined, input);
}

TEST(GIFWriter, KeepsTheTailOfAWriteThatCrossesASubBlock) {
  // The last write fills the sub-block in the middle; the bytes after it must still leave,
  // whether the writer flushes them on destruction or its owner flushes them while dirty,
  // and before the terminator its owner writes next.
  Bytes input(400);
  for (size_t i = 0; i < input.size(); ++i) input[i] = static_cast<uint8_t>(i * 7 + 3);
  const uint8_t terminator = 0;
  for (bool ownerFlushes : {false, true}) {
    SCOPED_TRACE(ownerFlushes ? "owner flushes" : "flushed on destruction");
    TMemoryStream target;
    {
      TGIFWriter writer(target);
      writer.Write(input.data(), 100);
      writer.Write(input.data() + 100, 300);
      if (ownerFlushes) {
        ASSERT_TRUE(writer.IsDirty());
        writer.FlushBlock();
        EXPECT_FALSE(writer.IsDirty());
        target.WriteBuffer(&terminator, 1);
      }
    }
    if (!ownerFlushes) target.WriteBuffer(&terminator, 1);
    Bytes out = target.Bytes();
    ASSERT_FALSE(out.empty());
    EXPECT_EQ(out.back(), 0);
    out.pop_back();
    const std::vector<Bytes> blocks = SubBlocks(out);
    Bytes joined;
    for (const Bytes& b : blocks) joined.insert(joined.end(), b.begin(), b.end());
    EXPECT_EQ(joined, input);
    ASSERT_EQ(blocks.size(), 2u);
    EXPECT_EQ(blocks[1].size(), 145u);
  }
}

TEST(GIFWriter, WritesNoEmptySubBlockAfterAFullOne) {
  TMemoryStream target;
  {
    TGIFWriter writer(target);
    for (int i = 0; i < 510; ++i) writer.PutByte(static_cast<uint8_t>(i));
  }
  EXPECT_EQ(target.Size(), 512);
  EXPECT_EQ(target.Bytes()[0], 255);
  EXPECT_EQ(target.Bytes()[256], 255);
}

TEST(GIFWriter, AdapterRefusesReadingAndSeeking) {
  TMemoryStream target;
  TGIFWriter writer(target);
  TGIFStream adapter(target);
  uint8_t byte = 0;
  for (auto op : std::vector<std::function<void()>>{
           [&] { writer.Read(&byte, 1); },
           [&] { writer.Seek(0, TSeekOrigin::soBeginning); },
           [&] { writer.Position(); },
           [&] { adapter.Write(&byte, 1); },
       }) {
    try {
      op();
      ADD_FAILURE() << "no error";
    } catch (const Exception& e) {
      EXPECT_STREQ(e.what(), gifmsg::kInvalidStreamOperation);
    }
  }
}

class TRefusingStream : public TMemoryStream {
 public:
  int64_t Write(const void*, int64_t) override { return 0; }
};

TEST(GIFWriter, FullSubBlockThatCannotBeWrittenRaisesTheWriteError) {
  TRefusingStream target;
  TGIFWriter writer(target);
  const Bytes bytes(300, 1);
  EXPECT_THROW(writer.Write(bytes.data(), 300), EWriteError);
}

}  // namespace
}  // namespace velto::test
