// Test worlds of the ticket cache in a few lines: a ticket, a journal, a
// status change in one line each, defaults for the rest.
//
//   auto t = Ticket(5).project(1).status(3).author(7).assigned(9)
//                .journal(Journal(10).by(8).at("2025-03-04T10:00:00Z").status_change(2, 3));
//
// Header-only, for the test programs that link the team layer.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "velloran/cache_records.h"

namespace testing_support {

class Journal {
 public:
  explicit Journal(std::uint64_t id) { j_.id = id; j_.created_on = "2025-03-03T09:00:00Z"; }
  Journal& by(std::uint64_t user, std::string name = "") {
    j_.user = {user, name.empty() ? "User " + std::to_string(user) : std::move(name)};
    return *this;
  }
  Journal& at(std::string created_on) {
    j_.created_on = std::move(created_on);
    return *this;
  }
  Journal& notes(std::string html) {
    j_.notes = std::move(html);
    return *this;
  }
  Journal& attr(std::string name, std::optional<std::string> old_value, std::optional<std::string> new_value) {
    j_.details.push_back(
        {.name = std::move(name), .new_value = std::move(new_value), .property = "attr", .old_value = std::move(old_value)});
    return *this;
  }
  Journal& status_change(std::uint64_t from, std::uint64_t to) {
    return attr("status_id", std::to_string(from), std::to_string(to));
  }
  Journal& assign(std::optional<std::uint64_t> from, std::optional<std::uint64_t> to) {
    auto text = [](std::optional<std::uint64_t> id) { return id ? std::to_string(*id) : std::string(); };
    return attr("assigned_to_id", text(from), text(to));
  }
  Journal& reacted(std::vector<std::uint64_t> people) {
    j_.reacted_by = std::move(people);
    return *this;
  }
  operator cache::Journal() const { return j_; }  // NOLINT: builder

 private:
  cache::Journal j_;
};

class Ticket {
 public:
  explicit Ticket(std::uint64_t id) {
    t_.id = id;
    t_.project = {1, "Portal"};
    t_.tracker = {1, "Bug"};
    t_.status = {1, "New"};
    t_.priority = {2, "Normal"};
    t_.author = {100, "Author"};
    t_.subject = "Ticket " + std::to_string(id);
    t_.created_on = "2025-03-03T09:00:00Z";
    t_.updated_on = t_.created_on;
  }
  Ticket& project(std::uint64_t id, std::string name = "Portal") {
    t_.project = {id, std::move(name)};
    return *this;
  }
  Ticket& tracker(std::uint64_t id) {
    t_.tracker = {id, "Tracker"};
    return *this;
  }
  Ticket& status(std::uint64_t id, std::string name = "Status") {
    t_.status = {id, std::move(name)};
    return *this;
  }
  Ticket& priority(std::uint64_t id, std::string name = "Priority") {
    t_.priority = {id, std::move(name)};
    return *this;
  }
  Ticket& parent(std::uint64_t id) {
    t_.parent = cache::Named{id, ""};
    return *this;
  }
  Ticket& subject(std::string text) {
    t_.subject = std::move(text);
    return *this;
  }
  Ticket& closed_on(std::string at) {
    t_.closed_on = std::move(at);
    return *this;
  }
  Ticket& estimate(double hours) {
    t_.estimated_hours = cache::FlexibleHours(hours);
    return *this;
  }
  Ticket& points(double points) {
    t_.easy_story_points = points;
    return *this;
  }
  Ticket& sprint(std::uint64_t id, std::string name, std::optional<std::string> due = std::nullopt) {
    t_.easy_sprint = cache::Sprint{id, std::move(name), std::move(due)};
    return *this;
  }
  Ticket& due(std::string date) {
    t_.due_date = std::move(date);
    return *this;
  }
  Ticket& updated(std::string at) {
    t_.updated_on = std::move(at);
    return *this;
  }
  // "blocks": `from` blocks `to`; "blocked": `from` is blocked by `to`.
  Ticket& relation(std::uint64_t from, std::uint64_t to, std::string type) {
    if (!t_.relations) t_.relations.emplace();
    t_.relations->push_back({from, to, std::move(type)});
    return *this;
  }
  Ticket& author(std::uint64_t id, std::string name = "") {
    t_.author = {id, name.empty() ? "User " + std::to_string(id) : std::move(name)};
    return *this;
  }
  Ticket& assigned(std::uint64_t id, std::string name = "") {
    t_.assigned_to = cache::Named{id, name.empty() ? "User " + std::to_string(id) : std::move(name)};
    return *this;
  }
  Ticket& created(std::string at) {
    t_.created_on = std::move(at);
    return *this;
  }
  Ticket& journal(cache::Journal j) {
    t_.journals.push_back(std::move(j));
    return *this;
  }
  operator cache::Issue() const { return t_; }  // NOLINT: builder

 private:
  cache::Issue t_;
};

}  // namespace testing_support
