// Drives the built w5-mcp with the MCP TypeScript SDK client over stdio:
// initialize, ping and list the tools. Exits non-zero on any failure.
// Usage: node client.mjs <path of w5-mcp>
import { mkdtempSync, rmSync } from "node:fs";
import { tmpdir } from "node:os";
import { join } from "node:path";
import { Client } from "@modelcontextprotocol/sdk/client/index.js";
import { StdioClientTransport } from "@modelcontextprotocol/sdk/client/stdio.js";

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
  check(info?.name === "w5" && info?.version === "0.140.1", `server info: ${JSON.stringify(info)}`);
  check(client.getServerCapabilities()?.tools !== undefined, "the server offers no tools capability");
  const instructions = client.getInstructions();
  check(typeof instructions === "string" && instructions.startsWith("Read-only view of the user's "),
        "instructions missing");

  await client.ping();
  const { tools } = await client.listTools();
  check(Array.isArray(tools), "tools/list gave no list");

  console.log(`sdk client: initialized, pinged and listed ${tools.length} tools`);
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
