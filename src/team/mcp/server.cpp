/*
 * Answers one JSON-RPC line at a time. `handle_message` trims and parses the line, drops
 * notifications, refreshes the process-wide server kind from the shared folder, and routes `ping`,
 * `initialize`, `tools/list` and `tools/call`; any other method gets a method-not-found error.
 * `call_tool` refuses work once the program file has changed, reloads the calendar, decodes the
 * call and hands it to the dispatcher. `error_reply` builds every error line.
 */
#include "team/mcp/server.h"

#include <utility>

#include "core/calendar.h"
#include "core/instance.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "team/mcp/outcome.h"
#include "team/mcp/catalogue.h"
#include "team/mcp/context.h"
#include "team/mcp/dispatch.h"
#include "team/mcp/instructions.h"
#include "team/ticket_reminders.h"
#include "core/unicode.h"

namespace mcp {
namespace {

constexpr std::int64_t kParseError = -32700;
constexpr std::int64_t kInvalidRequest = -32600;
constexpr std::int64_t kMethodNotFound = -32601;

constexpr std::string_view kProgramUpdatedText =
    "Velloran was updated. Reconnect the w5 server (in Claude Code: /mcp, then reconnect w5) and call the tool "
    "again.";

// A changed program file ends the call with a tool error result inside a success reply, not a
// JSON-RPC error, so the assistant reads the reconnect text.
std::string call_tool(ServerState& state, const json::Value& id, const json::Value& params) {
  if (executable_changed(state)) return success_reply(id, tool_error_result(std::string(kProgramUpdatedText)));

  // Reloaded on every call, so a calendar change in the shared folder takes effect without a
  // restart; when loading gives nothing, no calendar is installed and the current one stays.
  if (auto calendar = calendar::load_calendar(state.shared)) calendar::install_calendar(std::move(*calendar));

  auto call = json::from_value<Call>(params);
  // Params that don't decode into a Call get a JSON-RPC error, not a tool error.
  if (!call) return error_reply(id, kInvalidParams, "Invalid params: " + call.error().message());
  // Null arguments become an empty object, so the dispatcher always receives an object.
  if (call->arguments.is_null()) call->arguments = json::Object{};

  ToolOutcome outcome =
      run_until_pseudonyms_settle([&] { return dispatch_tool_call(state, call->name, call->arguments); });
  return outcome_reply(id, std::move(outcome));
}

}  // namespace

std::shared_ptr<secrets::PlaceholderTable> make_placeholder_table() {
  return std::make_shared<secrets::PlaceholderTable>();
}

// Builds {"jsonrpc":"2.0","id":…,"error":{"code":…,"message":…}} with keys in that order, written
// on one line.
std::string error_reply(const json::Value& id, std::int64_t code, std::string_view message) {
  json::Object error;
  error.push_back("code", json::Value(static_cast<long long>(code)));
  error.push_back("message", json::Value(message));
  json::Object reply;
  reply.push_back("jsonrpc", "2.0");
  reply.push_back("id", id);
  reply.push_back("error", std::move(error));
  return json::write_compact(json::Value(std::move(reply)));
}

std::optional<std::string> handle_message(ServerState& state, std::string_view line) {
  std::string_view text = unicode::trim_white_space(line);
  if (text.empty()) return std::nullopt;

  auto message = json::parse(text);
  // A line that doesn't parse has no id to echo, so the reply carries a default id value.
  if (!message) return error_reply(json::Value{}, kParseError, "Parse error: " + message.error().message());
  if (!message->is_object()) return error_reply(json::Value{}, kInvalidRequest, "Invalid Request");

  const json::Value* id = message->find("id");
  // A message without an id is a notification and gets no reply, even when its method is unknown.
  if (id == nullptr) return std::nullopt;
  const json::Value* method = message->find("method");
  if (method == nullptr || method->as_string() == nullptr)
    return error_reply(*id, kInvalidRequest, "Invalid Request: method must be a string");
  const json::Value* given_params = message->find("params");
  // Absent params count as an empty object.
  const json::Value params = given_params != nullptr ? *given_params : json::Value(json::Object{});

  // Read on every request, so a change of server kind in the shared folder reaches the next
  // message.
  instance::set_redmine_flag(instance::read_is_redmine(state.shared));

  const std::string& name = *method->as_string();
  if (name == "ping") return success_reply(*id, json::Object{});
  if (name == "initialize") return success_reply(*id, initialize(state, params));
  if (name == "tools/list") {
    // The memory tools stay hidden while the memory mark is unset.
    std::string reminder_choices = ticket_reminders::describe_reminder_choices(state);
    bool log_comment = is_log_comment_on(state);
    bool memory_allowed = false;
    json::Object result;
    result.push_back("tools", list_tools(reminder_choices, log_comment, memory_allowed));
    return success_reply(*id, std::move(result));
  }
  if (name == "tools/call") return call_tool(state, *id, params);
  return error_reply(*id, kMethodNotFound, "Method not found: " + name);
}

}  // namespace mcp
