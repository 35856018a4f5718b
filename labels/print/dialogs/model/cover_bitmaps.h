// The label bitmaps of one cover of the print-label program's run.
//
// A picture cover (a BMP copied; a JPEG, or any other picture the image kit
// reads, converted to a BMP) gives one bitmap that every disc of the cover
// prints. A label design (".jvd") or a template (".jve")
// is rendered by the label renderer for every disc anew, from a working copy
// of the design in the suite's temporary folder: after each rendering the
// renderer's advanced copy takes the working copy's place (atomically), so
// every disc of a run gets the next counter values and the next merge
// record. A template's field texts go into its merge-field file with "|p"
// turned into the disc's number; every record the renderer may read holds
// them, so the advancing record number always finds this disc's texts.
//
// Each device slot gets a bitmap path of its own, so two printers that work
// at once never print each other's rendering. The renderer runs from the
// original design's folder, where the merge data and pictures the design
// names relative to itself lie. Every file made here is in the temporary
// folder and is removed by deleteTemporaries().
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace labeldialogs {

struct CoverSource {
  std::filesystem::path file;          // the cover file
  std::vector<std::u16string> fields;  // a template's field texts
};

class CoverBitmaps {
 public:
  using Log = std::function<void(const std::string& line)>;

  // `jobName`: the program's job name (its mailbox caption after the ':').
  CoverBitmaps(std::filesystem::path renderer, std::filesystem::path tempFolder,
               std::string jobName, Log log = {});
  ~CoverBitmaps();

  // Prepares cover number `coverIndex`: the previous cover's files go; a
  // picture is converted into the cover bitmap, a design copied into the
  // working copy. False, with `problem`, when the cover gives no label.
  bool prepare(const CoverSource& cover, int coverIndex, std::string* problem = nullptr);

  // Whether the cover is a design rendered for every disc.
  bool renderPerDisc() const { return renderPerDisc_; }

  // The bitmap disc `discNumber` (from 1) prints in slot `slot`: a picture
  // cover's bitmap, or a design rendered now. Nothing, with `problem`, when
  // no label came (the renderer failed or did not finish in time).
  std::optional<std::filesystem::path> bitmapForDisc(int slot, int discNumber,
                                                     std::string* problem = nullptr);

  // The files of the current cover: the design's working copy, its advanced
  // copy, the merge-field file, the rendered bitmap and every cover bitmap.
  void deleteTemporaries();

  // Where things are, for tests and logs.
  std::filesystem::path designCopy() const;
  std::filesystem::path coverBitmap() const;
  std::filesystem::path slotBitmap(int slot) const;

 private:
  bool preparePicture(const std::filesystem::path& file, std::string* problem);
  int recordsNeeded() const;
  void log(const std::string& line) const;

  std::filesystem::path renderer_;
  std::filesystem::path tempFolder_;
  std::string jobName_;
  Log log_;
  CoverSource cover_;
  int coverIndex_ = 0;
  bool renderPerDisc_ = false;
  bool isTemplate_ = false;
  std::vector<std::filesystem::path> made_;  // bitmaps handed out
};

}  // namespace labeldialogs
