/*
 * Packs placement records into the bytes of a placement file. The static makers on PlacementRecord
 * fill in the fields that matter for one kind and leave the rest at their defaults. PlacementFile
 * then writes the count and passes each record to PutRecord, which gives every kind the same
 * layout.
 */
#include "placementwriter/PlacementWriter.h"

#include "bytewriter/ByteWriter.h"

#include <cstring>

namespace placementwriter {

namespace {

using bytewriter::PutF32;
using bytewriter::PutFloats;
using bytewriter::PutI32;
using bytewriter::PutU32;

// A NUL-terminated name in a 64-byte field; longer names are cut to 63 characters.
void PutName(std::string& out, const std::string& name) {
  std::string field = name.substr(0, 63);
  // Padding with zeros keeps the field at 64 bytes: "start1" is followed by 58 of them.
  field.resize(64, '\0');
  out += field;
}

// The order and widths are the file format: 8 bytes of kind and subtype, 64 of name, 48 of
// vectors, 40 of numbers and 64 of model make kRecordSize, 224.
void PutRecord(std::string& out, const PlacementRecord& r) {
  PutI32(out, r.kind);
  PutI32(out, r.subtype);
  PutName(out, r.name);
  PutFloats(out, r.position);
  PutFloats(out, r.right);
  PutFloats(out, r.up);
  PutFloats(out, r.at);
  PutI32(out, r.startNumber);
  PutFloats(out, r.triggerSize);
  PutI32(out, r.respawnMode);
  for (int32_t v : r.respawnValues) PutI32(out, v);
  PutI32(out, r.bonusValue);
  PutName(out, r.model);
}

}  // namespace

PlacementRecord PlacementRecord::Trigger(const std::string& name, int32_t subtype, std::array<float, 3> position,
                                         std::array<float, 3> size) {
  // The orientation keeps its default identity axes; a caller wanting a turned box sets them
  // afterwards.
  PlacementRecord r;
  r.kind = static_cast<int32_t>(RecordKind::Trigger);
  r.subtype = subtype;
  r.name = name;
  r.position = position;
  r.triggerSize = size;
  return r;
}

PlacementRecord PlacementRecord::Bonus(const std::string& name, int32_t subtype, std::array<float, 3> position) {
  PlacementRecord r;
  r.kind = static_cast<int32_t>(RecordKind::Bonus);
  r.subtype = subtype;
  r.name = name;
  r.position = position;
  return r;
}

PlacementRecord PlacementRecord::Object(const std::string& name, const std::string& model,
                                        std::array<float, 3> position) {
  PlacementRecord r;
  r.kind = static_cast<int32_t>(RecordKind::Object);
  r.name = name;
  r.model = model;
  r.position = position;
  return r;
}

PlacementRecord PlacementRecord::Start(int32_t number, std::array<float, 3> position) {
  PlacementRecord r;
  r.kind = static_cast<int32_t>(RecordKind::StartPosition);
  // The name follows from the number, so number 3 is called "start3".
  r.name = "start" + std::to_string(number);
  r.startNumber = number;
  r.position = position;
  return r;
}

std::string PlacementFile(const std::vector<PlacementRecord>& records, int32_t count) {
  std::string out;
  // The count does not limit the loop: every record is written whatever it says. Three records
  // take 4 + 3 * 224 = 676 bytes.
  PutI32(out, count);
  for (const PlacementRecord& r : records) PutRecord(out, r);
  return out;
}

std::string PlacementFile(const std::vector<PlacementRecord>& records) {
  return PlacementFile(records, static_cast<int32_t>(records.size()));
}

}  // namespace placementwriter
