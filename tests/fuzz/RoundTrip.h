// What the codec fuzzers check of one package section: whatever its decoder accepts, its
// encoder writes, and the decoder reads exactly those bytes back to an equal value; encoding that
// value again gives the same bytes.
#pragma once

#include <cstdlib>
#include <optional>
#include <string>
#include <string_view>

#include "package/PlainReader.h"
#include "shared/Exceptions.h"

namespace vantro::fuzz {

inline void Check(bool condition) {
  if (!condition) std::abort();
}

// decode(TPlainReader&) gives the section's value or raises vantro::Exception for damaged
// bytes; encode(value) gives its bytes and must not raise for a value decode gave.
template <typename TDecode, typename TEncode>
void CheckRoundTrip(std::string_view bytes, TDecode decode, TEncode encode) {
  using TValue = decltype(decode(std::declval<TPlainReader&>()));
  std::optional<TValue> first;
  try {
    TBufferReader reader(bytes);
    first.emplace(decode(reader));
  } catch (const Exception&) {
    return;  // damaged bytes are refused, which is all a decoder owes them
  }
  const std::string encoded = encode(*first);
  TBufferReader reader(encoded);
  const TValue second = decode(reader);
  Check(second == *first);
  Check(reader.BytesLeft() == 0);
  Check(encode(second) == encoded);
}

}  // namespace vantro::fuzz
