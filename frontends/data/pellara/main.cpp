// Pellara, the data-disc program: the wizard's owner and its window, started
// as every single-instance front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/data/pellara/main_form.h"
#include "frontends/data/wizard/data_disc_wizard.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<pellara::DataDiscWizard, pellara::TfrmMain>(argc, argv, "Pellara",
                                                                         "BurnDisc.log", false);
}
