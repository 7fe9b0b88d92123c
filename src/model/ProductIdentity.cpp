#include "model/ProductIdentity.h"

#include <limits>

#include "shared/Exceptions.h"

namespace vantro {

std::string TProductIdentity::NameAndVersion() const {
  return ProductVersion.empty() ? ProductName : ProductName + " " + ProductVersion;
}

std::string TProductIdentity::ProductTitle() const {
  return PublisherName.empty() ? NameAndVersion() : PublisherName + " " + NameAndVersion();
}

std::string TProductIdentity::PublisherLine() const {
  return PublisherURL.empty() ? PublisherName : PublisherName + " (" + PublisherURL + ")";
}

TProductIdentity ReadProductIdentity(const TScriptFields& fields) {
  TProductIdentity identity;
  identity.PublisherName = fields.PublisherName;
  identity.PublisherURL = fields.PublisherURL;
  identity.ProductName = fields.ProductName;
  identity.ProductURL = fields.ProductURL;
  identity.ProductVersion = fields.ProductVersion;
  identity.ReleaseDate = StrToInt(fields.ReleaseDate);
  return identity;
}

int32_t StrToInt(std::string_view text) {
  auto reject = [&]() -> int32_t {
    throw EConvertError("'" + std::string(text) + "' is not a valid integer value");
  };
  size_t i = 0;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  if (i == text.size()) return reject();
  int64_t value = 0;
  for (; i < text.size(); ++i) {
    if (text[i] < '0' || text[i] > '9') return reject();
    value = value * 10 + (text[i] - '0');
    if (value > int64_t(std::numeric_limits<int32_t>::max()) + 1) return reject();
  }
  if (negative) value = -value;
  if (value > std::numeric_limits<int32_t>::max()) return reject();
  return static_cast<int32_t>(value);
}

TCalendarDate DateOfDayNumber(int32_t dayNumber) {
  // Days since 1 March of year 0 of the proleptic Gregorian calendar, counted in eras of 400
  // years (146,097 days); 30 December 1899 is day 693,899 of that count.
  const int64_t days = int64_t(dayNumber) + 693899;
  const int64_t era = (days >= 0 ? days : days - 146096) / 146097;
  const int64_t dayOfEra = days - era * 146097;
  const int64_t yearOfEra =
      (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
  const int64_t dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
  const int64_t monthIndex = (5 * dayOfYear + 2) / 153;  // 0 = March
  TCalendarDate date;
  date.Day = static_cast<int>(dayOfYear - (153 * monthIndex + 2) / 5 + 1);
  date.Month = static_cast<int>(monthIndex < 10 ? monthIndex + 3 : monthIndex - 9);
  const int64_t year = yearOfEra + era * 400 + (date.Month <= 2 ? 1 : 0);
  if (year < 1601 || year > 9999)
    throw EConvertError("The release date " + std::to_string(dayNumber) +
                        " lies outside the years 1601 to 9999");
  date.Year = static_cast<int>(year);
  return date;
}

}  // namespace vantro
