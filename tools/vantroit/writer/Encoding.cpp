#include "vantroit/writer/Encoding.h"

#include <zlib.h>

#include "shared/Exceptions.h"

namespace vantroit {

void AppendByte(std::string& out, uint8_t value) { out += static_cast<char>(value); }

void AppendUInt16(std::string& out, uint16_t value) {
  out += static_cast<char>(value & 0xFF);
  out += static_cast<char>(value >> 8);
}

void AppendInt32(std::string& out, int32_t value) {
  const uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) out += static_cast<char>(bits >> (8 * i));
}

std::string ZlibCompress(std::string_view data, int level) {
  uLongf size = compressBound(static_cast<uLong>(data.size()));
  std::string out(size, '\0');
  if (compress2(reinterpret_cast<Bytef*>(out.data()), &size,
                reinterpret_cast<const Bytef*>(data.data()), static_cast<uLong>(data.size()),
                level) != Z_OK)
    throw vantro::Exception("zlib could not compress " + std::to_string(data.size()) + " bytes");
  out.resize(size);
  return out;
}

std::string CompressedBlock(std::string_view data, int level) {
  const std::string stream = ZlibCompress(data, level);
  std::string out;
  out.reserve(4 + stream.size());
  AppendInt32(out, static_cast<int32_t>(stream.size()));
  out += stream;
  return out;
}

std::string CompressedString(std::string_view text, int level) {
  if (text.empty()) {
    std::string out;
    AppendInt32(out, 0);
    return out;
  }
  return CompressedBlock(text, level);
}

std::string EncodeScript(const vantro::TScriptFields& f, bool useBackground) {
  std::string script;
  for (const vantro::TScriptField& field : vantro::kScriptFields) {
    if (!useBackground && field.BackgroundOnly) continue;
    const std::string& value = f.*field.Field;
    if (value.find(vantro::ScriptFieldTerminator) != std::string::npos)
      throw vantro::EConvertError("The script field " + std::string(field.Name) +
                                  " holds the character 12, which ends a field");
    script += value;
    script += vantro::ScriptFieldTerminator;
  }
  script += static_cast<char>(f.IdentityFlags);
  return script;
}

}  // namespace vantroit
