// Drives the built w5-mcp with the MCP TypeScript SDK client over stdio:
// initialize (the whole result), ping, list the tools, whose input schemas
// the SDK's own validator must compile and apply, and call one; then, on a
// copy of the sample folders in examples/ (with a roadmap), call the read
// tools and the proposal tools, whose structured content must equal their
// text content. Exits non-zero on any failure.
// Usage: node client.mjs <path of w5-mcp>
import { cpSync, mkdtempSync, readFileSync, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";
import { AjvJsonSchemaValidator } from "@modelcontextprotocol/sdk/validation/ajv";

const program = process.argv[2];
if (!program) {
  console.error("usage: node client.mjs <w5-mcp>");
  process.exit(2);
}

const root = mkdtempSync(join(tmpdir(), "w5-sdk-"));
const data = join(root, "data");
const shared = join(root, "shared");

function check(condition, what) {
  if (!condition) throw new Error(what);
}

let client;
try {
  const transport = new StdioClientTransport({
    command: program,
    args: ["--data", data, "--shared", shared],
    stderr: "inherit",
  });
  client = new Client({ name: "sdk-test", version: "1.0.0" });
  await client.connect(transport);

  const info = client.getServerVersion();
  check(JSON.stringify(info) === '{"name":"w5","version":"0.140.1"}', `server info: ${JSON.stringify(info)}`);
  const capabilities = client.getServerCapabilities();
  check(JSON.stringify(capabilities) === '{"tools":{"listChanged":false}}',
        `capabilities: ${JSON.stringify(capabilities)}`);
  // Empty folders: Easy8, another client than Velloran's panel, noPeople, English.
  const golden = readFileSync(new URL("../../fixtures/initialize/easy8_agent_nopeople_en.txt", import.meta.url), "utf8");
  check(client.getInstructions() === golden, "the instructions differ from the golden text");

  await client.ping();
  const { tools } = await client.listTools();
  check(Array.isArray(tools), "tools/list gave no list");
  check(tools.length === 27, `expected 27 tools, got ${tools.length}`);
  const names = new Set(tools.map((tool) => tool.name));
  check(names.size === tools.length, "tool names repeat");

  // Every schema is a closed object schema that the validator compiles.
  const validator = new AjvJsonSchemaValidator();
  const validators = new Map();
  for (const tool of tools) {
    const schema = tool.inputSchema;
    check(schema?.type === "object" && schema.additionalProperties === false, `${tool.name}: not a closed object schema`);
    validators.set(tool.name, validator.getValidator(schema));
  }

  // A few arguments each way, so that the schemas say what they mean.
  const cases = [
    ["my_tickets", {}, true],
    ["my_tickets", { x: 1 }, false],
    ["ticket", { id: 7 }, true],
    ["ticket", { id: 0 }, false],
    ["ticket", {}, false],
    ["person", { personId: "Person-3" }, true],
    ["person", { personId: 12 }, true],
    ["person", { personId: "Bob" }, false],
    ["team_stuck", { kind: "waiting", limit: 5 }, true],
    ["team_stuck", { kind: "late" }, false],
    ["moved_this_week", { range: "lastWeek", step: 0 }, true],
    ["propose_log_time", { issueId: 7, hours: 1.5, why: "w", spentOn: "next-free", comment: "c" }, true],
    ["propose_log_time", { issueId: 7, hours: 0, why: "w" }, false],
    ["propose_log_time", { issueId: 7, hours: 2, why: "w", spentOn: "2026-3-1" }, false],
    ["propose_reminder", { issueId: 7, at: "2026-03-02T09:00", why: "w" }, true],
    ["propose_reminder", { issueId: 7, at: "2026-03-02T09:00:00", why: "w" }, false],
    ["propose_field", { issueId: 7, field: "due", value: null, why: "w" }, true],
    ["propose_roadmap", { change: { kind: "reorder", team: "A", before: null }, why: "w" }, true],
    ["propose_roadmap", { change: { team: "A" }, why: "w" }, false],
    ["revise_proposal", { id: 1, why: "w", assigneeId: null, statusId: null }, true],
    ["propose_hand_off", { issueId: 7, assigneeId: null, why: "w" }, false],
  ];
  for (const [name, args, valid] of cases) {
    const validate = validators.get(name);
    check(validate !== undefined, `${name} is not listed`);
    const result = validate(args);
    check(result.valid === valid, `${name} ${JSON.stringify(args)}: expected ${valid ? "valid" : "invalid"}`);
  }

  // Without an instance record every tool call is refused as a tool error.
  const called = await client.callTool({ name: "ticket", arguments: { id: 7 } });
  check(JSON.stringify(called) === JSON.stringify({
          content: [{ type: "text", text: "Velloran is not connected to an Easy8 server. Open Velloran and connect it." }],
          isError: true,
        }), `tools/call: ${JSON.stringify(called)}`);

  await client.close();
  client = undefined;

  // The sample folders, copied: the first call writes the pseudonym table.
  const examples = new URL("../../../examples/", import.meta.url);
  cpSync(new URL("data/", examples), join(root, "examples-data"), { recursive: true });
  cpSync(new URL("shared/", examples), join(root, "examples-shared"), { recursive: true });
  // A roadmap beside them: columns c1, c2 and the later c3, row r1 of Core planned c1-c2.
  writeFileSync(join(root, "examples-data", "roadmap.json"), JSON.stringify({
    columns: [{ key: "c1", label: "March", later: false }, { key: "c2", label: "April", later: false },
              { key: "c3", label: "Later", later: true }],
    current: "c1", anchor: "2025-12-01", teams: ["Core"],
    rows: [{ id: "r1", team: "Core", title: "Checkout", from: "c1", to: "c2" }],
  }));
  client = new Client({ name: "sdk-test", version: "1.0.0" });
  await client.connect(new StdioClientTransport({
    command: program,
    args: ["--data", join(root, "examples-data"), "--shared", join(root, "examples-shared")],
    stderr: "inherit",
  }));
  // Each call answers one text item whose JSON is its structured content, and what the reply must hold.
  const someTickets = (reply) => Array.isArray(reply.tickets) && reply.tickets.length > 0;
  const written = (reply) => Number.isInteger(reply.id) && reply.message === "Waiting for the user in Velloran.";
  const calls = [
    ["my_tickets", {}, someTickets],
    ["search_tickets", { query: "koszyka" }, someTickets],
    ["search_tickets", { query: "aplikacja", projectId: 15 }, someTickets],
    // The tools that answer without tickets.
    ["my_day", { date: "2026-03-02" }, (reply) => reply.day !== undefined],
    ["my_notes", {}, (reply) => reply.notes !== undefined],
    ["proposals", {}, (reply) => reply.proposals !== undefined],
    // A cached ticket and its fetched subtasks answer without waiting for Velloran.
    ["ticket", { id: 4105 }, (reply) => reply.ticket?.id === 4105 && Array.isArray(reply.proposals)],
    ["subtasks", { id: 4105 }, (reply) => reply.id === 4105 && reply.subtasks.map((row) => row.id).join() === "4109"],
    // The team tools.
    ["team_stuck", {}, (reply) => Array.isArray(reply.rows) && reply.total === reply.rows.length + reply.more],
    ["team_stuck", { kind: "unowned", limit: 0 }, (reply) => reply.rows.length === 0 && reply.more === reply.total],
    ["team_history", {}, (reply) => Array.isArray(reply.projects) && Object.keys(reply)[0] === "fetchedAt"],
    ["team_load", {}, (reply) => reply.people.length >= 3 && reply.people.every((row) => "room" in row)],
    ["team_load", { personId: "the user" },
     (reply) => reply.person === "the user" && Object.keys(reply).at(-1) === "fetchedAt"],
    ["person", { personId: "the user" }, (reply) => reply.person === "the user" && reply.onTeam === true],
    ["moved_this_week", { range: "lastWeek" },
     (reply) => Array.isArray(reply.people) && reply.from.endsWith("Z") && reply.to.endsWith("Z")],
    // The proposal tools of the dispatcher, each writing one proposal on a cached ticket.
    ["propose_log_time", { issueId: 4105, hours: 1.5, comment: "Checked", why: "w" },
     (reply) => written(reply) && reply.myDay?.proposed >= 1.5],
    ["propose_comment", { issueId: 4105, text: "The fix is on the test server.", why: "w" }, written],
    ["propose_note", { issueId: 4105, text: "Ask about the export.", why: "w" }, written],
    ["propose_reminder", { issueId: 4105, at: "2099-12-31T09:00", why: "w" },
     (reply) => written(reply) && reply.at === "2099-12-31T09:00" && typeof reply.now === "string"],
    ["propose_quiet", { issueId: 4105, why: "w" }, written],
    ["propose_issue", { projectId: 15, title: "Split the cart", why: "w" }, written],
    // The proposal tools of their own handlers; the estimate gets id 7, after the six above.
    ["propose_estimate", { issueId: 4108, hours: 3, why: "Person-1 asked" }, (reply) => written(reply) && reply.id === 7],
    ["propose_story_points", { issueId: 4101, points: 5, why: "w" }, (reply) => written(reply) && reply.current === 3],
    ["propose_field", { issueId: 4108, field: "due", value: "2026-01-30", why: "w" }, written],
    ["propose_hand_off", { issueId: 4108, assigneeId: "the user", note: "Over to Person-1", why: "w" }, written],
    ["propose_nudge", { issueId: 4101, personId: "Person-1", text: "Any news?", why: "w" }, written],
    ["revise_proposal", { id: 7, why: "Person-1 asked for less", hours: 4 }, (reply) => written(reply) && reply.id === 7],
    ["revise_proposal", { id: 1, why: "w", hours: 2 }, (reply) => written(reply) && reply.myDay?.proposed >= 2],
    ["withdraw_proposal", { id: 8 }, (reply) => reply.id === 8 && reply.message === "Withdrawn."],
    // A roadmap move on the roadmap written beside the samples.
    ["propose_roadmap", { rowId: "r1", change: { kind: "move", from: "c2", to: "c3" }, why: "Moved in the review" },
     (reply) => written(reply) && reply.replaced === false],
  ];
  // The screens on the same folders: an object named by the view's kind.
  for (const view of [
    { kind: "team", section: "people" },
    { kind: "search", query: "koszyk", ids: [4101, 9999] },
    { kind: "notes", who: "all" },
    { kind: "stash", query: "blik" },
    { kind: "time", monday: "2025-12-08" },
    { kind: "proposals", viewing: null },
    { kind: "plan", newestFirst: true },
    { kind: "history", week: 7, past: true },
    { kind: "roadmap", only: [] },
    { kind: "stuck", projects: [], cell: { age: 0 } },
    { kind: "standup" },
    { kind: "moved", range: "lastWeek", step: 1 },
  ]) {
    calls.push(["on_screen", { view }, (reply) => reply !== null && typeof reply === "object" &&
                                                  !Array.isArray(reply) && reply.screen === view.kind]);
  }
  for (const [name, args, expected] of calls) {
    const result = await client.callTool({ name, arguments: args });
    const what = `${name} ${JSON.stringify(args)}`;
    check(result.isError === undefined, `${what}: ${JSON.stringify(result)}`);
    check(result.content.length === 1 && result.content[0].type === "text", `${what}: not one text item`);
    check(JSON.stringify(JSON.parse(result.content[0].text)) === JSON.stringify(result.structuredContent),
          `${what}: the structured content differs from the text`);
    check(expected(result.structuredContent), `${what}: ${JSON.stringify(result.structuredContent)}`);
  }
  check(readFileSync(join(root, "examples-data", "pseudonyms.json"), "utf8").includes('"ids"'),
        "the first call wrote no pseudonym table");

  console.log(`sdk client: initialized, pinged, listed ${tools.length} tools, called one, the read tools, the team tools, ticket and subtasks, the proposal tools and all twelve screens`);
  await client.close();
} catch (error) {
  console.error(`sdk client failed: ${error?.stack ?? error}`);
  process.exitCode = 1;
  try {
    await client?.close();
  } catch {}
} finally {
  rmSync(root, { recursive: true, force: true });
}
