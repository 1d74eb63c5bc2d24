// ICU's own transforms ("Ukrainian-Latin/BGN"), made from the rules ICU's
// data holds for them without ICU's registry of transforms. Asked for one
// by its name, ICU first builds that registry, every transform it knows:
// about 140 million instructions, which a process paid at the first name in
// Cyrillic or in passport Latin ("Henryk" reads so too). The rules of one
// transform parse in a few million.
//
//   auto latin = icu_transform("Ukrainian-Latin/BGN");
//   // writes "Ольга" as Transliterator::createInstance's would: "Olʹha"
//
// The rules are ICU's, read from its data as its registry reads them. A
// transform's statements that name other transforms are taken as ICU takes
// them where the parts are plain: a filter of the whole ("::[АБВ…];"), NFC
// ("::NFC;") and the break between passes ("::Null;"). A transform whose
// rules name anything else, or that ICU's data lacks, is none here: the
// caller then asks ICU by the name. Safe from any thread; a transform made
// is used as any ICU transform is.
#pragma once

#include <unicode/translit.h>

#include <memory>
#include <string_view>

namespace mask {

// The transform ICU knows by `id`, made from its rules; null where its rules
// are not read here (see above).
[[nodiscard]] std::unique_ptr<icu::Transliterator> icu_transform(std::string_view id);

}  // namespace mask
