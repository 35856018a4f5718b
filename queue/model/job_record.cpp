// Field-by-field packing of the job record at its fixed offsets.
#include "queue/model/job_record.h"

#include <cstring>

#include "platform/core/text.h"

namespace kestrin {
namespace {

using Bytes = std::array<std::uint8_t, JobRecord::kSize>;

// N is deduced from the member array, so the width written is the one declared in JobRecord. The
// offsets in pack() and unpack() are literals and do not move with it: widening a field alone
// makes it run into the next one.
template <std::size_t N>
void putText(Bytes& out, std::size_t offset, const char (&field)[N]) {
  // The field is re-terminated on the way out so the file never carries a
  // text without its terminator.
  const std::string text = plat::fieldText(field);
  char buffer[N];
  // All N bytes of the uninitialised buffer are copied out, so the bytes after the text rely on
  // copyToField padding with zeros.
  plat::copyToField(buffer, text);
  std::memcpy(out.data() + offset, buffer, N);
}

// Shifting the unsigned value gives the same byte order on any host: 45 is stored as 2D 00 00 00
// and -1 as four FF bytes.
void putInt(Bytes& out, std::size_t offset, std::int32_t value) {
  const auto u = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) out[offset + i] = static_cast<std::uint8_t>((u >> (8 * i)) & 0xFF);
}

void putFlag(Bytes& out, std::size_t offset, bool value) { out[offset] = value ? 1 : 0; }

template <std::size_t N>
void getText(std::string_view in, std::size_t offset, char (&field)[N]) {
  plat::copyToField(field, plat::fieldText(in.data() + offset, N));
}

// Each byte passes through unsigned char first; a signed char of 0x80 or more would otherwise
// extend its sign over the higher bytes.
std::int32_t getInt(std::string_view in, std::size_t offset) {
  std::uint32_t u = 0;
  for (int i = 0; i < 4; ++i)
    u |= static_cast<std::uint32_t>(static_cast<unsigned char>(in[offset + i])) << (8 * i);
  return static_cast<std::int32_t>(u);
}

// Any non-zero byte reads as true, so a stored value other than 0 or 1 still yields a valid bool.
bool getFlag(std::string_view in, std::size_t offset) { return in[offset] != 0; }

}  // namespace

std::array<std::uint8_t, JobRecord::kSize> JobRecord::pack() const {
  // Zero-filling covers what no put call writes: the padding byte 335 and the four bytes from
  // 1272.
  Bytes out{};
  putText(out, 0, szCallName);
  putText(out, 128, szJobTitle);
  putText(out, 256, szDiscType);
  putText(out, 268, szDiscFormat);
  putFlag(out, 292, bLabeled);
  putFlag(out, 293, bStopMark);
  putText(out, 294, szStartTime);
  putText(out, 314, szDoneTime);
  out[334] = nHeldBy;
  putInt(out, 336, nCopies);
  putInt(out, 340, nTimeout);
  putInt(out, 344, nDoneDiscs);
  putText(out, 348, szJobType);
  putText(out, 372, szDiscTitle);
  putInt(out, 444, nStatus);
  putText(out, 448, szCreateTime);
  putInt(out, 468, nJobId);
  putText(out, 472, szJobFile);
  putText(out, 732, szLabelFile);
  putText(out, 992, szImageFile);
  putFlag(out, 1252, bCD);
  putFlag(out, 1253, bDVD);
  putFlag(out, 1254, bBD);
  putFlag(out, 1255, bDL);
  putFlag(out, 1256, bXL);
  putFlag(out, 1257, bAutoErase);
  putFlag(out, 1258, bEmulate);
  putFlag(out, 1259, bVerify);
  putText(out, 1260, szSpeed);
  putInt(out, 1268, nLabelFromDesign);
  return out;
}

std::optional<JobRecord> JobRecord::unpack(std::string_view in) {
  // This one check covers the unchecked indexing in getText, getInt and getFlag, whose last read
  // ends at byte 1271.
  if (in.size() < kSize) return std::nullopt;
  JobRecord r;
  getText(in, 0, r.szCallName);
  getText(in, 128, r.szJobTitle);
  getText(in, 256, r.szDiscType);
  getText(in, 268, r.szDiscFormat);
  r.bLabeled = getFlag(in, 292);
  r.bStopMark = getFlag(in, 293);
  getText(in, 294, r.szStartTime);
  getText(in, 314, r.szDoneTime);
  r.nHeldBy = static_cast<std::uint8_t>(in[334]);
  r.nCopies = getInt(in, 336);
  r.nTimeout = getInt(in, 340);
  r.nDoneDiscs = getInt(in, 344);
  getText(in, 348, r.szJobType);
  getText(in, 372, r.szDiscTitle);
  r.nStatus = getInt(in, 444);
  getText(in, 448, r.szCreateTime);
  r.nJobId = getInt(in, 468);
  getText(in, 472, r.szJobFile);
  getText(in, 732, r.szLabelFile);
  getText(in, 992, r.szImageFile);
  r.bCD = getFlag(in, 1252);
  r.bDVD = getFlag(in, 1253);
  r.bBD = getFlag(in, 1254);
  r.bDL = getFlag(in, 1255);
  r.bXL = getFlag(in, 1256);
  r.bAutoErase = getFlag(in, 1257);
  r.bEmulate = getFlag(in, 1258);
  r.bVerify = getFlag(in, 1259);
  getText(in, 1260, r.szSpeed);
  r.nLabelFromDesign = getInt(in, 1268);
  return r;
}

// A text such as "DVD DL" sets bDVD in the chain and then bDL, since the layer tests stand outside
// it. A text with none of the names leaves the record as it was.
void setDiscFlags(JobRecord& record, std::string_view discType) {
  if (discType.find("CD") != std::string_view::npos)
    record.bCD = true;
  else if (discType.find("DVD") != std::string_view::npos)
    record.bDVD = true;
  else if (discType.find("BD") != std::string_view::npos)
    record.bBD = true;
  if (discType.find("DL") != std::string_view::npos) record.bDL = true;
  if (discType.find("XL") != std::string_view::npos) record.bXL = true;
}

std::string jobTimeStamp() {
  // tm_year counts from 1900 and tm_mon from 0, so a tm_mon of 2 prints as 03. With a four-digit
  // year the text has 15 characters, which fits the 20-byte time fields with its terminator.
  const std::tm local = plat::localNow();
  return plat::format("%d%02d%02d_%02d%02d%02d", local.tm_year + 1900, local.tm_mon + 1,
                      local.tm_mday, local.tm_hour, local.tm_min, local.tm_sec);
}

}  // namespace kestrin
