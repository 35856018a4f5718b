// The label bitmaps of a cover: a bitmap cover is copied, a JPEG picture
// converted, and a label design (JVD) or template design (JVE) rendered
// again for every disc from a working copy that the renderer's advanced
// copy replaces after each label, so counters and merge records move on
// from disc to disc. A template's field texts go into its merge-field file
// with every "|p" turned into the disc's number; every record the renderer
// may read holds them, so the advancing record number always finds this
// disc's texts. The renderer runs in the original design's folder, where
// the merge data and pictures the design names relative to itself lie.
//
// Files, all in the suite's temporary folder and named by the job name
// ("Fennic1"): the cover bitmap "<job>_<cover>.bmp"; for a design, the
// working copy "<job>.jvd", its advanced copy "<job>.jvd~", the merge-field
// file "<job>.txt" and the rendered label "<job>~.bmp"; each disc of a JVD
// design gets its own "<job>_<cover>_<slot>.bmp", so two printers never
// print each other's label.
//
// Every file is put in place by a rename, so a crash between discs leaves
// the working copy either as it was or advanced, never half written. One
// rendering runs at a time: the next disc's label starts from the design the
// previous one advanced.
#pragma once

#include <deque>
#include <filesystem>
#include <functional>
#include <string>

#include "labels/print/run/job_rows.h"
#include "labels/print/run/run_ports.h"

namespace fennic {

// How many records a template's merge-field file must hold so that the
// record the renderer reads (its stored record number, moved on by one
// unless the record is fixed, after its offset) is one of them: a file that
// repeats one disc's field texts that often always gives that disc's texts.
int mergeRecordsNeeded(const std::filesystem::path& design);

class CoverBitmaps {
 public:
  // Whether a bitmap was made, and why not.
  using Done = std::function<void(bool made, const std::string& why)>;

  explicit CoverBitmaps(RunPorts& ports) : ports_(ports) {}

  void setFolder(std::filesystem::path tempFolder, std::string jobName);

  std::filesystem::path coverBitmapPath(int cover) const;
  std::filesystem::path slotBitmapPath(int cover, int slot) const;
  const std::filesystem::path& szDesignCopy() const { return szDesignCopy_; }

  // The start of a cover: the previous cover's design files go.
  void startCover();
  // Makes the cover's bitmap at coverBitmapPath(cover), or, for a design,
  // its working copy. `done` may be called before this returns.
  void prepare(const Cover& cover, int coverIndex, Done done);
  bool bRenderPerDisc() const { return bRenderPerDisc_; }

  // Renders the next label of a design into `bitmap`, for disc `discNumber`
  // of the cover: after the renderings asked for before it, from the design
  // they advanced.
  void renderNext(const std::filesystem::path& bitmap, Done done, int discNumber = 1);
  // Renderings not started yet are dropped; one that runs still ends.
  void dropWaitingRenders() { waiting_.clear(); }

  // Every temporary file of the covers made so far goes (the window closes).
  void removeTemporaries(int coverCount);

 private:
  struct SlotRender {
    std::filesystem::path bitmap;
    Done done;
    int discNumber = 1;
  };
  bool copyDesign(const std::filesystem::path& source);
  void preparePicture(const Cover& cover, const std::filesystem::path& target, const Done& done);
  bool writeFieldTexts(int discNumber, std::string* why) const;
  void startNextRender();
  void slotRendered(const labels::RenderRun& run);
  void removeDesignFiles();
  std::filesystem::path mergeFieldFile() const;

  RunPorts& ports_;
  std::filesystem::path tempFolder_;
  std::string jobName_;
  std::filesystem::path szDesignCopy_;
  std::filesystem::path designFolder_;  // the original design's folder
  std::string templateData_;            // a template's field texts, "|p" kept
  bool isTemplate_ = false;
  bool bRenderPerDisc_ = false;
  bool rendering_ = false;
  std::deque<SlotRender> waiting_;
};

}  // namespace fennic
