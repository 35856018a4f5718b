// Brenlo, the disc-to-hard-disk program: the owner and its window, started
// as every numbered front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/single/brenlo/brenlo_window.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<brenlo::BrenloApp, brenlo::TfrmMain>(argc, argv, "Brenlo",
                                                                  "Brenlo.log", true);
}
