// The label bitmaps of a box set: one 1417 x 1417 bitmap per set disc,
// which every copy of that disc prints.
//
// Each set disc's bitmap is made once, in set order, on a worker thread of
// its own: a picture (BMP, JPEG or any picture the image kit reads) is drawn
// over the square; a label design (JVD) is rendered from a working copy
// that the renderer's advanced copy replaces after each disc, so a design
// used by several set discs counts on from disc to disc; a template (JVE)
// is rendered with its field texts, every "|p" being the set disc's number.
// A JV3 or JVF design, or a file that is none of these, gives the disc no
// bitmap and says why. With one file for the whole set a picture is drawn
// once and copied to the other discs. Every render is bounded by the
// renderer's time-out.
//
// Once the run starts the stamp is known: each bitmap is then stamped once,
// right after it is made (or at once, when it was made for the stamp
// dialog). Every file is put in place by a rename, so a reader never sees a
// part of it; the printer gets a private copy of a disc's bitmap, never
// the bitmap itself.
//
// Files, in the suite's temporary folder, named after the instance
// ("Tandrel1"): "<inst>_<n>.bmp" the bitmap of set disc n (from 0),
// "<inst>_<n>.jvd" a design's working copy (with the renderer's "~" files
// and the template's "<inst>_<n>.txt" beside it), "<inst>_<n>_<copy>.bmp"
// a copy for the printer.
#pragma once

#include <QObject>
#include <QString>
#include <atomic>
#include <condition_variable>
#include <deque>
#include <filesystem>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "frontends/boxset/engine/set_disc_labels.h"
#include "frontends/boxset/labels/stamp.h"
#include "labels/render/client/render_run.h"

namespace boxset {

// One row of the label assignment: the label file of a set disc and, for a
// template, the field texts typed for it ("|p" kept).
struct DiscLabel {
  std::filesystem::path file;
  std::vector<std::u16string> fields;
};

// The labels of the set as the settings page leaves them.
struct SetLabels {
  // One row per set disc; with one file for the whole set, row 0 serves
  // every disc, also discs found beyond the rows during the run.
  std::vector<DiscLabel> rows;
  bool oneFile = true;

  const DiscLabel* rowOf(int disc) const;
};

// The stamp as Process fixes it: its texts and look, and its centre in
// label pixels.
struct StampJob {
  StampSettings settings;
  QPoint centre;
};

// The run engine asks through SetDiscLabels: prepare() answers once per
// call, on the main thread, when the disc's bitmap is final (stamped, once
// the run's stamp is set).
class LabelBitmaps : public QObject, public SetDiscLabels {
  Q_OBJECT
 public:
  // Renders `design` (with the merge-field file when given) in `folder`,
  // bounded; the label renderer by default.
  using Render = std::function<labels::RenderRun(const std::filesystem::path& design,
                                                 const std::filesystem::path& fields,
                                                 const std::filesystem::path& folder)>;
  static Render rendererAt(std::filesystem::path renderer,
                           std::chrono::milliseconds timeout = labels::kRenderTimeout);

  LabelBitmaps(std::filesystem::path tempFolder, std::string instance, Render render,
               QObject* parent = nullptr);
  // Waits for the disc being made (bounded by the render's time-out); the
  // discs not started yet are dropped.
  ~LabelBitmaps() override;

  std::filesystem::path bitmapPath(int disc) const;

  // New label choices: every bitmap and working copy made so far goes.
  void setLabels(SetLabels labels);
  // The stamp of the run: every bitmap made from now on is stamped, and so
  // are those already made, once each.
  void setStamp(StampJob stamp);

  // Makes the bitmap of set disc `disc` (and of every disc before it that
  // is not made yet, so designs count on in set order), then `made` tells.
  // Asking again for a disc whose bitmap is made or on its way does nothing.
  void request(int disc);
  // The bitmap of a disc, once made (and stamped when a stamp is set);
  // empty otherwise.
  std::filesystem::path bitmapOf(int disc) const;
  bool settled(int disc) const;  // made, or found impossible
  // The engine's port.
  void setDiscCount(int setDiscs) override { setDiscs_ = setDiscs; }
  void prepare(int disc, Ready ready) override;
  void cancel() override;

  // How many times the label renderer was started.
  int rendererStarts() const { return rendererStarts_.load(); }

  // A copy of the disc's bitmap for one print (`copy` tells the prints
  // apart), written before it is handed out; empty when the disc has no
  // bitmap or the copy failed. The printer's caller removes it afterwards.
  std::filesystem::path printCopy(int disc, int copy) const;

  // Every file made so far goes, the bitmap being made first ends (bounded
  // by the render's time-out): the program closes; nothing more is made.
  void removeFiles();

 signals:
  // A disc's bitmap is ready (`bitmap`), or the disc has none: `why` says
  // why for the run's memo (empty when the disc has no label file).
  void made(int disc, QString bitmap, QString why);

 private:
  enum class State { None, Queued, Made, NoBitmap };
  struct Task {
    int generation = 0;
    int disc = 0;
    std::optional<DiscLabel> label;
    bool oneFile = false;
    std::optional<StampJob> stamp;
    bool stampOnly = false;
  };
  struct Outcome {
    bool made = false;
    bool stamped = false;
    std::string why;
    std::vector<std::string> notes;

    static Outcome madeOne() {
      Outcome outcome;
      outcome.made = true;
      return outcome;
    }
    static Outcome none(std::string reason) {
      Outcome outcome;
      outcome.why = std::move(reason);
      return outcome;
    }
  };

  void enqueue(int disc, bool stampOnly);
  void run();
  void stopWorker();
  Outcome makeBitmap(const Task& task);
  Outcome drawPicture(const Task& task);
  Outcome renderDesign(const Task& task);
  Outcome renderTemplate(const Task& task);
  Outcome stampBitmap(const Task& task);
  std::filesystem::path workingCopy(const Task& task, std::string* why);
  std::filesystem::path tempFile(const std::string& suffix) const;
  void removeWorkerFiles();
  void finished(int generation, int disc, Outcome outcome);
  void answer(int disc);

  const std::filesystem::path tempFolder_;
  const std::string instance_;
  const Render render_;
  std::atomic<int> rendererStarts_{0};

  // The main thread's view.
  SetLabels labels_;
  std::optional<StampJob> stamp_;
  int generation_ = 0;
  std::vector<State> states_;
  std::vector<bool> stamped_;
  std::map<int, std::vector<Ready>> readies_;
  std::map<int, QString> reasons_;  // why a disc has no bitmap, or what its label left out
  int setDiscs_ = 0;

  // The worker's own: the design working copies by the user's file, and the
  // disc whose bitmap a picture set shares.
  std::vector<std::pair<std::filesystem::path, std::filesystem::path>> designCopies_;
  bool sharedPictureMade_ = false;

  std::mutex mutex_;
  std::condition_variable wake_;
  std::deque<Task> tasks_;
  bool stop_ = false;
  std::thread thread_;
};

}  // namespace boxset
