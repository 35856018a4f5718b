// Halvek, the disc-to-image program: the owner and its window, started as
// every numbered front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/single/halvek/halvek_window.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<halvek::HalvekApp, halvek::TfrmMain>(argc, argv, "Halvek",
                                                                  "Halvek.log", true);
}
