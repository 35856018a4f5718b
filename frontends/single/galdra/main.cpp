// Galdra, the interleave-copy program: the owner and its window, started as
// every numbered front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/single/galdra/galdra_window.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<galdra::GaldraApp, galdra::TfrmMain>(argc, argv, "Galdra",
                                                                  "ZRInterleave.log", true);
}
