// The product identity the main page shows and the messages use, taken from the first six fields
// of the settings script, and the release date as a calendar date.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "package/SettingsScript.h"

namespace vantro {

struct TProductIdentity {
  std::string PublisherName;
  std::string PublisherURL;  // empty: the publisher is plain text
  std::string ProductName;
  std::string ProductURL;  // empty: the product title is plain text
  std::string ProductVersion;
  int32_t ReleaseDate = 0;  // days since 30 December 1899

  // ProductName, then a blank and ProductVersion when there is one.
  std::string NameAndVersion() const;
  // PublisherName, ProductName and ProductVersion, each present one joined to the next by a
  // blank.
  std::string ProductTitle() const;
  // PublisherName, followed by " (" + the publisher's web address + ")" when it has one.
  std::string PublisherLine() const;
};

// The identity from the settings script's first six fields. A release date that is not a decimal
// integer raises EConvertError.
TProductIdentity ReadProductIdentity(const TScriptFields& fields);

// A decimal integer with an optional sign; anything else raises EConvertError
// "'text' is not a valid integer value".
int32_t StrToInt(std::string_view text);

struct TCalendarDate {
  int Year = 0;
  int Month = 0;  // 1 to 12
  int Day = 0;    // 1 to 31
  bool operator==(const TCalendarDate&) const = default;
};

// The calendar date of a day number (days since 30 December 1899, negative before it). Dates
// outside the years 1601 to 9999, which the system's date formatting cannot show, raise
// EConvertError.
TCalendarDate DateOfDayNumber(int32_t dayNumber);

}  // namespace vantro
