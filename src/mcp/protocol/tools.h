// The tool table: one row per tool, in the catalogue's order, from which
// both `tools/list` and the dispatcher of `tools/call` are driven.
//
// A row holds the tool's name, the builder of its catalogue entry, whether
// the memory gate applies, and its binding: the runner, which reads the
// tool's argument record once and calls the handler with what the tool's
// handler takes (the whole record, the record's `id`, or nothing but the
// context), and the shape of that same record, which the catalogue's input
// schema must describe (mcp/call/argument_shape.h).
// A tool whose handler is not built yet has a row without a runner: it is
// listed, and called it answers as a name outside the catalogue would.
// Adding a tool is one row and one handler:
//
//   ToolOutcome my_tickets(CallContext&);
//   ToolOutcome ticket(CallContext&, std::uint64_t id);
//   ToolOutcome team_stuck(CallContext&, const StuckArgs&);
//
//   {"my_tickets", entries::my_tickets, false, without_arguments<NoArgs, my_tickets>},
//   {"ticket", entries::ticket, false, with_id<IdArgs, ticket>},
//   {"team_stuck", entries::team_stuck, false, with_record<StuckArgs, team_stuck>},
//   {"revise_proposal", entries::revise_proposal, false, read_with<parse_revise_args, revise_proposal>},
#pragma once

#include <cstddef>
#include <span>
#include <type_traits>
#include <string_view>

#include "json/record.h"
#include "json/value.h"
#include "mcp/call/argument_shape.h"
#include "mcp/call/context.h"
#include "mcp/call/tool_reply.h"

namespace mcp {

struct CatalogueShared;
struct CatalogueEntry;

// Builds a tool's catalogue description and input schema from the wording of
// the request (mcp/protocol/catalogue.h).
using EntryBuilder = CatalogueEntry (*)(const CatalogueShared& shared);

// Runs a tool on the call's arguments, from reading them to the outcome.
using Runner = ToolOutcome (*)(CallContext& context, json::Value arguments);

// A runner with the shape of the record it reads; empty while the handler is
// not built.
struct Binding {
  Runner run = nullptr;
  ArgumentShape (*shape)() = nullptr;
  constexpr Binding() = default;
  constexpr Binding(std::nullptr_t) {}
  constexpr Binding(Runner r, ArgumentShape (*s)()) : run(r), shape(s) {}
};

struct ToolRow {
  std::string_view name;
  EntryBuilder entry = nullptr;
  bool memory_gated = false;  // offered and routed only while memory is allowed
  Binding bound;
};

// Every tool, in the catalogue's order.
[[nodiscard]] std::span<const ToolRow> tool_table();

// The tool's argument record read from the call's arguments; -32602 with
// "Invalid params: " and the reader's message when it does not read.
template <class Args>
[[nodiscard]] std::expected<Args, RpcError> read_arguments(const json::Value& arguments) {
  auto args = json::from_value<Args>(arguments);
  if (!args) return std::unexpected(invalid_params(args.error()));
  return std::move(*args);
}

// Runners, one per way a handler takes its arguments.
template <class Args, class Taken, ToolOutcome (*Handler)(CallContext&, const Taken&)>
ToolOutcome run_record(CallContext& context, json::Value arguments) {
  auto args = read_arguments<Args>(arguments);
  if (!args) return std::move(args.error());
  return Handler(context, *args);
}

template <class Args, auto Handler>
ToolOutcome run_id(CallContext& context, json::Value arguments) {
  auto args = read_arguments<Args>(arguments);
  if (!args) return std::move(args.error());
  return Handler(context, std::move(args->id));
}

template <auto read, auto Handler>
ToolOutcome run_read(CallContext& context, json::Value arguments) {
  auto args = read(arguments);
  if (!args) return std::move(args.error());
  return Handler(context, std::move(*args));
}

template <class Args, ToolOutcome (*Handler)(CallContext&)>
ToolOutcome run_bare(CallContext& context, json::Value arguments) {
  // Read all the same: the record refuses keys it does not name.
  auto args = read_arguments<Args>(arguments);
  if (!args) return std::move(args.error());
  return Handler(context);
}

// The bindings the rows name.
template <class Args, ToolOutcome (*Handler)(CallContext&, const Args&)>
constexpr Binding with_record{run_record<Args, Args, Handler>, argument_shape<Args>};

// A record that describes its fields in other words than the record its
// handler takes, and derives from it (CommentArgs of NoteArgs).
template <class Args, class Taken, ToolOutcome (*Handler)(CallContext&, const Taken&)>
  requires std::is_base_of_v<Taken, Args>
constexpr Binding with_record_as{run_record<Args, Taken, Handler>, argument_shape<Args>};

template <class Args, auto Handler>
constexpr Binding with_id{run_id<Args, Handler>, argument_shape<Args>};

// The record that an argument reader of mcp/call/arguments.h makes.
template <auto read, auto Handler>
constexpr Binding read_with{run_read<read, Handler>,
                            argument_shape<typename std::invoke_result_t<decltype(read), const json::Value&>::value_type>};

template <class Args, ToolOutcome (*Handler)(CallContext&)>
constexpr Binding without_arguments{run_bare<Args, Handler>, argument_shape<Args>};

}  // namespace mcp
