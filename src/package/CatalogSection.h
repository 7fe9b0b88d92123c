// What the codecs of the catalog sections share: the error for a section that breaks the format,
// the check of a file number against the package's files, and the two ways a text is stored (a
// length byte, or an end mark). The sections follow one another in the order model/Catalog.h
// gives; each codec is one file (package/Catalog*.h, package/RegistryData.h).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace vantro {

// Raises EPackageError "The package is damaged: <what>."
[[noreturn]] void RaiseDamagedPackage(const std::string& what);

// "component 3", as errors name a component by its number.
std::string ComponentName(size_t number);

// Raises EPackageError unless number names one of fileCount files; where says who names it.
void CheckFileNumber(uint16_t number, size_t fileCount, const std::string& where);

// Appends a length byte and the text; a text longer than kMaxShortText raises EConvertError
// naming the field ("component name").
void AppendShortText(std::string& out, std::string_view text, std::string_view field);
// Appends the text and kFieldEndMark; a text holding the mark raises EConvertError naming the
// field.
void AppendMarkedText(std::string& out, std::string_view text, std::string_view field);

}  // namespace vantro
