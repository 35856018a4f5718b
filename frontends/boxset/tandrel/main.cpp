// Tandrel, the box-set program: the owner and its window, started as every
// numbered front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/boxset/tandrel/tandrel_window.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<tandrel::TandrelApp, tandrel::TfrmMain>(argc, argv, "Tandrel",
                                                                     "Tandrel.log", true);
}
