// The labels of the labelled jobs: each job's label made before any disc
// moves (a design rendered for the first disc, a template's bitmap rendered
// again when missing, a picture checked as the printer library reads it),
// the next disc's label rendered while discs burn, the design moved on once
// a label is printed, and a job ended when its label cannot be had. A
// robot without a printer first has its writers asked whether they print.
//
// A label is a fixed bitmap, or a design rendered anew for every disc from
// the job's design copy, whose advanced copy takes its place once a label
// is printed, so counters and merge records move on from disc to disc.
#pragma once

#include <cstdint>
#include <filesystem>
#include <stop_token>
#include <string>
#include <vector>

#include "labels/render/client/render_run.h"
#include "queue/model/queue_data.h"

namespace kestrin {

class CycleHost;

class JobLabels {
 public:
  explicit JobLabels(CycleHost& host) : host_(host) {}

  // The job's label before its first disc.
  void prepare(Job& job);
  // The job left its robot: its label is forgotten.
  void forget(const Job& job);
  // Whether the job's loads wait for its label; a spent label that the job
  // needs again (its copies grew) is rendered anew.
  bool loadsWait(const Job& job);

  bool ready(const Job& job) const;
  // What is printed on the job's next disc.
  std::filesystem::path bitmap(const Job& job) const;
  // A print holds a design's label (no second disc gets it); a print that
  // failed gives it back for the next disc.
  void taken(const Job& job);
  void returned(const Job& job);
  // A label was printed: a design moves on, and the next label is rendered
  // while the next disc burns.
  void printed(Job& job);
  // The design's advanced copy takes its place (a label printed by an
  // earlier run of the program).
  void takeAdvancedDesign(const Job& job);
  // The engine is closing: a picture being checked stops being read, so no
  // check holds the close (the job's check runs again at the next start).
  void stopChecks() { checks_.request_stop(); }

 private:
  struct Label {
    // Rendering: rendered, or (a fixed bitmap) checked, for the next disc.
    // Printing: a print on a disc holds the design's label; Failed with no
    // failures: spent, no further disc needed one.
    enum class State { Rendering, Ready, Printing, Failed };
    std::uint64_t jobSerial = 0;
    std::filesystem::path design;     // the design copy (per-disc labels); empty for a fixed bitmap
    std::filesystem::path mergeFile;  // the job's field texts, when it has some
    // Where the renderer starts: the folder of the design the job's copy
    // came from (the merge data and pictures it names lie there).
    std::filesystem::path workingFolder;
    std::filesystem::path bitmap;  // what is printed
    State state = State::Rendering;
    int failures = 0;        // renderings that failed in a row
    std::uint64_t run = 0;   // which rendering is awaited
    bool loadsWait = false;  // the first loads follow the first label
  };

  Label* labelOf(const Job& job);
  const Label* labelOf(const Job& job) const;
  void prepareFor(Job& job);
  // A robot with printers: they are asked whether they can print before
  // the label is made; one that cannot ends the job.
  void checkPrinters(Job& job);
  // A robot without a printer: its writers that print labels themselves
  // take the job's discs (found off the main thread); none ends the job.
  void findPrintingWriters(Job& job);
  void render(Label& label);
  void rendered(std::uint64_t jobSerial, std::uint64_t run, const labels::RenderRun& result);
  void failed(Label& label, const std::string& why);
  void tellNotes(const Job& job, const std::vector<std::string>& notes);
  // A fixed bitmap is checked (off the main thread) before the first load.
  void checkBitmap(Label& label);
  void checked(std::uint64_t jobSerial, std::uint64_t run, const std::string& problem);
  // The label is there: the robot's discs that waited for it go on.
  void arrived(Job& job, bool loadNext);
  // The job cannot have its label: it ends Aborted, its discs waiting for
  // the label rejected.
  void unusable(Job& job, const std::string& why);

  CycleHost& host_;
  std::vector<Label> labels_;
  std::stop_source checks_;
};

}  // namespace kestrin
