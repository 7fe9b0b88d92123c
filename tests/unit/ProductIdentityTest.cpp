#include <gtest/gtest.h>

#include "model/ProductIdentity.h"
#include "shared/Exceptions.h"

namespace vantro {
namespace {

// The fields of a script that holds these.
TScriptFields Fields(std::initializer_list<const char*> fields) {
  std::string text;
  for (const char* field : fields) text += std::string(field) + '\x0c';
  TSettingsScript script(text);
  return ReadScriptFields(script, false);
}

TEST(ProductIdentity, JoinsTheTitleAndPublisherLineFromThePresentParts) {
  const struct {
    const char *publisher, *publisherURL, *product, *version;
    const char *nameAndVersion, *title, *publisherLine;
  } cases[] = {
      {"Bexlow", "http://bexlow.example", "Quill", "2.1", "Quill 2.1", "Bexlow Quill 2.1",
       "Bexlow (http://bexlow.example)"},
      {"", "", "Quill", "2.1", "Quill 2.1", "Quill 2.1", ""},
      {"Bexlow", "", "Quill", "", "Quill", "Bexlow Quill", "Bexlow"},
      {"", "", "Quill", "", "Quill", "Quill", ""},
  };
  for (const auto& c : cases) {
    const TProductIdentity identity = ReadProductIdentity(
        Fields({c.publisher, c.publisherURL, c.product, "", c.version, "36526", "info"}));
    EXPECT_EQ(identity.NameAndVersion(), c.nameAndVersion);
    EXPECT_EQ(identity.ProductTitle(), c.title);
    EXPECT_EQ(identity.PublisherLine(), c.publisherLine);
    EXPECT_EQ(identity.ReleaseDate, 36526);
  }
}

TEST(ProductIdentity, AReleaseDateThatIsNoIntegerIsAConversionError) {
  for (const char* date : {"", "12a", "1.5", " 7", "2147483648", "-"}) {
    EXPECT_THROW(ReadProductIdentity(Fields({"P", "", "Q", "", "1", date})), EConvertError) << date;
  }
  EXPECT_EQ(StrToInt("-2147483648"), -2147483647 - 1);
  EXPECT_EQ(StrToInt("+42"), 42);
  try {
    StrToInt("soon");
  } catch (const EConvertError& error) {
    EXPECT_EQ(error.Message(), "'soon' is not a valid integer value");
  }
}

TEST(DateOfDayNumber, CountsDaysFromTheEndOf1899) {
  const struct {
    int32_t day;
    TCalendarDate date;
  } cases[] = {
      {0, {1899, 12, 30}},     {2, {1900, 1, 1}},         {60, {1900, 2, 28}},
      {61, {1900, 3, 1}},      {36585, {2000, 2, 29}},    {46376, {2026, 12, 20}},
      {-109205, {1601, 1, 1}}, {2958465, {9999, 12, 31}},
  };
  for (const auto& c : cases) EXPECT_EQ(DateOfDayNumber(c.day), c.date) << c.day;
  for (int32_t outside : {-109206, 2958466, -2147483647 - 1, 2147483647})
    EXPECT_THROW(DateOfDayNumber(outside), EConvertError) << outside;
}

}  // namespace
}  // namespace vantro
