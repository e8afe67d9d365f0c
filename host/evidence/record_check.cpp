// Native check of an evidence record; see record_check.h.
#include "evidence/record_check.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "evidence/evidence_operations.h"
#include "project/content_hash.h"

namespace orlix {

namespace {

using Ordered = nlohmann::ordered_json;

// Each digest byte becomes two lower-case hex digits, high nibble first; the string is sized for
// 64 digits, two for each of a SHA-256 digest's 32 bytes.
std::string hex_of(const ContentHash& digest) {
  static const char* digits = "0123456789abcdef";
  std::string out(64, '0');
  for (std::size_t i = 0; i < digest.size(); ++i) {
    out[2 * i] = digits[digest[i] >> 4];
    out[2 * i + 1] = digits[digest[i] & 15];
  }
  return out;
}

// The lower-case hex SHA-256 of the text's bytes, which is the form every hash in this file is
// compared in, such as an event's chainHash.
std::string sha256_hex(std::string_view text) {
  return hex_of(content_hash(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

// A number as the editor's JSON writer prints it: the shortest text that
// reads back as the same double, in positional form from 1e-6 up to 1e21
// and with an exponent ("1e+21", "1.5e-7") outside that range.
void write_number(std::string& out, double value) {
  // Both 0 and -0 compare equal to zero and print as "0", so no minus sign is ever written for
  // negative zero.
  if (value == 0) {
    out += '0';
    return;
  }
  // NaN is the only value unequal to itself, and an infinity minus itself is NaN, so this one test
  // catches both kinds of non-finite value.
  if (value != value || value - value != 0) {  // not finite: the writer gives null
    out += "null";
    return;
  }
  if (value < 0) {
    out += '-';
    value = -value;
  }
  char buffer[64];
  // Scientific form gives the shortest digits that read back as the same double, e.g. 1500 gives
  // "1.5e+03"; the mantissa digits and the exponent are then taken apart.
  const auto written = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::scientific);
  const std::string_view text(buffer, static_cast<std::size_t>(written.ptr - buffer));
  const std::size_t e_at = text.find('e');
  std::string digits;
  for (std::size_t i = 0; i < e_at; ++i) {
    if (text[i] != '.') digits += text[i];
  }
  const int exponent = std::atoi(std::string(text.substr(e_at + 1)).c_str());
  const int k = static_cast<int>(digits.size());
  // n is how many digits come before the decimal point: for "1.5e+03", digits is "15", k is 2 and
  // n is 4.
  const int n = exponent + 1;
  // Whole numbers: 1500 gives "15" followed by n - k = 2 zeros, which is "1500".
  if (k <= n && n <= 21) {
    out += digits;
    out.append(static_cast<std::size_t>(n - k), '0');
  } else if (0 < n && n <= 21) {
    out.append(digits, 0, static_cast<std::size_t>(n));
    out += '.';
    out.append(digits, static_cast<std::size_t>(n), std::string::npos);
  } else if (-6 < n && n <= 0) {
    out += "0.";
    out.append(static_cast<std::size_t>(-n), '0');
    out += digits;
  } else {
    out += digits[0];
    if (k > 1) {
      out += '.';
      out.append(digits, 1, std::string::npos);
    }
    out += 'e';
    out += n - 1 >= 0 ? '+' : '-';
    out += std::to_string(n - 1 >= 0 ? n - 1 : 1 - n);
  }
}

// A string as the editor's JSON writer quotes it: the two-character escapes,
// other control characters as \u00xx, everything else as it is.
void write_string(std::string& out, const std::string& value) {
  out += '"';
  for (const char c : value) {
    // The unsigned byte lets the bytes of multi-byte UTF-8 characters (0x80 and up) fall through
    // unchanged instead of being taken for control values.
    const auto byte = static_cast<unsigned char>(c);
    switch (c) {
      case '"': out += "\\\""; break;
      case '\\': out += "\\\\"; break;
      case '\b': out += "\\b"; break;
      case '\f': out += "\\f"; break;
      case '\n': out += "\\n"; break;
      case '\r': out += "\\r"; break;
      case '\t': out += "\\t"; break;
      default:
        if (byte < 0x20) {
          char escape[8];
          std::snprintf(escape, sizeof escape, "\\u%04x", byte);
          out += escape;
        } else {
          out += c;
        }
    }
  }
  out += '"';
}

// Member names the editor's objects keep as array indices: canonical decimal
// numbers up to 2^32 - 2, which come first in ascending order.
bool is_index_key(const std::string& key) {
  // At most ten digits and no leading zero, so "0" counts but "01" and "" do not; the ten-digit
  // limit also keeps std::stoull below within range.
  if (key.empty() || key.size() > 10) return false;
  if (key.size() > 1 && key[0] == '0') return false;
  for (const char c : key) {
    if (c < '0' || c > '9') return false;
  }
  // 4294967294 is 2^32 - 2, so "4294967295" and larger numbers are treated as ordinary names.
  return std::stoull(key) <= 4294967294ull;
}

std::u16string utf16_of(const std::string& text) {
  std::u16string out;
  for (std::size_t i = 0; i < text.size();) {
    const auto b = static_cast<unsigned char>(text[i]);
    char32_t cp;
    std::size_t len;
    // The lead byte fixes the sequence length and its own payload bits; each following byte then
    // adds its low six bits.
    if (b < 0x80) { cp = b; len = 1; }
    else if ((b >> 5) == 6) { cp = b & 0x1F; len = 2; }
    else if ((b >> 4) == 14) { cp = b & 0x0F; len = 3; }
    else { cp = b & 0x07; len = 4; }
    for (std::size_t j = 1; j < len && i + j < text.size(); ++j) cp = (cp << 6) | (static_cast<unsigned char>(text[i + j]) & 0x3F);
    i += len;
    // Code points above the basic plane become a surrogate pair: U+1F600 leaves 0xF600 after the
    // subtraction, giving 0xD83D and then 0xDE00.
    if (cp >= 0x10000) {
      cp -= 0x10000;
      out += static_cast<char16_t>(0xD800 + (cp >> 10));
      out += static_cast<char16_t>(0xDC00 + (cp & 0x3FF));
    } else {
      out += static_cast<char16_t>(cp);
    }
  }
  return out;
}

// The canonical member order: array indices by value, then by UTF-16 code units.
bool canonical_before(const std::string& a, const std::string& b) {
  const bool a_index = is_index_key(a);
  const bool b_index = is_index_key(b);
  // Two index keys compare as numbers, so "2" sorts before "10"; any index key sorts before any
  // other name.
  if (a_index && b_index) return std::stoull(a) < std::stoull(b);
  if (a_index != b_index) return a_index;
  // For pure ASCII, byte order equals UTF-16 code-unit order, so the conversion is only needed
  // when either key has a byte of 0x80 or above.
  const bool ascii = std::all_of(a.begin(), a.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; }) &&
                     std::all_of(b.begin(), b.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
  if (ascii) return a < b;
  // UTF-16 order differs from UTF-8 byte order above U+FFFF: U+1F600 starts with surrogate 0xD83D
  // and so sorts before U+FF21, though its UTF-8 lead byte is larger.
  return utf16_of(a) < utf16_of(b);
}

// These names are left out of canonical text at every depth, so the seal and the signature are
// never part of what is signed or hashed.
bool dropped(const std::string& key) { return key == "integrity" || key == "signature"; }

// The default argument lives on this declaration; the definition below must not repeat it.
void write_canonical(std::string& out, const Ordered& value, bool skip_chain_members = false);

void write_scalar(std::string& out, const Ordered& value) {
  switch (value.type()) {
    case Ordered::value_t::null: out += "null"; break;
    case Ordered::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
    case Ordered::value_t::string: write_string(out, value.get_ref<const std::string&>()); break;
    // Integers are written through double so they print the same way as every other number, e.g.
    // 1500 as "1500".
    case Ordered::value_t::number_integer: write_number(out, static_cast<double>(value.get<std::int64_t>())); break;
    case Ordered::value_t::number_unsigned: write_number(out, static_cast<double>(value.get<std::uint64_t>())); break;
    case Ordered::value_t::number_float: write_number(out, value.get<double>()); break;
    // Any other value type has no JSON text here and is written as null.
    default: out += "null"; break;
  }
}

void write_canonical(std::string& out, const Ordered& value, bool skip_chain_members) {
  // Array elements keep their order; only object members are sorted.
  if (value.is_array()) {
    out += '[';
    bool first = true;
    for (const Ordered& item : value) {
      if (!first) out += ',';
      first = false;
      // Nested values are written with the skip flag off, so only the top level of an event loses
      // previousHash and chainHash.
      write_canonical(out, item);
    }
    out += ']';
    return;
  }
  if (!value.is_object()) {
    write_scalar(out, value);
    return;
  }
  std::vector<const std::pair<const std::string, Ordered>*> members;
  members.reserve(value.size());
  for (auto it = value.get_ref<const Ordered::object_t&>().begin(); it != value.get_ref<const Ordered::object_t&>().end(); ++it) {
    const std::string& key = it->first;
    if (dropped(key)) continue;
    if (skip_chain_members && (key == "previousHash" || key == "chainHash")) continue;
    members.push_back(&*it);
  }
  // Member order comes only from canonical_before, so one record read with its members in any
  // order gives the same text.
  std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return canonical_before(a->first, b->first); });
  out += '{';
  bool first = true;
  for (const auto* member : members) {
    if (!first) out += ',';
    first = false;
    write_string(out, member->first);
    out += ':';
    write_canonical(out, member->second);
  }
  out += '}';
}

// Two-space serialization in the editor's member order: array indices first,
// then the order the members were read in.
void write_stored(std::string& out, const Ordered& value, std::size_t depth) {
  const auto indent = [&](std::size_t level) {
    out += '\n';
    out.append(level * 2, ' ');
  };
  if (value.is_array()) {
    // Empty containers stay on one line as [] or {} instead of opening an indented block.
    if (value.empty()) {
      out += "[]";
      return;
    }
    out += '[';
    bool first = true;
    for (const Ordered& item : value) {
      if (!first) out += ',';
      first = false;
      indent(depth + 1);
      write_stored(out, item, depth + 1);
    }
    indent(depth);
    out += ']';
    return;
  }
  if (!value.is_object()) {
    write_scalar(out, value);
    return;
  }
  if (value.empty()) {
    out += "{}";
    return;
  }
  const auto& object = value.get_ref<const Ordered::object_t&>();
  std::vector<const std::pair<const std::string, Ordered>*> members;
  members.reserve(object.size());
  // ordered_json iterates in the order the members were parsed in, so the names that are not
  // indices keep the file's order.
  for (const auto& member : object) {
    if (is_index_key(member.first)) members.push_back(&member);
  }
  // Index keys are gathered first and sorted numerically, then the other names are appended
  // unsorted: {"b":1,"10":2,"a":3,"2":4} is written in the order 2, 10, b, a.
  std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return std::stoull(a->first) < std::stoull(b->first); });
  for (const auto& member : object) {
    if (!is_index_key(member.first)) members.push_back(&member);
  }
  out += '{';
  bool first = true;
  for (const auto* member : members) {
    if (!first) out += ',';
    first = false;
    indent(depth + 1);
    write_string(out, member->first);
    out += ": ";
    write_stored(out, member->second, depth + 1);
  }
  indent(depth);
  out += '}';
}

Ordered parse_record(std::string_view text) {
  // With exceptions off, a parse error yields a discarded value instead of throwing, and that
  // value becomes kRecordNotJson.
  Ordered record = Ordered::parse(text.begin(), text.end(), nullptr, false);
  if (record.is_discarded()) throw CommandError(kRecordNotJson);
  return record;
}

bool has_member(const Ordered& object, const char* key) {
  const auto found = object.find(key);
  // Absent, null and empty-text members all count as missing, so a seal with an empty signature is
  // reported unsigned.
  if (found == object.end() || found->is_null()) return false;
  return !(found->is_string() && found->get_ref<const std::string&>().empty());
}

}  // namespace

std::string record_event_not_object(std::size_t number) {
  return "Event " + std::to_string(number) + " is not an object.";
}

std::string record_event_edited(std::size_t number) {
  return "Event " + std::to_string(number) + " does not match its chain hash.";
}

std::string record_event_unlinked(std::size_t number) {
  return "Event " + std::to_string(number) + " does not link to the event before it.";
}

std::string canonical_record_text(std::string_view json_text) {
  std::string out;
  write_canonical(out, parse_record(json_text));
  return out;
}

std::string stored_record_text(std::string_view json_text) {
  std::string out;
  write_stored(out, parse_record(json_text), 0);
  // The final line feed matches the stored form that check_evidence_record hashes.
  out += '\n';
  return out;
}

RecordCheck check_evidence_record(std::string_view entry_text) {
  const Ordered record = parse_record(entry_text);
  if (!record.is_object()) throw CommandError(kRecordNotObject);
  RecordCheck check;
  {
    // The entry hash is taken before any status is decided, so unsigned and modified answers carry
    // it too.
    std::string stored;
    stored.reserve(entry_text.size() + 64);
    write_stored(stored, record, 0);
    stored += '\n';
    check.entry_sha256 = sha256_hex(stored);
  }
  const auto events_at = record.find("events");
  // Events that are absent or not a list leave the count at 0.
  if (events_at != record.end() && events_at->is_array()) check.event_count = events_at->size();

  const auto sealed_at = record.find("integrity");
  // A missing or incomplete seal is not an error: the record is reported unsigned, with no problem
  // and no payload.
  if (sealed_at == record.end() || !sealed_at->is_object() || !has_member(*sealed_at, "signature") ||
      !has_member(*sealed_at, "publicKey")) {
    check.status = "unsigned";
    return check;
  }
  const Ordered& sealed = *sealed_at;
  const auto signer = sealed.find("signerId");
  // The signer id is read before the algorithm check, so a modified answer still names the signer.
  if (signer != sealed.end() && signer->is_string()) check.signer_id = signer->get<std::string>();
  // Each failure returns a copy of check with the status and problem set; its payload stays empty
  // because payload is only moved in at the end.
  const auto modified = [&](std::string problem) {
    check.status = "modified";
    check.problem = std::move(problem);
    return check;
  };
  const auto algorithm = sealed.find("algorithm");
  if (algorithm == sealed.end() || !algorithm->is_string() || algorithm->get_ref<const std::string&>() != "ed25519") {
    return modified(kRecordBadAlgorithm);
  }

  // The signed payload is the record's canonical text; its events are
  // written out here one by one while their links are checked.
  std::vector<const std::pair<const std::string, Ordered>*> members;
  // The same members in the same order as write_canonical gives at the top level, so payload
  // equals the record's canonical text while the links are checked in the same pass.
  for (const auto& member : record.get_ref<const Ordered::object_t&>()) {
    if (!dropped(member.first)) members.push_back(&member);
  }
  std::sort(members.begin(), members.end(), [](const auto* a, const auto* b) { return canonical_before(a->first, b->first); });
  std::string payload;
  payload.reserve(entry_text.size());
  payload += '{';
  bool first = true;
  std::string previous;
  std::string core;
  std::string link;
  for (const auto* member : members) {
    if (!first) payload += ',';
    first = false;
    write_string(payload, member->first);
    payload += ':';
    if (member->first != "events") {
      write_canonical(payload, member->second);
      continue;
    }
    if (!member->second.is_array()) return modified(kRecordEventsNotList);
    payload += '[';
    // number counts from 1 and is the event number in every problem message.
    std::size_t number = 0;
    for (const Ordered& event : member->second) {
      ++number;
      if (!event.is_object()) return modified(record_event_not_object(number));
      if (number > 1) payload += ',';
      write_canonical(payload, event);
      const auto stored_previous = event.find("previousHash");
      // The first event must have no previousHash (absent or null); each later one must hold the
      // chain hash computed for the event before it.
      const bool previous_ok = (stored_previous == event.end() || stored_previous->is_null())
                                   ? previous.empty()
                                   : stored_previous->is_string() && stored_previous->get_ref<const std::string&>() == previous;
      if (!previous_ok) return modified(record_event_unlinked(number));
      core.clear();
      // The hashed core is the event's canonical text without previousHash and chainHash at its
      // top level, and without integrity and signature at any depth.
      write_canonical(core, event, true);
      // link is the previous hash, a line feed and the core; for the first event it starts with
      // just the line feed, since previous is still empty.
      link.assign(previous);
      link += '\n';
      link += core;
      std::string hash = sha256_hex(link);
      const auto stored_hash = event.find("chainHash");
      if (stored_hash == event.end() || !stored_hash->is_string() || stored_hash->get_ref<const std::string&>() != hash) {
        return modified(record_event_edited(number));
      }
      // Only a hash that matched becomes the previousHash the next event must carry.
      previous = std::move(hash);
    }
    payload += ']';
  }
  payload += '}';

  const auto key = sealed.find("publicKey");
  const auto signature = sealed.find("signature");
  // has_member above already showed both members present and non-null, so these finds can be
  // dereferenced; both must still be strings before the signature is checked.
  if (!key->is_string() || !signature->is_string() ||
      !evidence_verify(key->get<std::string>(), signature->get<std::string>(), payload)) {
    return modified(kRecordBadSignature);
  }
  check.status = "verified";
  // Only a verified record hands back its payload; every other path leaves it empty.
  check.payload = std::move(payload);
  return check;
}

}  // namespace orlix
