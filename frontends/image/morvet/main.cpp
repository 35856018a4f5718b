// Morvet, the disc-copy program: the wizard's owner and its window, started
// as every single-instance front end starts (a second start shows nothing
// new).
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/image/morvet/disc_copy_wizard.h"
#include "frontends/image/morvet/main_form.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<morvet::DiscCopyWizard, morvet::TfrmMain>(argc, argv, "Morvet",
                                                                        "CopyDisc.log", false);
}
