// Reading a label design file block by block.
#include "labels/render/design/design_reader.h"

#include <cstdio>

#include "labels/render/design/le_bytes.h"
#include "platform/core/text.h"

namespace design {
namespace {

using plat::format;

// Reads a design from front to back in one pass: the preview bitmap, the version record, then
// items until the bytes end or an unknown kind comes. take moves pos_ over a block or records why
// it cannot, and a false return then carries the stop up to read. What was read collects in
// result_. Meanwhile copy_, a copy of the input bytes, gets the changed merge path, record number
// and counter values at the offsets they have in the input, so its length must not change.
constexpr std::size_t kRichTextLimit = 4094;  // bytes of text a rich text item keeps

// Serves one read, because read() moves the result out. bytes_ is a view and options_ a reference,
// so what they refer to must outlive the Reader.
class Reader {
 public:
  Reader(std::string_view bytes, const ReadOptions& options)
      : bytes_(bytes), options_(options), copy_(bytes) {}

  DesignRead read() {
    // The order matters: the version record starts where the preview ends, and the items need
    // older_ from the version.
    if (readPreview() && readVersion()) readItems();
    // A read that stopped early hands out no copy, since some of its items may have been advanced
    // and others not.
    if (result_.status == ReadStatus::Read) result_.advancedCopy = std::move(copy_);
    return std::move(result_);
  }

 private:
  std::size_t remaining() const { return bytes_.size() - pos_; }

  // Takes `size` bytes, or fails the read when fewer remain.
  std::optional<std::string_view> take(std::uint64_t size, const std::string& what) {
    // Checked before pos_ moves, so pos_ never passes the end and remaining() cannot wrap. The
    // size is 64 bits wide so that sums of lengths from the file reach this test unshortened.
    if (size > remaining()) {
      fail("ERROR(" + what + " runs past the end of the design)\r\n",
           "the design is cut short: " + what + " runs past its end");
      return std::nullopt;
    }
    const std::string_view part = bytes_.substr(pos_, static_cast<std::size_t>(size));
    pos_ += static_cast<std::size_t>(size);
    return part;
  }

  void fail(std::string logText, std::string error) {
    result_.log.push_back(std::move(logText));
    result_.error = std::move(error);
    result_.status = ReadStatus::CutShort;
  }

  bool readPreview() {
    const auto headers = take(54, "the preview");
    if (!headers) return false;
    // A BMP has a 14-byte file header and a 40-byte info header, 54 in all. The image size is at
    // 20 in the info header and the compression at 16, where 3 means that three 4-byte colour
    // masks follow. An image of 30000 bytes with masks takes 30012.
    const std::uint64_t imageSize = u32At(*headers, 14 + 20);
    const bool bitFields = u32At(*headers, 14 + 16) == 3;
    return take(imageSize + (bitFields ? 12 : 0), "the preview").has_value();
  }

  bool readVersion() {
    const auto record = take(kVersionSize, "the version record");
    if (!record) return false;
    const Version v = Version::decode(*record);
    // Stored before the check below, so the caller learns the version of a refused design too.
    result_.version = v;
    result_.log.push_back(
        format("m_Version.MajorNumber--%d,m_Version.MinorNumber--%dr_Version.MajorNumber--%d,"
               "r_Version.MinorNumber--%d\r\n",
               static_cast<int>(kReaderMajor), static_cast<int>(kReaderMinor),
               static_cast<int>(v.major), static_cast<int>(v.minor)));
    older_ = kReaderMajor > v.major || kReaderMinor > v.minor;
    if (!older_ && (kReaderMajor < v.major || kReaderMinor < v.minor)) {
      result_.log.push_back("ERROR(Newer Version)\r\n");
      // Version 1.4, for example, ends here. The text spells out 1.3, so it has to change together
      // with kReaderMajor and kReaderMinor.
      result_.error =
          format("the design's version %u.%u is newer than this renderer's 1.3", v.major, v.minor);
      result_.status = ReadStatus::NewerVersion;
      return false;
    }
    return true;
  }

  void readItems() {
    for (std::uint32_t index = 1;; ++index) {
      if (remaining() == 0) {
        result_.log.push_back("STATE(The bytes of Reading are 0)\r\n");
        break;
      }
      if (remaining() < kItemHeaderSize) {
        fail("ERROR(The wrong ST(BasicData) is found)\r\n",
             format("the design is cut short in the header of item %u", index));
        return;
      }
      ItemHeader header = ItemHeader::decode(bytes_.substr(pos_, kItemHeaderSize));
      pos_ += kItemHeaderSize;
      // The kind decides the body's length, so after an unknown one the next header cannot be
      // found. This is not a failure: the items before it count as a complete read.
      if (header.kind > kLastKind) {
        result_.log.push_back(format(
            "STATE(Item %u has the unknown kind %u: the items end there)\r\n", index, header.kind));
        break;
      }
      // Kept in a member so that each body reader can name the item when take fails.
      what_ = format("item %u (kind %u)", index, header.kind);
      if (!readBody(header)) return;
    }
    result_.status = ReadStatus::Read;
  }

  bool readBody(ItemHeader& header) {
    switch (static_cast<Kind>(header.kind)) {
      case Kind::BasicData:
        return readBasicData();
      case Kind::Reserved1:
        return take(kReserved1Size, what_).has_value();
      case Kind::Reserved2: {
        const auto counts = take(8, what_);
        // The two counts are added as 64-bit numbers so that large ones cannot wrap. Counts of 2
        // and 3 skip 40 bytes.
        return counts &&
               take((std::uint64_t{u32At(*counts, 0)} + u32At(*counts, 4)) * 8, what_).has_value();
      }
      case Kind::Background:
        return !header.hasBackground || readBackground();
      case Kind::Reserved4:
        return true;
      case Kind::Picture:
        return readPicture(header);
      case Kind::CircularText:
        return readCircularText(header);
      case Kind::RichText:
        return readRichText(header);
      case Kind::Counter:
        return readCounter(header);
      default:
        return readFixed(header);
    }
  }

  bool readBasicData() {
    // Remembered before take moves pos_, because the edits below need the body's offset in copy_.
    const std::size_t at = pos_;
    const auto body = take(kBasicDataSize, what_);
    if (!body) return false;
    BasicDataBody data = BasicDataBody::decode(*body);
    if (options_.mergePath) {
      // The copy's field holds 259 characters; this rendering uses the path whole.
      data.mergePath = *options_.mergePath;
      putText(copy_, at + BasicDataBody::kPathAt, BasicDataBody::kPathChars, data.mergePath);
    }
    const bool opens = options_.mergeFileOpens && options_.mergeFileOpens(data.mergePath);
    if (opens && !data.fixedRecord) {
      // Added as unsigned, since signed overflow would be undefined. A stored 4 becomes 5 both for
      // this rendering and in the copy, unlike a counter, which is drawn before it is advanced.
      data.recordNumber =
          static_cast<std::int32_t>(static_cast<std::uint32_t>(data.recordNumber) + 1);
      putI32(copy_, at + BasicDataBody::kRecordNumberAt, data.recordNumber);
    }
    result_.basicData = std::move(data);
    return true;
  }

  bool readBackground() {
    const auto head = take(kBackgroundHeadSize, what_);
    if (!head) return false;
    BackgroundBody body = BackgroundBody::decode(*head);
    const auto embedded = take(body.dataLength, what_);
    if (!embedded) return false;
    // A background without embedded bytes is read past but not passed on.
    if (body.dataLength > 0)
      result_.backgrounds.push_back({std::move(body), std::string(*embedded)});
    return true;
  }

  bool readPicture(const ItemHeader& header) {
    const auto head = take(kPictureHeadSize, what_);
    if (!head) return false;
    const auto embedded = take(PictureBody::decode(*head).dataLength, what_);
    if (!embedded) return false;
    // Added only after both takes succeeded, so no picture lacks part of its data. The head is
    // kept as raw bytes.
    result_.items.push_back({header, std::string(*head), std::string(*embedded)});
    return true;
  }

  bool readCircularText(const ItemHeader& header) {
    // older_ alone is not enough: versions 1.1 and 1.2 are older too but have the full 932-byte
    // body.
    const bool version10 = older_ && result_.version.major == 1 && result_.version.minor == 0;
    const auto body = take(version10 ? kCircularTextSize10 : kCircularTextSize, what_);
    if (!body) return false;
    std::string completed(*body);
    if (version10) {
      // Brings a 1.0 body to the full layout so that one decoder serves both: merge flag 0, merge
      // column -1, and the radius at 320 repeated at 912. copy_ is left alone and keeps the
      // 908-byte form.
      completed.resize(kCircularTextSize, '\0');
      putI32(completed, 904, 0);
      putI32(completed, 908, -1);
      putF64(completed, 912, f64At(completed, 320));
      putI32(completed, 920, 0);
    }
    result_.items.push_back({header, std::move(completed), {}});
    return true;
  }

  bool readRichText(const ItemHeader& header) {
    const auto length = take(4, what_);
    if (!length) return false;
    const std::uint32_t n = u32At(*length, 0);
    // The whole text is taken even when only part is kept, or the next header would be read from
    // inside it. With 5000 bytes, pos_ moves by 5000, 4094 are kept, and the length field is
    // rewritten to 4094.
    const auto text = take(n, what_);
    if (!text) return false;
    std::string body(*length);
    body += text->substr(0, kRichTextLimit);
    putU32(body, 0, static_cast<std::uint32_t>(body.size() - 4));
    result_.items.push_back({header, std::move(body), {}});
    return true;
  }

  bool readCounter(ItemHeader& header) {
    const std::size_t at = pos_;
    const auto body = take(kCounterSize, what_);
    if (!body) return false;
    const CounterBody counter = CounterBody::decode(*body);
    // This rendering gets the stored value and the copy gets the next one: value 7 with step 2
    // draws 7 and leaves 9 in copy_. The unsigned sum wraps instead of overflowing.
    header.counterValue = static_cast<std::uint32_t>(counter.value);
    putU32(copy_, at + CounterBody::kValueAt,
           static_cast<std::uint32_t>(counter.value) + static_cast<std::uint32_t>(counter.step));
    result_.items.push_back({header, std::string(*body), {}});
    return true;
  }

  bool readFixed(const ItemHeader& header) {
    // Indexed by kind. Kinds 0 to 7 have their own cases in readBody, so their zeros are not used,
    // and kind 16 goes to readCounter. A new kind needs a case there or an entry here, or the
    // index runs past the table.
    static constexpr std::size_t sizes[] = {0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            0,
                                            kMergePictureSize,
                                            kPlainTextSize,
                                            kLineSize,
                                            kShapeSize,
                                            kShapeSize,
                                            kMergeTextSize,
                                            kDateTimeSize,
                                            kDateTimeSize};
    const auto body = take(sizes[header.kind], what_);
    if (!body) return false;
    result_.items.push_back({header, std::string(*body), {}});
    return true;
  }

  std::string_view bytes_;
  const ReadOptions& options_;
  std::string copy_;
  std::size_t pos_ = 0;
  bool older_ = false;
  std::string what_;
  DesignRead result_;
};

}  // namespace

DesignRead readDesign(std::string_view bytes, const ReadOptions& options) {
  return Reader(bytes, options).read();
}

}  // namespace design
