// Drives Claude Code, the client the README registers the server with,
// against the built w5-mcp and a stand-in for the model's Messages API on
// 127.0.0.1. The README's `claude mcp add` lines run as written, read out of
// README.md, from a folder shaped like the checkout (build/w5-mcp and a copy
// of examples/, so that the server writes nothing into the real one): the
// line of the sample folders, then the line for every folder of the user,
// with Velloran's folders under a home of the test's own. After each, `claude
// mcp list` and prompts in which the stand-in model calls my_tickets show
// what the README says they show: the texts it quotes of Claude Code (a
// folder not trusted, a tool not allowed, `-e` before the server's name) are
// the ones Claude Code prints. The request Claude Code sends to the model must hold
// the server's instructions whole (Claude Code cuts them at 4,096 characters
// and says so in its debug log) and every rule of
// tests/fixtures/initialize/rules.txt; the tool's reply must come back in the
// next request. Nothing may leave the machine: the stand-in fails the test on
// any other request, and it is also the proxy for everything else.
// Exits 77 (skipped) when Claude Code is not installed or does not start.
// Usage: node claude_code.mjs <path of w5-mcp>
import { spawn, spawnSync } from "node:child_process";
import { cpSync, existsSync, mkdirSync, mkdtempSync, readdirSync, readFileSync, rmSync, symlinkSync, writeFileSync } from "node:fs";
import { createServer } from "node:http";
import { tmpdir } from "node:os";
import { dirname, join, resolve } from "node:path";
import { fileURLToPath } from "node:url";

const SKIP = 77;
if (!process.argv[2]) {
  console.error("usage: node claude_code.mjs <w5-mcp>");
  process.exit(2);
}
// Claude Code starts the program from folders of its own.
const program = resolve(process.argv[2]);

const here = fileURLToPath(new URL(".", import.meta.url));
const claude = join(here, "node_modules", ".bin", "claude");
const top = join(here, "..", "..", "..");
const examples = join(top, "examples");
const readme = readFileSync(join(top, "README.md"), "utf8");
const rules = readFileSync(join(here, "..", "..", "fixtures", "initialize", "rules.txt"), "utf8")
  .split("\n")
  .filter((line) => line && !line.startsWith("#"))
  .map((line) => line.split("\t"));

function skip(why) {
  console.log(`SKIPPED: ${why}`);
  process.exit(SKIP);
}
function check(condition, what) {
  if (!condition) throw new Error(what);
}

if (!existsSync(claude)) skip(`Claude Code is not installed in ${here} (scripts/test.sh runs npm ci there)`);
const version = spawnSync(claude, ["--version"], { encoding: "utf8", timeout: 60_000 });
if (version.status !== 0) skip(`Claude Code does not start: ${version.error ?? version.stderr}`);
console.log(`Claude Code ${version.stdout.trim()}`);

// The README's registration lines: those of its sh blocks that add the
// server, and the inline ones that remove it and that pass a variable.
const blockLines = [...readme.matchAll(/^```sh\n([\s\S]*?)^```/gm)].flatMap((block) => block[1].split("\n"));
function oneLine(lines, what, test) {
  const found = lines.filter(test);
  if (found.length !== 1) {
    console.error(`FAILED: the README should hold one line ${what}, not ${found.length}`);
    process.exit(1);
  }
  return found[0];
}
const inline = [...readme.matchAll(/`(claude mcp [^`]*)`/g)].map((match) => match[1]);
const sampleLine = oneLine(blockLines, "that adds the sample folders", (line) => line.startsWith("claude mcp add") && line.includes("examples/data"));
const userLine = oneLine(blockLines, "that adds the server for the user", (line) => line.startsWith("claude mcp add -s user"));
const removeLine = oneLine(inline, "that removes the sample entry", (line) => line.startsWith("claude mcp remove -s local"));
const userRemoveLine = oneLine(inline, "that removes the user's entry", (line) => line.startsWith("claude mcp remove -s user"));
const variableLine = oneLine(inline, "that passes a variable", (line) => line.startsWith("claude mcp add") && line.includes(" -e "));

const root = mkdtempSync(join(tmpdir(), "w5-claude-"));
const home = join(root, "home");
const project = join(root, "project");
// Shaped like the checkout: the program where the build puts it, the samples.
const checkout = join(root, "w5-mcp");
const checkoutProgram = join(checkout, "build", "w5-mcp");
const data = join(home, ".local", "share", "quimbro.w5team");
const shared = join(home, ".local", "share", "quimbro.w5-shared");
for (const dir of [home, project, join(checkout, "build")]) mkdirSync(dir, { recursive: true });
symlinkSync(program, checkoutProgram);
cpSync(examples, join(checkout, "examples"), { recursive: true });
cpSync(join(examples, "data"), data, { recursive: true });
cpSync(join(examples, "shared"), shared, { recursive: true });

// The stand-in model. On the first turn it calls my_tickets; once the tool's
// result is in the conversation it answers with a text.
const requests = [];
const unexpected = [];
const toolUseId = "toolu_w5_my_tickets";
const finalText = "Stand-in answer after my_tickets.";

function reply(body) {
  const toolResultSeen = JSON.stringify(body.messages ?? []).includes(toolUseId);
  const offersTool = (body.tools ?? []).some((tool) => tool.name === "mcp__w5__my_tickets");
  const content =
    offersTool && !toolResultSeen
      ? [{ type: "tool_use", id: toolUseId, name: "mcp__w5__my_tickets", input: {} }]
      : [{ type: "text", text: finalText }];
  return {
    id: `msg_${requests.length}`,
    type: "message",
    role: "assistant",
    model: body.model,
    content,
    stop_reason: content[0].type === "tool_use" ? "tool_use" : "end_turn",
    stop_sequence: null,
    usage: { input_tokens: 10, output_tokens: 10 },
  };
}

function stream(res, message) {
  res.writeHead(200, { "content-type": "text/event-stream" });
  const event = (type, fields) => res.write(`event: ${type}\ndata: ${JSON.stringify({ type, ...fields })}\n\n`);
  event("message_start", { message: { ...message, content: [], stop_reason: null, usage: { input_tokens: 10, output_tokens: 0 } } });
  message.content.forEach((block, index) => {
    if (block.type === "text") {
      event("content_block_start", { index, content_block: { type: "text", text: "" } });
      event("content_block_delta", { index, delta: { type: "text_delta", text: block.text } });
    } else {
      event("content_block_start", { index, content_block: { ...block, input: {} } });
      event("content_block_delta", { index, delta: { type: "input_json_delta", partial_json: JSON.stringify(block.input) } });
    }
    event("content_block_stop", { index });
  });
  event("message_delta", { delta: { stop_reason: message.stop_reason, stop_sequence: null }, usage: { output_tokens: 10 } });
  event("message_stop", {});
  res.end();
}

const server = createServer((req, res) => {
  let text = "";
  req.setEncoding("utf8");
  req.on("data", (chunk) => (text += chunk));
  req.on("end", () => {
    const path = req.url.split("?")[0];
    if (req.method !== "POST" || path !== "/v1/messages") {
      unexpected.push(`${req.method} ${req.url}`);
      res.writeHead(404, { "content-type": "application/json" });
      res.end('{"type":"error","error":{"type":"not_found_error","message":"not in the stand-in"}}');
      return;
    }
    const body = JSON.parse(text);
    requests.push(body);
    const message = reply(body);
    if (body.stream) {
      stream(res, message);
    } else {
      res.writeHead(200, { "content-type": "application/json" });
      res.end(JSON.stringify(message));
    }
  });
});
// As the proxy for everything else, it refuses and remembers each host asked for.
server.on("connect", (req, socket) => {
  socket.on("error", () => {});
  unexpected.push(`CONNECT ${req.url}`);
  socket.end("HTTP/1.1 403 Forbidden\r\n\r\n");
});
await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
const base = `http://127.0.0.1:${server.address().port}`;

const env = {
  // The README's lines call `claude` by name.
  PATH: `${dirname(claude)}:${process.env.PATH}`,
  HOME: home,
  CLAUDE_CONFIG_DIR: join(home, ".claude"),
  XDG_CONFIG_HOME: join(home, ".config"),
  XDG_CACHE_HOME: join(home, ".cache"),
  XDG_DATA_HOME: join(home, ".local", "share"),
  ANTHROPIC_BASE_URL: base,
  ANTHROPIC_API_KEY: "sk-ant-stand-in",
  CLAUDE_CODE_DISABLE_NONESSENTIAL_TRAFFIC: "1",
  DISABLE_TELEMETRY: "1",
  DISABLE_ERROR_REPORTING: "1",
  DISABLE_AUTOUPDATER: "1",
  DISABLE_BUG_COMMAND: "1",
  DISABLE_COST_WARNINGS: "1",
  CLAUDE_CODE_DISABLE_FEEDBACK_SURVEY: "1",
  // MCP tools go straight into the model's tool list instead of behind a search.
  ENABLE_TOOL_SEARCH: "false",
  HTTP_PROXY: base,
  HTTPS_PROXY: base,
  NO_PROXY: "127.0.0.1,localhost",
  TERM: "dumb",
};

function run(args, cwd = project, timeout = 120_000, [command, ...prefix] = [claude]) {
  return new Promise((resolve) => {
    const child = spawn(command, [...prefix, ...args], { cwd, env, stdio: ["ignore", "pipe", "pipe"] });
    let stdout = "";
    let stderr = "";
    child.stdout.on("data", (chunk) => (stdout += chunk));
    child.stderr.on("data", (chunk) => (stderr += chunk));
    const timer = setTimeout(() => child.kill("SIGKILL"), timeout);
    child.on("close", (status) => {
      clearTimeout(timer);
      resolve({ status, stdout, stderr });
    });
  });
}

// A line of the README as a user runs it, in `cwd`.
function shell(line, cwd) {
  return run([], cwd, 120_000, ["bash", "-c", line]);
}

// Marks a folder trusted. Claude Code asks it at its first interactive start
// in the folder; a test cannot answer, so it is written.
function trust(folder) {
  const configFile = join(home, ".claude", ".claude.json");
  const config = JSON.parse(readFileSync(configFile, "utf8"));
  config.projects = { ...config.projects, [folder]: { ...config.projects?.[folder], hasTrustDialogAccepted: true } };
  writeFileSync(configFile, JSON.stringify(config, null, 2));
  return config;
}

// The tool results the stand-in was sent for its my_tickets call, since `from`.
function toolResults(from) {
  return requests
    .slice(from)
    .flatMap((body) => body.messages ?? [])
    .flatMap((message) => (Array.isArray(message.content) ? message.content : []))
    .filter((block) => block.type === "tool_result" && block.tool_use_id === toolUseId);
}

// The README quotes a text Claude Code printed.
function quoted(text, what) {
  check(readme.includes(text), `the README does not quote ${what} as Claude Code prints it: ${text}`);
}

// The instructions the server gives Claude Code, straight from the program.
function instructionsOfProgram() {
  const init = JSON.stringify({
    jsonrpc: "2.0",
    id: 1,
    method: "initialize",
    params: { protocolVersion: "2025-06-18", capabilities: {}, clientInfo: { name: "claude-code", version: "1" } },
  });
  const out = spawnSync(program, ["--data", data, "--shared", shared], { input: init + "\n", encoding: "utf8" });
  check(out.status === 0, `w5-mcp ended with ${out.status}: ${out.stderr}`);
  return JSON.parse(out.stdout.split("\n")[0]).result.instructions;
}

function requestText(body) {
  return JSON.stringify({ system: body.system, messages: body.messages });
}

// A text as the request holds it: a JSON string's inside, with every "<" of
// the server's instructions written "&lt;" as Claude Code writes it, so that
// no server text can close one of its own tags.
function asSent(text) {
  return JSON.stringify(text.replaceAll("<", "&lt;")).slice(1, -1);
}

let failed = false;
try {
  const instructions = instructionsOfProgram();

  // Trying it: the sample folders, for the checkout alone, which lists the
  // server as connected before the folder is trusted.
  const sample = await shell(sampleLine, checkout);
  check(sample.status === 0, `${sampleLine}: ${sample.stdout}${sample.stderr}`);
  const sampleList = await run(["mcp", "list"], checkout);
  const sampleArgs = `--data ${join(checkout, "examples", "data")} --shared ${join(checkout, "examples", "shared")}`;
  check(sampleList.stdout.includes(`w5: ${checkoutProgram} ${sampleArgs} - ✔ Connected`), `claude mcp list: ${sampleList.stdout}`);
  // claude -p runs no tool it was not allowed, and says so to the model.
  let from = requests.length;
  const refused = await run(["-p", "Which tickets are mine?"], checkout);
  check(refused.status === 0, `claude -p failed (${refused.status}): ${refused.stdout}${refused.stderr}`);
  const refusal = toolResults(from);
  check(refusal.length === 1 && refusal[0].is_error, `a tool not allowed ran: ${JSON.stringify(refusal)}`);
  quoted(String(refusal[0].content), "the refusal of a tool not allowed");
  from = requests.length;
  const allowed = await run(["-p", "Which tickets are mine?", "--allowedTools", "mcp__w5"], checkout);
  check(allowed.status === 0, `claude -p failed (${allowed.status}): ${allowed.stdout}${allowed.stderr}`);
  const sampleResult = JSON.stringify(toolResults(from)[0]?.content ?? "");
  check(sampleResult.includes("waitingOnYou"), `my_tickets on the samples: ${sampleResult.slice(0, 500)}`);
  check(existsSync(join(checkout, "examples", "data", "pseudonyms.json")), "no pseudonyms in the samples' data folder");
  const removed = await shell(removeLine, checkout);
  check(removed.status === 0, `${removeLine}: ${removed.stdout}${removed.stderr}`);

  // For real: every folder of this user, run in the checkout.
  const add = await shell(userLine, checkout);
  check(add.status === 0, `${userLine}: ${add.stdout}${add.stderr}`);
  const untrusted = await run(["mcp", "list"]);
  const notChecked = /^w5: .* - (Not checked .*)$/m.exec(untrusted.stdout);
  check(notChecked, `claude mcp list in a folder not trusted: ${untrusted.stdout}`);
  quoted(notChecked[1], "the list in a folder not trusted");

  const config = trust(project);
  check(config.mcpServers?.w5?.command === checkoutProgram, `the user's servers: ${JSON.stringify(config.mcpServers)}`);
  check(JSON.stringify(config.mcpServers.w5.args) === JSON.stringify(["--data", data, "--shared", shared]),
        `the user's servers: ${JSON.stringify(config.mcpServers)}`);

  const list = await run(["mcp", "list"]);
  check(list.status === 0, `claude mcp list failed: ${list.stdout}${list.stderr}`);
  check(/^w5: .* - ✔ Connected$/m.test(list.stdout), `claude mcp list: ${list.stdout}`);

  requests.length = 0;
  const prompt = await run(["-p", "Which tickets are mine?", "--allowedTools", "mcp__w5", "--debug"]);
  check(prompt.status === 0, `claude -p failed (${prompt.status}): ${prompt.stdout}${prompt.stderr}`);
  check(prompt.stdout.trim() === finalText, `claude -p printed: ${prompt.stdout}`);

  const first = requests.find((body) => (body.tools ?? []).some((tool) => tool.name === "mcp__w5__my_tickets"));
  check(first, `no request offered the server's tools (${requests.length} requests)`);
  const text = requestText(first);
  // The instructions whole, as Claude Code quotes them under the server's name.
  check(text.includes(asSent(`## w5\n${instructions}\n`)), "the instructions did not arrive whole");
  check(!text.includes("[truncated]"), "the request holds a cut text");
  for (const [name, rule] of rules)
    check(text.includes(asSent(rule)), `the request lacks the rule "${name}"`);
  // Tool descriptions arrive as the server wrote them.
  for (const tool of first.tools.filter((tool) => tool.name.startsWith("mcp__w5__")))
    check(tool.description.length <= 2048, `${tool.name}: a description of ${tool.description.length} characters`);

  // The debug log says when Claude Code cuts a server's instructions.
  const debugDir = join(home, ".claude", "debug");
  const debug = readdirSync(debugDir).map((name) => readFileSync(join(debugDir, name), "utf8")).join("\n");
  check(/MCP server "w5": Successfully connected/.test(debug), "the debug log does not show the server connected");
  check(!/MCP server "w5": Server instructions truncated/.test(debug), "Claude Code cut the instructions");

  // The tool call reached the server and its reply came back to the model.
  const after = requests.find((body) => JSON.stringify(body.messages ?? []).includes(`"tool_use_id":"${toolUseId}"`));
  check(after, "no request carried the tool's result");
  const resultBlock = after.messages
    .flatMap((message) => (Array.isArray(message.content) ? message.content : []))
    .find((block) => block.type === "tool_result" && block.tool_use_id === toolUseId);
  const resultText = JSON.stringify(resultBlock?.content ?? "");
  check(!resultBlock?.is_error, `the tool call failed: ${resultText}`);
  check(resultText.includes("waitingOnYou"), `the tool's result is not my_tickets': ${resultText.slice(0, 500)}`);
  check(existsSync(join(data, "pseudonyms.json")), "the server wrote no pseudonyms for the call");

  // A variable goes after the server's name; before it, Claude Code stops.
  const userRemoved = await shell(userRemoveLine, checkout);
  check(userRemoved.status === 0, `${userRemoveLine}: ${userRemoved.stdout}${userRemoved.stderr}`);
  const variable = await shell(variableLine, checkout);
  check(variable.status === 0, `${variableLine}: ${variable.stdout}${variable.stderr}`);
  const [, name, option] = /^claude mcp add -s user (\S+) (-e \S+) /.exec(variableLine) ?? [];
  check(name && option, `the README's line with a variable: ${variableLine}`);
  const misplaced = await shell(variableLine.replace(`${name} ${option}`, `${option} ${name}`), checkout);
  check(misplaced.status !== 0, `-e before the name was taken: ${misplaced.stdout}`);
  quoted(misplaced.stderr.trim(), "the error of -e before the name");

  check(unexpected.length === 0, `requests outside the stand-in's one path: ${unexpected.join(", ")}`);
  console.log(`ok: ${requests.length} requests to the stand-in, instructions of ${instructions.length} characters whole`);
} catch (error) {
  failed = true;
  console.error(`FAILED: ${error.message}`);
} finally {
  server.close();
  rmSync(root, { recursive: true, force: true });
}
process.exit(failed ? 1 : 0);
