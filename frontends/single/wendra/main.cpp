// Wendra, the erase program: the owner and its window, started as every
// numbered front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/single/wendra/wendra_window.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<wendra::WendraApp, wendra::TfrmMain>(argc, argv, "Wendra",
                                                                  "ZRErase.log", true);
}
