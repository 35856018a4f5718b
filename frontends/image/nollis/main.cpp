// Nollis, the data-to-image program: the owner and its window, started as
// every single-instance front end starts.
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/image/nollis/data_to_image.h"
#include "frontends/image/nollis/main_form.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<nollis::DataToImageWizard, nollis::TfrmMain>(argc, argv, "Nollis",
                                                                          "Nollis.log", false);
}
