// The log digest's hash against the published test vectors, fed whole and in pieces that cross
// the 64-byte blocks in every way.
#include <gtest/gtest.h>

#include "shared/Sha256.h"

namespace vantro {
namespace {

TEST(Sha256, MatchesThePublishedVectorsWholeAndInPieces) {
  const struct {
    std::string input;
    const char* digest;
  } cases[] = {
      {"", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlm"
       "nopqrsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
      // 55, 56 and 64 bytes: the padding's three cases.
      {std::string(55, 'x'), "d5e285683cd4efc02d021a5c62014694958901005d6f71e89e0989fac77e4072"},
      {std::string(56, 'x'), "04c26261370ee7541549d16dee320c723e3fd14671e66a099afe0a377c16888e"},
      {std::string(64, 'x'), "7ce100971f64e7001e8fe5a51973ecdfe1ced42befe7ee8d5fd6219506b5393c"},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(Sha256Hex(c.input), c.digest) << c.input.size() << " bytes";
    for (const size_t piece : {size_t(1), size_t(7), size_t(63), size_t(65)}) {
      if (c.input.size() > 100000 && piece < 63) continue;
      TSha256 sha;
      for (size_t at = 0; at < c.input.size(); at += piece)
        sha.Update(std::string_view(c.input).substr(at, piece));
      EXPECT_EQ(sha.FinalHex(), c.digest) << c.input.size() << " bytes in pieces of " << piece;
    }
  }
}

TEST(Sha256, StartsOverAfterItsDigest) {
  TSha256 sha;
  sha.Update("abc");
  sha.FinalHex();
  sha.Update("abc");
  EXPECT_EQ(sha.FinalHex(), Sha256Hex("abc"));
}

}  // namespace
}  // namespace vantro
