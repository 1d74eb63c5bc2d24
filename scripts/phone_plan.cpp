// Writes the numbering plans that libphonenumber carries (the telephone
// metadata of every region) as a C++ table: per region its code, country
// calling code, national prefix, leading digits and the national-number
// patterns and lengths of each kind of line. The program validates numbers
// against these patterns with its own engine, so the library is needed only
// when the build is configured. Run by CMake:
//   phone_plan <output.inc>
#include <cstdio>
#include <string>

#include <phonenumbers/phonemetadata.pb.h>

namespace i18n::phonenumbers {
// The library's compiled-in metadata (a serialised PhoneMetadataCollection).
int metadata_size();
const void* metadata_get();
}  // namespace i18n::phonenumbers

namespace {

using i18n::phonenumbers::PhoneMetadata;
using i18n::phonenumbers::PhoneNumberDesc;

std::string quoted(const std::string& s) {
  std::string out = "R\"~(";
  out += s;
  out += ")~\"";
  return out;
}

std::string desc(const PhoneNumberDesc& d) {
  unsigned lengths = 0;
  for (int i = 0; i < d.possible_length_size(); ++i) {
    const int n = d.possible_length(i);
    if (n > 0 && n < 32) lengths |= 1U << n;
  }
  return "{" + quoted(d.national_number_pattern()) + ", " + std::to_string(lengths) + "U}";
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fputs("usage: phone_plan <output.inc>\n", stderr);
    return 2;
  }
  i18n::phonenumbers::PhoneMetadataCollection collection;
  if (!collection.ParseFromArray(i18n::phonenumbers::metadata_get(), i18n::phonenumbers::metadata_size())) {
    std::fputs("phone_plan: the library's metadata does not parse\n", stderr);
    return 1;
  }
  std::string out = "// Generated from libphonenumber's metadata by scripts/phone_plan.cpp; do not edit.\n";
  for (int i = 0; i < collection.metadata_size(); ++i) {
    const PhoneMetadata& m = collection.metadata(i);
    out += "{" + quoted(m.id()) + ", " + std::to_string(m.country_code()) + ", " +
           (m.main_country_for_code() ? "true" : "false") + ", " + quoted(m.national_prefix()) + ", " +
           quoted(m.leading_digits()) + ", " + desc(m.general_desc()) + ",\n {" + desc(m.fixed_line()) + ", " +
           desc(m.mobile()) + ", " + desc(m.toll_free()) + ", " + desc(m.premium_rate()) + ", " +
           desc(m.shared_cost()) + ", " + desc(m.personal_number()) + ", " + desc(m.voip()) + ", " +
           desc(m.pager()) + ", " + desc(m.uan()) + ", " + desc(m.voicemail()) + "}},\n";
  }
  std::FILE* f = std::fopen(argv[1], "w");
  if (f == nullptr || std::fputs(out.c_str(), f) < 0 || std::fclose(f) != 0) {
    std::fprintf(stderr, "phone_plan: cannot write %s\n", argv[1]);
    return 1;
  }
  return 0;
}
