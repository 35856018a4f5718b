// Raskel, the image-to-disc program: the wizard's owner and its window,
// started as every single-instance front end starts (a second start shows
// nothing new).
#include "frame/wizard/forms/front_end_main.h"
#include "frontends/image/raskel/image_wizard.h"
#include "frontends/image/raskel/main_form.h"

int main(int argc, char** argv) {
  return wizard::runFrontEnd<raskel::ImageToDiscWizard, raskel::TfrmMain>(argc, argv, "Raskel",
                                                                          "BurnImage.log", false);
}
