#include "package/CatalogComponents.h"

#include "package/CatalogSection.h"
#include "package/PackageFormat.h"
#include "package/unZLIB.h"
#include "shared/ByteReader.h"
#include "shared/ByteWriter.h"
#include "shared/Exceptions.h"

namespace vantro {

std::vector<TComponentRecord> DecodeComponents(TPlainReader& package) {
  std::vector<TComponentRecord> components;
  const size_t count = package.ReadByte();
  for (size_t number = 0; number < count; ++number) {
    const std::string bytes = ReadCompressedString(package, kCatalogBlock);
    const std::string where = ComponentName(number);
    TByteReader record(bytes, "the record of " + where);
    TComponentRecord& component = components.emplace_back();
    const uint8_t flags = record.Byte("flags");
    component.Selected = (flags & kComponentSelected) != 0;
    component.Optional = (flags & kComponentOptional) != 0;
    component.Name = record.ShortString("name");
    const size_t dependencyCount = record.Byte("dependency count");
    const std::string_view dependencies = record.Bytes(dependencyCount, "dependencies");
    for (const char byte : dependencies) {
      const uint8_t dependency = static_cast<uint8_t>(byte);
      if (dependency >= count)
        RaiseDamagedPackage(where + " depends on component " + std::to_string(dependency) +
                            ", but the package has " + std::to_string(count) + " components");
      component.Dependencies.push_back(dependency);
    }
    component.Description = record.Rest();
  }
  return components;
}

std::string EncodeComponents(const std::vector<TComponentRecord>& components) {
  if (components.size() > kMaxComponents)
    throw EConvertError("A package holds at most " + std::to_string(kMaxComponents) +
                        " components");
  std::string out;
  AppendByte(out, static_cast<uint8_t>(components.size()));
  for (const TComponentRecord& component : components) {
    std::string record;
    AppendByte(record, static_cast<uint8_t>((component.Selected ? kComponentSelected : 0) |
                                            (component.Optional ? kComponentOptional : 0)));
    AppendShortText(record, component.Name, "component name");
    if (component.Dependencies.size() > 255)
      throw EConvertError("The component " + component.Name + " has more than 255 dependencies");
    AppendByte(record, static_cast<uint8_t>(component.Dependencies.size()));
    for (const uint8_t dependency : component.Dependencies) AppendByte(record, dependency);
    record += component.Description;
    out += CompressedString(record);
  }
  return out;
}

}  // namespace vantro
