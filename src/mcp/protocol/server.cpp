/*
 * Answers one JSON-RPC line. Blank lines and id-less notifications get no reply, bad text gets an
 * error with a null id, and the rest are routed by method name. Each routed message reloads the
 * instance record, sets the server-kind flag from it, and hands that record to `tools/list` or to
 * the first run of `tools/call`.
 */
#include "mcp/protocol/server.h"

#include <utility>

#include "calendar/calendar.h"
#include "json/reader.h"
#include "json/record.h"
#include "json/writer.h"
#include "mcp/protocol/catalogue.h"
#include "mcp/call/context.h"
#include "mcp/protocol/dispatch.h"
#include "mcp/protocol/instructions.h"
#include "mcp/call/tool_reply.h"
#include "text/unicode.h"
#include "velloran/instance.h"
#include "velloran/ticket_reminders.h"

namespace mcp {
namespace {

// The JSON-RPC 2.0 codes for unparsable text, a message that is not an object, and an unknown
// method.
constexpr std::int64_t kParseError = -32700;
constexpr std::int64_t kInvalidRequest = -32600;
constexpr std::int64_t kMethodNotFound = -32601;

constexpr std::string_view kProgramUpdatedText =
    "Velloran was updated. Reconnect the w5 server (in Claude Code: /mcp, then reconnect w5) and call the tool "
    "again.";

std::string call_tool(ServerState& state, const json::Value& id, const json::Value& params,
                      instance::LoadedInstance instance_record) {
  // A changed program file is reported as a tool error result, not an RPC error, so the assistant
  // reads the reconnect text.
  if (executable_changed(state)) return success_reply(id, tool_error_result(std::string(kProgramUpdatedText)));

  // A calendar that does not load leaves the one already installed in place.
  if (auto calendar = calendar::load_calendar(state.shared)) calendar::install_calendar(std::move(*calendar));

  auto call = json::from_value<Call>(params);
  if (!call) return outcome_reply(id, invalid_params(call.error()));
  // A null arguments value becomes an empty object, so records that take no fields still read.
  if (call->arguments.is_null()) call->arguments = json::Object{};

  // Each run is a call of its own: a run again after changed pseudonyms
  // reads the files afresh.
  // The message's read of the instance record serves the first run.
  std::optional<instance::LoadedInstance> first_read(std::move(instance_record));
  ToolOutcome outcome = run_until_pseudonyms_settle([&] {
    std::optional<CallContext> context;
    if (first_read) {
      context.emplace(state, std::move(*first_read));
      // Reset after the move, so a repeated run builds its context from the state and never reuses
      // the moved-from record.
      first_read.reset();
    } else {
      context.emplace(state);
    }
    return dispatch_tool_call(*context, call->name, call->arguments);
  });
  return outcome_reply(id, std::move(outcome));
}

}  // namespace

std::optional<std::string> handle_message(ServerState& state, std::string_view line) {
  std::string_view text = unicode::trim_white_space(line);
  if (text.empty()) return std::nullopt;

  auto message = json::parse(text);
  // No id can be known from unparsable text, so the error carries a null id.
  if (!message) return error_reply(json::Value{}, kParseError, "Parse error: " + message.error().message());
  if (!message->is_object()) return error_reply(json::Value{}, kInvalidRequest, "Invalid Request");

  const json::Value* id = message->find("id");
  // A message without an id is a notification: it is never answered, even when its method is bad.
  if (id == nullptr) return std::nullopt;
  const json::Value* method = message->find("method");
  if (method == nullptr || method->as_string() == nullptr)
    return error_reply(*id, kInvalidRequest, "Invalid Request: method must be a string");
  const json::Value* given_params = message->find("params");
  const json::Value params = given_params != nullptr ? *given_params : json::Value(json::Object{});

  instance::LoadedInstance instance_record = instance::load_instance(state.shared);
  instance::set_redmine_flag(instance::is_redmine(instance_record));

  const std::string& name = *method->as_string();
  if (name == "ping") return success_reply(*id, json::Object{});
  if (name == "initialize") return success_reply(*id, initialize(state, params));
  if (name == "tools/list") {
    CallContext context(state, std::move(instance_record));
    std::string reminder_choices = ticket_reminders::describe_reminder_choices(state.shared);
    bool log_comment = is_log_comment_on(context);
    json::Object result;
    result.push_back("tools", list_tools(reminder_choices, log_comment, memory_allowed(context)));
    return success_reply(*id, std::move(result));
  }
  if (name == "tools/call") return call_tool(state, *id, params, std::move(instance_record));
  return error_reply(*id, kMethodNotFound, "Method not found: " + name);
}

}  // namespace mcp
