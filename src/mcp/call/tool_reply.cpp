/*
 * Builds the JSON-RPC reply lines for tool calls, each written as compact JSON with the request's
 * id echoed back. A tool's outcome picks one of four shapes. `run_until_pseudonyms_settle` runs
 * before `outcome_reply`, so a PseudonymsChanged outcome reaches a reply only when every run
 * reported it.
 */
#include "mcp/call/tool_reply.h"

#include <utility>

#include "json/writer.h"
#include "privacy/pseudonyms.h"

namespace mcp {
namespace {

// Runs after the first one while a tool reports changed pseudonyms.
constexpr int kExtraRuns = 3;

// The MCP content list, holding one text item.
json::Value text_content(std::string text) {
  return json::Array{json::Object{{"type", "text"}, {"text", json::Value(std::move(text))}}};
}

}  // namespace

RpcError invalid_params(const json::Error& error) { return RpcError{kInvalidParams, "Invalid params: " + error.message()}; }

ToolOutcome run_until_pseudonyms_settle(const std::function<ToolOutcome()>& run_once) {
  ToolOutcome outcome = run_once();
  // Stops at the first outcome that is not PseudonymsChanged. With kExtraRuns at 3 there are four
  // runs at most: changed, changed, value returns the value after the third run.
  for (int run = 0; run < kExtraRuns && std::holds_alternative<PseudonymsChanged>(outcome); ++run) outcome = run_once();
  return outcome;
}

json::Value tool_error_result(std::string text) {
  json::Object result;
  result.push_back("content", text_content(std::move(text)));
  result.push_back("isError", true);
  return result;
}

std::string success_reply(const json::Value& id, json::Value result) {
  json::Object reply;
  reply.push_back("jsonrpc", "2.0");
  reply.push_back("id", id);
  reply.push_back("result", std::move(result));
  return json::write_compact(json::Value(std::move(reply)));
}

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

std::string outcome_reply(const json::Value& id, ToolOutcome outcome) {
  if (auto* rpc = std::get_if<RpcError>(&outcome)) return error_reply(id, rpc->code, rpc->message);
  // A refusal is a successful JSON-RPC reply whose result carries isError, not an error reply.
  if (auto* error = std::get_if<ToolError>(&outcome)) return success_reply(id, tool_error_result(std::move(error->text)));
  if (std::holds_alternative<PseudonymsChanged>(outcome))
    return success_reply(id, tool_error_result(std::string(store::kPseudonymsChanged)));
  auto& value = std::get<json::Value>(outcome);
  json::Object result;
  // The text is written from the value before the value is moved into structuredContent; the other
  // order would print a moved-from value.
  result.push_back("content", text_content(json::write_pretty(value)));
  result.push_back("structuredContent", std::move(value));
  return success_reply(id, std::move(result));
}

}  // namespace mcp
