// Loading, checking and creating the identity file. Nothing is cached: every
// call reads the file again.
#include "evidence/identity_store.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "app/command_table.h"
#include "evidence/ed25519_key_codec.h"
#include "evidence/ed25519_signing.h"
#include "evidence/private_file.h"

namespace orlix {

namespace {

LoadedIdentity failed(std::string message) {
  LoadedIdentity out;
  out.status = LoadedIdentity::Status::Failed;
  out.message = std::move(message);
  return out;
}

// Whether `text` is well-formed UTF-8 (no overlong forms, no surrogates).
bool valid_utf8(const std::string& text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  std::size_t i = 0;
  while (i < text.size()) {
    const unsigned char lead = s[i];
    std::size_t extra = 0;
    std::uint32_t code = lead;
    if (lead >= 0xc2 && lead <= 0xdf) {
      extra = 1;
      code = lead & 0x1f;
    } else if (lead >= 0xe0 && lead <= 0xef) {
      extra = 2;
      code = lead & 0x0f;
    } else if (lead >= 0xf0 && lead <= 0xf4) {
      extra = 3;
      code = lead & 0x07;
    } else if (lead >= 0x80) {
      return false;
    }
    if (text.size() - i <= extra) return false;
    for (std::size_t k = 1; k <= extra; ++k) {
      if ((s[i + k] & 0xc0) != 0x80) return false;
      code = (code << 6) | (s[i + k] & 0x3f);
    }
    if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10ffff ||
        (code >= 0xd800 && code <= 0xdfff)) {
      return false;
    }
    i += extra + 1;
  }
  return true;
}

// Reads the whole file; nullopt with errno ENOENT means "not found".
std::optional<std::string> read_file(const std::filesystem::path& location, int& error) {
  const int fd = open(location.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) {
    error = errno;
    return std::nullopt;
  }
  std::string text;
  char buffer[4096];
  for (;;) {
    const ssize_t got = read(fd, buffer, sizeof buffer);
    if (got == 0) break;
    if (got < 0) {
      if (errno == EINTR) continue;
      error = errno;
      close(fd);
      return std::nullopt;
    }
    text.append(buffer, static_cast<std::size_t>(got));
  }
  close(fd);
  return text;
}

}  // namespace

std::vector<std::filesystem::path> identity_locations(const HostPaths& paths) {
  if (paths.config_home.empty() || paths.app_folder.empty()) throw CommandError(kUnknownPath);
  return {
      paths.app_folder / kIdentityFileName,
      paths.config_home / "Orlix Write" / kIdentityFileName,
      paths.config_home / "orlix-write" / kIdentityFileName,
  };
}

LoadedIdentity load_identity(const std::filesystem::path& location) {
  int error = 0;
  const std::optional<std::string> text = read_file(location, error);
  if (!text) {
    if (error == ENOENT) return LoadedIdentity{};
    return failed(std::strerror(error));
  }
  if (!valid_utf8(*text)) return failed("The signing identity file is not UTF-8 text.");

  const std::optional<StoredKey> key = parse_stored_key(*text);
  if (!key) return failed(kInvalidIdentity);

  const DecodedPrivateKey secret = decode_private_key_pem(key->private_key);
  if (!secret.ok) return failed(kInvalidSigningKey);
  const Ed25519PublicKey derived = ed25519_public_key(secret.seed);
  if (secret.public_key && *secret.public_key != derived) return failed(kInvalidSigningKey);

  const std::optional<Ed25519PublicKey> stored_public = decode_public_key_pem(key->public_key);
  if (!stored_public) return failed(kInvalidPublicKey);

  if (*stored_public != derived || signer_id_for(key->public_key) != key->signer_id) {
    return failed(kIdentityMismatch);
  }
  LoadedIdentity out;
  out.status = LoadedIdentity::Status::Loaded;
  out.key = *key;
  return out;
}

StoredKey create_identity(const std::filesystem::path& location) {
  const Ed25519Seed seed = random_ed25519_seed();
  const Ed25519PublicKey public_key = ed25519_public_key(seed);
  StoredKey key;
  key.public_key = encode_public_key_pem(public_key);
  key.private_key = encode_private_key_pem(seed, public_key);
  key.signer_id = signer_id_for(key.public_key);

  const std::filesystem::path folder = location.parent_path();
  if (folder.empty()) throw CommandError(kNoIdentityFolder);
  const std::string folder_error = create_private_folders(folder);
  if (!folder_error.empty()) throw CommandError(folder_error);

  if (place_new_private_file(location, serialize_stored_key(key)) == Placement::Placed) return key;

  // Another instance created the file first: use theirs.
  const LoadedIdentity theirs = load_identity(location);
  switch (theirs.status) {
    case LoadedIdentity::Status::Loaded:
      return theirs.key;
    case LoadedIdentity::Status::NotFound:
      throw CommandError(kIdentityDisappeared);
    case LoadedIdentity::Status::Failed:
      break;
  }
  throw CommandError(theirs.message);
}

StoredKey find_identity(const std::vector<std::filesystem::path>& locations,
                        const std::optional<std::string>& wanted) {
  for (const std::filesystem::path& location : locations) {
    const LoadedIdentity found = load_identity(location);
    if (found.status == LoadedIdentity::Status::Failed) throw CommandError(found.message);
    if (found.status == LoadedIdentity::Status::NotFound) continue;
    if (!wanted || found.key.signer_id == *wanted) return found.key;
  }
  if (wanted) throw CommandError(kIdentityUnavailable);
  if (locations.empty()) throw CommandError(kUnknownPath);
  return create_identity(locations.front());
}

}  // namespace orlix
