/*
 * Names a store's files and carries out its file steps: locking `<name>.lock`, reading and
 * quarantining the data file, deleting it under the lock, and writing it through a temporary. A
 * write first clears temporaries left by dead processes, then hands the bytes to
 * platform::write_replace under a fresh temporary name. Platform failures become Io errors with
 * the system's text.
 */
#include "store/store_files.h"

#include <fmt/format.h>

#include <charconv>
#include <cstdint>
#include <system_error>

#include "platform/process.h"

namespace store {

namespace {

Error io_error(platform::FileError error) { return Error{Error::Kind::Io, std::move(error.message)}; }

Error io_error(const std::error_code& code) { return Error{Error::Kind::Io, platform::error_text(code.value())}; }

}  // namespace

std::filesystem::path data_path(const std::filesystem::path& folder, std::string_view name) {
  return folder / fmt::format("{}.json", name);
}

std::filesystem::path quarantine_path(const std::filesystem::path& data_file) {
  auto bad = data_file;
  // replace_extension swaps only the last extension: `…/proposals.json` becomes
  // `…/proposals.json.bad`, and `…/plan_learn.team.json` becomes `…/plan_learn.team.json.bad`.
  bad.replace_extension("json.bad");
  return bad;
}

std::expected<Lock, Error> lock_store(const std::filesystem::path& folder, std::string_view name) {
  std::error_code code;
  // The lock file is created inside the folder, so a fresh folder must exist first; an existing
  // one is no error.
  std::filesystem::create_directories(folder, code);
  if (code) return std::unexpected(io_error(code));
  const auto path = folder / fmt::format("{}.lock", name);
  // The loop ends only when the held lock's file is still the one the path names, or when locking
  // fails.
  for (;;) {
    auto lock = platform::lock_file(path);
    if (!lock) return std::unexpected(io_error(std::move(lock.error())));
    // Another program may have deleted the lock file while we waited: the
    // lock we got then guards nothing, since newcomers lock a new file.
    if (lock->still_names(path)) return std::move(*lock);
  }
}

std::expected<Lock, Error> lock_store_at_path(const std::filesystem::path& path) {
  auto folder = path.parent_path();
  // A bare file name has an empty parent, so the lock goes in the current folder; an empty file
  // name gives an empty store name.
  if (folder.empty()) folder = ".";
  // Names that are not valid UTF-8 still name their own lock: the bytes are
  // kept as they are, since Linux file names are bytes.
  return lock_store(folder, path.filename().empty() ? std::string() : path.stem().string());
}

std::filesystem::path temp_path(const std::filesystem::path& folder, std::string_view name) {
  return platform::temporary_path_for(data_path(folder, name));
}

std::expected<void, Error> write_replace(const std::filesystem::path& temp, const std::filesystem::path& target,
                                         std::string_view bytes) {
  if (auto written = platform::write_replace(temp, target, bytes); !written) {
    return std::unexpected(io_error(std::move(written.error())));
  }
  return {};
}

std::optional<long> temporary_owner(std::string_view file_name, std::string_view name) {
  constexpr std::string_view kData = ".json.";
  constexpr std::string_view kTemporary = ".tmp";
  // Example: name `proposals` and file `proposals.json.412-7.tmp`; stripping the name, `.json.`
  // and `.tmp` leaves `412-7`, giving owner 412. A longer name such as `proposals2.json.1-1.tmp`
  // fails the `.json.` check.
  if (!file_name.starts_with(name)) return std::nullopt;
  file_name.remove_prefix(name.size());
  if (!file_name.starts_with(kData) || !file_name.ends_with(kTemporary)) return std::nullopt;
  file_name.remove_prefix(kData.size());
  file_name.remove_suffix(kTemporary.size());
  const auto dash = file_name.find('-');
  if (dash == std::string_view::npos) return std::nullopt;
  // Decimal as this program writes it: digits only, no leading zero.
  const auto number = [](std::string_view digits, auto& out) {
    // from_chars takes no `+`, the pid part holds no `-` and the unsigned counter takes none, so
    // both parts must be plain digits; `0412` is refused, `0` alone is accepted.
    if (digits.empty() || (digits.size() > 1 && digits.front() == '0')) return false;
    const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
    return error == std::errc{} && end == digits.data() + digits.size();
  };
  long pid = 0;
  std::uint64_t counter = 0;
  if (!number(file_name.substr(0, dash), pid) || !number(file_name.substr(dash + 1), counter)) return std::nullopt;
  return pid;
}

void remove_stale_temporaries(const std::filesystem::path& folder, std::string_view name) {
  std::error_code code;
  std::filesystem::directory_iterator it(folder, code);
  // An error opening or advancing the iterator ends the sweep without a report.
  for (; !code && it != std::filesystem::directory_iterator(); it.increment(code)) {
    const auto& path = it->path();
    const auto owner = temporary_owner(path.filename().native(), name);
    if (!owner || !platform::process_gone(*owner)) continue;
    std::error_code ignored;
    // symlink_status looks at the entry itself, so a link or folder bearing a temporary's name is
    // left alone.
    if (std::filesystem::symlink_status(path, ignored).type() != std::filesystem::file_type::regular) continue;
    std::filesystem::remove(path, ignored);
  }
}

std::expected<void, Error> write_store_bytes(const std::filesystem::path& folder, std::string_view name,
                                             std::string_view bytes) {
  remove_stale_temporaries(folder, name);
  return write_replace(temp_path(folder, name), data_path(folder, name), bytes);
}

std::expected<void, Error> delete_store(const std::filesystem::path& folder, std::string_view name) {
  auto lock = lock_store(folder, name);
  if (!lock) return std::unexpected(std::move(lock.error()));
  std::error_code code;
  std::filesystem::remove(data_path(folder, name), code);
  // A missing file is no error, so deleting twice succeeds.
  if (code && code != std::errc::no_such_file_or_directory) return std::unexpected(io_error(code));
  return {};
}

std::expected<std::optional<std::string>, Error> read_text(const std::filesystem::path& data_file) {
  auto content = platform::read_file(data_file);
  if (content) return std::optional<std::string>(std::move(*content));
  // An absent file gives an empty optional, while an existing empty file gives an empty string
  // that then goes to the parser.
  if (content.error().not_found()) return std::optional<std::string>();
  return std::unexpected(io_error(std::move(content.error())));
}

std::expected<void, Error> quarantine(const std::filesystem::path& data_file) {
  std::error_code code;
  std::filesystem::rename(data_file, quarantine_path(data_file), code);
  if (code) return std::unexpected(io_error(code));
  return {};
}

}  // namespace store
