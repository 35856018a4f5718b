// The covers of a print-label job list and the job rows that show the run:
// each cover is one label source printed on its number of discs.
#pragma once

#include <string>

namespace fennic {

// One cover (a row of the cover list).
struct Cover {
  std::string file;          // the label source (caption)
  std::string copies;        // "Copies", decimal
  std::string templateData;  // "Template Data": quoted field texts joined by ","
  int quality = 0;           // print quality: 1 Draft, 2 Normal, 3 Best; 0 the printer's
};

// Job states the print-label program uses (JobStatus codes).
enum JobRowStatus : int {
  kRowWaiting = 0,
  kRowProcessing = 1,
  kRowOutOfDiscs = 2,
  kRowFinished = 4,
  kRowAborted = 6,
};
// "Waiting", "Processing", "Out of Discs", "Finished", "Aborted".
const char* jobRowStatusText(int status);

// One row of the job list: the cover, the started discs of its copies
// ("2 / 3"), its state.
struct JobRow {
  Cover cover;
  std::string progress;
  int status = kRowWaiting;
};

JobRow jobRowOf(const Cover& cover);

}  // namespace fennic
