// What the robot-drive programs do differently in the drive cycle, as data:
// the writer states they set, how the wait for a loaded disc is counted,
// when report rows are made and reused, how discs are counted against the
// number the user asked for, and what an empty input bin does. A program
// takes one of the presets and adds its own work through CycleProgram.
#pragma once

namespace drivecycle {

struct CycleRules {
  // The state a writer gets when its disc is reported, and when its unload
  // or reject is sent.
  int readyState = 9;
  int unloadState = 6;
  int rejectState = 12;

  // The wait for a loaded disc: which writers the detection tick counts
  // (those in state 10, or those whose counting flag the load set), and
  // after how many ticks the disc is given up.
  enum class Counting { LoadedWriters, CountingFlag };
  Counting counting = Counting::LoadedWriters;
  int giveUpAboveTicks = 6;

  // Report rows: one per disc that the next disc of a writer reuses after a
  // reject, a new row for every load, or none.
  enum class Rows { ReuseOpen, EveryLoad, None };
  Rows rows = Rows::ReuseOpen;
  bool detectingRowAtLoad = true;  // the row reads "Detecting" at load OK
  bool errorRowAtGiveUp = true;    // the row reads "Error" when the disc is given up

  // Discs counted against the number asked for: the discs loaded, the discs
  // in progress plus those the program finished, or none.
  enum class DiscCount { Loaded, InProgressPlusDone, None };
  DiscCount count = DiscCount::Loaded;

  bool loadNextAfterLoadOk = true;  // fill the next writer at once
  bool releaseOnBack = true;        // Back from the settings releases the robot
  bool askWhenBinEmpty = true;      // "Loader is Empty": go on?
  bool askWithoutCount = false;     // ... also when every disc of the bin was asked for
  bool pauseWhenBinEmpty = false;
  // Discs in progress go down at every reject OK (else only for a writer
  // without an open row: its row waits for the next disc).
  bool rejectLowersProgressAlways = false;
  bool countTestAtLeave = true;      // the count is tested at unload and reject OK
  bool ignoreRepeatedReady = false;  // a second report of one load is ignored
  bool continueDeletesLastRow = false;
  bool numberedLoads = false;      // "Loading # n to E:" and a row per load
  bool skipRepeatedLeave = false;  // no second unload or reject for one disc
  int rejectDelayMs = 0;           // before every reject
  // Failed discs in a row (rejected, not "not needed") after which the run
  // stops loading, as the queue stops a job; 0: never.
  int failedDiscsInRow = 3;
  int trayRejectDelayMs = 2000;  // before a reject that waited for the tray

  // The programs' presets.
  static CycleRules discToImage();     // the plain cycle: the defaults above
  static CycleRules interleaveCopy();  // counts by flag, never asks, no rows of its own
  static CycleRules discToHardDisk();  // rejects after a pause, one report per load
  static CycleRules eraseDiscs();      // a row per load, counts discs loaded, pauses
};

}  // namespace drivecycle
