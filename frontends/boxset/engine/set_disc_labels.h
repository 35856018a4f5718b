// How the run engine gets the label bitmap of a set disc: it asks once per
// set disc, in set order, as soon as the disc's source has been read; the
// labels side renders and stamps that disc's bitmap off the main thread,
// bounded, and answers once on the main thread with the finished bitmap's
// path (written whole, then renamed into place, never rewritten during the
// run), or with an empty path and a reason when the disc has no label (no
// labeling file, a design that cannot be printed, a renderer that gave
// nothing in time). A copy of a disc without a label is not printed.
#pragma once

#include <QString>
#include <filesystem>
#include <functional>

namespace boxset {

struct SetDiscLabel {
  int disc = 0;                  // set disc index, from 0
  std::filesystem::path bitmap;  // empty: the disc is not printed
  QString why;                   // for the memo when there is no bitmap
};

class SetDiscLabels {
 public:
  using Ready = std::function<void(const SetDiscLabel&)>;
  virtual ~SetDiscLabels() = default;

  // The set now counts `setDiscs` discs (auto-detect mode grows it as
  // sources are read); called before prepare() of a disc beyond it.
  virtual void setDiscCount(int setDiscs) = 0;
  // Renders and stamps set disc `disc` (from 0); `ready` runs once, on the
  // main thread, unless cancel() came first.
  virtual void prepare(int disc, Ready ready) = 0;
  // The run closes: no answer is delivered any more, work in hand stops.
  virtual void cancel() = 0;
  // A private copy of a ready disc's bitmap for one print (`copy` tells
  // the prints apart), which the printer's caller removes afterwards; empty
  // when none could be made (the bitmap itself is then printed).
  virtual std::filesystem::path printCopy(int /*disc*/, int /*copy*/) const { return {}; }
};

}  // namespace boxset
