#include "store/store.h"

#include "json/writer.h"

namespace store {

std::expected<std::string, Error> to_pretty_json(const json::Value& value) { return json::write_pretty(value); }

}  // namespace store
