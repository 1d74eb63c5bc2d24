#include "core/texts.h"

#include "core/instance.h"

namespace texts {
namespace {

constexpr ServerWords kRedmine{"Redmine", "Redmine", "a Redmine"};
constexpr ServerWords kEasy8{"Easy8", "Easy8 (Easy Redmine)", "an Easy8"};

}  // namespace

const ServerWords& server_words(bool redmine) { return redmine ? kRedmine : kEasy8; }

const ServerWords& server_words() { return server_words(instance::is_redmine_server()); }

}  // namespace texts
