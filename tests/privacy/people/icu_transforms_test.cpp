#include "privacy/people/icu_transforms.h"

#include <gtest/gtest.h>

#include <unicode/translit.h>
#include <unicode/uchar.h>
#include <unicode/unistr.h>

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace mask {
namespace {

std::string through(const icu::Transliterator& transform, const std::u16string& text) {
  icu::UnicodeString chars(text.data(), static_cast<std::int32_t>(text.size()));
  transform.transliterate(chars);
  std::string out;
  chars.toUTF8String(out);
  return out;
}

std::unique_ptr<icu::Transliterator> by_registry(std::string_view id) {
  UErrorCode status = U_ZERO_ERROR;
  std::unique_ptr<icu::Transliterator> out(
      icu::Transliterator::createInstance(icu::UnicodeString::fromUTF8(std::string(id)), UTRANS_FORWARD, status));
  return U_FAILURE(status) ? nullptr : std::move(out);
}

// Each transform made from its rules writes every text as the one ICU's
// registry makes: names and words whose letters the rules read by their
// neighbours (е, є, ё, ы, й after a vowel, a soft or hard sign, at a word's
// start, before a capital), runs of the filter's letters between others,
// and every word of two letters and of three.
TEST(IcuTransforms, WriteAsTheRegistrysOwn) {
  struct Case {
    std::string_view id;
    std::u16string_view alphabet;
  };
  static constexpr Case kCases[] = {
      {"Ukrainian-Latin/BGN", u"абвгґдеєжзиіїйклмнопрстуфхцчшщьюя’"},
      {"Russian-Latin/BGN", u"абвгдеёжзийклмнопрстуфхцчшщъыьэюя"},
  };
  static constexpr std::u16string_view kTexts[] = {
      u"Ольга Бойко", u"Юлія Бондаренко", u"Сергій", u"Олександр", u"Наталія", u"Григорій Згурський",
      u"Ірина Їжакевич", u"Єва", u"Ґанок", u"м’ята", u"Зграя", u"Шевченко", u"Щука ЩУКА ЩУка",
      u"Тарас Сковорода", u"Цгельник", u"Шчука", u"Ёлка", u"Подъезд", u"Солженицын", u"Эдуард", u"Майя",
      u"Андрей Васильевич", u"Алексей", u"Юрьевич", u"Вьюга", u"ПОДЪЕЗД", u"Бойе", u"моё её",
      u"Ольга, Olga і Ольга-Марія: 5 рублей", u"Dmytro Дмитро dmytro", u"ЮЛІЯ Юлія юЛІЯ", u"стыд выыгрыш",
      u"район Йошкар-Ола", u"тсс Тс ТС", u"   ", u"",
  };
  for (const Case& c : kCases) {
    SCOPED_TRACE(std::string(c.id));
    const std::unique_ptr<icu::Transliterator> made = icu_transform(c.id);
    const std::unique_ptr<icu::Transliterator> registry = by_registry(c.id);
    ASSERT_NE(made, nullptr);
    ASSERT_NE(registry, nullptr);
    for (const std::u16string_view text : kTexts) EXPECT_EQ(through(*made, std::u16string(text)), through(*registry, std::u16string(text)));
    auto upper = [](char16_t letter) { return static_cast<char16_t>(u_toupper(letter)); };
    std::vector<std::u16string> words;
    for (const char16_t a : c.alphabet)
      for (const char16_t b : c.alphabet) {
        words.push_back({a, b});
        words.push_back({upper(a), b});
        words.push_back({upper(a), upper(b)});
        for (const char16_t d : c.alphabet) words.push_back({a, b, d});
      }
    int differ = 0;
    for (const std::u16string& word : words)
      if (through(*made, word) != through(*registry, word) && ++differ <= 5)
        ADD_FAILURE() << through(*registry, word) << " written " << through(*made, word);
    EXPECT_EQ(differ, 0) << "of " << words.size();
  }
}

// A transform is made here as ICU's own, or not at all: the ones whose rules
// name other transforms, that ICU makes in code or that it lacks are left
// to the registry.
TEST(IcuTransforms, OtherTransformsAreTheirOwnOrNone) {
  static constexpr std::string_view kIds[] = {"Belarusian-Latin/BGN", "Latin-ASCII", "Greek-Latin", "Any-Latin",
                                              "Latin-Cyrillic", "No-Such/Transform"};
  static constexpr std::u16string_view kTexts[] = {u"Беларусь Ўладзімір", u"Nguyễn Yılmaz Straße",
                                                   u"Αθήνα", u"Ольга Kowalska"};
  for (const std::string_view id : kIds) {
    SCOPED_TRACE(std::string(id));
    const std::unique_ptr<icu::Transliterator> made = icu_transform(id);
    if (made == nullptr) continue;
    const std::unique_ptr<icu::Transliterator> registry = by_registry(id);
    ASSERT_NE(registry, nullptr);
    for (const std::u16string_view text : kTexts)
      EXPECT_EQ(through(*made, std::u16string(text)), through(*registry, std::u16string(text)));
  }
  EXPECT_EQ(icu_transform("No-Such/Transform"), nullptr);
}

}  // namespace
}  // namespace mask
