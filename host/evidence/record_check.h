// The evidence record checked natively: the events' canonical texts and
// their SHA-256 links, the record's canonical text (the signed payload), its
// Ed25519 signature, and the SHA-256 of the record as the package stores it
// (two-space indentation, one final line feed), all from one parse. The
// texts are the ones the editor's JSON writer gives for the same record, so
// the host and the editor agree on every hash and on the signed bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "app/command_table.h"

namespace orlix {

inline constexpr const char* kRecordNotJson = "The evidence record is not valid JSON.";
inline constexpr const char* kRecordNotObject = "The evidence record is not a JSON object.";
inline constexpr const char* kRecordEventsNotList = "The evidence record's events are not a list.";
inline constexpr const char* kRecordBadAlgorithm = "The evidence record is sealed with an unsupported algorithm.";
inline constexpr const char* kRecordBadSignature = "The evidence signature does not match the record.";

// "Event N is not an object." (N counts from 1).
std::string record_event_not_object(std::size_t number);
// "Event N does not match its chain hash." — the event or its stored hash changed.
std::string record_event_edited(std::size_t number);
// "Event N does not link to the event before it." — its previous hash is not
// the chain hash of the event before it.
std::string record_event_unlinked(std::size_t number);

struct RecordCheck {
  std::string status;          // "verified", "modified" or "unsigned"
  std::string problem;         // why not verified (empty when verified or unsigned)
  std::string signer_id;       // integrity.signerId when it is a text
  std::string entry_sha256;    // of the two-space serialization with its line feed
  std::size_t event_count = 0;
  std::string payload;         // the signed payload (canonical text) when verified, else empty
};

// Throws CommandError(kRecordNotJson / kRecordNotObject) when the text is not a
// JSON object; every other finding is in the result.
RecordCheck check_evidence_record(std::string_view entry_text);

// The same writers, for tests: compact canonical text (members sorted,
// "integrity" and "signature" left out at every depth) and the two-space
// serialization of a JSON text.
std::string canonical_record_text(std::string_view json_text);
std::string stored_record_text(std::string_view json_text);

}  // namespace orlix
