/*
 * Converts a game's description to and from a fixed block of 84 bytes, so that neither struct
 * padding nor the machine's byte order reaches the wire. The writer and the reader use the same
 * offsets, and a field moved in one must move in the other.
 */
#include "netgame/NetGameRecord.h"

#include <cstring>

#include "core/ByteReader.h"

namespace {

// Low byte first: 0x12345678 is stored as 78 56 34 12.
void PutU32(uint8_t* p, uint32_t v) {
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(v >> (8 * i));
}

void GetText(char* field, const uint8_t* p) {
  std::memcpy(field, p, 16);
  // A text that fills all 16 bytes is cut to 15 characters, so later string reads end inside the
  // field.
  field[15] = 0;
}

}  // namespace

void WriteNetGameRecord(const TNetGameRecord& r, uint8_t out[kNetGameRecordSize]) {
  // The texts are copied without their 16th byte and nothing is written at 62 and 63: these zeros
  // end the texts and fill the gap.
  std::memset(out, 0, kNetGameRecordSize);
  std::memcpy(out, r.title, 15);
  std::memcpy(out + 16, r.hostName, 15);
  std::memcpy(out + 32, r.address, 15);
  out[48] = static_cast<uint8_t>(r.port);
  out[49] = static_cast<uint8_t>(r.port >> 8);
  out[50] = r.mode;
  out[51] = r.type;
  out[52] = r.protocol;
  out[53] = r.players;
  out[54] = r.maxPlayers;
  out[55] = static_cast<uint8_t>(r.multiRace);
  for (int i = 0; i < 5; ++i) out[56 + i] = static_cast<uint8_t>(r.tracks[i]);
  out[61] = r.state;
  PutU32(out + 64, static_cast<uint32_t>(r.duration));
  PutU32(out + 68, static_cast<uint32_t>(r.bonus));
  PutU32(out + 72, static_cast<uint32_t>(r.friendlyFire));
  PutU32(out + 76, static_cast<uint32_t>(r.singleRace));
  PutU32(out + 80, static_cast<uint32_t>(r.password));
}

bool ReadNetGameRecord(const uint8_t* in, uint32_t size, TNetGameRecord* r) {
  // Checked before any offset is read; on false the caller's record is untouched.
  if (size != kNetGameRecordSize) return false;
  GetText(r->title, in);
  GetText(r->hostName, in + 16);
  GetText(r->address, in + 32);
  // Port 8080 travels as 0x90, 0x1F and comes back as 0x90 | 0x1F << 8.
  r->port = static_cast<uint16_t>(in[48] | in[49] << 8);
  r->mode = in[50];
  r->type = in[51];
  r->protocol = in[52];
  r->players = in[53];
  r->maxPlayers = in[54];
  r->multiRace = static_cast<int8_t>(in[55]);
  for (int i = 0; i < 5; ++i) r->tracks[i] = static_cast<int8_t>(in[56 + i]);
  r->state = in[61];
  r->duration = static_cast<int32_t>(ReadU32(in + 64));
  r->bonus = static_cast<int32_t>(ReadU32(in + 68));
  r->friendlyFire = static_cast<int32_t>(ReadU32(in + 72));
  r->singleRace = static_cast<int32_t>(ReadU32(in + 76));
  r->password = static_cast<int32_t>(ReadU32(in + 80));
  return true;
}
