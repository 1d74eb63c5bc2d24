#include "privacy/secrets/command_tools.h"

#include <algorithm>
#include <array>
#include <memory>
#include <optional>

#include <fmt/format.h>

#include "privacy/secrets/keyword_families.h"
#include "privacy/secrets/keyword_gate.h"
#include "privacy/secrets/loose_pairs.h"
#include "privacy/secrets/not_credentials.h"
#include "privacy/secrets/shared.h"

namespace secrets {

namespace {

enum class Form {
  Apart,      // the option, blanks or "=", the value
  Glued,      // the value right after the option
  AfterLogin, // the option, a login, the separator, the value
  AfterPass,  // the option, "pass:" or "env:"-free "pass:", the value
  Nth,        // the option, `skip` plain arguments, the value
  Own,        // `option` is the whole pattern, with the group `v`
};

struct ToolRow {
  std::string_view keywords;  // one a line
  std::string_view tool;      // a pattern, matched without regard to case
  std::string_view option;    // a pattern, matched with regard to case
  Form form;
  char separator = 0;  // AfterLogin
  int skip = 0;        // Nth
  std::string_view label = kPassword;
};

// Each row as its tool's manual states it.
constexpr ToolRow kRows[] = {
    {"zip", "zip|zipcloak|unzip|funzip", "-P", Form::Apart},
    {"7z", "7z|7za|7zr|7zz", "-p", Form::Glued},
    {"rar", "rar|unrar", "-h?p", Form::Glued},
    {"ldap", "ldap(?:search|modify|add|delete|passwd|whoami|modrdn|compare|exop|url)", "-w", Form::Apart},
    {"ldappasswd", "ldappasswd", "-[as]", Form::Apart},
    {"ssh-keygen", "ssh-keygen", "-[NP]", Form::Apart},
    {"storepass\nkeypass", "keytool", "-(?:src|dest|new)?(?:store|key)pass", Form::Apart},
    {"openssl", "openssl", "-(?:passin|passout|pass|password)", Form::AfterPass},
    {"openssl", "openssl", "-k", Form::Apart},
    {"http \nhttps ", "https?", "-a|--auth", Form::AfterLogin, ':'},
    {"curl", "curl", "-U|--proxy-user", Form::AfterLogin, ':'},
    {"wget", "wget", "--(?:http|ftp|proxy)-password", Form::Apart},
    {"smbclient\nrpcclient\nsmbcacls\nsmbget", "smbclient|rpcclient|smbcacls|smbget", "-U|--user", Form::AfterLogin, '%'},
    {"lftp", "lftp", "-u|--user", Form::AfterLogin, ','},
    {"htpasswd", "htpasswd", "-[a-zA-Z]*n[a-zA-Z]*", Form::Nth, 0, 1},
    {"htpasswd", "htpasswd", "-(?:[ac-mo-zA-Z]*)b(?:[ac-mo-zA-Z]*)", Form::Nth, 0, 2},
    {"rabbitmqctl", "rabbitmqctl", "add_user|change_password", Form::Nth, 0, 1},
    {"net use", "net[ \\t]+use", "/u(?:ser)?:[^ \\t\\n]+", Form::Nth, 0, 0},
    {"net use", "net[ \\t]+use", "\\\\\\\\[^ \\t\\n]+", Form::Nth, 0, 0},
    {"net user", "net[ \\t]+user", "[^ \\t\\n/\\\\]+", Form::Nth, 0, 0},
    {"freerdp", "[a-z]*freerdp[0-9]*", "/p:", Form::Glued},
    {"rdesktop", "rdesktop", "-p", Form::Apart},
    {"influx", "influx", "-password|--password", Form::Apart},
    {"invoke-sqlcmd", "invoke-sqlcmd", "-Password", Form::Apart},
    {"az login", "az[ \\t]+login", "-p", Form::Apart},
    {"chpasswd", "echo",
     R"((?:[ \t]+-[a-z]+)*[ \t]+["']?[^:'"{WS}]+:(?P<v>[^'"{WS}]+)["']?[ \t]*\|[ \t]*(?:sudo[ \t]+)?chpasswd)", Form::Own},
    // SQL's users: a quoted password, or a plain one after the words in
    // capitals ("identified by its address" is prose).
    {"identified", "identified",
     R"((?:[ \t]+with[ \t]+[A-Za-z_]+)?[ \t]+(?i:by)[ \t]+(?:(?i:password)[ \t]+)?(?P<v>'(?:[^'\\\n]|\\[^\n]|'')*'|"(?:[^"\\\n]|\\[^\n]|"")*"))", Form::Own},
    {"identified", "(?-i:IDENTIFIED)",
     R"((?:[ \t]+WITH[ \t]+[A-Za-z_]+)?[ \t]+BY[ \t]+(?:PASSWORD[ \t]+)?(?P<v>[^{WS};'"]+))", Form::Own},
    {"convertto-securestring", "convertto-securestring",
     R"((?:[ \t]+-String)?[ \t]+(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;-][^{WS}"'|;]*))", Form::Own},
    // PHP's constants in a configuration file (WordPress's wp-config.php).
    {"define", "define",
     R"([ \t]*\([ \t]*['"][A-Za-z0-9_]*(?i:password|passwd|pass|pwd|key|salt|secret|token)[A-Za-z0-9_]*['"][ \t]*,[ \t]*(?P<v>'(?:[^'\\\n]|\\[^\n]|'')*'|"(?:[^"\\\n]|\\[^\n]|"")*"))",
     Form::Own},
    // A session's cookie in a request copied as a command.
    {"curl", "curl", R"((?:-H|--header)[ \t]+['"]?(?i:cookie)[ \t]*:[ \t]*(?P<v>[^'"\n]+))", Form::Own, 0, 0, kSecret},
    {"curl", "curl", "-b|--cookie", Form::Apart, 0, 0, kSecret},
    // The same on a line of its own, as "Copy as cURL" breaks the command.
    {"cookie", "h|header", R"([ \t]+['"]?(?i:cookie)[ \t]*:[ \t]*(?P<v>[^'"\n]+))", Form::Own, 0, 0, kSecret},
    {"-b '\n-b \"\n--cookie", "b|cookie", R"([ \t]+['"](?P<v>[^'"\n=]+=[^'"\n]+)['"])", Form::Own, 0, 0, kSecret},
    {"psexec", "psexec(?:64)?(?:\\.exe)?", "-p", Form::Apart},
    // Any tool's option that names a password ("--src-pass", "-deststorepass",
    // "--db-pwd"), unless it names a setting about one ("--password-file").
    {"pass\npwd", "", R"((?:(?m:^)|[ \t])(?P<o>--?[A-Za-z][A-Za-z_\-]*(?i:pass|pwd)[A-Za-z_\-]*)(?:[ \t]+|=)(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&\-][^{WS}"'|;&]*))", Form::Own},
    // A password piped into a tool that reads it ("echo x | docker login
    // --password-stdin").
    {"password-stdin", "echo|printf",
     R"((?:[ \t]+-[A-Za-z]+)*(?:[ \t]+(?:'%s[^'\n]*'|"%s[^"\n]*"))?[ \t]+(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&]+)[ \t]*\|[^\n|;&]*--password-stdin)",
     Form::Own},
    // A registry's token set from the command line.
    {"config set", "npm|yarn|pnpm",
     R"([ \t]+config[ \t]+set[ \t]+[^{WS}=]*(?:_auth|_authToken|_password)(?:[ \t]+|=)(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&]+))",
     Form::Own, 0, 0, kSecret},
    // Any tool's option that names a secret, a token or a key of an account
    // or an API ("--client-secret x", "--account-key x", "--token=x"), as
    // cloud tools take them; "--key-file", "--secret-name" name settings.
    {"secret\ntoken\n-key\n_key\napikey\naccesskey\naccountkey\nauthkey\nmasterkey\nsharedkey\nstoragekey\nclientkey\nappkey\nlicensekey\nencryptionkey\nsigningkey\nsaskey\nprimarykey\nsecondarykey\nsubscriptionkey", "",
     R"((?:(?m:^)|[ \t])(?P<o>--?(?:[A-Za-z][A-Za-z_\-]*)?(?i:secret|token|(?:account|access|api|auth|master|shared|storage|primary|secondary|subscription|client|app|license|encryption|signing|sas)[_\-]?key)[A-Za-z_\-]*)(?:[ \t]+|=)(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&\-][^{WS}"'|;&]*))",
     Form::Own, 0, 0, kSecret},
    // A login command's password option ("docker login -p x", "helm registry
    // login -p x", "oc login -p x"), and the NuGet source's.
    {" -p\n\t-p", "login", "-p", Form::Apart},
    {" -p\n\t-p", "nuget", "-p", Form::Apart},
    // A package feed's API key given to NuGet, and a repository's secret
    // set from GitHub's tool.
    {"nuget", "nuget", "-k|--api-key|-ApiKey", Form::Apart, 0, 0, kSecret},
    {"setapikey", "nuget", "setapikey", Form::Nth, 0, 0, kSecret},
    {"secret set", "gh", "-b|--body", Form::Apart, 0, 0, kSecret},
    // "-p" after a login's "-u" (a tool's name may stand before a link that
    // the masking reads apart): a password, but for the MySQL tools, whose
    // "-p" stands alone before the database.
    {" -p\n\t-p", "",
     R"((?:(?m:^)|[ \t])(?:-u|--user(?:name)?)(?:[ \t]+|=)[^{WS}"'|;&\-][^{WS}"'|;&]*(?:[ \t]+--?[A-Za-z][A-Za-z\-]*(?:[ \t]+[^{WS}"'|;&\-][^{WS}"'|;&]*)?)*?[ \t]+-p(?:[ \t]+|=)(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&\-][^{WS}"'|;&]*))",
     Form::Own},
    // A package repository's credentials set by its tool's configuration
    // command: a setting that names one ("yarn config set npmAuthToken x",
    // "aws configure set aws_secret_access_key x", "poetry config
    // pypi-token.pypi x"), the password after the login of a basic-auth
    // setting ("poetry config http-basic.repo user x", "composer config
    // http-basic.host user x"), and a login and password for a host
    // ("bundle config set host user:x").
    {"config", "config(?:ure)?",
     R"((?:[ \t]+(?:set|-[^{WS}]+))*[ \t]+(?P<n>[^{WS}=]*(?i:pass|pwd|secret|token|auth|api[_\-]?key|access[_\-]?key|credential)[^{WS}=]*)(?:[ \t]+|=)(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&\-][^{WS}"'|;&]*))",
     Form::Own, 0, 0, kSecret},
    {"http-basic\nbasic-auth", "config(?:ure)?",
     R"((?:[ \t]+(?:set|-[^{WS}]+))*[ \t]+[^{WS}=]*(?i:http-basic|basic-auth)[^{WS}=]*(?:[ \t]+|=)[^{WS}"'|;&]+[ \t]+(?P<v>"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&\-][^{WS}"'|;&]*))",
     Form::Own},
    {"config", "config(?:ure)?",
     R"((?:[ \t]+(?:set|-[^{WS}]+))*[ \t]+(?P<h>[A-Za-z0-9\-]+(?:\.[A-Za-z0-9\-]+)+)[ \t]+(?P<l>[^{WS}"'|;&:/]+):(?P<v>[^{WS}"'|;&/][^{WS}"'|;&]*))",
     Form::Own},
    // A token given to Vault's login, options before it.
    {"vault login", "vault", R"([ \t]+login(?:[ \t]+-[^{WS}]+)*[ \t]+(?P<v>[^{WS}"'|;&=\-][^{WS}"'|;&=]*)(?:$|[ \t\r\n;|&]))",
     Form::Own, 0, 0, kSecret},
};

constexpr std::string_view kValue = R"("(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&][^{WS}"'|;&]*)";
constexpr std::string_view kArgument = R"((?:"(?:[^"\\\n]|\\[^\n]|"")*"|'(?:[^'\\\n]|\\[^\n]|'')*'|[^{WS}"'|;&]+))";

std::string row_pattern(const ToolRow& row) {
  if (row.tool.empty()) return with_ws(std::string(row.option));
  const std::string tool = fmt::format(R"((?i:\b(?:{})\b))", row.tool);
  if (row.form == Form::Own && row.tool == "curl")
    return with_ws(fmt::format(R"({}[^\n;|&]*?[ \t]{})", tool, row.option));
  if (row.form == Form::Own) return with_ws(tool + std::string(row.option));
  const std::string option = fmt::format(R"({}[^\n;|&]*?[ \t](?:{}))", tool, row.option);
  switch (row.form) {
    case Form::Apart: return with_ws(fmt::format(R"({}(?:[ \t]+|=)(?P<v>{}))", option, kValue));
    case Form::Glued: return with_ws(fmt::format(R"({}(?P<v>{}))", option, kValue));
    case Form::AfterLogin:
      return with_ws(fmt::format(R"({}(?:[ \t]+|=)["']?[^{{WS}}"'{sep}]+{sep}(?P<v>[^{{WS}}"']+))", option,
                                 fmt::arg("sep", row.separator)));
    case Form::AfterPass: return with_ws(fmt::format(R"({}[ \t]+pass:(?P<v>{}))", option, kValue));
    case Form::Nth:
      return with_ws(fmt::format(R"({}(?:[ \t]+{}){{{}}}[ \t]+(?P<v>{}))", option, kArgument, row.skip, kValue));
    case Form::Own: break;
  }
  return {};
}

const std::vector<std::unique_ptr<LazyRegex>>& row_patterns() {
  static const auto patterns = [] {
    std::vector<std::unique_ptr<LazyRegex>> out;
    for (const ToolRow& row : kRows) out.push_back(std::make_unique<LazyRegex>(row_pattern(row)));
    return out;
  }();
  return patterns;
}

// Whether [from, to) runs a MySQL tool, whose "-p" takes no value apart.
bool mysql_line(std::string_view text, std::size_t from, std::size_t to) {
  std::string line(text.substr(from, to - from));
  for (char& c : line) c = static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
  return line.find("mysql") != std::string::npos || line.find("mariadb") != std::string::npos;
}

bool port(std::string_view v) {
  return v.size() <= 5 && std::ranges::all_of(v, [](char c) { return c >= '0' && c <= '9'; });
}

}  // namespace

std::vector<std::vector<std::string>> command_tool_keywords() {
  std::vector<std::vector<std::string>> out;
  for (const ToolRow& row : kRows) {
    out.emplace_back();
    std::string_view list = row.keywords;
    while (!list.empty()) {
      const std::size_t nl = list.find('\n');
      out.back().emplace_back(list.substr(0, nl));
      if (nl == std::string_view::npos) break;
      list.remove_prefix(nl + 1);
    }
  }
  return out;
}

void run_command_tool(std::string_view text, std::size_t row, std::size_t from, std::size_t to,
                      std::vector<SecretMatch>& out) {
  const rx::Regex* re = row_patterns()[row]->get();
  if (re == nullptr) return;
  const bool nth = kRows[row].form == Form::Nth;
  std::optional<bool> mysql;
  for (const rx::Match& m : re->find_all(text, from, to)) {
    const rx::Span value = trim_value(text, *m.group("v"));
    const std::string_view v = text.substr(value.start, value.size());
    // A short number is a count or a port under a token's or a key's name
    // ("--max-tokens 4096"), as after the key-value rule's keys.
    if (v.empty() || placeholder_value(v) || left_in_clear(v, kRows[row].label, false)) continue;
    if (const auto option = m.group("o")) {
      // The option alone names no password where it names a setting or a
      // way to read one ("--password-file x", "-passin pass:x").
      const std::string_view name = text.substr(option->start, option->size());
      // Nor one whose argument is a setting of its own ("--match-token
      // LABEL=x"): a "=" inside it, not the padding at its end.
      const std::size_t equals = v.find('=');
      if (setting_key(name) || names_a_program(name) || name.ends_with("stdin") || plain_word(v) || v.front() == '$' ||
          v.front() == '/' ||
          v.find(':') != std::string_view::npos ||
          (equals != std::string_view::npos && v.find_first_not_of('=', equals) != std::string_view::npos))
        continue;
    }
    if (const auto setting = m.group("n")) {
      // A setting that names a credential holds none when it names what
      // gives one ("credential.helper 'cache --timeout=3600'") and its value
      // reads as no password, or when its value is a word, a variable, a
      // path, a command line, a ref or a link ("credential.helper store",
      // "always-auth true").
      const std::string_view name = text.substr(setting->start, setting->size());
      if (setting_key(name) || (names_a_program(name) && !random_looking(v)) || plain_word(v) || v.front() == '$' ||
          v.front() == '%' || v.front() == '/' || v.front() == '~' || v.find("://") != std::string_view::npos ||
          command_line_value(v) || git_ref(v))
        continue;
    }
    // A ref after a host's colon makes no login and password: the host is
    // a setting's name ("receive.procReceiveRefs ad:refs/heads"). A ref is
    // what git writes as one ("HEAD:refs/for/main"), or any branch where
    // the setting names refs or a push ("remote.origin.push main:release/1.2");
    // two words and a slash after a host are a password ("ci:zimowy/las"),
    // and a host's own last part may be any word (".store").
    if (const auto host = m.group("h")) {
      const rx::Span login = *m.group("l");
      if (names_refs(text.substr(host->start, host->size())) || git_ref(text.substr(login.start, login.size())) ||
          git_ref(v))
        continue;
    }
    if (kRows[row].keywords == "password-stdin" && v.front() == '$') continue;
    if (kRows[row].tool.empty() && kRows[row].keywords.starts_with(" -p")) {
      if (!mysql) mysql = mysql_line(text, from, to);  // once for all the line's matches
      if (*mysql || port(v)) continue;
    }
    // A plain argument in the password's place that is an option or a
    // redirection is none.
    if (nth && (v.front() == '/' || v.front() == '-' || v.front() == '*' || v.front() == '<' || v.front() == '>'))
      continue;
    out.push_back({value.start, value.end, kKeyValueOrder, kRows[row].label, MarkerKind::Secret, false});
  }
}

void compile_command_tools() {
  for (const auto& row : row_patterns())
    if (const rx::Regex* re = row->get()) re->prepare_backward();
}

}  // namespace secrets
