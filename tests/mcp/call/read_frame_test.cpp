#include "mcp/call/read_frame.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "support/tool_world.h"

namespace {

using testing_support::ToolWorld;

// The subject of a row of a reply.
std::string subject_of(const std::string& reply, std::uint64_t id) {
  auto value = json::parse(reply);
  if (!value || value->find("tickets") == nullptr) return "no reply: " + reply;
  for (const auto& row : *value->find("tickets")->as_array())
    if (*row.find("id")->as_uint() == id) return *row.find("subject")->as_string();
  return "no row";
}

// Ticket 102 of the fixture gets a phone number of its own beside 101's.
void second_phone(ToolWorld& world) {
  std::string cache = world.data.read("cache.json");
  const std::string subject = "Piotr Zieliński prosi o eksport raportów";
  cache.replace(cache.find(subject), subject.size(), "Eksport raportów, tel. 500600700");
  world.data.write("cache.json", cache);
}

TEST(ReadFrame, APlaceholderKeepsItsNumberAcrossTheCallsOfAProcess) {
  ToolWorld world("read_tools");
  EXPECT_EQ(subject_of(world.call("my_tickets"), 101), "Klient prosi o kontakt, tel. [phone 1]");
  // 102 now comes first in the reply, yet 101's number stays.
  second_phone(world);
  const std::string second = world.call("my_tickets");
  EXPECT_EQ(subject_of(second, 102), "Eksport raportów, tel. [phone 2]");
  EXPECT_EQ(subject_of(second, 101), "Klient prosi o kontakt, tel. [phone 1]");

  // Another process starts its own table.
  world.state.placeholders = mcp::make_placeholder_table();
  EXPECT_EQ(subject_of(world.call("my_tickets"), 102), "Eksport raportów, tel. [phone 1]");
}

TEST(ReadFrame, SearchMatchingLeavesTheNumberingAlone) {
  ToolWorld world("read_tools");
  second_phone(world);
  // Every open subject is masked to be matched, 101's too; only the row numbers.
  EXPECT_EQ(subject_of(world.call("search_tickets", R"({"query":"eksport raportu"})"), 102),
            "Eksport raportów, tel. [phone 1]");
  const std::string mine = world.call("my_tickets");
  EXPECT_EQ(subject_of(mine, 102), "Eksport raportów, tel. [phone 1]");
  EXPECT_EQ(subject_of(mine, 101), "Klient prosi o kontakt, tel. [phone 2]");
}

TEST(ReadFrame, SharedTicketKeys) {
  cache::Issue ticket;
  ticket.id = 42;
  ticket.project = {7, "Portal"};
  ticket.status = {1, "Nowy"};
  ticket.priority = {2, "Pilny"};
  ticket.subject = "Hasło do VPN";
  ticket.updated_on = "2025-12-01T10:00:00+01:00";
  auto row_of = [&](files::Level level) {
    mask::MaskState mask;
    mask.level = level;
    mask.placeholders = mcp::make_placeholder_table();
    mcp::ReadFrame frame{"https://t.example.com/redmine/", nullptr, nullptr, &mask};
    json::Object row;
    using enum mcp::TicketKey;
    mcp::add_ticket_keys(row, frame, ticket,
                         {Id, Url, ProjectId, Status, Priority, Assignee, DueDate, UpdatedOn, EstimatedHours});
    return json::write_compact(json::Value(std::move(row)));
  };
  // A final slash of the base URL stays; what the ticket lacks is null.
  EXPECT_EQ(row_of(files::Level::NoPeople),
            R"({"id":42,"url":"https://t.example.com/redmine//issues/42","projectId":7,"status":"Nowy","priority":"Pilny",)"
            R"("assignee":null,"dueDate":null,"updatedOn":"2025-12-01T10:00:00+01:00","estimatedHours":null})");
  ticket.assigned_to = cache::Named{5, "Jan Kowalski"};
  ticket.due_date = "2025-12-24";
  ticket.estimated_hours = std::optional<double>(3.0);
  EXPECT_EQ(row_of(files::Level::Full),
            R"({"id":42,"url":"https://t.example.com/redmine//issues/42","projectId":7,"status":"Nowy","priority":"Pilny",)"
            R"("assignee":"Jan Kowalski","dueDate":"2025-12-24","updatedOn":"2025-12-01T10:00:00+01:00","estimatedHours":3.0})");
}

}  // namespace
